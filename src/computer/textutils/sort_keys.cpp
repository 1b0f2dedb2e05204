#include "computer/textutils/sort_keys.hpp"

#include <unicode/uchar.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/ascii.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/numeric.hpp"
#include "computer/textutils/text_input.hpp"
#include "protocol/unicode_text.hpp"

namespace zl::textutils {

using shell::ToolOutput;

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

size_t skip_blanks(std::string_view text, size_t pos, size_t end) {
  while (pos < end && is_blank(text[pos])) ++pos;
  return pos;
}

// An unsigned decimal with an optional leading "+", at most 2^64-1.
std::optional<uint64_t> parse_position_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (!is_ascii_digit(c)) return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;  // checked
    value = value * 10 + digit;
  }
  return value;
}

// Field number and character number of a position part; the character is
// absent when there is no ".".
std::optional<std::pair<uint64_t, std::optional<uint64_t>>> parse_position(std::string_view text) {
  const size_t dot = text.find('.');
  const auto field = parse_position_number(text.substr(0, dot));
  if (!field) return std::nullopt;
  if (dot == std::string_view::npos) return std::pair{*field, std::optional<uint64_t>{}};
  const auto character = parse_position_number(text.substr(dot + 1));
  if (!character) return std::nullopt;
  return std::pair{*field, std::optional<uint64_t>{*character}};
}

// The byte range of field `index` (1-based), or nothing when the line has
// fewer fields.
struct FieldRange {
  size_t begin = 0;
  size_t end = 0;
};
std::optional<FieldRange> field_range(std::string_view line, uint64_t index,
                                      std::string_view separator) {
  if (index == 0) return std::nullopt;
  if (!separator.empty()) {
    size_t begin = 0;
    for (uint64_t k = 1; k < index; ++k) {
      const size_t at = line.find(separator, begin);
      if (at == std::string_view::npos) return std::nullopt;
      begin = at + separator.size();
    }
    const size_t at = line.find(separator, begin);
    return FieldRange{begin, at == std::string_view::npos ? line.size() : at};
  }
  // Each field takes the blanks where it begins and then a run of
  // non-blanks; an empty line has none.
  size_t pos = 0;
  for (uint64_t k = 1;; ++k) {
    if (pos >= line.size()) return std::nullopt;
    const size_t begin = pos;
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    while (pos < line.size() && !is_blank(line[pos])) ++pos;
    if (k == index) return FieldRange{begin, pos};
  }
}

std::string encode_separator(std::optional<char32_t> separator) {
  std::string out;
  if (separator) append_char(out, *separator);
  return out;
}

std::string_view trim_leading_space(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const Utf8Char c = char_at(text, i);
    if (!protocol::is_unicode_space(c.code)) break;
    i += c.length;
  }
  return text.substr(i);
}

std::string_view trim_trailing_space(std::string_view text) {
  // Walk forward, remembering where the last non-space character ended.
  size_t keep = 0;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = char_at(text, i);
    i += c.length;
    if (!protocol::is_unicode_space(c.code)) keep = i;
  }
  return text.substr(0, keep);
}

bool is_all_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string upper_full(std::string_view text) {
  if (is_all_ascii(text)) return ascii_upper(text);
  return protocol::to_upper_full(text);
}

