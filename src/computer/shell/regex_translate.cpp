#include "computer/shell/regex_translate.hpp"

#include <re2/re2.h>

#include <algorithm>

#include "computer/shell/support.hpp"

namespace zl::sed {

namespace {

// Characters that the engine reads as operators somewhere; a backslash in
// front of each makes it plain.
constexpr std::string_view k_engine_specials = "\\.+*?()|[]{}^$#&-~";

void append_literal(std::string& out, char c) {
  if (k_engine_specials.find(c) != std::string_view::npos) out += '\\';
  out += c;
}

std::unexpected<shell::ToolOutput> refuse(std::string message) {
  return std::unexpected(shell::usage_error_result(std::move(message)));
}

// A bracket expression starting at pattern[i] == '['; appends its engine
// text and leaves i after the closing "]".
std::expected<void, shell::ToolOutput> translate_bracket(std::string_view pattern, size_t& i,
                                                         std::string& out) {
  const size_t n = pattern.size();
  std::string text = "[";
  ++i;
  if (i < n && pattern[i] == '^') text += pattern[i++];
  if (i < n && pattern[i] == ']') {
    text += "\\]";
    ++i;
  }
  while (true) {
    if (i >= n) return refuse("sed: unterminated address regex");
    const char c = pattern[i];
    if (c == ']') {
      ++i;
      break;
    }
    if (c == '\\') {
      text += c;
      if (i + 1 < n) text += pattern[i + 1];
      i += 2;
      continue;
    }
    if (c == '[' && i + 1 < n &&
        (pattern[i + 1] == ':' || pattern[i + 1] == '.' || pattern[i + 1] == '=')) {
      const char kind = pattern[i + 1];
      const char closing[2] = {kind, ']'};
      const size_t close = pattern.find(std::string_view(closing, 2), i + 2);
      if (close == std::string_view::npos) return refuse("sed: unterminated character class");
      text.append(pattern.substr(i, close + 2 - i));
      i = close + 2;
      continue;
    }
    if (c == '[') {
      text += "\\[";
      ++i;
      continue;
    }
    text += c;
    ++i;
  }
  text += ']';
  out += text;
  return {};
}

}  // namespace

std::expected<std::string, shell::ToolOutput> translate_regex(std::string_view pattern,
                                                              bool extended) {
  std::string out;
  out.reserve(pattern.size() + 8);
  const size_t n = pattern.size();
  // Where "^" is an anchor and "*" a literal: the start of the whole
  // expression, of a group or of an alternative.
  bool at_start = true;
  size_t i = 0;
  while (i < n) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 >= n) return refuse("sed: trailing backslash in regular expression");
      const char e = pattern[i + 1];
      i += 2;
      bool starts = false;
      if (e >= '1' && e <= '9') {
        std::string message = "sed: backreference `\\";
        message.push_back(e);
        message.append(
            "` inside a pattern is not supported by this world's regex engine; rewrite the "
            "expression without it");
        return refuse(std::move(message));
      }
      switch (e) {
        case '(':
        case ')':
        case '+':
        case '?':
        case '{':
        case '|':
        case '}':
          if (extended) {
            append_literal(out, e);
          } else {
            out += e;
            starts = e == '(' || e == '|';
          }
          break;
        case '<':
        case '>':
          out += "\\b";
          break;
        case 'B':
        case 'D':
        case 'S':
        case 'W':
        case 'b':
        case 'd':
        case 's':
        case 'w':
          out += '\\';
          out += e;
          break;
        case '`':
          out += "\\A";
          break;
        case '\'':
          out += "\\z";
          break;
        case 'n':
          out += "\\n";
          break;
        case 'r':
          out += "\\r";
          break;
        case 't':
          out += "\\t";
          break;
        default:
          append_literal(out, e);
          break;
      }
      at_start = starts;
      continue;
    }
    ++i;
    switch (c) {
      case '$': {
        const std::string_view rest = pattern.substr(i);
        const bool anchor =
            rest.empty() || (extended ? rest.front() == '|' || rest.front() == ')'
                                      : rest.starts_with("\\)") || rest.starts_with("\\|"));
        out += anchor ? "$" : "\\$";
        at_start = false;
        break;
      }
      case '(':
      case '|':
        if (extended) {
          out += c;
          at_start = true;
        } else {
          append_literal(out, c);
          at_start = false;
        }
        break;
      case ')':
      case '+':
      case '?':
      case '{':
      case '}':
        if (extended) {
          out += c;
        } else {
          append_literal(out, c);
        }
        at_start = false;
        break;
      case '*':
        out += at_start ? "\\*" : "*";
        at_start = false;
        break;
      case '^':
        if (at_start) {
          out += '^';
        } else {
          out += "\\^";
        }
        break;
      case '[':
        --i;
        if (auto bracket = translate_bracket(pattern, i, out); !bracket) {
          return std::unexpected(std::move(bracket.error()));
        }
        at_start = false;
        break;
      default:
        out += c;
        at_start = false;
        break;
    }
  }
  return out;
}

}  // namespace zl::sed

namespace zl::shell {

namespace {

// The deepest group nesting of an engine expression: parentheses that are
// neither escaped nor inside a bracket expression.
size_t group_depth(std::string_view pattern) {
  size_t depth = 0;
  size_t deepest = 0;
  const size_t n = pattern.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (c == '(') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == '[') {
      // Skip to the closing "]": a leading "^" and a "]" right after the
      // opening are members, as are escapes and "[:name:]" classes.
      size_t j = i + 1;
      if (j < n && pattern[j] == '^') ++j;
      if (j < n && pattern[j] == ']') ++j;
      while (j < n && pattern[j] != ']') {
        if (pattern[j] == '\\') {
          ++j;
        } else if (pattern[j] == '[' && j + 1 < n && pattern[j + 1] == ':') {
          const size_t close = pattern.find(":]", j + 2);
          if (close != std::string_view::npos) j = close + 1;
        }
        ++j;
      }
      i = j;
    }
  }
  return deepest;
}

}  // namespace

std::expected<std::unique_ptr<re2::RE2>, std::string> compile_tool_regex(std::string_view pattern,
                                                                         bool ignore_case) {
  if (group_depth(pattern) > k_tool_regex_nest_limit) {
    return std::unexpected("regex nesting exceeds the limit of " +
                           std::to_string(k_tool_regex_nest_limit) + " levels");
  }
  RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(!ignore_case);
  // The engine gives two thirds of its budget to the compiled program, which
  // is what the size limit bounds.
  options.set_max_mem(k_tool_regex_size_limit / 2 * 3);
  auto regex =
      std::make_unique<re2::RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  if (regex->ok()) return regex;
  if (regex->error_code() == RE2::ErrorPatternTooLarge) {
    return std::unexpected("Compiled regex exceeds size limit of " +
                           std::to_string(k_tool_regex_size_limit) + " bytes.");
  }
  return std::unexpected(regex->error());
}

}  // namespace zl::shell
