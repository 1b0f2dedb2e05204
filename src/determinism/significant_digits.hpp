#pragma once
// Number-to-text with a chosen count of significant digits, rounded exactly
// from the binary value so the text is the same on every host.

#include <cstddef>
#include <string>

namespace zl::determinism::math {

// x with `digits` significant digits (0 counts as 1, more than 17 as 17),
// trailing zeros dropped: positional between 1e-5 and 10^digits, otherwise
// scientific with a signed exponent of at least two digits ("1.23e+05").
// Zero is "0"; the non-finite values are "NaN", "Inf" and "-Inf".
std::string format_significant(double x, std::size_t digits);

}  // namespace zl::determinism::math