bool dictionary_char(char32_t c) {
  if (c == U' ' || c == U'\t') return true;
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool nonprinting_char(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A general-numeric key: the whole trimmed text as a literal, or minus
// infinity.
double general_value(std::string_view text) {
  const auto value = parse_float_literal(trim_trailing_space(trim_leading_space(text)));
  return value ? *value : -std::numeric_limits<double>::infinity();
}

Order compare_doubles(double a, double b) {
  // NaN keys (only general numeric keys can hold one) sort before every
  // number and equal each other, so the order stays consistent.
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  if (a_nan || b_nan) {
    if (a_nan && b_nan) return Order::Equal;
    return a_nan ? Order::Less : Order::Greater;
  }
  if (a < b) return Order::Less;
  if (a > b) return Order::Greater;
  return Order::Equal;
}

Order compare_bytes(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
}

enum class Kind : uint8_t { Numeric, General, Human, Month, Version, Plain };

Kind kind_of(const KeyOptions& o) {
  if (o.numeric) return Kind::Numeric;
  if (o.general) return Kind::General;
  if (o.human) return Kind::Human;
  if (o.month) return Kind::Month;
  if (o.version) return Kind::Version;
  return Kind::Plain;
}

}  // namespace

ToolOutput invalid_key_error(std::string_view key_text) {
  std::string message = "sort: invalid key specification '";
  message.append(key_text).append("'");
  return shell::usage_error_result(std::move(message));
}

std::pair<std::string_view, std::string_view> split_at_letter(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (is_ascii_alpha(text[i])) return {text.substr(0, i), text.substr(i)};
  }
  return {text, std::string_view{}};
}

std::expected<void, ToolOutput> parse_key_modifiers(std::string_view letters, KeyOptions& options,
                                                    std::string_view key_text) {
  for (size_t i = 0; i < letters.size();) {
    const Utf8Char c = char_at(letters, i);
    switch (c.code) {
      case U'b':
        options.blanks = true;
        break;
      case U'd':
        options.dictionary = true;
        break;
      case U'f':
        options.fold_case = true;
        break;
      case U'g':
        options.general = true;
        break;
      case U'h':
        options.human = true;
        break;
      case U'i':
        options.nonprinting = true;
        break;
      case U'M':
        options.month = true;
        break;
      case U'n':
        options.numeric = true;
        break;
      case U'r':
        options.reverse = true;
        break;
      case U'V':
        options.version = true;
        break;
      default: {
        std::string message = "sort: unknown key modifier '";
        message.append(letters.substr(i, c.length)).append("' in '").append(key_text).append("'");
        return std::unexpected(shell::usage_error_result(std::move(message)));
      }
    }
    i += c.length;
  }
  return {};
}

std::expected<SortKey, ToolOutput> parse_key_text(std::string_view key_text, const KeyOptions& global) {
  const size_t comma = key_text.find(',');
  const std::string_view start_part = key_text.substr(0, comma);
  SortKey key;
  KeyOptions own;

  const auto [start_position, start_letters] = split_at_letter(start_part);
  const auto start = parse_position(start_position);
  if (!start) return std::unexpected(invalid_key_error(key_text));
  key.start_field = start->first;
  key.start_char = start->second.value_or(1);
  if (auto ok = parse_key_modifiers(start_letters, own, key_text); !ok) {
    return std::unexpected(std::move(ok.error()));
  }

  if (comma != std::string_view::npos) {
    const auto [end_position, end_letters] = split_at_letter(key_text.substr(comma + 1));
    if (auto ok = parse_key_modifiers(end_letters, own, key_text); !ok) {
      return std::unexpected(std::move(ok.error()));
    }
    const auto end = parse_position(end_position);
    if (!end) return std::unexpected(invalid_key_error(key_text));
    key.end_field = end->first;
    key.end_char = end->second;
  }
  if (key.start_field == 0) return std::unexpected(invalid_key_error(key_text));

  // A key without an ordering or transforming letter of its own takes the
  // global ones; its own r stays either way.
  const bool own_ordering = own.numeric || own.general || own.human || own.month || own.version ||
                            own.fold_case || own.dictionary || own.nonprinting;
  if (!own_ordering) {
    const bool reverse = own.reverse;
    const bool blanks = own.blanks || global.blanks;
    own = global;
    own.reverse = reverse;
    own.blanks = blanks;
  }
  key.options = own;
  return key;
}

size_t advance_chars(std::string_view text, size_t pos, uint64_t count) {
  for (uint64_t n = 0; n < count && pos < text.size(); ++n) pos += char_at(text, pos).length;
  return std::min(pos, text.size());
}

