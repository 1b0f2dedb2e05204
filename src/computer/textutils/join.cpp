// join: the lines of two inputs paired by equal join fields, one combined
// line per pair, optionally with the lines that found no partner.

#include <array>
#include <variant>

#include "computer/shell/support.hpp"
#include "common/decimal.hpp"
#include "computer/textutils/text_input.hpp"
#include "computer/textutils/textutils.hpp"
#include "protocol/unicode_text.hpp"

namespace zl::textutils {

namespace {

// The two long-only options need letters of their own; these private-use
// characters cannot be typed by accident.
constexpr char32_t k_check_order = U'\uE000';
constexpr char32_t k_nocheck_order = U'\uE001';

constexpr std::array<shell::LongOption, 4> k_long = {{
    {"ignore-case", U'i'},
    {"field-separator", U't'},
    {"check-order", k_check_order},
    {"nocheck-order", k_nocheck_order},
}};

constexpr size_t k_no_field = SIZE_MAX;

std::optional<uint64_t> parse_unsigned(std::string_view text) { return parse_decimal(text); }

// The lines of one input cut into fields, kept flat: line k's fields are
// fields[starts[k]] up to fields[starts[k + 1]].
struct Table {
  std::vector<std::string_view> fields;
  std::vector<size_t> starts;
  std::vector<std::string> folded;  // upper-cased keys, with -i only
  std::vector<std::string_view> keys;

  size_t lines() const { return starts.size() - 1; }
  std::span<const std::string_view> line(size_t k) const {
    return std::span(fields).subspan(starts[k], starts[k + 1] - starts[k]);
  }
  std::string_view field(size_t k, size_t index) const {
    const auto all = line(k);
    return index < all.size() ? all[index] : std::string_view();
  }
};

// With a separator: cut at every occurrence, empty fields kept; without
// one: the runs between Unicode white space.
void split_fields(std::string_view line, std::optional<std::string_view> separator,
                  std::vector<std::string_view>& fields) {
  if (!separator) {
    size_t i = 0;
    while (i < line.size()) {
      if (const size_t space = white_space_length(line, i)) {
        i += space;
        continue;
      }
      const size_t start = i;
      while (i < line.size() && white_space_length(line, i) == 0) ++i;
      fields.push_back(line.substr(start, i - start));
    }
    return;
  }
  size_t start = 0;
  for (;;) {
    const size_t at = line.find(*separator, start);
    if (at == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return;
    }
    fields.push_back(line.substr(start, at - start));
    start = at + separator->size();
  }
}

Table make_table(std::string_view text, std::optional<std::string_view> separator,
                 size_t join_index, bool ignore_case) {
  Table table;
  table.starts.push_back(0);
  for_each_line(text, [&](std::string_view line) {
    split_fields(line, separator, table.fields);
    table.starts.push_back(table.fields.size());
  });
  table.keys.reserve(table.lines());
  if (ignore_case) table.folded.reserve(table.lines());
  for (size_t k = 0; k < table.lines(); ++k) {
    const std::string_view key = table.field(k, join_index);
    if (ignore_case) {
      table.folded.push_back(protocol::to_upper_full(key));
    } else {
      table.keys.push_back(key);
    }
  }
  if (ignore_case) table.keys.assign(table.folded.begin(), table.folded.end());
  return table;
}

struct JoinField {};
struct FileField {
  bool first = true;
  uint64_t number = 0;  // 1-based; 0 names no field
};
using FormatItem = std::variant<JoinField, FileField>;

ToolOutput join_invalid_specifier(std::string_view piece) {
  return shell::usage_error_result("join: invalid field specifier '" + std::string(piece) + "'");
}
ToolOutput join_invalid_file_number(std::string_view piece) {
  return shell::usage_error_result("join: invalid file number in '" + std::string(piece) + "'");
}
ToolOutput join_invalid_field_number(std::string_view piece) {
  return shell::usage_error_result("join: invalid field number in '" + std::string(piece) + "'");
}

std::expected<std::vector<FormatItem>, ToolOutput> parse_format(std::string_view value) {
  std::vector<FormatItem> items;
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find_first_of(", ", start);
    if (end == std::string_view::npos) end = value.size();
    const std::string_view piece = value.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    if (piece == "0") {
      items.emplace_back(JoinField{});
      continue;
    }
    const size_t dot = piece.find('.');
    if (dot == std::string_view::npos) return std::unexpected(join_invalid_specifier(piece));
    const auto file = parse_unsigned(piece.substr(0, dot));
    if (!file) return std::unexpected(join_invalid_file_number(piece));
    const auto field = parse_unsigned(piece.substr(dot + 1));
    if (!field) return std::unexpected(join_invalid_field_number(piece));
    if (*file == 0) {
      items.emplace_back(JoinField{});
    } else {
      items.emplace_back(FileField{*file == 1, *field});
    }
  }
  return items;
}

// The join field's 0-based index from its 1-based number; 0 names none.
size_t field_index(uint64_t number) {
  return number == 0 ? k_no_field : static_cast<size_t>(number - 1);
}

}  // namespace

