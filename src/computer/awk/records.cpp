#include "computer/awk/records.hpp"

#include <re2/re2.h>

#include <cmath>
#include <utility>

namespace zl::awk {

namespace {

// The characters that make a one-character separator a pattern rather than a
// literal (a lone backslash has a rule of its own).
constexpr std::string_view k_regex_meta = "^$.[]|()*+?{}";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::vector<std::string> split_on_blanks(std::string_view text) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_blank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !is_blank(text[at])) ++at;
    if (at > start) fields.emplace_back(text.substr(start, at - start));
  }
  return fields;
}

std::vector<std::string> split_on_literal(std::string_view text, std::string_view separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t found = text.find(separator, start);
    if (found == std::string_view::npos) break;
    fields.emplace_back(text.substr(start, found - start));
    start = found + separator.size();
  }
  fields.emplace_back(text.substr(start));
  return fields;
}

std::string field_index_error(std::string_view verb) {
  return "awk: attempt to " + std::string(verb) + " field -1";
}

// A field index truncated toward zero; NaN counts as 0 and anything beyond
// the field limit saturates (the caller reports it).
double truncated_index(double index) {
  if (std::isnan(index)) return 0;
  return std::trunc(index);
}

}  // namespace

std::vector<std::string> split_fields(RegexCache& cache, std::string_view text,
                                      std::string_view separator, bool newline_separates) {
  if (text.empty()) return {};
  if (separator.empty()) {
    std::vector<std::string> fields;
    for (size_t at = 0; at < text.size();) {
      const size_t length = utf8_char_length(text, at);
      fields.emplace_back(text.substr(at, length));
      at += length;
    }
    return fields;
  }
  if (separator == " ") return split_on_blanks(text);
  const bool one_char = utf8_char_length(separator, 0) == separator.size();
  if (one_char && separator != "\\" && !newline_separates &&
      (separator.size() > 1 || k_regex_meta.find(separator[0]) == std::string_view::npos)) {
    return split_on_literal(text, separator);
  }
  std::string pattern = separator == "\\" ? std::string("\\\\") : translate_regex(separator);
  if (newline_separates) pattern = "(?:" + pattern + ")|\n";
  auto regex = cached_regex(cache, pattern);
  if (!regex) return {std::string(text)};
  return split_at_matches(**regex, text);
}

void set_record(AwkInterpreter& in, RegexCache& cache, std::string text) {
  const std::string separator = variable_text(in, "FS");
  const bool paragraph_mode = variable_text(in, "RS").empty();
  in.fields = split_fields(cache, text, separator, paragraph_mode);
  in.record = std::move(text);
}

void rebuild_record(AwkInterpreter& in) {
  const std::string ofs = variable_text(in, "OFS");
  std::string record;
  for (size_t i = 0; i < in.fields.size(); ++i) {
    if (i > 0) record += ofs;
    record += in.fields[i];
  }
  in.record = std::move(record);
}

AwkResult<std::optional<std::string>> read_record(AwkInterpreter& in, RegexCache& cache,
                                                  AwkCurrentInput& input) {
  const std::string_view text = input.text;
  if (input.position >= text.size()) return std::nullopt;
  const std::string separator = variable_text(in, "RS");
  const std::string_view rest = text.substr(input.position);

  if (separator.empty()) {
    const size_t start = rest.find_first_not_of('\n');
    if (start == std::string_view::npos) {
      input.position = text.size();
      return std::nullopt;
    }
    const std::string_view body = rest.substr(start);
    const size_t blank_line = body.find("\n\n");
    if (blank_line == std::string_view::npos) {
      input.position = text.size();
      const size_t last = body.find_last_not_of('\n');
      return std::string(body.substr(0, last + 1));
    }
    size_t after = blank_line + 2;
    while (after < body.size() && body[after] == '\n') ++after;
    input.position += start + after;
    return std::string(body.substr(0, blank_line));
  }

  if (char_count(separator) == 1) {
    const size_t found = rest.find(separator);
    if (found == std::string_view::npos) {
      input.position = text.size();
      return std::string(rest);
    }
    input.position += found + separator.size();
    return std::string(rest.substr(0, found));
  }

  auto regex = cached_regex(cache, translate_regex(separator));
  if (!regex) return std::unexpected(runtime_error(std::move(regex.error())));
  const auto match = find_match(**regex, rest);
  if (!match || match->start == match->end) {
    input.position = text.size();
    return std::string(rest);
  }
  input.position += match->end;
  return std::string(rest.substr(0, match->start));
}

AwkResult<std::optional<std::string>> read_record(AwkInterpreter& in, RegexCache& cache) {
  if (!in.current_input) return std::nullopt;
  return read_record(in, cache, *in.current_input);
}

AwkResult<AwkValue> get_field(const AwkInterpreter& in, double index) {
  const double n = truncated_index(index);
  if (n < 0) return std::unexpected(runtime_error(field_index_error("access")));
  if (n == 0) return from_input(in.record);
  if (n > static_cast<double>(in.fields.size())) return AwkValue{Uninit{}};
  return from_input(in.fields[static_cast<size_t>(n) - 1]);
}

AwkResult<void> set_field(AwkInterpreter& in, RegexCache& cache, double index, std::string text) {
  const double n = truncated_index(index);
  if (n < 0) return std::unexpected(runtime_error(field_index_error("assign to")));
  if (n == 0) {
    set_record(in, cache, std::move(text));
    return {};
  }
  if (n > static_cast<double>(k_max_fields)) {
    return std::unexpected(runtime_error("awk: field index " + number_to_text(n, "%.6g") +
                                         " exceeds " + std::to_string(k_max_fields)));
  }
  const auto position = static_cast<size_t>(n);
  if (position > in.fields.size()) in.fields.resize(position);
  in.fields[position - 1] = std::move(text);
  rebuild_record(in);
  return {};
}

}  // namespace zl::awk
