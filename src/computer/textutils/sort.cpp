// sort: orders the lines of its inputs, checks an order (-c), drops
// duplicates (-u) and may write the result into a file (-o).

#include <algorithm>
#include <array>

#include "computer/path.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/sort_keys.hpp"
#include "computer/textutils/stream_tools.hpp"
#include "computer/textutils/text_input.hpp"

namespace zl::textutils {

namespace {

constexpr std::array<shell::LongOption, 17> k_long = {{
    {"numeric-sort", U'n'},
    {"reverse", U'r'},
    {"unique", U'u'},
    {"general-numeric-sort", U'g'},
    {"human-numeric-sort", U'h'},
    {"ignore-leading-blanks", U'b'},
    {"ignore-case", U'f'},
    {"month-sort", U'M'},
    {"version-sort", U'V'},
    {"check", U'c'},
    {"stable", U's'},
    {"dictionary-order", U'd'},
    {"ignore-nonprinting", U'i'},
    {"zero-terminated", U'z'},
    {"key", U'k'},
    {"field-separator", U't'},
    {"output", U'o'},
}};

// Whether whole lines under these options compare as plain bytes.
bool plain_bytes(const KeyOptions& o) {
  return !o.numeric && !o.general && !o.human && !o.month && !o.version && !transforms_text(o);
}

// Every line's keys prepared once, so that a comparison never cuts fields
// or folds case again. Equivalent to `compare_lines` on the lines.
class PreparedLines {
 public:
  PreparedLines(std::span<const std::string_view> lines, const SortOrder& order) : order_(order) {
    for (const SortKey& key : order.keys) units_.push_back(Unit{&key, key.options});
    if (!(order.stable && !order.keys.empty())) units_.push_back(Unit{nullptr, order.global});
    for (Unit& unit : units_) {
      unit.bytes = compares_text(unit.options) && !unit.options.version && !unit.options.reverse;
    }
    std::string separator;
    if (order.separator) append_char(separator, *order.separator);

    slots_.resize(lines.size() * units_.size());
    std::vector<size_t> offsets(slots_.size(), k_none);
    std::string scratch;
    for (size_t i = 0; i < lines.size(); ++i) {
      for (size_t u = 0; u < units_.size(); ++u) {
        const Unit& unit = units_[u];
        const std::string_view text =
            unit.key != nullptr ? extract_key_utf8(lines[i], *unit.key, separator) : lines[i];
        PreparedKey prepared = prepare_compare_key(text, unit.options, scratch);
        const size_t slot = i * units_.size() + u;
        if (!compares_text(unit.options)) {
          prepared.text = {};
        } else if (!prepared.text.empty() && prepared.text.data() == scratch.data()) {
          offsets[slot] = arena_.size();
          arena_.append(prepared.text);
        }
        slots_[slot] = prepared;
      }
    }
    // The arena has stopped growing: point the transformed keys into it.
    for (size_t s = 0; s < slots_.size(); ++s) {
      if (offsets[s] != k_none)
        slots_[s].text = {arena_.data() + offsets[s], slots_[s].text.size()};
    }
  }

  Order compare(size_t a, size_t b) const { return finish(compare_units(a, b, 0)); }

  // The lines' indices in sorted order (stable). The first unit's key
  // travels with each index, so most comparisons touch one record only.
  std::vector<uint32_t> sorted_indices() const {
    struct Record {
      PreparedKey first;
      uint32_t index;
    };
    const size_t count = units_.empty() ? 0 : slots_.size() / units_.size();
    std::vector<Record> records(count);
    for (size_t i = 0; i < count; ++i) {
      records[i] = Record{slots_[i * units_.size()], static_cast<uint32_t>(i)};
    }
    std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
      Order o = compare_unit(a.first, b.first, 0);
      if (o == Order::Equal) o = compare_units(a.index, b.index, 1);
      return finish(o) == Order::Less;
    });
    std::vector<uint32_t> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = records[i].index;
    return out;
  }

 private:
  static constexpr size_t k_none = static_cast<size_t>(-1);
  struct Unit {
    const SortKey* key;  // nullptr: the whole line under the global options
    KeyOptions options;
    bool bytes = false;  // plain ascending byte order: compared inline
  };

  Order compare_unit(const PreparedKey& a, const PreparedKey& b, size_t u) const {
    const Unit& unit = units_[u];
    if (unit.bytes) {
      const int c = a.text.compare(b.text);
      return c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
    }
    return compare_prepared(a, b, unit.options);
  }
  Order compare_units(size_t a, size_t b, size_t from) const {
    const PreparedKey* pa = &slots_[a * units_.size()];
    const PreparedKey* pb = &slots_[b * units_.size()];
    Order result = Order::Equal;
    for (size_t u = from; u < units_.size() && result == Order::Equal; ++u) {
      result = compare_unit(pa[u], pb[u], u);
    }
    return result;
  }
  Order finish(Order o) const { return order_.reverse ? reversed(o) : o; }

