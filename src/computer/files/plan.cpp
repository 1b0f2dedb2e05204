// Operand planning of the copy-like commands.

#include "computer/files/plan.hpp"

#include "computer/path.hpp"

namespace zl::files {

namespace {

bool is_directory(const computer::Computer& machine, const std::string& path) {
  const auto meta = machine.vfs.metadata(path, true);
  return meta && meta->is_dir;
}

}  // namespace

std::expected<DestinationPlan, shell::ToolOutput> plan_destination(
    const computer::Computer& machine, std::string_view command,
    const shell::ParsedOptions& options, std::span<const std::string> operands) {
  const std::string name(command);
  if (operands.empty())
    return std::unexpected(shell::usage_error_result(name + ": missing file operand"));

  // The last -t wins, and with one -T is not looked at.
  if (const auto dir = options.value(U't')) {
    std::string target = computer::normalize_path(machine.cwd, *dir);
    if (!is_directory(machine, target)) {
      return std::unexpected(shell::failure_result("target '" + *dir + "': Not a directory"));
    }
    return DestinationPlan{{operands.begin(), operands.end()}, std::move(target), true};
  }

  if (operands.size() == 1) {
    return std::unexpected(shell::usage_error_result(
        name + ": missing destination file operand after '" + operands[0] + "'"));
  }
  std::string target = computer::normalize_path(machine.cwd, operands.back());
  const bool target_is_dir = is_directory(machine, target);
  const std::span<const std::string> sources = operands.first(operands.size() - 1);

  if (options.has(U'T')) {
    if (sources.size() > 1) {
      return std::unexpected(
          shell::usage_error_result(name + ": extra operand '" + operands[1] + "'"));
    }
    return DestinationPlan{{sources[0]}, std::move(target), false};
  }
  if (!target_is_dir && sources.size() > 1) {
    return std::unexpected(
        shell::failure_result("target '" + operands.back() + "': Not a directory"));
  }
  return DestinationPlan{{sources.begin(), sources.end()}, std::move(target), target_is_dir};
}

std::string parent_path(std::string_view path) {
  const std::string_view trimmed = without_trailing_slashes(path);
  const size_t slash = trimmed.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(trimmed.substr(0, slash));
}

std::string_view last_component(std::string_view path) {
  const std::string_view trimmed = without_trailing_slashes(path);
  if (trimmed.empty()) return "/";
  const size_t slash = trimmed.rfind('/');
  return slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string_view without_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string destination_for(const DestinationPlan& plan, std::string_view source_path) {
  if (!plan.target_is_dir) return plan.target;
  const std::string_view dir = without_trailing_slashes(plan.target);
  const std::string_view name = last_component(source_path);
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out.append(dir).append("/").append(name);
  return out;
}

void OutputLines::add(std::initializer_list<std::string_view> pieces) {
  if (full_) return;
  size_t size = 1;
  for (const std::string_view piece : pieces) size += piece.size();
  if (text_.size() + size > shell::k_max_command_output) {
    full_ = true;
    return;
  }
  for (const std::string_view piece : pieces) text_.append(piece);
  text_.push_back('\n');
}

}  // namespace zl::files
