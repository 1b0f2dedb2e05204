// xargs: command lines built from the items of standard input, each item
// quoted as one word, run one after another through the machine's shell.

#include "common/ascii.hpp"
#include "computer/shell/execute.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/stream_tools.hpp"
#include "computer/textutils/text_input.hpp"

namespace zl::textutils {

namespace {

struct XargsSettings {
  bool null_mode = false;
  std::string delimiter;  // one character as UTF-8, or empty
  std::optional<std::string> replace;
  uint64_t max_items = 0;  // 0: no maximum
  bool run_when_empty = true;
  bool verbose = false;
};

enum class XargsOption : uint8_t {
  Null,
  Delimiter,
  Replace,
  MaxArgs,
  MaxProcs,
  NoRunIfEmpty,
  Verbose
};

std::optional<XargsOption> short_option(char32_t c) {
  switch (c) {
    case U'0':
      return XargsOption::Null;
    case U'd':
      return XargsOption::Delimiter;
    case U'I':
      return XargsOption::Replace;
    case U'n':
      return XargsOption::MaxArgs;
    case U'P':
      return XargsOption::MaxProcs;
    case U'r':
      return XargsOption::NoRunIfEmpty;
    case U't':
      return XargsOption::Verbose;
    default:
      return std::nullopt;
  }
}

std::optional<XargsOption> long_option(std::string_view name) {
  if (name == "null") return XargsOption::Null;
  if (name == "delimiter") return XargsOption::Delimiter;
  if (name == "replace") return XargsOption::Replace;
  if (name == "max-args") return XargsOption::MaxArgs;
  if (name == "max-procs") return XargsOption::MaxProcs;
  if (name == "no-run-if-empty") return XargsOption::NoRunIfEmpty;
  if (name == "verbose") return XargsOption::Verbose;
  return std::nullopt;
}

bool takes_value(XargsOption o) {
  return o == XargsOption::Delimiter || o == XargsOption::Replace || o == XargsOption::MaxArgs ||
         o == XargsOption::MaxProcs;
}

std::expected<void, ToolOutput> apply_option(XargsSettings& s, XargsOption o,
                                             const std::string& value) {
  switch (o) {
    case XargsOption::Null:
      s.null_mode = true;
      break;
    case XargsOption::Delimiter: {
      const std::string unescaped = unescape(value);
      s.delimiter =
          unescaped.empty() ? std::string() : unescaped.substr(0, char_at(unescaped, 0).length);
      break;
    }
    case XargsOption::Replace:
      s.replace = value;
      break;
    case XargsOption::MaxArgs: {
      auto count = parse_count("xargs", "arguments", value);
      if (!count) return std::unexpected(std::move(count.error()));
      s.max_items = *count;
      break;
    }
    case XargsOption::MaxProcs:
      break;  // commands always run one at a time
    case XargsOption::NoRunIfEmpty:
      s.run_when_empty = false;
      break;
    case XargsOption::Verbose:
      s.verbose = true;
      break;
  }
  return {};
}

// The options, read by xargs itself; `first_word` receives the index of the
// first command word.
std::expected<XargsSettings, ToolOutput> parse_xargs_options(std::span<const std::string> args,
                                                             size_t& first_word) {
  XargsSettings settings;
  size_t i = 0;
  while (i < args.size()) {
    const std::string& arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (!arg.starts_with('-') || arg == "-") break;
    if (arg.starts_with("--")) {
      const size_t eq = arg.find('=');
      const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const auto option = long_option(name);
      if (!option) return std::unexpected(shell::unrecognized_option_error("xargs", name));
      std::string value;
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
      } else if (takes_value(*option)) {
        if (i + 1 >= args.size()) {
          return std::unexpected(shell::missing_argument_error("xargs", name));
        }
        value = args[++i];
      }
      if (auto ok = apply_option(settings, *option, value); !ok) {
        return std::unexpected(std::move(ok.error()));
      }
      ++i;
      continue;
    }
    for (size_t j = 1; j < arg.size();) {
      const Utf8Char c = char_at(arg, j);
      j += c.length;
      const auto option = short_option(c.code);
      if (!option) return std::unexpected(shell::invalid_option_error("xargs", c.code));
      if (!takes_value(*option)) {
        if (auto ok = apply_option(settings, *option, {}); !ok) {
          return std::unexpected(std::move(ok.error()));
        }
        continue;
      }
      std::string value;
      if (j < arg.size()) {
        value = arg.substr(j);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        std::string letter;
        append_char(letter, c.code);
        return std::unexpected(shell::missing_argument_error("xargs", letter));
      }
      if (auto ok = apply_option(settings, *option, value); !ok) {
        return std::unexpected(std::move(ok.error()));
      }
      break;  // the value ends the cluster
    }
    ++i;
  }
  first_word = i;
  return settings;
}

std::vector<std::string> split_at(std::string_view input, std::string_view delimiter) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = input.find(delimiter, start);
    if (at == std::string_view::npos) {
      pieces.emplace_back(input.substr(start));
      return pieces;
    }
    pieces.emplace_back(input.substr(start, at - start));
    start = at + delimiter.size();
  }
}

