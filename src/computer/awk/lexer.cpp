#include "computer/awk/lexer.hpp"

#include <algorithm>
#include <array>

#include "common/utf8.hpp"
#include "computer/textutils/numeric.hpp"

namespace zl::awk {
namespace {

constexpr std::array<std::string_view, 19> k_keywords = {
    "BEGIN",  "END",   "function", "if",      "else",     "while", "for",
    "do",     "break", "continue", "next",    "nextfile", "exit",  "return",
    "delete", "print", "printf",   "getline", "in"};
constexpr std::array<std::string_view, 22> k_builtins = {
    "length", "substr",  "index",   "split",  "sub",   "gsub",  "match", "sprintf",
    "sin",    "cos",     "atan2",   "exp",    "log",   "sqrt",  "int",   "rand",
    "srand",  "tolower", "toupper", "system", "close", "fflush"};
constexpr std::array<std::string_view, 17> k_two_char_ops = {"+=", "-=", "*=", "/=", "%=", "^=",
                                                             "==", "!=", "<=", ">=", "&&", "||",
                                                             "++", "--", ">>", "!~", "**"};
constexpr std::string_view k_single_ops = "{}()[];,+-*/%^=<>!?:~$|&";

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool is_op(const AwkToken& t, std::string_view text) {
  return t.kind == TokenKind::Op && t.text == text;
}

std::string narrow(const std::vector<char32_t>& cps, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) append_utf8(out, cps[i]);
  return out;
}

// A "/" starts a regular expression unless the previous token can end an
// operand.
bool slash_starts_regex(const std::vector<AwkToken>& tokens) {
  if (tokens.empty()) return true;
  const AwkToken& prev = tokens.back();
  switch (prev.kind) {
    case TokenKind::FuncName:
    case TokenKind::Builtin:
    case TokenKind::Keyword:
    case TokenKind::Newline:
      return true;
    case TokenKind::Op:
      return !(is_op(prev, ")") || is_op(prev, "]") || is_op(prev, "++") || is_op(prev, "--"));
    default:
      return false;
  }
}

// Whether a line feed here is a statement end worth a token.
bool newline_significant(const std::vector<AwkToken>& tokens) {
  if (tokens.empty()) return false;
  const AwkToken& prev = tokens.back();
  if (prev.kind == TokenKind::Newline) return false;
  if (prev.kind == TokenKind::Op) {
    return is_op(prev, ")") || is_op(prev, "]") || is_op(prev, "}") || is_op(prev, "$") ||
           is_op(prev, "++") || is_op(prev, "--");
  }
  if (prev.kind == TokenKind::Keyword) return prev.text != "do" && prev.text != "else";
  return true;
}

}  // namespace

bool is_builtin_name(std::string_view word) {
  return std::find(k_builtins.begin(), k_builtins.end(), word) != k_builtins.end();
}

DecodedEscape decode_escape(const std::vector<char32_t>& cps, std::size_t index) {
  if (index >= cps.size()) return {"\\", 0};
  const char32_t c = cps[index];
  switch (c) {
    case '"':
    case '/':
    case '\\':
      return {std::string(1, static_cast<char>(c)), 1};
    case 'a':
      return {"\a", 1};
    case 'b':
      return {"\b", 1};
    case 'f':
      return {"\f", 1};
    case 'n':
      return {"\n", 1};
    case 'r':
      return {"\r", 1};
    case 't':
      return {"\t", 1};
    case 'v':
      return {"\v", 1};
    default:
      break;
  }
  if (c >= '0' && c <= '7') {
    uint32_t value = 0;
    std::size_t n = 0;
    while (n < 3 && index + n < cps.size() && cps[index + n] >= '0' && cps[index + n] <= '7') {
      value = value * 8 + static_cast<uint32_t>(cps[index + n] - '0');
      ++n;
    }
    std::string out;
    if (value < 128) {
      out.push_back(static_cast<char>(value));
    } else {
      append_utf8(out, static_cast<char32_t>(value));
    }
    return {std::move(out), n};
  }
  std::string out = "\\";
  append_utf8(out, c);
  return {std::move(out), 1};
}

