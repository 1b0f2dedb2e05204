// cut: selected bytes, characters or delimited fields of every line.

#include <algorithm>
#include <array>

#include "common/utf8.hpp"
#include "common/decimal.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/text_input.hpp"
#include "computer/textutils/textutils.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<shell::LongOption, 7> k_long = {{
    {"bytes", U'b'},
    {"characters", U'c'},
    {"fields", U'f'},
    {"delimiter", U'd'},
    {"only-delimited", U's'},
    {"complement", U'C'},
    {"output-delimiter", U'O'},
}};

struct Range {
  uint64_t start = 0;
  uint64_t end = 0;
};

// Whether a position is kept: some range holds it, unless complemented.
// The ranges are merged and sorted, so a walk along a line advances a
// cursor instead of searching.
class Selection {
 public:
  Selection(std::vector<Range> ranges, bool complement) : complement_(complement) {
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.start < b.start; });
    for (const Range& r : ranges) {
      if (!ranges_.empty() &&
          (ranges_.back().end == UINT64_MAX || r.start <= ranges_.back().end + 1)) {
        ranges_.back().end = std::max(ranges_.back().end, r.end);
      } else {
        ranges_.push_back(r);
      }
    }
  }
  void restart() { cursor_ = 0; }
  // Positions must be asked in increasing order since the last restart.
  bool keeps(uint64_t position) {
    while (cursor_ < ranges_.size() && ranges_[cursor_].end < position) ++cursor_;
    const bool inside = cursor_ < ranges_.size() && ranges_[cursor_].start <= position;
    return inside != complement_;
  }

 private:
  std::vector<Range> ranges_;
  size_t cursor_ = 0;
  bool complement_ = false;
};

std::optional<uint64_t> parse_number(std::string_view text) { return parse_decimal(text); }

ToolOutput invalid_value(std::string_view text) {
  return shell::usage_error_result("cut: invalid field value '" + std::string(text) + "'");
}

std::expected<std::vector<Range>, ToolOutput> parse_list(std::string_view list) {
  std::vector<Range> ranges;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view piece = list.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    Range range;
    bool open_start = false;
    const size_t dash = piece.find('-');
    if (dash == std::string_view::npos) {
      const auto n = parse_number(piece);
      if (!n) return std::unexpected(invalid_value(piece));
      range = {*n, *n};
    } else {
      const std::string_view left = piece.substr(0, dash);
      const std::string_view right = piece.substr(dash + 1);
      if (left.empty()) {
        const auto m = parse_number(right);
        if (!m) return std::unexpected(invalid_value(right));
        range = {1, *m};
        open_start = true;
      } else if (right.empty()) {
        const auto n = parse_number(left);
        if (!n) return std::unexpected(invalid_value(left));
        range = {*n, UINT64_MAX};
      } else {
        const auto n = parse_number(left);
        if (!n) return std::unexpected(invalid_value(left));
        const auto m = parse_number(right);
        if (!m) return std::unexpected(invalid_value(right));
        range = {*n, *m};
      }
    }
    if (!open_start && range.start == 0) {
      return std::unexpected(
          shell::usage_error_result("cut: fields and positions are numbered from 1"));
    }
    if (range.start > range.end) {
      return std::unexpected(
          shell::usage_error_result("cut: invalid decreasing range '" + std::string(piece) + "'"));
    }
    ranges.push_back(range);
  }
  if (ranges.empty())
    return std::unexpected(shell::usage_error_result("cut: invalid empty range list"));
  return ranges;
}

enum class Mode { bytes, characters, fields };

}  // namespace

