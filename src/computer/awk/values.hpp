#pragma once
// awk values as the interpreter names them. The value kinds and their
// conversions live with the printf engine (computer/textutils/numeric.hpp),
// which the shell's printf and seq share; these are the interpreter's names
// for them.

#include <string>
#include <string_view>

#include "computer/textutils/numeric.hpp"

namespace zl::awk {

using AwkValue = Value;

// The format numbers take when nothing else is set (CONVFMT and OFMT).
inline constexpr std::string_view k_default_number_format = "%.6g";

// The text of a number under a CONVFMT/OFMT format.
std::string number_to_text(double number, std::string_view number_format);

// A value read from input (a field, getline, split, ENVIRON, an assignment
// operand): StrNum when it reads as a decimal number, Str otherwise.
AwkValue from_input(std::string_view text);

// The text value; `number_format` serves for a Num.
std::string to_text(const AwkValue& value, std::string_view number_format);

}  // namespace zl::awk