std::string_view extract_key_utf8(std::string_view line, const SortKey& key,
                                  std::string_view separator) {
  const auto start_field = field_range(line, key.start_field, separator);
  if (!start_field) return {};
  const bool blanks = key.options.blanks;
  size_t start = start_field->begin;
  if (blanks) start = skip_blanks(line, start, start_field->end);
  start = advance_chars(line, start, key.start_char == 0 ? 0 : key.start_char - 1);

  size_t end = line.size();
  if (key.end_field && *key.end_field >= 1) {
    if (const auto end_field = field_range(line, *key.end_field, separator)) {
      size_t begin = end_field->begin;
      if (blanks) begin = skip_blanks(line, begin, end_field->end);
      end = end_field->end;
      if (key.end_char && *key.end_char >= 1) {
        end = std::min(end, advance_chars(line, begin, *key.end_char));
      }
      start = std::min(start, end);
    }
  }
  return line.substr(start, end - start);
}

std::string_view extract_key(std::string_view line, const SortKey& key,
                             std::optional<char32_t> separator) {
  return extract_key_utf8(line, key, encode_separator(separator));
}

bool transforms_text(const KeyOptions& o) {
  return o.blanks || o.dictionary || o.nonprinting || o.fold_case;
}

bool compares_text(const KeyOptions& o) {
  const Kind kind = kind_of(o);
  return kind == Kind::Version || kind == Kind::Plain;
}

namespace {

// b, d, i and f; the result is `key` itself or a view into `scratch`.
std::string_view prepare_text(std::string_view key, const KeyOptions& o, std::string& scratch) {
  if (o.blanks) key = key.substr(skip_blanks(key, 0, key.size()));
  if (!o.dictionary && !o.nonprinting && !o.fold_case) return key;
  std::string filtered;
  const std::string* source = nullptr;
  if (o.dictionary || o.nonprinting) {
    filtered.reserve(key.size());
    for (size_t i = 0; i < key.size();) {
      const Utf8Char c = char_at(key, i);
      const bool keep = (!o.dictionary || dictionary_char(c.code)) &&
                        (!o.nonprinting || !nonprinting_char(c.code));
      if (keep) filtered.append(key.substr(i, c.length));
      i += c.length;
    }
    source = &filtered;
  }
  if (o.fold_case) {
    scratch = upper_full(source != nullptr ? std::string_view(*source) : key);
  } else {
    scratch = std::move(filtered);
  }
  return scratch;
}

}  // namespace

std::string prepare_key(std::string_view key, const KeyOptions& options) {
  std::string scratch;
  return std::string(prepare_text(key, options, scratch));
}

PreparedKey prepare_compare_key(std::string_view key, const KeyOptions& options,
                                std::string& scratch) {
  PreparedKey out;
  out.text = prepare_text(key, options, scratch);
  switch (kind_of(options)) {
    case Kind::Numeric:
      out.number = numeric_value(out.text);
      break;
    case Kind::General:
      out.number = general_value(out.text);
      break;
    case Kind::Human:
      out.number = human_value(out.text);
      break;
    case Kind::Month:
      out.number = month_number(out.text);
      break;
    case Kind::Version:
    case Kind::Plain:
      break;
  }
  return out;
}

Order compare_prepared(const PreparedKey& a, const PreparedKey& b, const KeyOptions& options) {
  Order result = Order::Equal;
  switch (kind_of(options)) {
    case Kind::Numeric:
    case Kind::General:
    case Kind::Human:
    case Kind::Month:
      result = compare_doubles(a.number, b.number);
      break;
    case Kind::Version:
      result = compare_versions(a.text, b.text);
      break;
    case Kind::Plain:
      result = compare_bytes(a.text, b.text);
      break;
  }
  return options.reverse ? reversed(result) : result;
}

