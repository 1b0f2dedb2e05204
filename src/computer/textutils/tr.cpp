// tr: characters of standard input translated, deleted or squeezed, by
// sets written with classes, ranges, repeats and escapes.

#include <algorithm>
#include <array>

#include "computer/shell/helpers.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/text_input.hpp"
#include "computer/textutils/textutils.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<shell::LongOption, 4> k_long = {{
    {"delete", U'd'},
    {"squeeze-repeats", U's'},
    {"complement", U'c'},
    {"truncate-set1", U't'},
}};

constexpr char32_t k_surrogate_first = 0xD800;
constexpr char32_t k_surrogate_last = 0xDFFF;
constexpr uint64_t k_surrogate_count = k_surrogate_last - k_surrogate_first + 1;

// A set is a list of runs, never of single characters: a repeat count or a
// range may stand for far more characters than memory could hold one by
// one. A run is `count` copies of `first`, or with `range` the characters
// from `first` on, in code point order, leaving out the surrogates.
struct Run {
  char32_t first = 0;
  uint64_t count = 0;
  bool range = false;

  char32_t at(uint64_t k) const {
    if (!range) return first;
    char32_t c = first + static_cast<char32_t>(k);
    if (first < k_surrogate_first && c >= k_surrogate_first) c += k_surrogate_count;
    return c;
  }
  // The offset of `c` in the run, or nothing.
  std::optional<uint64_t> find(char32_t c) const {
    if (count == 0) return std::nullopt;
    if (!range) return c == first ? std::optional<uint64_t>(0) : std::nullopt;
    if (c < first || c > at(count - 1)) return std::nullopt;
    if (c >= k_surrogate_first && c <= k_surrogate_last) return std::nullopt;
    uint64_t k = c - first;
    if (first < k_surrogate_first && c > k_surrogate_last) k -= k_surrogate_count;
    return k;
  }
};

class CharSet {
 public:
  void add_char(char32_t c) { add({c, 1, false}); }
  void add_repeat(char32_t c, uint64_t count) { add({c, count, false}); }
  void add_range(char32_t from, char32_t to) {
    uint64_t count = uint64_t{to} - from + 1;
    if (from <= k_surrogate_first && to >= k_surrogate_last) count -= k_surrogate_count;
    add({from, count, true});
  }
  // Saturating: no set position ever reaches 2^64-1.
  uint64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The position of the first occurrence of `c`, or nothing.
  std::optional<uint64_t> position(char32_t c) const {
    if (c < 128) {
      return ascii_position_[c] == k_absent ? std::nullopt
                                            : std::optional<uint64_t>(ascii_position_[c]);
    }
    uint64_t base = 0;
    for (const Run& run : runs_) {
      if (const auto k = run.find(c)) return base + *k;
      base = saturating_add(base, run.count);
    }
    return std::nullopt;
  }
  bool contains(char32_t c) const { return position(c).has_value(); }

  // The character at position `k` (below size()).
  char32_t at(uint64_t k) const {
    for (const Run& run : runs_) {
      if (k < run.count) return run.at(k);
      k -= run.count;
    }
    return 0;
  }
  // The set cut to its first `n` characters.
  CharSet prefix(uint64_t n) const {
    CharSet out;
    for (const Run& run : runs_) {
      if (n == 0) break;
      const uint64_t take = std::min(n, run.count);
      out.add({run.first, take, run.range});
      n -= take;
    }
    return out;
  }

 private:
  static constexpr uint64_t k_absent = UINT64_MAX;
  static uint64_t saturating_add(uint64_t a, uint64_t b) {
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
  }
  void add(Run run) {
    if (run.count == 0) return;
    // The first occurrence of each ASCII character is looked up per input
    // character, so it is kept in a table.
    for (char32_t c = 0; c < 128; ++c) {
      if (ascii_position_[c] != k_absent) continue;
      if (const auto k = run.find(c)) ascii_position_[c] = saturating_add(size_, *k);
    }
    runs_.push_back(run);
    size_ = saturating_add(size_, run.count);
  }

  std::vector<Run> runs_;
  uint64_t size_ = 0;
  std::array<uint64_t, 128> ascii_position_ = [] {
    std::array<uint64_t, 128> table{};
    table.fill(k_absent);
    return table;
  }();
};

