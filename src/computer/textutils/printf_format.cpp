// The printf engine shared by awk, printf and seq, and printf's backslash
// escapes.

#include <charconv>
#include <cmath>
#include <limits>

#include "common/ascii.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/numeric.hpp"
#include "computer/textutils/text_input.hpp"

namespace zl::textutils {

namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string expand_printf_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c != '\\' || i + 1 == text.size()) {
      out += c;
      ++i;
      continue;
    }
    const char e = text[i + 1];
    i += 2;
    switch (e) {
      case '"':
        out += '"';
        break;
      case '\'':
        out += '\'';
        break;
      case '\\':
        out += '\\';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'c':
        return out;  // everything after it is dropped
      case 'e':
        out += '\x1b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'v':
        out += '\v';
        break;
      case 'x': {
        uint32_t code = 0;
        for (int n = 0; n < 2 && i < text.size() && hex_digit(text[i]) >= 0; ++n, ++i) {
          code = code * 16 + static_cast<uint32_t>(hex_digit(text[i]));
        }
        append_char(out, code);
        break;
      }
      default:
        if (is_octal(e)) {
          // "\0" takes up to three more digits, "\1".."\7" up to two more.
          uint32_t code = static_cast<uint32_t>(e - '0');
          const int more = e == '0' ? 3 : 2;
          for (int n = 0; n < more && i < text.size() && is_octal(text[i]); ++n, ++i) {
            code = code * 8 + static_cast<uint32_t>(text[i] - '0');
          }
          append_char(out, code);
        } else {
          out += '\\';
          out += e;
        }
    }
  }
  return out;
}

}  // namespace zl::textutils

namespace zl::awk {

namespace {

// Floating conversions are exact up to this many digits after the point.
constexpr uint64_t k_max_float_precision = 65535;

struct Directive {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  std::optional<uint64_t> width;
  std::optional<uint64_t> precision;
};

// Saturating: NaN and negatives give 0, values past 2^64-1 the largest.
uint64_t to_u64_saturating(double x) {
  if (!(x > 0)) return 0;
  if (x >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(x);
}

// Truncated toward zero, saturating at the int64 range; NaN gives 0.
int64_t to_i64_saturating(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775808.0) return INT64_MAX;
  if (x <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(x);
}

std::string value_text(const Value& value) {
  if (const auto* n = std::get_if<Num>(&value)) return format_number(n->value, "%.6g");
  if (const auto* s = std::get_if<Str>(&value)) return s->text;
  if (const auto* s = std::get_if<StrNum>(&value)) return s->text;
  return {};
}

// The first `count` characters of the text.
std::string_view first_chars(std::string_view text, uint64_t count) {
  size_t i = 0;
  for (uint64_t n = 0; n < count && i < text.size(); ++n) {
    i += textutils::char_at(text, i).length;
  }
  return text.substr(0, i);
}

std::string fixed_digits(double magnitude, uint64_t precision) {
  if (std::isinf(magnitude)) return "inf";
  if (std::isnan(magnitude)) return "NaN";
  std::string buffer(precision + 320, '\0');
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                               std::chars_format::fixed, static_cast<int>(precision));
  buffer.resize(static_cast<size_t>(r.ptr - buffer.data()));
  return buffer;
}

std::string exponent_digits(double magnitude, uint64_t precision, bool upper) {
  if (std::isinf(magnitude)) return "inf";
  if (std::isnan(magnitude)) return "NaN";
  std::string buffer(precision + 32, '\0');
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                               std::chars_format::scientific, static_cast<int>(precision));
  buffer.resize(static_cast<size_t>(r.ptr - buffer.data()));
  if (upper) {
    for (char& c : buffer) c = c == 'e' ? 'E' : c;
  }
  return buffer;
}

// Trailing zeros of the part before any exponent, and then a bare point.
void strip_fraction_zeros(std::string& text) {
  const size_t exp_at = text.find_first_of("eE");
  const size_t end = exp_at == std::string::npos ? text.size() : exp_at;
  const std::string_view mantissa(text.data(), end);
  if (mantissa.find('.') == std::string_view::npos) return;
  size_t keep = end;
  while (keep > 0 && text[keep - 1] == '0') --keep;
  if (keep > 0 && text[keep - 1] == '.') --keep;
  text.erase(keep, end - keep);
}

std::string general_digits(double v, uint64_t precision, bool alternate, bool upper) {
  const uint64_t p = precision == 0 ? 1 : precision;
  const double magnitude = std::fabs(v);
  if (magnitude == 0) return alternate ? fixed_digits(0, p - 1) : "0";
  // The style follows the exponent of the unrounded value.
  int64_t x = 0;
  if (std::isinf(magnitude)) {
    x = INT32_MAX;
  } else if (!std::isnan(magnitude)) {
    const double lg = std::floor(std::log10(magnitude));
    x = static_cast<int64_t>(std::clamp(lg, double{INT32_MIN}, double{INT32_MAX}));
  }
  std::string text;
  if (x < -4 || (x >= 0 && static_cast<uint64_t>(x) >= p)) {
    text = exponent_digits(magnitude, p - 1, upper);
  } else {
    const int64_t decimals = static_cast<int64_t>(p) - 1 - x;
    text = fixed_digits(magnitude, decimals < 0 ? 0 : static_cast<uint64_t>(decimals));
  }
  if (!alternate && !std::isinf(magnitude) && !std::isnan(magnitude)) strip_fraction_zeros(text);
  return text;
}

std::string integer_digits(uint64_t magnitude, unsigned base, bool upper) {
  std::array<char, 72> buffer{};
  auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                         static_cast<int>(base));
  std::string digits(buffer.data(), r.ptr);
  if (upper) digits = ascii_upper(digits);
  return digits;
}