Order compare_keys(std::string_view a, std::string_view b, const KeyOptions& options) {
  std::string scratch_a;
  std::string scratch_b;
  const PreparedKey pa = prepare_compare_key(a, options, scratch_a);
  const PreparedKey pb = prepare_compare_key(b, options, scratch_b);
  return compare_prepared(pa, pb, options);
}

double numeric_value(std::string_view text) {
  text = trim_leading_space(text);
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && (is_ascii_digit(text[i]) || text[i] == ',')) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_ascii_digit(text[i])) ++i;
  }
  std::string literal;
  literal.reserve(i);
  for (const char c : text.substr(0, i)) {
    if (c != ',') literal += c;
  }
  return parse_float_literal(literal).value_or(0.0);
}

double human_value(std::string_view text) {
  text = trim_leading_space(text);
  size_t i = 0;
  while (i < text.size() &&
         (is_ascii_digit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.')) {
    ++i;
  }
  const double value = parse_float_literal(text.substr(0, i)).value_or(0.0);
  double factor = 1;
  if (i < text.size()) {
    switch (text[i]) {
      case 'K':
      case 'k':
        factor = 1024.0;
        break;
      case 'M':
        factor = 1048576.0;
        break;
      case 'G':
        factor = 1073741824.0;
        break;
      case 'T':
        factor = 1099511627776.0;
        break;
      case 'P':
        factor = 1125899906842624.0;
        break;
      case 'E':
        factor = 1152921504606846976.0;
        break;
      default:
        break;
    }
  }
  return value * factor;
}

int month_number(std::string_view text) {
  text = trim_leading_space(text);
  // Only the first three bytes of the upper-cased text count, and they come
  // from at most the first three characters.
  const std::string upper = upper_full(text.substr(0, advance_chars(text, 0, 3)));
  if (upper.size() < 3) return 0;
  static constexpr std::array<std::string_view, 12> k_months = {
      "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::string_view head = std::string_view(upper).substr(0, 3);
  for (size_t m = 0; m < k_months.size(); ++m) {
    if (head == k_months[m]) return static_cast<int>(m + 1);
  }
  return 0;
}

Order compare_versions(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  for (;;) {
    if (i >= a.size() && j >= b.size()) return Order::Equal;
    if (i >= a.size()) return Order::Less;
    if (j >= b.size()) return Order::Greater;
    if (is_ascii_digit(a[i]) && is_ascii_digit(b[j])) {
      size_t ie = i;
      while (ie < a.size() && is_ascii_digit(a[ie])) ++ie;
      size_t je = j;
      while (je < b.size() && is_ascii_digit(b[je])) ++je;
      std::string_view ra = a.substr(i, ie - i);
      std::string_view rb = b.substr(j, je - j);
      while (!ra.empty() && ra.front() == '0') ra.remove_prefix(1);
      while (!rb.empty() && rb.front() == '0') rb.remove_prefix(1);
      if (ra.size() != rb.size()) return ra.size() < rb.size() ? Order::Less : Order::Greater;
      if (const Order o = compare_bytes(ra, rb); o != Order::Equal) return o;
      i = ie;
      j = je;
      continue;
    }
    const Utf8Char ca = char_at(a, i);
    const Utf8Char cb = char_at(b, j);
    if (ca.code != cb.code) return ca.code < cb.code ? Order::Less : Order::Greater;
    i += ca.length;
    j += cb.length;
  }
}

Order compare_lines(std::string_view a, std::string_view b, const SortOrder& order) {
  const std::string separator = encode_separator(order.separator);
  Order result = Order::Equal;
  for (const SortKey& key : order.keys) {
    result = compare_keys(extract_key_utf8(a, key, separator), extract_key_utf8(b, key, separator),
                          key.options);
    if (result != Order::Equal) break;
  }
  if (result == Order::Equal && !(order.stable && !order.keys.empty())) {
    result = compare_keys(a, b, order.global);
  }
  return order.reverse ? reversed(result) : result;
}

}  // namespace zl::textutils
