#pragma once
// Trigonometric functions and their inverses that give the same bits on every
// host. Angles are in radians.

namespace zl::determinism::math {

// NaN for NaN, the infinities and every |x| ≥ 2^27.
double sin(double x);
double cos(double x);
double tan(double x);

double asin(double x);
double acos(double x);
double atan(double x);
// The angle of the point (x, y), in [-pi, pi].
double atan2(double y, double x);

}  // namespace zl::determinism::math
