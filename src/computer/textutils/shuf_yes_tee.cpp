// shuf (permutations and samples from a generator seeded by the world's
// clock and the host name), yes and tee.

#include <array>
#include <memory>

#include "computer/path.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/stream_tools.hpp"
#include "computer/textutils/text_input.hpp"

namespace zl::textutils {

namespace {

constexpr uint64_t k_default_count = 10000;
constexpr uint64_t k_yes_lines = 10000;
// The most numbers an input range may hold: the list is built whole before
// it is shuffled.
constexpr uint64_t k_max_range_items = uint64_t{1} << 23;

constexpr std::array<shell::LongOption, 5> k_shuf_long = {{
    {"echo", U'e'},
    {"repeat", U'r'},
    {"head-count", U'n'},
    {"input-range", U'i'},
    {"zero-terminated", U'z'},
}};

constexpr std::array<shell::LongOption, 2> k_tee_long = {{
    {"append", U'a'},
    {"ignore-interrupts", U'i'},
}};

// xorshift64: every draw advances the state first and then uses it.
class Generator {
 public:
  explicit Generator(uint64_t seed) : x_(seed) {}
  uint64_t next() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 7;
    x_ ^= x_ << 17;
    return x_;
  }

 private:
  uint64_t x_;
};

uint64_t shuf_seed(std::string_view host_name, uint64_t now) {
  // Wrapping unsigned arithmetic throughout.
  uint64_t h = 1;
  for (const char c : host_name) h = h * 31 + static_cast<unsigned char>(c);
  return now * 0x5851F42D4C957F2DULL + h;
}

// A decimal integer that fits in int64: digits after an optional sign
// ("+" always, "-" when allowed).
std::optional<int64_t> parse_range_end(std::string_view text, bool allow_minus) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || (allow_minus && text.front() == '-'))) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    if (magnitude > (UINT64_MAX - digit) / 10) return std::nullopt;  // checked
    magnitude = magnitude * 10 + digit;
  }
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (magnitude > limit) return std::nullopt;
  return negative ? static_cast<int64_t>(uint64_t{0} - magnitude) : static_cast<int64_t>(magnitude);
}

// Items are views of lines or operands, or the numbers of a range.
struct Items {
  std::vector<std::string_view> texts;
  std::vector<int64_t> numbers;
  bool numeric = false;
  size_t size() const { return numeric ? numbers.size() : texts.size(); }
  void swap_items(size_t a, size_t b) {
    if (numeric)
      std::swap(numbers[a], numbers[b]);
    else
      std::swap(texts[a], texts[b]);
  }
  void append_item(std::string& out, size_t i) const {
    if (numeric)
      out += std::to_string(numbers[i]);
    else
      out += texts[i];
  }
};

}  // namespace

std::optional<ToolOutput> run_shuf(const CommandCall& call) {
  auto parsed = shell::parse_command_options("shuf", call.operands, "erz", "ni", k_shuf_long);
  if (!parsed) return std::move(parsed.error());
  if (parsed->has(U'z')) {
    return shell::usage_error_result(
        "shuf: -z (NUL-terminated lines) is not modelled by this world");
  }

  Items items;
  std::string input;  // the text the line items point into
  if (parsed->has(U'e')) {
    for (const std::string& operand : parsed->operands) items.texts.push_back(operand);
  } else if (const auto range = parsed->value(U'i')) {
    const size_t dash = range->find('-');
    std::optional<int64_t> low;
    std::optional<int64_t> high;
    if (dash != std::string::npos) {
      low = parse_range_end(std::string_view(*range).substr(0, dash), false);
      high = parse_range_end(std::string_view(*range).substr(dash + 1), true);
    }
    if (!low || !high) {
      return shell::usage_error_result("shuf: invalid input range '" + *range + "'");
    }
    items.numeric = true;
    if (*low <= *high) {
      const uint64_t span = static_cast<uint64_t>(*high) - static_cast<uint64_t>(*low);
      if (span >= k_max_range_items) {
        return shell::usage_error_result("shuf: input range '" + *range + "' is too large");
      }
      items.numbers.reserve(span + 1);
      for (int64_t v = *low;; ++v) {
        items.numbers.push_back(v);
        if (v == *high) break;
      }
    }
  } else {
    const std::string_view operand =
        parsed->operands.empty() ? shell::k_stdin_operand : std::string_view(parsed->operands[0]);
    auto text = shell::read_input_text(call.machine, "shuf", operand, call.stdin);
    if (!text) return std::move(text.error());
    input = std::move(*text);
    items.texts = split_lines(input);
  }

  Generator generator(shuf_seed(call.machine.id, call.now));
  std::optional<uint64_t> head;
  if (const auto n = parsed->value(U'n')) {
    auto count = parse_count("shuf", "lines", *n);
    if (!count) return std::move(count.error());
    head = *count;
  }

  std::string out;
  if (parsed->has(U'r')) {
    if (items.size() == 0) return plain_output({});
    const uint64_t draws = head.value_or(k_default_count);
    for (uint64_t d = 0; d < draws; ++d) {
      items.append_item(out, static_cast<size_t>(generator.next() % items.size()));
      out += '\n';
      if (out.size() > shell::k_max_command_output) return output_too_large();
    }
    return plain_output(std::move(out));
  }

  for (size_t d = items.size(); d >= 2; --d) {
    items.swap_items(d - 1, static_cast<size_t>(generator.next() % d));
  }
  size_t keep = items.size();
  if (head && *head <= keep) keep = static_cast<size_t>(*head);
  for (size_t i = 0; i < keep; ++i) {
    items.append_item(out, i);
    out += '\n';
    if (out.size() > shell::k_max_command_output) return output_too_large();
  }
  return plain_output(std::move(out));
}

std::optional<ToolOutput> run_yes(const CommandCall& call) {
  const auto& args = call.operands;
  if (!args.empty() && args[0].size() > 2 && args[0].starts_with("--")) {
    return shell::unrecognized_option_error("yes", std::string_view(args[0]).substr(2));
  }
  std::string line;
  if (args.empty()) {
    line = "y";
  } else {
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) line += ' ';
      line += args[i];
    }
  }
  line += '\n';
  // A long line repeated ten thousand times could pass what one command may
  // print: refuse it whole rather than print a cut-off stream.
  if (line.size() > shell::k_max_command_output / k_yes_lines) return output_too_large();
  std::string out;
  out.reserve(line.size() * k_yes_lines);
  for (uint64_t i = 0; i < k_yes_lines; ++i) out += line;
  return plain_output(std::move(out));
}

std::optional<ToolOutput> run_tee(const CommandCall& call) {
  auto parsed = shell::parse_command_options("tee", call.operands, "ai", "", k_tee_long);
  if (!parsed) return std::move(parsed.error());
  const bool append = parsed->has(U'a');
  std::shared_ptr<const computer::Bytes> content;
  for (const std::string& operand : parsed->operands) {
    if (operand == "/dev/null") continue;
    if (!content) {
      content = std::make_shared<const computer::Bytes>(call.stdin.begin(), call.stdin.end());
    }
    const std::string path = computer::normalize_path(call.machine.cwd, operand);
    auto& vfs = call.machine.vfs;
    const auto written = append ? vfs.append_as_user(path, *content, call.machine.user, call.now)
                                : vfs.write_content(path, content, call.machine.user, call.now);
    if (!written) return shell::operand_vfs_error("tee", operand, written.error());
  }
  return plain_output(std::string(call.stdin));
}

}  // namespace zl::textutils
