#include "computer/awk/records.hpp"

#include <re2/re2.h>

#include <cmath>
#include <functional>
#include <utility>

#include "common/error.hpp"

namespace zl::awk {

namespace {

// The characters that make a one-character separator a pattern rather than a
// literal (a lone backslash has a rule of its own).
constexpr std::string_view k_regex_meta = "^$.[]|()*+?{}";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// `target` becomes `text`, keeping its buffer. Within the capacity, clear and
// append copy the bytes without the general replace path; a text inside the
// target's own buffer takes the path that handles the overlap.
void copy_into(std::string& target, std::string_view text) {
  const std::less<const char*> before;
  const bool inside =
      !before(text.data(), target.data()) && before(text.data(), target.data() + target.capacity());
  if (text.size() <= target.capacity() && !inside) {
    target.clear();
    target.append(text);
  } else {
    target.assign(text);
  }
}

// Appends field number `count` (counting from 0), reusing a string left in
// the list by an earlier split.
void put_field(std::vector<std::string>& fields, size_t& count, std::string_view text) {
  if (count < fields.size()) {
    copy_into(fields[count], text);
  } else {
    fields.emplace_back(text);
  }
  ++count;
}

void split_on_blanks(std::vector<std::string>& fields, size_t& count, std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_blank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !is_blank(text[at])) ++at;
    if (at > start) put_field(fields, count, text.substr(start, at - start));
  }
}

void split_on_literal(std::vector<std::string>& fields, size_t& count, std::string_view text,
                      std::string_view separator) {
  size_t start = 0;
  for (;;) {
    const size_t found = text.find(separator, start);
    if (found == std::string_view::npos) break;
    put_field(fields, count, text.substr(start, found - start));
    start = found + separator.size();
  }
  put_field(fields, count, text.substr(start));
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

void split_fields_into(std::vector<std::string>& fields, RegexCache& cache, std::string_view text,
                       std::string_view separator, bool newline_separates) {
  size_t count = 0;
  if (text.empty()) {
    // no fields
  } else if (separator.empty()) {
    for (size_t at = 0; at < text.size();) {
      const size_t length = utf8_char_length(text, at);
      put_field(fields, count, text.substr(at, length));
      at += length;
    }
  } else if (separator == " ") {
    split_on_blanks(fields, count, text);
  } else if (utf8_char_length(separator, 0) == separator.size() && separator != "\\" &&
             !newline_separates &&
             (separator.size() > 1 || k_regex_meta.find(separator[0]) == std::string_view::npos)) {
    split_on_literal(fields, count, text, separator);
  } else {
    std::string pattern = separator == "\\" ? std::string("\\\\") : translate_regex(separator);
    if (newline_separates) pattern = "(?:" + pattern + ")|\n";
    auto regex = cached_regex(cache, pattern);
    if (!regex) {
      put_field(fields, count, text);
    } else {
      for (std::string& piece : split_at_matches(**regex, text)) {
        put_field(fields, count, piece);
      }
    }
  }
  fields.resize(count);
}

std::vector<std::string> split_fields(RegexCache& cache, std::string_view text,
                                      std::string_view separator, bool newline_separates) {
  std::vector<std::string> fields;
  split_fields_into(fields, cache, text, separator, newline_separates);
  return fields;
}

void set_record(AwkInterpreter& in, RegexCache& cache, std::string_view text) {
  std::string fs_scratch;
  std::string rs_scratch;
  const std::string_view separator = variable_view(in, Special::FS, fs_scratch);
  const bool paragraph_mode = variable_view(in, Special::RS, rs_scratch).empty();
  split_fields_into(in.fields, cache, text, separator, paragraph_mode);
  // The record's buffer is kept, so record after record allocates nothing
  // once it is long enough.
  copy_into(in.record, text);
}

void rebuild_record(AwkInterpreter& in) {
  const std::string ofs = variable_text(in, Special::OFS);
  std::string record;
  for (size_t i = 0; i < in.fields.size(); ++i) {
    if (i > 0) record += ofs;
    record += in.fields[i];
  }
  in.record = std::move(record);
}

AwkResult<std::optional<std::string_view>> read_record_view(AwkInterpreter& in, RegexCache& cache,
                                                            AwkCurrentInput& input) {
  const std::string_view text = *input.text;
  if (input.position >= text.size()) return std::nullopt;
  std::string scratch;
  const std::string_view separator = variable_view(in, Special::RS, scratch);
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
      return body.substr(0, last + 1);
    }
    size_t after = blank_line + 2;
    while (after < body.size() && body[after] == '\n') ++after;
    input.position += start + after;
    return body.substr(0, blank_line);
  }

  if (separator.size() == 1 || char_count(separator) == 1) {
    const size_t found =
        separator.size() == 1 ? rest.find(separator.front()) : rest.find(separator);
    if (found == std::string_view::npos) {
      input.position = text.size();
      return rest;
    }
    input.position += found + separator.size();
    return rest.substr(0, found);
  }

  auto regex = cached_regex(cache, translate_regex(separator));
  if (!regex) return std::unexpected(runtime_error(std::move(regex.error())));
  const auto match = find_match(**regex, rest);
  if (!match || match->start == match->end) {
    input.position = text.size();
    return rest;
  }
  input.position += match->end;
  return rest.substr(0, match->start);
}

AwkResult<std::optional<std::string>> read_record(AwkInterpreter& in, RegexCache& cache,
                                                  AwkCurrentInput& input) {
  const auto record = ZL_TRY(read_record_view(in, cache, input));
  if (!record) return std::nullopt;
  return std::string(*record);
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