bool add_class(CharSet& set, std::u32string_view name) {
  if (name == U"alpha") {
    set.add_range('A', 'Z');
    set.add_range('a', 'z');
  } else if (name == U"digit") {
    set.add_range('0', '9');
  } else if (name == U"alnum") {
    set.add_range('0', '9');
    set.add_range('A', 'Z');
    set.add_range('a', 'z');
  } else if (name == U"lower") {
    set.add_range('a', 'z');
  } else if (name == U"upper") {
    set.add_range('A', 'Z');
  } else if (name == U"xdigit") {
    set.add_range('0', '9');
    set.add_range('A', 'F');
    set.add_range('a', 'f');
  } else if (name == U"space") {
    for (const char32_t c : {U' ', U'\t', U'\n', U'\v', U'\f', U'\r'}) set.add_char(c);
  } else if (name == U"blank") {
    set.add_char(' ');
    set.add_char('\t');
  } else if (name == U"punct") {
    set.add_range(0x21, 0x2F);
    set.add_range(0x3A, 0x40);
    set.add_range(0x5B, 0x60);
    set.add_range(0x7B, 0x7E);
  } else if (name == U"print") {
    set.add_range(0x20, 0x7E);
  } else if (name == U"graph") {
    set.add_range(0x21, 0x7E);
  } else if (name == U"cntrl") {
    set.add_range(0x00, 0x1F);
    set.add_char(0x7F);
  } else {
    return false;
  }
  return true;
}

std::string encode(std::u32string_view chars) {
  std::string out;
  for (const char32_t c : chars) append_char(out, c);
  return out;
}

// A repeat count: "0" and octal digits after it, or decimal digits; one
// optional "+" before the digits. Anything unreadable, or too large for 64
// bits, counts as 0.
uint64_t parse_repeat_count(std::u32string_view text) {
  uint64_t base = 10;
  if (!text.empty() && text[0] == U'0') {
    base = 8;
    text.remove_prefix(1);
  }
  if (!text.empty() && text[0] == U'+') text.remove_prefix(1);
  if (text.empty()) return 0;
  uint64_t value = 0;
  for (const char32_t c : text) {
    if (c < U'0' || c >= U'0' + base) return 0;
    const uint64_t digit = c - U'0';
    if (value > (UINT64_MAX - digit) / base) return 0;
    value = value * base + digit;
  }
  return value;
}

std::expected<CharSet, ToolOutput> expand_tr_set(std::string_view operand, bool second,
                                                 uint64_t set1_length) {
  const std::vector<char32_t> decoded = decode_chars(operand);
  const std::u32string_view text(decoded.data(), decoded.size());
  CharSet set;
  size_t i = 0;
  while (i < text.size()) {
    const char32_t c = text[i];
    if (c == U'[') {
      const std::u32string_view rest = text.substr(i);
      if (rest.starts_with(U"[:")) {
        const size_t close = rest.find(U":]", 2);
        if (close != std::u32string_view::npos) {
          const std::u32string_view name = rest.substr(2, close - 2);
          if (!add_class(set, name)) {
            return std::unexpected(
                shell::usage_error_result("tr: invalid character class '" + encode(name) + "'"));
          }
          i += close + 2;
          continue;
        }
      }
      const size_t close = rest.find(U']');
      if (close != std::u32string_view::npos) {
        const std::u32string_view inner = rest.substr(1, close - 1);
        const size_t star = inner.find(U'*');
        if (star != std::u32string_view::npos) {
          const std::string repeated = unescape(encode(inner.substr(0, star)));
          const char32_t ch = repeated.empty() ? U'?' : char_at(repeated, 0).code;
          const std::u32string_view count_text = inner.substr(star + 1);
          uint64_t count = 0;
          if (!count_text.empty()) {
            count = parse_repeat_count(count_text);
          } else if (second && set1_length > set.size()) {
            count = set1_length - set.size();
          }
          set.add_repeat(ch, count);
          i += close + 1;
          continue;
        }
      }
    } else if (c == U'\\' && i + 1 < text.size()) {
      const std::string unescaped = unescape(encode(text.substr(i, 2)));
      for (size_t k = 0; k < unescaped.size();) {
        const Utf8Char u = char_at(unescaped, k);
        set.add_char(u.code);
        k += u.length;
      }
      i += 2;
      continue;
    }
    if (i + 2 < text.size() && text[i + 1] == U'-' && text[i + 2] != U']') {
      const char32_t end = text[i + 2];
      if (end < c) {
        return std::unexpected(shell::usage_error_result("tr: range-endpoints of '" +
                                                         encode(text.substr(i, 3)) +
                                                         "' are in reverse collating order"));
      }
      set.add_range(c, end);
      i += 3;
      continue;
    }
    set.add_char(c);
    ++i;
  }
  return set;
}

