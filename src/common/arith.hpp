#pragma once
// Integer arithmetic with a stated overflow rule. Saturating forms clamp to
// the type's range; checked forms report overflow as an empty optional.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace zl {

template <class T>
  requires std::is_integral_v<T>
constexpr T saturating_add(T a, T b) {
  T out{};
  if (!__builtin_add_overflow(a, b, &out)) return out;
  if constexpr (std::is_signed_v<T>)
    return b < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  else
    return std::numeric_limits<T>::max();
}

template <class T>
  requires std::is_integral_v<T>
constexpr T saturating_sub(T a, T b) {
  T out{};
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  if constexpr (std::is_signed_v<T>)
    return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
  else
    return T{0};
}

template <class T>
  requires std::is_integral_v<T>
constexpr T saturating_mul(T a, T b) {
  T out{};
  if (!__builtin_mul_overflow(a, b, &out)) return out;
  if constexpr (std::is_signed_v<T>)
    return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  else
    return std::numeric_limits<T>::max();
}

template <class T>
  requires std::is_integral_v<T>
constexpr std::optional<T> checked_add(T a, T b) {
  T out{};
  if (__builtin_add_overflow(a, b, &out)) return std::nullopt;
  return out;
}

template <class T>
  requires std::is_integral_v<T>
constexpr std::optional<T> checked_mul(T a, T b) {
  T out{};
  if (__builtin_mul_overflow(a, b, &out)) return std::nullopt;
  return out;
}

// A wide value clamped into the range of T.
template <class T, class W>
  requires std::is_integral_v<T> && std::is_integral_v<W>
constexpr T saturate_to(W value) {
  if (std::cmp_less(value, std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (std::cmp_greater(value, std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

}  // namespace zl
