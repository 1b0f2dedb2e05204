#pragma once
// The state of one awk run: variables (scalars, shared arrays, call frames),
// the current record, buffered output, the pending control signal and the
// two budgets that bound a run. Nothing here outlives the command.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "computer/awk/syntax.hpp"
#include "computer/awk/values.hpp"
#include "computer/shell/context.hpp"

namespace zl::awk {

// Evaluations and statements one run may take in total, BEGIN to END.
inline constexpr uint64_t k_max_eval_steps = 2000000;
// User-function calls that may be in progress at once.
inline constexpr uint32_t k_max_call_depth = 256;
// The largest field count an assignment to NF may ask for; beyond it the
// field list would not fit in memory, so the assignment fails instead.
inline constexpr uint64_t k_max_fields = 1000000;

// A runtime failure: the message as error text, status 2.
using AwkError = shell::ToolOutput;
template <typename T>
using AwkResult = std::expected<T, AwkError>;
AwkError runtime_error(std::string message);

// Keys ascend by their bytes, so 1, 10, 2, a.
using AwkArray = std::map<std::string, AwkValue>;
// Every holder (a global, a local, a frame that received it by reference)
// sees the same elements; the array lives as long as one of them.
using AwkArrayRef = std::shared_ptr<AwkArray>;

struct AwkCell {
  struct Scalar {
    AwkValue value;
    bool operator==(const Scalar&) const = default;
  };
  struct Array {
    AwkArrayRef array;
    bool operator==(const Array&) const = default;
  };
  std::variant<Scalar, Array> content;
  bool operator==(const AwkCell&) const = default;
};

// The parameters of one user-function call (awk has no other locals).
using AwkFrame = std::map<std::string, AwkCell>;

namespace flow {
struct Normal {
  bool operator==(const Normal&) const = default;
};
struct Break {
  bool operator==(const Break&) const = default;
};
struct Continue {
  bool operator==(const Continue&) const = default;
};
struct Next {
  bool operator==(const Next&) const = default;
};
struct NextFile {
  bool operator==(const NextFile&) const = default;
};
struct Exit {
  bool operator==(const Exit&) const = default;
};
struct Return {
  AwkValue value;
  bool operator==(const Return&) const = default;
};
}  // namespace flow
// The pending control signal; setting a new one drops the old.
using AwkFlow = std::variant<flow::Normal, flow::Break, flow::Continue, flow::Next, flow::NextFile,
                             flow::Exit, flow::Return>;

struct AwkOutputStream {
  std::string buffer;
  RedirectKind kind = RedirectKind::File;
  bool operator==(const AwkOutputStream&) const = default;
};

// An input text being read, with the position of the next unread byte.
struct AwkCurrentInput {
  std::string text;
  size_t position = 0;
};

struct AwkInterpreter {
  AwkInterpreter() = default;
  explicit AwkInterpreter(AwkProgram program);

  std::vector<AwkItem> items;
  std::vector<bool> range_active;  // one per item
  std::map<std::string, AwkFunction> functions;
  std::vector<AwkFrame> frames;  // innermost last
  std::map<std::string, AwkCell> globals;
  std::string record;
  std::vector<std::string> fields;  // NF is its length
  std::string stdout;
  std::string stderr;
  std::map<std::string, AwkOutputStream> output_streams;
  uint64_t rand_state = 0;
  uint64_t rand_seed = 0;
  std::vector<std::string> operands;
  size_t next_operand = 0;
  bool stdin_used = false;
  std::optional<AwkCurrentInput> current_input;
  std::string stdin_text;
  AwkFlow flow = flow::Normal{};
  int32_t exit_status = 0;
  uint32_t call_depth = 0;
  uint64_t step_count = 0;
};

// The cell a name denotes now: the innermost frame first, then the globals;
// outer calls' frames are never searched.
AwkCell* lookup_cell(AwkInterpreter& in, std::string_view name);
const AwkCell* lookup_cell(const AwkInterpreter& in, std::string_view name);
// The array a name denotes, created when the name is unset or Uninit; a name
// holding any other scalar fails.
AwkResult<AwkArrayRef> array_ref(AwkInterpreter& in, std::string_view name);

// A scalar by name (NF from the fields); an array or an unset name gives
// Uninit and nothing is created.
AwkValue get_variable(const AwkInterpreter& in, std::string_view name);
// Assigning NF cuts or pads the fields and rebuilds the record with OFS; it
// fails only beyond k_max_fields.
AwkResult<void> set_variable(AwkInterpreter& in, std::string_view name, AwkValue value);
// The global CONVFMT as a text ("%.6g" when unset or an array).
std::string convfmt_text(const std::map<std::string, AwkCell>& globals);
// A variable's text under CONVFMT (how FS, OFS, ORS, RS and SUBSEP are read).
std::string variable_text(const AwkInterpreter& in, std::string_view name);

// Evaluates one expression for the interpreter (the expression evaluator).
using AwkEval = std::function<AwkResult<AwkValue>(AwkInterpreter&, const AwkExpr&)>;
// The array key of an element reference: one subscript's text, or several
// joined by SUBSEP, converted under CONVFMT.
AwkResult<std::string> subscript_key(AwkInterpreter& in, const ExprList& subscripts,
                                     const AwkEval& eval);

// After a loop body: consumes Break (true) and Continue (false); Next,
// NextFile, Exit and Return stay pending and end the loop.
bool loop_should_stop(AwkInterpreter& in);

// Spends one evaluation step; fails once the run has used up its budget.
AwkResult<void> count_step(AwkInterpreter& in);
// Enters a user-function call (fails past the nesting limit, depth unchanged)
// and leaves one.
AwkResult<void> enter_call(AwkInterpreter& in);
void leave_call(AwkInterpreter& in);

}  // namespace zl::awk
