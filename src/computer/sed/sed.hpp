#pragma once
// sed, the stream editor: the compiled form of a script, the state one call
// runs in, the compiler, the executor and the command itself. Everything
// here lives for one invocation; nothing is persisted.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "computer/computer.hpp"
#include "computer/fs_errors.hpp"
#include "computer/shell/context.hpp"
#include "computer/shell/dispatch.hpp"
#include "computer/shell/regex_translate.hpp"

namespace zl::sed {

// A compiled expression; copies share it, nothing is recompiled.
using SedRegex = std::shared_ptr<const re2::RE2>;

// --- addresses ----------------------------------------------------------------
struct AddrLine {
  uint64_t line = 0;
};
struct AddrLast {};
struct AddrStep {
  uint64_t first = 0;
  uint64_t step = 0;
};
// `regex` is null for "//": the last expression used.
struct AddrRegexp {
  SedRegex regex;
};
struct EndPlus {
  uint64_t count = 0;
};
struct EndMultiple {
  uint64_t divisor = 0;
};
using SedAddress = std::variant<AddrLine, AddrLast, AddrStep, AddrRegexp>;
using SedRangeEnd = std::variant<AddrLine, AddrLast, AddrStep, AddrRegexp, EndPlus, EndMultiple>;

struct SelectNone {};
struct SelectOne {
  SedAddress address;
};
struct SelectRange {
  SedAddress first;
  SedRangeEnd end;
};
using SedSelector = std::variant<SelectNone, SelectOne, SelectRange>;

// --- replacement of `s` ---------------------------------------------------------
struct ReplLiteral {
  std::string text;
};
struct ReplWholeMatch {};
struct ReplGroup {
  unsigned group = 0;
};
struct ReplCase {
  char letter = 'E';  // E, L, U, l or u
};
using SedReplacementPart = std::variant<ReplLiteral, ReplWholeMatch, ReplGroup, ReplCase>;

// --- commands -----------------------------------------------------------------
// In the order of the command list text "{ } s y p P d D a i c r R w W n N h H
// g G x b t T : q Q = l z F #".
enum class SedKind : uint8_t {
  BlockStart,
  BlockEnd,
  Substitute,
  Transliterate,
  Print,
  PrintFirst,
  Delete,
  DeleteFirst,
  Append,
  Insert,
  Change,
  ReadFile,
  ReadLine,
  Write,
  WriteFirst,
  Next,
  NextAppend,
  Hold,
  HoldAppend,
  Get,
  GetAppend,
  Exchange,
  Branch,
  BranchIf,
  BranchUnless,
  Label,
  Quit,
  QuitSilent,
  LineNumber,
  List,
  Zap,
  FileName,
  Comment,
};

struct SedSubstitution {
  SedRegex regex;
  std::vector<SedReplacementPart> replacement;
  std::optional<std::string> write_file;
  // The expression's text when it is a plain case-sensitive word, searched
  // for directly instead of through the regex engine; empty otherwise.
  std::string literal;
  uint64_t occurrence = 1;
  bool global = false;
  bool print = false;
};

// One command; only the fields of its kind are used.
struct SedCommand {
  SedSelector selector;
  bool negated = false;
  SedKind kind = SedKind::Comment;
  uint64_t target = 0;                                  // `{`: the index just after its `}`
  std::string text;                                     // a i c text; r R w W file name; `:` label
  std::optional<std::string> label;                     // b t T (absent: the end of the script)
  int32_t exit_code = 0;                                // q Q
  std::optional<uint64_t> line_length;                  // l
  std::vector<char32_t> from, to;                       // y
  std::shared_ptr<const SedSubstitution> substitution;  // s
};

struct SedScript {
  std::vector<SedCommand> commands;
  std::map<std::string, size_t> labels;
};

// --- one run's input and the state of a call ------------------------------------
// The text is kept whole and lines are cut from it as they are read, so a
// large input is never copied line by line.
struct SedInput {
  std::string text;  // without its final newline
  size_t next = 0;   // where the next line starts; past the end once all are read
  bool ended_with_newline = true;

  bool at_end() const { return next > text.size(); }
  // The next line; only when not at_end(). The view lasts as long as the input.
  std::string_view take_line() {
    const std::string_view rest = std::string_view(text).substr(next);
    const size_t newline = rest.find('\n');
    if (newline == std::string_view::npos) {
      next = text.size() + 1;
      return rest;
    }
    next += newline + 1;
    return rest.substr(0, newline);
  }
};
// Takes a text as lines after removing one final newline.
SedInput make_input(std::string text);

struct AppendText {
  std::string text;
};
struct AppendFile {
  std::string name;
};
using SedAppendItem = std::variant<AppendText, AppendFile>;

struct SedState {
  std::vector<bool> range_active;
  std::vector<uint64_t> range_end;
  std::string pattern_space;
  // Where `s` builds its result; swapped with the pattern space so both
  // keep their storage from line to line.
  std::string substitute_buffer;
  std::string hold_space;
  std::string output;
  std::vector<SedAppendItem> append_queue;
  std::string file_name = "-";
  bool quit = false;
  int32_t exit_code = 0;
  std::vector<SedCommand> commands;
  std::map<std::string, size_t> labels;
  // `w` buffers by file name; `R` reading positions under "\0R" + name.
  std::map<std::string, std::string> file_table;
  SedRegex last_regexp;
  uint64_t line_number = 0;
  uint64_t step_count = 0;
  bool substituted = false;
};
SedState make_state(SedScript script);

inline constexpr uint64_t k_step_limit = 5000000;
inline constexpr uint64_t k_default_line_length = 70;

// --- regular expressions, compiler, executor, command -----------------------------
std::expected<SedRegex, shell::ToolOutput> compile_regex(std::string_view pattern, bool extended,
                                                         bool ignore_case, bool multi_line);

// One operand of `y` as written between the delimiters, as characters.
std::vector<char32_t> parse_y_string(std::string_view text);

std::expected<SedScript, shell::ToolOutput> parse_script(std::string_view text, bool extended);

std::expected<void, shell::ToolOutput> execute(SedState& state, SedInput& input,
                                               const computer::Computer& machine, bool quiet);

shell::CommandOutcome run(computer::Computer& machine, std::span<const std::string> args,
                          std::string_view stdin, uint64_t now);

// The `w` buffers of the file table in name order; `R` positions are left out.
std::vector<std::pair<std::string, std::string>> output_files(
    const std::map<std::string, std::string>& file_table);

// Appends text under a replacement's case change: a pending one-shot ("\l",
// "\u") takes the first character of the next non-empty text, the mode
// ("\L", "\U"; 0 for none) every other one. Unicode case mapping.
void case_conversion(std::string& out, std::string_view text, char mode, char& one_shot);

// A script text through a fallible conversion, its failure passed on.
template <typename Convert>
auto text_convert(std::string_view text, Convert&& convert) -> decltype(convert(text)) {
  return std::invoke(std::forward<Convert>(convert), text);
}

// --- failure builders ---------------------------------------------------------
shell::ToolOutput range_error();
shell::ToolOutput label_missing_error();
shell::ToolOutput jump_label_error(std::string_view label);
shell::ToolOutput file_error(std::string_view operand, const computer::VfsError& error);

// The family holding the `sed` row of the command table.
std::span<const shell::CommandEntry> sed_commands();

}  // namespace zl::sed
