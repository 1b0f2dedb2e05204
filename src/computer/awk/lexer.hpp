#pragma once
// The awk lexer: program text to tokens, and the backslash-escape decoder
// that string literals, -v values and operand assignments share.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zl::awk {

enum class TokenKind : uint8_t {
  Number,
  String,
  RegexLiteral,
  FuncName,
  Name,
  Builtin,
  Keyword,
  Op,
  Newline,
};

struct AwkToken {
  TokenKind kind = TokenKind::Op;
  double number = 0;  // Number only
  std::string text;   // every kind but Number and Newline
  bool operator==(const AwkToken&) const = default;
};

// The tokens in source order (no end marker), or the error message.
std::expected<std::vector<AwkToken>, std::string> tokenize(std::string_view program);

struct DecodedEscape {
  std::string text;          // UTF-8
  std::size_t consumed = 0;  // code points used after the backslash
};
// Decodes the escape whose first character (the one after the backslash)
// is at `index` of `code_points`.
DecodedEscape decode_escape(const std::vector<char32_t>& code_points, std::size_t index);

bool is_builtin_name(std::string_view word);

}  // namespace zl::awk
