#include "computer/awk/values.hpp"

namespace zl::awk {

std::string number_to_text(double number, std::string_view number_format) {
  return format_number(number, number_format);
}

AwkValue from_input(std::string_view text) { return value_from_text(text); }

std::string to_text(const AwkValue& value, std::string_view number_format) {
  return to_string(value, number_format);
}

}  // namespace zl::awk
