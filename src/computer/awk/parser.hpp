#pragma once
// The awk parser: tokens to one AwkProgram. A recursive-descent parser with
// one function per precedence level; the first error ends the parse and is
// returned as the awk command's result (message on standard error, status 2).

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "computer/awk/lexer.hpp"
#include "computer/awk/syntax.hpp"
#include "computer/shell/context.hpp"

namespace zl::awk {

template <typename T>
using ParseResult = std::expected<T, shell::ToolOutput>;

// How deeply expressions and statements may nest (each bracket, prefix
// operator, nested statement and link of an operator chain counts one), so
// neither the parser nor anything walking the tree can run out of stack.
inline constexpr std::size_t k_max_parse_depth = 400;
inline constexpr std::string_view k_too_deep_message = "awk: program nested too deeply";

struct AwkParser {
  std::vector<AwkToken> tokens;
  std::size_t pos = 0;
  std::size_t depth = 0;
};

ParseResult<AwkProgram> parse_program(std::vector<AwkToken> tokens);
// Lexes and parses program text; a lexical error comes back the same way.
ParseResult<AwkProgram> parse_program_text(std::string_view program);

// The pieces, for the interpreter and for tests.
ParseResult<AwkExpr> parse_expr(AwkParser& p, bool print_context);
ParseResult<StmtList> parse_block(AwkParser& p);
ParseResult<AwkStmt> parse_statement(AwkParser& p);
ParseResult<AwkStmt> parse_simple_statement(AwkParser& p);
// The text naming the next token in messages: "end of program", "end of
// line", "`3`", "string `a b`", "/x+/", "`)`".
std::string describe_token(const AwkParser& p);

// Sets each function's array_params flags from how its body uses them.
void infer_array_params(std::map<std::string, AwkFunction>& functions);

}  // namespace zl::awk
