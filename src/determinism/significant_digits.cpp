#include "determinism/significant_digits.hpp"

#include <array>
#include <cstdint>

#include "determinism/float_bits.hpp"

namespace zl::determinism::math {
namespace {

// An unsigned integer in base 10^9, least significant limb first. Large enough
// for the biggest exact decimal expansion: mantissa · 5^1074 has 767 digits.
class Decimal {
 public:
  explicit Decimal(uint64_t v) {
    while (v != 0) {
      limbs_[size_++] = static_cast<uint32_t>(v % k_base);
      v /= k_base;
    }
  }

  void multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const uint64_t p = static_cast<uint64_t>(limbs_[i]) * factor + carry;
      limbs_[i] = static_cast<uint32_t>(p % k_base);
      carry = p / k_base;
    }
    while (carry != 0) {
      limbs_[size_++] = static_cast<uint32_t>(carry % k_base);
      carry /= k_base;
    }
  }

  void multiply_pow2(int e) {
    for (; e >= 29; e -= 29) multiply(1u << 29);
    if (e > 0) multiply(1u << e);
  }

  void multiply_pow5(int e) {
    constexpr uint32_t k_five13 = 1220703125;  // 5^13, the largest power below 2^31
    for (; e >= 13; e -= 13) multiply(k_five13);
    uint32_t rest = 1;
    for (; e > 0; --e) rest *= 5;
    if (rest != 1) multiply(rest);
  }

  // Writes the decimal digits, most significant first, and returns their count.
  int write_digits(char* out) const {
    int n = 0;
    char top[10];
    int top_len = 0;
    for (uint32_t v = limbs_[size_ - 1]; v != 0; v /= 10) top[top_len++] = char('0' + v % 10);
    while (top_len > 0) out[n++] = top[--top_len];
    for (int i = size_ - 2; i >= 0; --i) {
      uint32_t v = limbs_[i];
      for (int d = 8; d >= 0; --d) {
        out[n + d] = char('0' + v % 10);
        v /= 10;
      }
      n += 9;
    }
    return n;
  }

  static constexpr int k_max_digits = 90 * 9;

 private:
  static constexpr uint64_t k_base = 1000000000;
  std::array<uint32_t, 90> limbs_{};
  int size_ = 0;
};

}  // namespace

std::string format_significant(double x, std::size_t digits) {
  if (is_nan(x)) return "NaN";
  if (!finite(x)) return sign_bit(x) ? "-Inf" : "Inf";
  if (x == 0.0) return "0";

  const int precision = digits == 0 ? 1 : digits > 17 ? 17 : static_cast<int>(digits);

  // The exact value is mantissa · 2^e; with e < 0 it equals mantissa · 5^-e · 10^e,
  // so either way an integer's decimal digits carry the whole value.
  const int field = exponent_field(x);
  uint64_t mantissa = bits(x) & k_mantissa_mask;
  int e = -1074;
  if (field != 0) {
    mantissa |= uint64_t{1} << 52;
    e = field - 1075;
  }
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++e;
  }
  Decimal value(mantissa);
  int decimal_shift = 0;
  if (e >= 0) {
    value.multiply_pow2(e);
  } else {
    value.multiply_pow5(-e);
    decimal_shift = e;
  }
  std::array<char, Decimal::k_max_digits> all{};
  const int length = value.write_digits(all.data());
  int exponent = length - 1 + decimal_shift;  // decimal exponent of the first digit

  // Keep `precision` digits, rounding the exact tail half to even.
  std::array<char, 18> kept{};
  const int count = length < precision ? length : precision;
  for (int i = 0; i < count; ++i) kept[i] = all[i];
  if (length > precision) {
    const char next = all[precision];
    bool rest_nonzero = false;
    for (int i = precision + 1; i < length && !rest_nonzero; ++i) rest_nonzero = all[i] != '0';
    const bool last_odd = ((kept[count - 1] - '0') & 1) != 0;
    if (next > '5' || (next == '5' && (rest_nonzero || last_odd))) {
      int i = count - 1;
      while (i >= 0 && kept[i] == '9') kept[i--] = '0';
      if (i >= 0) {
        ++kept[i];
      } else {
        kept[0] = '1';  // 9.99 → 10.0: one more integer digit
        ++exponent;
      }
    }
  }
  int significant = count;
  while (significant > 1 && kept[significant - 1] == '0') --significant;
  const char* d = kept.data();

  std::string out;
  out.reserve(32);
  if (sign_bit(x)) out += '-';
  if (exponent >= precision || exponent < -5) {
    out += d[0];
    if (significant > 1) {
      out += '.';
      out.append(d + 1, static_cast<std::size_t>(significant - 1));
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    const int shown = exponent < 0 ? -exponent : exponent;
    if (shown >= 100) out += char('0' + shown / 100);
    out += char('0' + shown / 10 % 10);
    out += char('0' + shown % 10);
  } else if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(d, static_cast<std::size_t>(significant));
  } else {
    const int integer_digits = exponent + 1;
    if (significant <= integer_digits) {
      out.append(d, static_cast<std::size_t>(significant));
      out.append(static_cast<std::size_t>(integer_digits - significant), '0');
    } else {
      out.append(d, static_cast<std::size_t>(integer_digits));
      out += '.';
      out.append(d + integer_digits, static_cast<std::size_t>(significant - integer_digits));
    }
  }
  return out;
}

}  // namespace zl::determinism::math
