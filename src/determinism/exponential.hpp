#pragma once
// Exponential and power that give the same bits on every host.

namespace zl::determinism::math {

// x · 2^n by editing the exponent field, for the normal x that exp produces;
// results below the normal range are rounded once into the subnormals.
double scale2(double x, int n);

// e^x: +inf above 709.782712893384, +0 below -745.1332191019411.
double exp(double x);
// a^b with the usual special cases; integer exponents up to 1024 in magnitude
// are computed by double-double repeated squaring.
double pow(double a, double b);

}  // namespace zl::determinism::math
