#include "kernel/kernel.hpp"

namespace zl::kernel {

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
