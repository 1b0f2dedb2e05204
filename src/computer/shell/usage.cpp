// Usage lines, the getopt-style option parser and its error texts, and the
// civil-date conversion that timestamp options need.

#include <algorithm>
#include <array>

#include "common/utf8.hpp"
#include "computer/shell/support.hpp"

namespace zl::shell {

namespace {

struct UsageLine {
  std::string_view name;
  std::string_view line;
};

constexpr std::string_view k_md5sum_line = "md5sum [OPTION]... [FILE]...";
constexpr std::string_view k_head_line = "head [OPTION]... [FILE]...";
constexpr std::string_view k_expand_line = "expand [OPTION]... [FILE]...";

// Sorted by name (bytewise) for the binary search below. sha1sum, sha256sum,
// tail and unexpand print the line of their sibling on purpose.
constexpr std::array<UsageLine, 43> k_usage = {{
    {"awk", "awk [-F fs] [-v var=value] ['prog' | -f progfile] [file ...]"},
    {"base64", "base64 [OPTION]... [FILE]"},
    {"basename", "basename NAME [SUFFIX] or: basename OPTION... NAME..."},
    {"cmp", "cmp [OPTION]... FILE1 [FILE2]"},
    {"comm", "comm [OPTION]... FILE1 FILE2"},
    {"cp", "cp [OPTION]... SOURCE... DIRECTORY"},
    {"cut", "cut OPTION... [FILE]..."},
    {"diff", "diff [OPTION]... FILES"},
    {"dirname", "dirname [OPTION] NAME..."},
    {"expand", k_expand_line},
    {"file", "file [OPTION]... FILE..."},
    {"find", "find [-H] [-L] [-P] [path...] [expression]"},
    {"fold", "fold [OPTION]... [FILE]..."},
    {"grep", "grep [OPTION]... PATTERNS [FILE]..."},
    {"head", k_head_line},
    {"hexdump", "hexdump [OPTION]... [FILE]..."},
    {"join", "join [OPTION]... FILE1 FILE2"},
    {"ls", "ls [OPTION]... [FILE]..."},
    {"md5sum", k_md5sum_line},
    {"mkdir", "mkdir [OPTION]... DIRECTORY..."},
    {"mv", "mv [OPTION]... SOURCE... DIRECTORY"},
    {"nl", "nl [OPTION]... [FILE]..."},
    {"od", "od [OPTION]... [FILE]..."},
    {"paste", "paste [OPTION]... [FILE]..."},
    {"readlink", "readlink [OPTION]... FILE..."},
    {"realpath", "realpath [OPTION]... FILE..."},
    {"rm", "rm [OPTION]... [FILE]..."},
    {"sed", "sed [-n] [-E] [-i[SUFFIX]] [-e script] [-f script-file] [file ...]"},
    {"seq", "seq [OPTION]... LAST"},
    {"sha1sum", k_md5sum_line},
    {"sha256sum", k_md5sum_line},
    {"shuf", "shuf [OPTION]... [FILE]"},
    {"sort", "sort [OPTION]... [FILE]..."},
    {"split", "split [OPTION]... [FILE [PREFIX]]"},
    {"strings", "strings [OPTION]... [FILE]..."},
    {"tail", k_head_line},
    {"tee", "tee [OPTION]... [FILE]..."},
    {"tr", "tr [OPTION]... SET1 [SET2]"},
    {"unexpand", k_expand_line},
    {"uniq", "uniq [OPTION]... [INPUT [OUTPUT]]"},
    {"wc", "wc [OPTION]... [FILE]..."},
    {"xargs",
     "xargs [-0rt] [-d delim] [-I replace-str] [-n max-args] [-P max-procs] [command [args...]]"},
    {"xxd", "xxd [OPTION]... [FILE]"},
}};

static_assert(std::is_sorted(k_usage.begin(), k_usage.end(),
                             [](const UsageLine& a, const UsageLine& b) {
                               return a.name < b.name;
                             }));

// One character of a UTF-8 text and its length in bytes; an ill-formed byte
// reads as U+FFFD and counts one byte, so a cluster always makes progress.
std::pair<char32_t, size_t> decode_char(std::string_view text) {
  const Utf8Char c = utf8_char_at(text, 0);
  return {c.code, c.length};
}

bool declares(std::string_view letters, char32_t c) {
  while (!letters.empty()) {
    const auto [value, length] = decode_char(letters);
    if (value == c) return true;
    letters.remove_prefix(length);
  }
  return false;
}

// "<cmd><middle>\n<usage>", status 2.
ToolOutput option_error(std::string_view cmd, std::string_view middle) {
  std::string message;
  message.reserve(cmd.size() + middle.size() + 48);
  message.append(cmd).append(middle).append("\n").append(usage_text(cmd));
  return usage_error_result(std::move(message));
}

ToolOutput no_argument_allowed_error(std::string_view cmd, std::string_view name) {
  return option_error(cmd, ": option '--" + std::string(name) + "' doesn't allow an argument");
}

}  // namespace

std::string usage_text(std::string_view name) {
  const auto it =
      std::lower_bound(k_usage.begin(), k_usage.end(), name,
                       [](const UsageLine& row, std::string_view key) { return row.name < key; });
  std::string out = "Usage: ";
  if (it != k_usage.end() && it->name == name) {
    out += it->line;
  } else {
    out.append(name).append(" [OPTION]... [FILE]...");
  }
  return out;
}

ToolOutput invalid_option_error(std::string_view cmd, char32_t option) {
  std::string middle = ": invalid option -- '";
  append_utf8(middle, option);
  middle += '\'';
  return option_error(cmd, middle);
}

ToolOutput missing_argument_error(std::string_view cmd, std::string_view option) {
  return option_error(cmd, ": option requires an argument -- '" + std::string(option) + "'");
}

ToolOutput unrecognized_option_error(std::string_view cmd, std::string_view name) {
  return option_error(cmd, ": unrecognized option '--" + std::string(strip_dashes(name)) + "'");
}

bool ParsedOptions::has(char32_t letter) const {
  return std::any_of(options.begin(), options.end(),
                     [letter](const auto& option) { return option.first == letter; });
}

std::optional<std::string> ParsedOptions::value(char32_t letter) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it) {
    if (it->first == letter) return it->second;
  }
  return std::nullopt;
}