size_t char_count(std::string_view text) {
  size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

shell::ToolOutput incomplete(std::string_view format) {
  std::string message = "printf: `";
  message.append(format).append("` ends with an incomplete conversion");
  return shell::usage_error_result(std::move(message));
}

}  // namespace

std::expected<std::string, shell::ToolOutput> format_printf(std::string_view format,
                                                            std::span<const Value> args) {
  std::string out;
  size_t cursor = 0;
  static const Value k_missing = Uninit{};
  const auto next_arg = [&]() -> const Value& {
    return cursor < args.size() ? args[cursor++] : k_missing;
  };
  const auto read_digits = [&](size_t& i) -> std::optional<uint64_t> {
    uint64_t value = 0;
    bool overflow = false;
    while (i < format.size() && is_ascii_digit(format[i])) {
      const uint64_t digit = static_cast<uint64_t>(format[i] - '0');
      if (value > (UINT64_MAX - digit) / 10) overflow = true;
      if (!overflow) value = value * 10 + digit;
      ++i;
    }
    if (overflow) return std::nullopt;
    return value;
  };

  size_t i = 0;
  while (i < format.size()) {
    const size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, percent - i));
    i = percent + 1;
    if (i == format.size()) return std::unexpected(incomplete(format));
    if (format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }

    Directive d;
    bool star_width = false;
    for (; i < format.size(); ++i) {
      const char c = format[i];
      if (c == '-')
        d.left = true;
      else if (c == '+')
        d.plus = true;
      else if (c == ' ')
        d.space = true;
      else if (c == '#')
        d.alternate = true;
      else if (c == '0')
        d.zero = true;
      else
        break;
    }
    if (i < format.size() && format[i] == '*') {
      ++i;
      star_width = true;
      const double x = to_number(next_arg());
      if (x < 0) d.left = true;
      d.width = to_u64_saturating(std::fabs(x));
    }
    if (!star_width) {
      const size_t before = i;
      const auto width = read_digits(i);
      if (i > before) d.width = width;
    }
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (i < format.size() && format[i] == '*') {
        ++i;
        d.precision = to_u64_saturating(to_number(next_arg()));
      } else {
        d.precision = read_digits(i).value_or(0);
      }
    }
    if (i >= format.size()) return std::unexpected(incomplete(format));
    const textutils::Utf8Char conv_char = textutils::char_at(format, i);
    i += conv_char.length;
    const char32_t conv = conv_char.code;

    std::string piece;
    const bool text_conversion = conv == U's' || conv == U'b' || conv == U'c';
    switch (conv) {
      case U'd':
      case U'i':
      case U'u':
      case U'o':
      case U'x':
      case U'X': {
        const int64_t n = to_i64_saturating(std::trunc(to_number(next_arg())));
        const bool negative = n < 0 && conv != U'u';
        uint64_t magnitude = 0;
        if (conv == U'u') {
          magnitude = static_cast<uint64_t>(n);  // the same bits, two's complement
        } else {
          magnitude = n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
        }
        const unsigned base = conv == U'o' ? 8 : (conv == U'x' || conv == U'X') ? 16 : 10;
        std::string digits = integer_digits(magnitude, base, conv == U'X');
        if (d.precision && *d.precision > digits.size()) {
          if (textutils::exceeds_output_limit(out.size(), *d.precision)) {
            return std::unexpected(textutils::output_too_large());
          }
          digits.insert(0, *d.precision - digits.size(), '0');
        }
        if (d.alternate) {
          if (conv == U'x') digits.insert(0, "0x");
          if (conv == U'X') digits.insert(0, "0X");
          if (conv == U'o' && !digits.starts_with('0')) digits.insert(0, "0");
        }
        if (negative) {
          piece = "-";
        } else if (conv == U'd' || conv == U'i') {
          if (d.plus)
            piece = "+";
          else if (d.space)
            piece = " ";
        }
        piece += digits;
        break;
      }
      case U'f':
      case U'F':
      case U'a':
      case U'A':
      case U'e':
      case U'E':
      case U'g':
      case U'G': {
        const uint64_t precision = d.precision.value_or(6);
        if (precision > k_max_float_precision) {
          return std::unexpected(shell::usage_error_result(
              "printf: a floating-point precision above 65535 is not supported"));
        }
        const double v = to_number(next_arg());
        const double magnitude = std::fabs(v);
        std::string digits;
        if (conv == U'e' || conv == U'E') {
          digits = exponent_digits(magnitude, precision, conv == U'E');
        } else if (conv == U'g' || conv == U'G') {
          digits = general_digits(v, precision, d.alternate, conv == U'G');
        } else {
          digits = fixed_digits(magnitude, precision);
        }
        if (std::signbit(v))
          piece = "-";
        else if (d.plus)
          piece = "+";
        else if (d.space)
          piece = " ";
        piece += digits;
        break;
      }
      case U's':
      case U'b': {
        std::string text = value_text(next_arg());
        if (conv == U'b') text = textutils::expand_printf_escapes(text);
        piece = d.precision ? std::string(first_chars(text, *d.precision)) : std::move(text);
        break;
      }
      case U'c': {
        const Value& arg = next_arg();
        if (const auto* n = std::get_if<Num>(&arg)) {
          const double v =
              std::isnan(n->value) ? 0.0 : std::min(std::max(n->value, 0.0), 4294967295.0);
          const auto code = static_cast<uint32_t>(v);
          if (code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            textutils::append_char(piece, code);
          }
        } else {
          const std::string text = value_text(arg);
          piece = std::string(first_chars(text, 1));
        }
        break;
      }
      default: {
        std::string message = "printf: unsupported conversion `%";
        textutils::append_char(message, conv);
        message += '`';
        return std::unexpected(shell::usage_error_result(std::move(message)));
      }
    }

    const size_t chars = char_count(piece);
    const uint64_t pad = d.width && *d.width > chars ? *d.width - chars : 0;
    if (textutils::exceeds_output_limit(out.size(), piece.size()) ||
        textutils::exceeds_output_limit(out.size() + piece.size(), pad)) {
      return std::unexpected(textutils::output_too_large());
    }
    if (pad == 0) {
      out += piece;
    } else if (d.left) {
      out += piece;
      out.append(pad, ' ');
    } else if (d.zero && !text_conversion && !d.precision) {
      const bool signed_piece =
          !piece.empty() && (piece[0] == ' ' || piece[0] == '+' || piece[0] == '-');
      if (signed_piece) {
        out += piece[0];
        out.append(pad, '0');
        out.append(piece, 1);
      } else {
        out.append(pad, '0');
        out += piece;
      }
    } else {
      out.append(pad, ' ');
      out += piece;
    }
  }
  return out;
}

}  // namespace zl::awk
