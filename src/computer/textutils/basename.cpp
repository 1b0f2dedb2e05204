// basename: the last component of each name, optionally without a suffix.
// Texts only; the file system is never consulted.

#include <array>

#include "computer/shell/support.hpp"
#include "computer/textutils/stream_tools.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<shell::LongOption, 3> k_long = {{
    {"multiple", U'a'},
    {"suffix", U's'},
    {"zero", U'z'},
}};

std::string_view last_component(std::string_view name) {
  if (name.empty()) return name;
  const size_t end = name.find_last_not_of('/');
  if (end == std::string_view::npos) return "/";
  name = name.substr(0, end + 1);
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::optional<ToolOutput> run_basename(const CommandCall& call) {
  auto parsed = shell::parse_command_options("basename", call.operands, "az", "s", k_long);
  if (!parsed) return std::move(parsed.error());
  if (parsed->has(U'z')) {
    return shell::usage_error_result("basename: -z (NUL output) is not modelled by this world");
  }
  const auto& operands = parsed->operands;
  if (operands.empty()) {
    return shell::usage_error_result("basename: missing operand\n" + shell::usage_text("basename"));
  }
  std::span<const std::string> names = operands;
  std::optional<std::string> suffix = parsed->value(U's');
  if (!parsed->has(U'a') && !suffix) {
    if (operands.size() > 2) {
      return shell::usage_error_result("basename: extra operand '" + operands[2] + "'\n" +
                                       shell::usage_text("basename"));
    }
    if (operands.size() == 2) suffix = operands[1];
    names = names.first(1);
  }

  std::string out;
  for (const std::string& name : names) {
    std::string_view base = last_component(name);
    if (suffix && base.size() > suffix->size() && base.ends_with(*suffix)) {
      base.remove_suffix(suffix->size());
    }
    out.append(base).push_back('\n');
  }
  return plain_output(std::move(out));
}

}  // namespace zl::textutils
