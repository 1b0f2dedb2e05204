#include "computer/vfs_find.hpp"

#include <charconv>

namespace zl::computer::find {

std::expected<NumericArg, std::string> parse_numeric_arg(std::string_view text,
                                                         std::string_view test) {
  const auto refuse = [&] {
    return std::unexpected("find: `" + std::string(test) + "' expects a number, got `" +
                           std::string(text) + "'");
  };
  if (text.empty()) return refuse();
  std::string_view rest = text;
  const char sign = text[0];
  if (sign == '+' || sign == '-') rest.remove_prefix(1);
  // The number itself may carry one plus sign of its own: -+5 is less than 5.
  if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
  if (rest.empty()) return refuse();
  for (const char c : rest) {
    if (c < '0' || c > '9') return refuse();
  }
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (ec != std::errc() || end != rest.data() + rest.size()) return refuse();
  if (sign == '+') return MoreThan{value};
  if (sign == '-') return LessThan{value};
  return Exactly{value};
}

void error_line(std::vector<std::string>& lines, std::string_view path, VfsError::Kind kind) {
  lines.push_back("find: '" + std::string(path) +
                  "': " + std::string(VfsError::posix_message_of(kind)));
}

}  // namespace zl::computer::find