std::optional<ToolOutput> run_cut(const CommandCall& call) {
  auto parsed = shell::parse_command_options("cut", call.operands, "snC", "bcfdO", k_long);
  if (!parsed) return std::move(parsed.error());

  const int kinds = int{parsed->has(U'b')} + int{parsed->has(U'c')} + int{parsed->has(U'f')};
  if (kinds != 1) {
    return shell::usage_error_result("cut: you must specify exactly one of -b, -c or -f\n" +
                                     shell::usage_text("cut"));
  }
  const Mode mode = parsed->has(U'b')   ? Mode::bytes
                    : parsed->has(U'c') ? Mode::characters
                                        : Mode::fields;
  const char32_t mode_letter = mode == Mode::bytes ? U'b' : mode == Mode::characters ? U'c' : U'f';
  auto ranges = parse_list(*parsed->value(mode_letter));
  if (!ranges) return std::move(ranges.error());

  std::string delimiter = "\t";
  if (const auto value = parsed->value(U'd')) {
    delimiter = unescape(*value);
    if (delimiter.empty() || char_at(delimiter, 0).length != delimiter.size()) {
      return shell::usage_error_result("cut: the delimiter must be a single character");
    }
  }
  if (mode != Mode::fields && (parsed->has(U'd') || parsed->has(U's'))) {
    return shell::usage_error_result(
        "cut: an input delimiter may be specified only when operating on fields");
  }
  std::optional<std::string> out_delimiter;
  if (const auto value = parsed->value(U'O')) out_delimiter = unescape(*value);

  auto inputs = read_inputs(call.machine, "cut", parsed->operands, call.stdin);
  if (!inputs) return std::move(inputs.error());

  Selection selection(std::move(*ranges), parsed->has(U'C'));
  const bool only_delimited = parsed->has(U's');
  const std::string_view joint =
      out_delimiter ? std::string_view(*out_delimiter) : std::string_view(delimiter);
  std::string out;
  std::string kept;
  bool too_large = false;
  RepeatedOutput repeats;
  for (const NamedInput& input : *inputs) {
    // An operand named many times ("-" above all) repeats its text: its
    // selection is copied, and the copies are bounded.
    if (repeats.replay(input.text, out, too_large)) {
      if (too_large) return output_too_large();
      continue;
    }
    const size_t input_start = out.size();
    for_each_line(input.text, [&](std::string_view line) {
      if (too_large) return;
      selection.restart();
      switch (mode) {
        case Mode::bytes: {
          kept.clear();
          for (size_t i = 0; i < line.size(); ++i) {
            if (selection.keeps(i + 1)) kept += line[i];
          }
          out += utf8_lossy(kept);
          break;
        }
        case Mode::characters: {
          bool any = false;
          bool previous_kept = false;
          uint64_t position = 1;
          for (size_t i = 0; i < line.size(); ++position) {
            const size_t length = char_at(line, i).length;
            const bool keep = selection.keeps(position);
            if (keep) {
              // A run of consecutive positions ends where one is left out;
              // the output delimiter goes between runs.
              if (out_delimiter && any && !previous_kept) {
                if (exceeds_output_limit(out.size(), out_delimiter->size())) {
                  too_large = true;
                  return;
                }
                out += *out_delimiter;
              }
              out.append(line.substr(i, length));
              any = true;
            }
            previous_kept = keep;
            i += length;
          }
          break;
        }
        case Mode::fields: {
          if (line.find(delimiter) == std::string_view::npos) {
            if (only_delimited) return;
            out += line;
            break;
          }
          bool any = false;
          uint64_t position = 1;
          size_t start = 0;
          for (;; ++position) {
            const size_t at = line.find(delimiter, start);
            const size_t end = at == std::string_view::npos ? line.size() : at;
            if (selection.keeps(position)) {
              if (any) {
                // A long output delimiter repeats between every two fields.
                if (exceeds_output_limit(out.size(), joint.size())) {
                  too_large = true;
                  return;
                }
                out += joint;
              }
              out.append(line.substr(start, end - start));
              any = true;
            }
            if (at == std::string_view::npos) break;
            start = at + delimiter.size();
          }
          break;
        }
      }
      out += '\n';
    });
    if (too_large || out.size() > shell::k_max_command_output) return output_too_large();
    repeats.record(input.text, out, input_start);
  }
  return standard_output(std::move(out));
}

}  // namespace zl::textutils