  const SortOrder& order_;
  std::vector<Unit> units_;
  std::vector<PreparedKey> slots_;
  std::string arena_;
};

ToolOutput zero_terminated_refused() {
  return shell::usage_error_result("sort: -z (NUL-terminated lines) is not modelled by this world");
}

}  // namespace

std::optional<ToolOutput> run_sort(const CommandCall& call) {
  auto parsed =
      shell::parse_command_options("sort", call.operands, "nrugbfMVcshdiz", "kto", k_long);
  if (!parsed) return std::move(parsed.error());
  if (parsed->has(U'z')) return zero_terminated_refused();

  SortOrder order;
  if (const auto t = parsed->value(U't')) {
    const std::string separator = unescape(*t);
    if (separator.empty() || char_at(separator, 0).length != separator.size()) {
      return shell::usage_error_result("sort: the field separator must be a single character");
    }
    order.separator = char_at(separator, 0).code;
  }
  KeyOptions& global = order.global;
  global.numeric = parsed->has(U'n');
  global.general = parsed->has(U'g');
  global.human = parsed->has(U'h');
  global.month = parsed->has(U'M');
  global.version = parsed->has(U'V');
  global.fold_case = parsed->has(U'f');
  global.blanks = parsed->has(U'b');
  global.dictionary = parsed->has(U'd');
  global.nonprinting = parsed->has(U'i');
  for (const auto& [letter, value] : parsed->options) {
    if (letter != U'k') continue;
    auto key = parse_key_text(value.value_or(""), global);
    if (!key) return std::move(key.error());
    order.keys.push_back(*key);
  }
  order.stable = parsed->has(U's');
  order.reverse = parsed->has(U'r');

  auto inputs = read_inputs(call.machine, "sort", parsed->operands, call.stdin);
  if (!inputs) return std::move(inputs.error());
  // Each non-empty input ends its last line, so files never run together.
  std::vector<std::string_view> lines;
  size_t line_count = 0;
  for (const NamedInput& input : *inputs) {
    line_count += static_cast<size_t>(std::count(input.text.begin(), input.text.end(), '\n')) + 1;
  }
  lines.reserve(line_count);
  for (const NamedInput& input : *inputs) {
    for_each_line(input.text, [&](std::string_view line) { lines.push_back(line); });
  }

  const bool fast = order.keys.empty() && plain_bytes(global);
  std::optional<PreparedLines> prepared;
  if (!fast) prepared.emplace(lines, order);
  // Lines by their index in `lines`; the fast path compares bytes directly.
  const auto compare = [&](size_t a, size_t b) {
    if (prepared) return prepared->compare(a, b);
    const int c = lines[a].compare(lines[b]);
    const Order o = c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
    return order.reverse ? reversed(o) : o;
  };

  if (parsed->has(U'c')) {
    for (size_t i = 1; i < lines.size(); ++i) {
      if (compare(i - 1, i) == Order::Greater) {
        const std::string name =
            parsed->operands.empty() ? std::string(shell::k_stdin_operand) : parsed->operands[0];
        std::string message = "sort: ";
        message.append(name).append(":").append(std::to_string(i + 1)).append(": disorder: ");
        message.append(lines[i]);
        return shell::failure_result(std::move(message));
      }
    }
    return plain_output({});
  }

  std::vector<uint32_t> sorted;
  if (fast) {
    // Lines that compare Equal as bytes are the same bytes, so an unstable
    // sort gives the same output as a stable one.
    if (order.reverse) {
      std::sort(lines.begin(), lines.end(), std::greater<>());
    } else {
      std::sort(lines.begin(), lines.end());
    }
  } else {
    sorted = prepared->sorted_indices();
  }

  const bool unique = parsed->has(U'u');
  std::string out;
  size_t total = 0;
  for (const std::string_view line : lines) total += line.size() + 1;
  // Printed output is bounded; a result written with -o is a file like any.
  const auto target = parsed->value(U'o');
  if (!target && exceeds_output_limit(0, total)) return output_too_large();
  out.reserve(total);
  if (fast) {
    const std::string_view* last = nullptr;
    for (const std::string_view& line : lines) {
      if (unique && last != nullptr && *last == line) continue;
      out.append(line).push_back('\n');
      last = &line;
    }
  } else {
    std::optional<uint32_t> last;
    for (const uint32_t index : sorted) {
      if (unique && last && compare(*last, index) == Order::Equal) continue;
      out.append(lines[index]).push_back('\n');
      last = index;
    }
  }

  if (target) {
    const std::string path = computer::normalize_path(call.machine.cwd, *target);
    computer::Bytes bytes(out.begin(), out.end());
    if (auto written =
            call.machine.vfs.write_file(path, std::move(bytes), call.machine.user, call.now);
        !written) {
      return shell::operand_vfs_error("sort", *target, written.error());
    }
    return plain_output({});
  }
  return plain_output(std::move(out));
}

}  // namespace zl::textutils
