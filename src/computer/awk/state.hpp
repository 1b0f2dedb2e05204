#pragma once
// The state of one awk run: variables (scalars, shared arrays, call frames),
// the current record, buffered output, the pending control signal and the
// two budgets that bound a run. Nothing here outlives the command.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "computer/awk/regex.hpp"
#include "computer/awk/syntax.hpp"
#include "computer/awk/values.hpp"
#include "computer/computer.hpp"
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
using AwkFrame = std::map<std::string, AwkCell, std::less<>>;
// The global variables and arrays by name.
using AwkGlobals = std::map<std::string, AwkCell, std::less<>>;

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

// An input text being read, with the position of the next unread byte. The
// text is shared, so reading the standard input again copies nothing.
struct AwkCurrentInput {
  AwkCurrentInput(std::string whole, size_t start = 0)  // implicit: a text is an input
      : text(std::make_shared<const std::string>(std::move(whole))), position(start) {}
  AwkCurrentInput(std::shared_ptr<const std::string> whole, size_t start = 0)
      : text(std::move(whole)), position(start) {}
  std::shared_ptr<const std::string> text;
  size_t position = 0;
};
// A file or a command's output read by getline: the same shape.
using AwkInputSource = AwkCurrentInput;

// How deeply evaluations and statements may nest inside one another, user
// calls included, summed over the awk runs nested in one another through
// system(), pipes and command getline on the same thread: far above what 256
// nested calls of ordinary expressions need, and low enough that the host's
// stack never runs out.
inline constexpr uint32_t k_max_nesting = 5000;
// The stack that awk runs on one thread may use together, measured from
// where the outermost of them began: evaluation refuses to nest deeper (with
// the message below) before frames larger than usual could exhaust the
// thread's stack.
inline constexpr uintptr_t k_stack_budget = uintptr_t{4} << 20;
inline constexpr std::string_view k_nesting_message = "awk: program nested too deeply";

// The variables the record loop and print read again and again; their cells
// are found once and kept (a map's nodes never move).
enum class Special : uint8_t { FS, RS, OFS, ORS, NR, FNR, CONVFMT, SUBSEP, OFMT };
inline constexpr size_t k_special_count = 9;
std::string_view special_name(Special which);

struct AwkInterpreter {
  AwkInterpreter() = default;
  explicit AwkInterpreter(AwkProgram program);
  // Moving keeps the map nodes that special_cells points into; a copy would
  // not, so there is none.
  AwkInterpreter(const AwkInterpreter&) = delete;
  AwkInterpreter& operator=(const AwkInterpreter&) = delete;
  AwkInterpreter(AwkInterpreter&&) = default;
  AwkInterpreter& operator=(AwkInterpreter&&) = default;

  std::vector<AwkItem> items;
  std::vector<bool> range_active;  // one per item
  std::map<std::string, AwkFunction> functions;
  std::vector<AwkFrame> frames;  // innermost last
  AwkGlobals globals;
  std::string record;
  std::vector<std::string> fields;  // NF is its length
  std::string stdout;
  std::string stderr;
  std::map<std::string, AwkOutputStream> output_streams;
  std::map<std::string, AwkInputSource> input_sources;
  RegexCache regex_cache;
  uint64_t rand_state = 0;
  uint64_t rand_seed = 0;
  std::vector<std::string> operands;
  size_t next_operand = 0;
  bool stdin_used = false;
  std::optional<AwkCurrentInput> current_input;
  std::shared_ptr<const std::string> stdin_text = std::make_shared<const std::string>();
  AwkFlow flow = flow::Normal{};
  int32_t exit_status = 0;
  uint32_t call_depth = 0;
  uint64_t step_count = 0;
  // The step budget; a run always uses k_max_eval_steps (benchmarks of the
  // interpreter alone may raise it).
  uint64_t step_limit = k_max_eval_steps;
  uint32_t nesting = 0;       // evaluations and statements in progress
  uintptr_t stack_floor = 0;  // the lowest stack address evaluation may reach
  // Found global cells of the Special variables (globals are never erased).
  mutable std::array<const AwkCell*, k_special_count> special_cells{};
  // Recently found global cells by name, so a program's own variables skip
  // the map search record after record (globals are never erased).
  struct GlobalSlot {
    std::string name;
    AwkCell* cell = nullptr;
  };
  mutable std::array<GlobalSlot, 8> global_slots{};
  // What system(), pipes and command getline run with; absent only when the
  // interpreter is driven without a machine (unit tests of its parts).
  computer::Computer* machine = nullptr;
  shell::KernelHost* host = nullptr;
  uint64_t now = 0;
  uint32_t nesting_depth = 0;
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
std::string convfmt_text(const AwkGlobals& globals);
// A variable's text under CONVFMT (how FS, OFS, ORS, RS and SUBSEP are read).
std::string variable_text(const AwkInterpreter& in, std::string_view name);
std::string variable_text(const AwkInterpreter& in, Special which);
// The same text without a copy when the variable holds one; a number is
// formatted into `scratch`, which the view then points into. The view lasts
// until the variable or `scratch` changes.
std::string_view variable_view(const AwkInterpreter& in, Special which, std::string& scratch);
// The cell a special variable's name denotes now (a parameter of the current
// call may shadow it), or none.
const AwkCell* special_cell(const AwkInterpreter& in, Special which);
AwkCell* special_cell(AwkInterpreter& in, Special which);
// CONVFMT as convfmt_text(globals) gives it.
std::string convfmt_text(const AwkInterpreter& in);

// Evaluates one expression for the interpreter (the expression evaluator).
using AwkEval = AwkResult<AwkValue> (*)(AwkInterpreter&, const AwkExpr&);
// The array key of an element reference: one subscript's text, or several
// joined by SUBSEP, converted under CONVFMT.
AwkResult<std::string> subscript_key(AwkInterpreter& in, const ExprList& subscripts, AwkEval eval);

// After a loop body: consumes Break (true) and Continue (false); Next,
// NextFile, Exit and Return stay pending and end the loop.
bool loop_should_stop(AwkInterpreter& in);

// The longest text a value or an output buffer may grow to: a program that
// doubles a string in a loop stops here instead of exhausting the host.
inline constexpr size_t k_max_text = shell::k_max_command_output;
// The nesting of the awk runs that enclose a command line started by awk on
// this thread (0 outside any); a run starts counting from it.
uint32_t enclosing_nesting();
// Publishes a run's nesting to the command lines it starts, for its lifetime.
class EnclosingNesting {
 public:
  explicit EnclosingNesting(uint32_t nesting);
  ~EnclosingNesting();
  EnclosingNesting(const EnclosingNesting&) = delete;
  EnclosingNesting& operator=(const EnclosingNesting&) = delete;

 private:
  uint32_t saved_;
};

// Marks where the outermost awk run on this thread began on the stack, for
// the lifetime of the run (a nested run keeps the outer mark).
class StackBase {
 public:
  StackBase();
  ~StackBase();
  StackBase(const StackBase&) = delete;
  StackBase& operator=(const StackBase&) = delete;
  // The lowest address the runs may reach: k_stack_budget below the mark.
  uintptr_t floor() const;

 private:
  uintptr_t saved_;
};

// Fails once a text grows past k_max_text.
AwkResult<void> check_text_size(size_t size);

// Spends one evaluation step; fails once the run has used up its budget.
AwkResult<void> count_step(AwkInterpreter& in);
// Enters a user-function call (fails past the nesting limit, depth unchanged)
// and leaves one.
AwkResult<void> enter_call(AwkInterpreter& in);
void leave_call(AwkInterpreter& in);

}  // namespace zl::awk