std::expected<ParsedOptions, ToolOutput> parse_command_options(
    std::string_view command, std::span<const std::string> operands, std::string_view short_options,
    std::string_view value_options, std::span<const LongOption> long_options) {
  ParsedOptions out;
  for (size_t i = 0; i < operands.size(); ++i) {
    const std::string& arg = operands[i];
    if (arg == "--") {
      out.operands.insert(out.operands.end(), operands.begin() + static_cast<ptrdiff_t>(i) + 1,
                          operands.end());
      break;
    }
    if (arg.size() <= 1 || arg[0] != '-') {
      out.operands.push_back(arg);
      continue;
    }
    if (arg.size() > 2 && arg[1] == '-') {
      const std::string_view body = std::string_view(arg).substr(2);
      const size_t equals = body.find('=');
      const std::string_view name = body.substr(0, equals);
      const auto entry =
          std::find_if(long_options.begin(), long_options.end(),
                       [name](const LongOption& option) { return option.name == name; });
      if (entry == long_options.end()) {
        // The name as typed after the two dashes, even when it starts with more.
        return std::unexpected(
            option_error(command, ": unrecognized option '--" + std::string(name) + "'"));
      }
      if (declares(value_options, entry->letter)) {
        if (equals != std::string_view::npos) {
          out.options.emplace_back(entry->letter, std::string(body.substr(equals + 1)));
        } else if (i + 1 < operands.size()) {
          out.options.emplace_back(entry->letter, operands[++i]);
        } else {
          return std::unexpected(missing_argument_error(command, name));
        }
      } else if (equals != std::string_view::npos) {
        return std::unexpected(no_argument_allowed_error(command, name));
      } else {
        out.options.emplace_back(entry->letter, std::nullopt);
      }
      continue;
    }
    // A cluster of short options.
    std::string_view rest = std::string_view(arg).substr(1);
    while (!rest.empty()) {
      const auto [letter, length] = decode_char(rest);
      rest.remove_prefix(length);
      if (declares(value_options, letter)) {
        if (!rest.empty()) {
          out.options.emplace_back(letter, std::string(rest));
        } else if (i + 1 < operands.size()) {
          out.options.emplace_back(letter, operands[++i]);
        } else {
          std::string shown;
          append_utf8(shown, letter);
          return std::unexpected(missing_argument_error(command, shown));
        }
        break;
      }
      if (!declares(short_options, letter)) {
        return std::unexpected(invalid_option_error(command, letter));
      }
      out.options.emplace_back(letter, std::nullopt);
    }
  }
  return out;
}

std::expected<int64_t, ToolOutput> timestamp_from_civil(uint64_t year, uint64_t month, uint64_t day,
                                                        uint64_t hour, uint64_t minute,
                                                        uint64_t second) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::unexpected(usage_error_result("touch: timestamp is not a valid date"));
  }
  // Wide arithmetic: any u64 year fits, and the range check below decides.
  using Wide = __int128;
  const Wide y = static_cast<Wide>(year) - (month <= 2 ? 1 : 0);
  const Wide era = (y >= 0 ? y : y - 399) / 400;
  const Wide yoe = y - era * 400;
  const Wide m = static_cast<Wide>(month);
  const Wide doy = (153 * (m <= 2 ? m + 9 : m - 3) + 2) / 5 + static_cast<Wide>(day) - 1;
  const Wide doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const Wide days = era * 146097 + doe - 719468;
  const Wide seconds = days * 86400 + static_cast<Wide>(hour) * 3600 +
                       static_cast<Wide>(minute) * 60 + static_cast<Wide>(second) - 1789635600;
  if (seconds < 0) {
    return std::unexpected(usage_error_result(
        "touch: timestamps before the simulated epoch (2026-09-17 09:00:00 UTC) cannot be "
        "represented"));
  }
  // A year so far ahead that its microseconds leave the signed 64-bit range
  // is no date the world can hold.
  if (seconds > INT64_MAX / 1000000) {
    return std::unexpected(usage_error_result("touch: timestamp is not a valid date"));
  }
  return static_cast<int64_t>(seconds) * 1000000;
}

}  // namespace zl::shell