std::optional<ToolOutput> run_join(const CommandCall& call) {
  auto parsed =
      shell::parse_command_options("join", call.operands, "i\uE000\uE001", "12jtaveo", k_long);
  if (!parsed) return std::move(parsed.error());
  if (parsed->operands.size() != 2) {
    return shell::usage_error_result("join: two file operands are required\n" +
                                     shell::usage_text("join"));
  }

  const std::optional<std::string> both = parsed->value(U'j');
  std::array<size_t, 2> join_index{};
  for (size_t f = 0; f < 2; ++f) {
    const std::optional<std::string> own = parsed->value(f == 0 ? U'1' : U'2');
    const std::optional<std::string>& value = own ? own : both;
    uint64_t number = 1;
    if (value) {
      auto count = parse_count("join", "field number", *value);
      if (!count) return std::move(count.error());
      number = *count;
    }
    join_index[f] = field_index(number);
  }

  std::string separator_text;
  std::optional<std::string_view> separator;
  if (const auto value = parsed->value(U't')) {
    separator_text = unescape(*value);
    if (separator_text.empty() || char_at(separator_text, 0).length != separator_text.size()) {
      return shell::usage_error_result("join: the field separator must be a single character");
    }
    separator = separator_text;
  }
  const std::string missing = parsed->value(U'e').value_or("");

  std::array<bool, 2> print_unpaired{};
  bool any_v = false;
  for (const auto& [letter, value] : parsed->options) {
    if (letter != U'a' && letter != U'v') continue;
    any_v = any_v || letter == U'v';
    const auto file = parse_unsigned(*value);
    if (file == 1) print_unpaired[0] = true;
    if (file == 2) print_unpaired[1] = true;
  }

  std::optional<std::vector<FormatItem>> format;
  if (const auto value = parsed->value(U'o')) {
    auto items = parse_format(*value);
    if (!items) return std::move(items.error());
    format = std::move(*items);
  }
  const std::string_view out_separator = separator ? *separator : std::string_view(" ");

  std::array<std::string, 2> texts;
  for (size_t f = 0; f < 2; ++f) {
    auto text = shell::read_input_text(call.machine, "join", parsed->operands[f], call.stdin);
    if (!text) return std::move(text.error());
    texts[f] = std::move(*text);
  }
  const bool ignore_case = parsed->has(U'i');
  const std::array<Table, 2> tables = {
      make_table(texts[0], separator, join_index[0], ignore_case),
      make_table(texts[1], separator, join_index[1], ignore_case),
  };

  if (parsed->has(k_check_order) && !parsed->has(k_nocheck_order)) {
    for (size_t f = 0; f < 2; ++f) {
      const Table& table = tables[f];
      for (size_t k = 0; k + 1 < table.lines(); ++k) {
        if (table.field(k, join_index[f]) > table.field(k + 1, join_index[f])) {
          return shell::failure_result("join: " + parsed->operands[f] + " is not sorted");
        }
      }
    }
  }

  std::string out;
  std::string line;
  bool too_large = false;
  const auto finish_line = [&] {
    line += '\n';
    if (exceeds_output_limit(out.size(), line.size())) {
      too_large = true;
      return;
    }
    out += line;
  };
  const auto print_unpaired_line = [&](const Table& table, size_t k) {
    line.clear();
    bool first = true;
    for (const std::string_view field : table.line(k)) {
      if (!first) line += out_separator;
      line += field;
      first = false;
    }
    finish_line();
  };
  const auto print_pair = [&](size_t k1, size_t k2) {
    line.clear();
    bool first = true;
    const auto put = [&](std::string_view field) {
      if (!first) line += out_separator;
      line += field;
      first = false;
    };
    if (format) {
      for (const FormatItem& item : *format) {
        if (std::holds_alternative<JoinField>(item)) {
          put(tables[0].field(k1, join_index[0]));
          continue;
        }
        const FileField& field = std::get<FileField>(item);
        const size_t f = field.first ? 0 : 1;
        const auto fields = tables[f].line(field.first ? k1 : k2);
        const size_t index = field_index(field.number);
        put(index < fields.size() ? fields[index] : std::string_view(missing));
      }
    } else {
      put(tables[0].field(k1, join_index[0]));
      for (size_t f = 0; f < 2; ++f) {
        const auto fields = tables[f].line(f == 0 ? k1 : k2);
        for (size_t index = 0; index < fields.size(); ++index) {
          if (index != join_index[f]) put(fields[index]);
        }
      }
    }
    finish_line();
  };

  const Table& t1 = tables[0];
  const Table& t2 = tables[1];
  std::vector<bool> paired(t2.lines(), false);
  size_t w = 0;
  for (size_t k1 = 0; k1 < t1.lines() && !too_large; ++k1) {
    const std::string_view key = t1.keys[k1];
    for (; w < t2.lines() && t2.keys[w] < key && !too_large; ++w) {
      if (print_unpaired[1] && !paired[w]) print_unpaired_line(t2, w);
    }
    bool matched = false;
    for (size_t k2 = w; k2 < t2.lines() && t2.keys[k2] == key && !too_large; ++k2) {
      paired[k2] = true;
      matched = true;
      if (!any_v) print_pair(k1, k2);
    }
    if (!matched && print_unpaired[0]) print_unpaired_line(t1, k1);
  }
  if (print_unpaired[1]) {
    for (; w < t2.lines() && !too_large; ++w) {
      if (!paired[w]) print_unpaired_line(t2, w);
    }
  }
  if (too_large) return output_too_large();
  return standard_output(std::move(out));
}

}  // namespace zl::textutils
