#pragma once
// Deterministic arithmetic: every function here is built only from correctly
// rounded binary64 operations in a fixed order, so its result has the same bits
// on every host. Callers that need reproducible numbers use these instead of
// <cmath>.

#include "determinism/double_double.hpp"
#include "determinism/exponential.hpp"
#include "determinism/logarithm.hpp"
#include "determinism/significant_digits.hpp"
#include "determinism/trigonometry.hpp"