std::string delete_chars(std::string_view text, const CharSet& set, bool complement) {
  const auto in_set = [&set](char32_t c) { return set.contains(c); };
  return tr_delete(text, in_set, complement);
}

// A character equal to the last one written is dropped when its membership
// differs from `complement`.
std::string squeeze_repeats(std::string_view text, const CharSet& set, bool complement) {
  std::string out;
  out.reserve(text.size());
  std::optional<char32_t> last;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = char_at(text, i);
    if (!(last == c.code && set.contains(c.code) != complement)) {
      out.append(text.substr(i, c.length));
      last = c.code;
    }
    i += c.length;
  }
  return out;
}

std::string translate(std::string_view text, const CharSet& set1, const CharSet& set2,
                      bool complement, bool truncate) {
  const uint64_t n = truncate ? std::min(set1.size(), set2.size()) : set2.size();
  // Without a fill character (an empty SET1 cut SET2 to nothing) every
  // character that would take it stays as it is.
  const std::optional<char32_t> fill = n > 0 ? std::optional(set2.at(n - 1)) : std::nullopt;
  const auto mapped = [&](char32_t c) -> std::optional<char32_t> {
    const auto k = set1.position(c);
    if (complement) return k ? std::nullopt : fill;
    if (!k) return std::nullopt;
    return *k < n ? std::optional(set2.at(*k)) : fill;
  };
  // ASCII input is answered from a table.
  std::array<std::optional<char32_t>, 128> ascii;
  for (char32_t c = 0; c < 128; ++c) ascii[c] = mapped(c);

  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = char_at(text, i);
    const std::optional<char32_t> to = c.code < 128 ? ascii[c.code] : mapped(c.code);
    if (to) {
      append_char(out, *to);
    } else {
      out.append(text.substr(i, c.length));
    }
    i += c.length;
  }
  return out;
}

}  // namespace

std::optional<ToolOutput> run_tr(const CommandCall& call) {
  auto parsed = shell::parse_command_options("tr", call.operands, "dsct", "", k_long);
  if (!parsed) return std::move(parsed.error());
  const std::vector<std::string>& operands = parsed->operands;
  const bool remove = parsed->has(U'd');
  const bool squeeze = parsed->has(U's');
  const bool complement = parsed->has(U'c');
  if (operands.empty()) {
    return shell::usage_error_result("tr: missing operand\n" + shell::usage_text("tr"));
  }
  if (operands.size() >= 3) {
    return shell::usage_error_result("tr: extra operand '" + operands[2] + "'\n" +
                                     shell::usage_text("tr"));
  }
  if (operands.size() == 1 && !remove && !squeeze) {
    return shell::usage_error_result("tr: missing operand after '" + operands[0] + "'\n" +
                                     shell::usage_text("tr"));
  }
  auto set1 = expand_tr_set(operands[0], false, 0);
  if (!set1) return std::move(set1.error());
  std::optional<CharSet> set2;
  if (operands.size() == 2) {
    auto expanded = expand_tr_set(operands[1], true, set1->size());
    if (!expanded) return std::move(expanded.error());
    set2 = std::move(*expanded);
  }

  const std::string_view input = call.stdin;
  if (!set2) {
    return standard_output(remove ? delete_chars(input, *set1, complement)
                                  : squeeze_repeats(input, *set1, complement));
  }
  if (remove) {
    std::string out = delete_chars(input, *set1, complement);
    if (squeeze && !set2->empty()) out = squeeze_repeats(out, *set2, false);
    return standard_output(std::move(out));
  }
  if (set2->empty()) return standard_output(squeeze_repeats(input, *set1, complement));
  const bool truncate = parsed->has(U't');
  std::string out = translate(input, *set1, *set2, complement, truncate);
  // A character may translate into a longer one: up to four times the input.
  if (out.size() > shell::k_max_command_output) return output_too_large();
  if (squeeze) {
    const uint64_t n = truncate ? std::min(set1->size(), set2->size()) : set2->size();
    out = squeeze_repeats(out, set2->prefix(n), false);
  }
  return standard_output(std::move(out));
}

}  // namespace zl::textutils
