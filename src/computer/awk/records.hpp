#pragma once
// The current record of an awk run and its fields: cutting records out of an
// input text by RS, splitting a record into fields by FS, and rebuilding $0
// with OFS after a field or NF changes. FS, RS and OFS are read at the moment
// they are needed, so a new value never touches what is already split.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "computer/awk/regex.hpp"
#include "computer/awk/state.hpp"
#include "computer/awk/values.hpp"

namespace zl::awk {

// The field texts of `text` under the separator `separator`. Never fails: a
// separator that is not a valid regular expression leaves the text as one
// field. `newline_separates` (records read with an empty RS) makes a newline
// cut fields whatever the separator is; the field splitter of split() always
// passes false. A one-character separator that is a regular-expression
// metacharacter is taken as a pattern of its own, so "." cuts at every
// character and "(" leaves the text whole.
std::vector<std::string> split_fields(RegexCache& cache, std::string_view text,
                                      std::string_view separator, bool newline_separates);
// The same into `fields`, whose strings are reused so that splitting record
// after record allocates little.
void split_fields_into(std::vector<std::string>& fields, RegexCache& cache, std::string_view text,
                       std::string_view separator, bool newline_separates);

// Stores `text` as $0 and splits it with the current FS (in paragraph mode
// when RS is empty).
void set_record(AwkInterpreter& in, RegexCache& cache, std::string_view text);

// $0 becomes the fields joined with the current OFS; the fields stay as they
// are.
void rebuild_record(AwkInterpreter& in);

// The next record of `input` under the current RS, moving its position past
// the record and its separator; none at the end of the input. A RS of two or
// more characters is a regular expression, and one that does not compile is
// a runtime error (the position is left unchanged).
AwkResult<std::optional<std::string>> read_record(AwkInterpreter& in, RegexCache& cache,
                                                  AwkCurrentInput& input);
// The same as a view into the input's text, which lasts as long as that text.
AwkResult<std::optional<std::string_view>> read_record_view(AwkInterpreter& in, RegexCache& cache,
                                                            AwkCurrentInput& input);
// The same for the interpreter's current input; no current input is the end.
AwkResult<std::optional<std::string>> read_record(AwkInterpreter& in, RegexCache& cache);

// $index: $0 is the record, $1..$NF the fields as input values, beyond NF
// Uninit (nothing is created). A negative index is a runtime error.
AwkResult<AwkValue> get_field(const AwkInterpreter& in, double index);

// Assigns $index. $0 splits the new text again with the current FS; $n grows
// the field list to n when needed (the new fields empty, at most
// k_max_fields) and rebuilds $0. A negative index is a runtime error.
AwkResult<void> set_field(AwkInterpreter& in, RegexCache& cache, double index, std::string text);

}  // namespace zl::awk