std::expected<std::vector<AwkToken>, std::string> tokenize(std::string_view program) {
  std::vector<char32_t> cps;
  cps.reserve(program.size());
  for (std::size_t i = 0; i < program.size();) {
    const Utf8Char ch = utf8_char_at(program, i);
    cps.push_back(ch.code);
    i += ch.length;
  }
  const std::size_t n = cps.size();
  std::vector<AwkToken> tokens;
  auto push = [&](TokenKind kind, std::string text) {
    tokens.push_back(AwkToken{kind, 0, std::move(text)});
  };
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = cps[i];
    if (c == '\\' && i + 1 < n && cps[i + 1] == '\n') {
      i += 2;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '\n') {
      if (newline_significant(tokens)) push(TokenKind::Newline, "");
      ++i;
    } else if (c == '#') {
      while (i < n && cps[i] != '\n') ++i;
    } else if (is_digit(c) || (c == '.' && i + 1 < n && is_digit(cps[i + 1]))) {
      const std::size_t start = i;
      while (i < n && is_digit(cps[i])) ++i;
      if (i < n && cps[i] == '.') {
        ++i;
        while (i < n && is_digit(cps[i])) ++i;
      }
      if (i < n && (cps[i] == 'e' || cps[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (cps[j] == '+' || cps[j] == '-')) ++j;
        if (j < n && is_digit(cps[j])) {
          while (j < n && is_digit(cps[j])) ++j;
          i = j;
        }
      }
      const std::string text = narrow(cps, start, i);
      const std::optional<double> value = textutils::parse_float_literal(text);
      if (!value) return std::unexpected("awk: bad number `" + text + "`");
      tokens.push_back(AwkToken{TokenKind::Number, *value, {}});
    } else if (is_letter(c)) {
      const std::size_t start = i;
      while (i < n && (is_letter(cps[i]) || is_digit(cps[i]))) ++i;
      std::string word = narrow(cps, start, i);
      if (word == "func") word = "function";
      if (std::find(k_keywords.begin(), k_keywords.end(), word) != k_keywords.end()) {
        push(TokenKind::Keyword, std::move(word));
      } else if (is_builtin_name(word)) {
        push(TokenKind::Builtin, std::move(word));
      } else if (i < n && cps[i] == '(') {
        push(TokenKind::FuncName, std::move(word));
      } else {
        push(TokenKind::Name, std::move(word));
      }
    } else if (c == '/' && slash_starts_regex(tokens)) {
      std::string text;
      bool in_bracket = false;
      ++i;
      for (;;) {
        if (i >= n) return std::unexpected("awk: unterminated regular expression");
        const char32_t r = cps[i];
        if (r == '\n') return std::unexpected("awk: newline in regular expression");
        if (r == '\\') {
          if (i + 1 >= n) {
            text.push_back('\\');
            ++i;
            continue;
          }
          if (cps[i + 1] != '/') text.push_back('\\');
          append_utf8(text, cps[i + 1]);
          i += 2;
          continue;
        }
        if (r == '/' && !in_bracket) {
          ++i;
          break;
        }
        if (r == '[' && !in_bracket) {
          in_bracket = true;
        } else if (r == ']' && in_bracket) {
          in_bracket = false;
        }
        append_utf8(text, r);
        ++i;
      }
      push(TokenKind::RegexLiteral, std::move(text));
    } else if (c == '"') {
      std::string text;
      ++i;
      for (;;) {
        if (i >= n) return std::unexpected("awk: unterminated string");
        const char32_t s = cps[i];
        if (s == '"') {
          ++i;
          break;
        }
        if (s == '\n') return std::unexpected("awk: newline in string");
        if (s == '\\') {
          if (i + 1 >= n) {
            text.push_back('\\');
            ++i;
            continue;
          }
          DecodedEscape esc = decode_escape(cps, i + 1);
          text += esc.text;
          i += 1 + esc.consumed;
          continue;
        }
        append_utf8(text, s);
        ++i;
      }
      push(TokenKind::String, std::move(text));
    } else {
      if (c == '*' && i + 2 < n && cps[i + 1] == '*' && cps[i + 2] == '=') {
        push(TokenKind::Op, "^=");
        i += 3;
        continue;
      }
      if (i + 1 < n && c < 128 && cps[i + 1] < 128) {
        const std::string two = {static_cast<char>(c), static_cast<char>(cps[i + 1])};
        if (std::find(k_two_char_ops.begin(), k_two_char_ops.end(), two) != k_two_char_ops.end()) {
          push(TokenKind::Op, two == "**" ? "^" : two);
          i += 2;
          continue;
        }
      }
      if (c < 128 && k_single_ops.find(static_cast<char>(c)) != std::string_view::npos) {
        push(TokenKind::Op, std::string(1, static_cast<char>(c)));
        ++i;
        continue;
      }
      std::string shown;
      append_utf8(shown, c);
      return std::unexpected("awk: unexpected character `" + shown + "` in program");
    }
  }
  return tokens;
}

}  // namespace zl::awk
