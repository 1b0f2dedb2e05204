#pragma once
// The ordering machinery of sort: key specifications (-k), fields and keys
// of a line, the comparison of two keys under each ordering option, and the
// comparison of two whole lines. Pure computation; nothing here fails once
// the keys are parsed.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "computer/shell/context.hpp"

namespace zl::textutils {

enum class Order : int8_t { Less = -1, Equal = 0, Greater = 1 };
constexpr Order reversed(Order o) { return static_cast<Order>(-static_cast<int8_t>(o)); }

struct KeyOptions {
  bool numeric = false;      // n
  bool general = false;      // g
  bool human = false;        // h
  bool month = false;        // M
  bool version = false;      // V
  bool fold_case = false;    // f
  bool blanks = false;       // b: skip leading blanks
  bool dictionary = false;   // d
  bool nonprinting = false;  // i: ignore non-printing
  bool reverse = false;      // r
  bool operator==(const KeyOptions&) const = default;
};

struct SortKey {
  uint64_t start_field = 1;           // 1-based, never 0
  uint64_t start_char = 1;            // 0 and 1 both mean the first character
  std::optional<uint64_t> end_field;  // 0: the end of the line
  std::optional<uint64_t> end_char;   // 0: the end of the end field
  KeyOptions options;
  bool operator==(const SortKey&) const = default;
};

struct SortOrder {
  std::vector<SortKey> keys;
  std::optional<char32_t> separator;  // absent: blank-separated fields
  bool stable = false;                // -s
  KeyOptions global;                  // its `reverse` is always clear
  bool reverse = false;               // -r
};

// F[.C][OPTS][,F[.C][OPTS]], or the failure (status 2).
std::expected<SortKey, shell::ToolOutput> parse_key_text(std::string_view key_text,
                                                         const KeyOptions& global);
// The text before its first ASCII letter, and the rest from that letter on.
std::pair<std::string_view, std::string_view> split_at_letter(std::string_view text);
std::expected<void, shell::ToolOutput> parse_key_modifiers(std::string_view letters,
                                                           KeyOptions& options,
                                                           std::string_view key_text);
// The refusal of a -k value that names no valid key, status 2.
shell::ToolOutput invalid_key_error(std::string_view key_text);

// The key's text within the line (a view into it).
std::string_view extract_key(std::string_view line, const SortKey& key,
                             std::optional<char32_t> separator);
// The same with the separator already written as UTF-8 (empty: blanks).
std::string_view extract_key_utf8(std::string_view line, const SortKey& key,
                                  std::string_view separator);
// The byte position `count` characters on from `pos`, at most the end.
size_t advance_chars(std::string_view text, size_t pos, uint64_t count);
// The key text after b, d, i and f.
std::string prepare_key(std::string_view key, const KeyOptions& options);

Order compare_keys(std::string_view a, std::string_view b, const KeyOptions& options);
double numeric_value(std::string_view text);
double human_value(std::string_view text);
int month_number(std::string_view text);
Order compare_versions(std::string_view a, std::string_view b);
Order compare_lines(std::string_view a, std::string_view b, const SortOrder& order);

// --- the same comparison with every key prepared once per line ----------------
// What a key is compared by once prepared: its text (plain and version
// order) or its number (n, g, h, and M as a small integer).
struct PreparedKey {
  std::string_view text;
  double number = 0;
};
// Prepares one key: `scratch` receives the transformed text when b, d, i or
// f changed it, and the returned view then points into it.
PreparedKey prepare_compare_key(std::string_view key, const KeyOptions& options,
                                std::string& scratch);
Order compare_prepared(const PreparedKey& a, const PreparedKey& b, const KeyOptions& options);
// Whether preparing under these options can change the text, and whether
// the comparison reads the text (plain and version order) or the number.
bool transforms_text(const KeyOptions& options);
bool compares_text(const KeyOptions& options);

}  // namespace zl::textutils
