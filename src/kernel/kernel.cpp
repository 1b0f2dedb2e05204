#include "kernel/kernel.hpp"

namespace zl::kernel {

std::optional<std::string> DigestMemo::find(
    const Cow<protocol::WorldDefinition>& definition,
    const std::map<std::string, std::string>& modules) const {
  std::lock_guard lock(mutex_);
  if (!definition_ || !definition_->shares_with(definition) || modules_ != modules)
    return std::nullopt;
  return digest_;
}

void DigestMemo::remember(const Cow<protocol::WorldDefinition>& definition,
                          const std::map<std::string, std::string>& modules,
                          std::string digest) const {
  std::lock_guard lock(mutex_);
  definition_ = definition;
  modules_ = modules;
  digest_ = std::move(digest);
}

struct PrefixMemo::Entry {
  Cow<protocol::WorldDefinition> definition;
  std::map<std::string, std::string> modules;
  Sha256 hash;
};

std::optional<Sha256> PrefixMemo::find(const Cow<protocol::WorldDefinition>& definition,
                                       const std::map<std::string, std::string>& modules) const {
  const std::shared_ptr<const Entry> entry = get();
  if (!entry || !entry->definition.shares_with(definition) || entry->modules != modules)
    return std::nullopt;
  return entry->hash;
}

void PrefixMemo::remember(const Cow<protocol::WorldDefinition>& definition,
                          const std::map<std::string, std::string>& modules,
                          const Sha256& hash) const {
  auto entry = std::make_shared<const Entry>(Entry{definition, modules, hash});
  std::lock_guard lock(mutex_);
  entry_ = std::move(entry);
}

void DigestMemo::clear() {
  std::lock_guard lock(mutex_);
  definition_.reset();
  modules_.clear();
  digest_.clear();
}

std::string_view node_name(const protocol::ComputerDefinition& computer) {
  return computer.node.empty() ? std::string_view(computer.id) : std::string_view(computer.node);
}

namespace {
SimError unknown_computer(std::string_view id) {
  return SimError::make(ErrorCode::not_found, "computer " + std::string(id));
}
}  // namespace

Result<const computer::Computer*> find_computer(const Kernel& kernel, std::string_view id) {
  const auto& computers = kernel.state->computers;
  auto it = computers.find(std::string(id));
  if (it == computers.end()) return std::unexpected(unknown_computer(id));
  return &it->second.get();
}

Result<computer::Computer*> find_computer_mut(Kernel& kernel, std::string_view id) {
  // Look first so that a failed lookup does not unshare the state.
  if (!kernel.state->computers.contains(std::string(id)))
    return std::unexpected(unknown_computer(id));
  auto& computers = kernel.state.mut().computers;
  return &computers.find(std::string(id))->second.mut();
}

}  // namespace zl::kernel