// Blank-separated items with quotes and backslashes, or the unmatched-quote
// failure.
std::expected<std::vector<std::string>, ToolOutput> split_quoted(std::string_view input) {
  std::vector<std::string> items;
  std::string current;
  bool started = false;
  for (size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (started) items.push_back(std::move(current));
      current.clear();
      started = false;
    } else if (c == '\'' || c == '"') {
      const size_t close = input.find(c, i + 1);
      if (close == std::string_view::npos) {
        return std::unexpected(shell::failure_result(c == '\'' ? "xargs: unmatched single quote"
                                                               : "xargs: unmatched double quote"));
      }
      current.append(input.substr(i + 1, close - i - 1));
      started = true;
      i = close;
    } else if (c == '\\') {
      if (i + 1 < input.size()) current += input[++i];
      started = true;
    } else {
      current += c;
      started = true;
    }
  }
  if (started) items.push_back(std::move(current));
  return items;
}

std::expected<std::vector<std::string>, ToolOutput> split_items(std::string_view input,
                                                                const XargsSettings& s) {
  if (s.null_mode) {
    std::vector<std::string> items;
    for (std::string& piece : split_at(input, std::string_view("\0", 1))) {
      if (!piece.empty()) items.push_back(std::move(piece));
    }
    return items;
  }
  if (!s.delimiter.empty()) {
    if (input.ends_with('\n')) input.remove_suffix(1);
    std::vector<std::string> items = split_at(input, s.delimiter);
    if (items.back().empty()) items.pop_back();
    return items;
  }
  return split_quoted(input);
}

bool safe_word_char(char c) {
  return is_ascii_alnum(c) || std::string_view("._-/=:,+@").find(c) != std::string_view::npos;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(from, start);
    if (at == std::string_view::npos) break;
    out.append(text.substr(start, at - start)).append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace

std::string shell_quote(std::string_view word) {
  bool safe = !word.empty();
  for (const char c : word) safe = safe && safe_word_char(c);
  if (safe) return std::string(word);
  std::string out = "'";
  out += replace_all(word, "'", "'\\''");
  out += '\'';
  return out;
}

std::optional<ToolOutput> run_xargs(const CommandCall& call) {
  size_t first_word = 0;
  auto settings = parse_xargs_options(call.operands, first_word);
  if (!settings) return std::move(settings.error());
  std::vector<std::string> words(call.operands.begin() + static_cast<ptrdiff_t>(first_word),
                                 call.operands.end());
  if (words.empty()) words.emplace_back("echo");

  auto items = split_items(call.stdin, *settings);
  if (!items) return std::move(items.error());
  if (items->empty() && !settings->run_when_empty) return plain_output({});

  // Every batch is decided before anything runs: [first, first + count).
  std::vector<std::pair<size_t, size_t>> batches;
  const size_t total = items->size();
  if (settings->replace) {
    for (size_t i = 0; i < total; ++i) batches.emplace_back(i, 1);
    if (total == 0) batches.emplace_back(0, 0);
  } else if (settings->max_items > 0) {
    const size_t step =
        settings->max_items < total ? static_cast<size_t>(settings->max_items) : total;
    for (size_t i = 0; i < total; i += step) batches.emplace_back(i, std::min(step, total - i));
    if (total == 0) batches.emplace_back(0, 0);
  } else {
    batches.emplace_back(0, total);
  }

  std::string out;
  std::string err;
  uint32_t status = 0;
  for (const auto& [first, count] : batches) {
    std::string line;
    const auto add_word = [&](std::string_view word) {
      if (!line.empty()) line += ' ';
      line += shell_quote(word);
    };
    if (settings->replace) {
      const std::string_view item = count == 1 ? std::string_view((*items)[first]) : "";
      for (const std::string& word : words) {
        const bool contains =
            !settings->replace->empty() && word.find(*settings->replace) != std::string::npos;
        add_word(contains ? replace_all(word, *settings->replace, item) : word);
      }
    } else {
      for (const std::string& word : words) add_word(word);
      for (size_t k = first; k < first + count; ++k) add_word((*items)[k]);
    }
    if (settings->verbose) err.append(line).push_back('\n');

    shell::ExecResult run = shell::run_nested_command(call.machine, line, call.now, call.host,
                                                      call.depth, std::string());
    // The runs' outputs add up; past what one command may print, stop.
    if (exceeds_output_limit(out.size(), run.stdout.size()) ||
        exceeds_output_limit(err.size(), run.stderr.size())) {
      return output_too_large();
    }
    out += run.stdout;
    err += run.stderr;
    const auto code = static_cast<uint32_t>(run.exit_code);
    if (code == 0) continue;
    if (code == 126 || code == 127) {
      status = code;
      break;
    }
    if (code == 255) {
      status = 124;
      break;
    }
    if (status == 0) status = 123;
  }

  if (status == 0 && err.empty()) return plain_output(std::move(out));
  if (err.ends_with('\n')) err.pop_back();
  ToolOutput result;
  result.stdout = std::move(out);
  result.stderr = std::move(err);
  result.exit_code = status;
  result.stderr_final = true;
  return result;
}

}  // namespace zl::textutils
