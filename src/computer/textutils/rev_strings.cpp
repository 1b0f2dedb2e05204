// rev reverses the characters of every line; strings prints the runs of
// printable ASCII found in the raw bytes of its inputs.

#include <array>
#include <map>

#include "computer/shell/support.hpp"
#include "computer/textutils/text_input.hpp"
#include "computer/textutils/textutils.hpp"

namespace zl::textutils {

std::optional<ToolOutput> run_rev(const CommandCall& call) {
  auto parsed = shell::parse_command_options("rev", call.operands, "", "", {});
  if (!parsed) return std::move(parsed.error());
  auto inputs = read_inputs(call.machine, "rev", parsed->operands, call.stdin);
  if (!inputs) return std::move(inputs.error());

  std::string out;
  std::vector<size_t> starts;
  RepeatedOutput repeats;
  bool too_large = false;
  for (const NamedInput& input : *inputs) {
    // An operand named many times ("-" above all) repeats its text: its
    // reversal is copied, and the copies are bounded.
    if (repeats.replay(input.text, out, too_large)) {
      if (too_large) return output_too_large();
      continue;
    }
    const size_t start = out.size();
    for_each_line(input.text, [&](std::string_view line) {
      starts.clear();
      for (size_t i = 0; i < line.size(); i += char_at(line, i).length) starts.push_back(i);
      // Characters are copied whole from the last, so the bytes of each
      // keep their order.
      size_t end = line.size();
      for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        out.append(line.substr(*it, end - *it));
        end = *it;
      }
      out += '\n';
    });
    if (out.size() > shell::k_max_command_output) return output_too_large();
    repeats.record(input.text, out, start);
  }
  return standard_output(std::move(out));
}

namespace {

constexpr std::array<shell::LongOption, 2> k_strings_long = {{
    {"bytes", U'n'},
    {"all", U'a'},
}};

bool printable(unsigned char byte) { return (byte >= 0x20 && byte <= 0x7E) || byte == '\t'; }

}  // namespace

std::optional<ToolOutput> run_strings(const CommandCall& call) {
  auto parsed = shell::parse_command_options("strings", call.operands, "a", "n", k_strings_long);
  if (!parsed) return std::move(parsed.error());
  uint64_t minimum = 4;
  if (const auto value = parsed->value(U'n')) {
    auto count = parse_count("strings", "bytes", *value);
    if (!count) return std::move(count.error());
    minimum = std::max<uint64_t>(*count, 1);
  }

  std::vector<std::string> operands = parsed->operands;
  if (operands.empty()) operands.emplace_back(shell::k_stdin_operand);
  // Every operand is read before anything is printed; one named many times
  // is read once.
  std::vector<computer::Bytes> contents;
  std::map<std::string_view, size_t> read;
  std::vector<size_t> order;
  order.reserve(operands.size());
  for (const std::string& operand : operands) {
    if (const auto it = read.find(operand); it != read.end()) {
      order.push_back(it->second);
      continue;
    }
    auto bytes = shell::read_operand(call.machine, "strings", operand, call.stdin);
    if (!bytes) return std::move(bytes.error());
    read.emplace(operand, contents.size());
    order.push_back(contents.size());
    contents.push_back(std::move(*bytes));
  }

  std::string out;
  RepeatedOutput repeats;
  bool too_large = false;
  for (const size_t index : order) {
    const computer::Bytes& bytes = contents[index];
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (repeats.replay(data, out, too_large)) {
      if (too_large) return output_too_large();
      continue;
    }
    const size_t begin = out.size();
    size_t start = 0;
    for (size_t i = 0; i <= data.size(); ++i) {
      if (i < data.size() && printable(static_cast<unsigned char>(data[i]))) continue;
      if (i - start >= minimum) out.append(data.substr(start, i - start)).append("\n");
      start = i + 1;
    }
    if (out.size() > shell::k_max_command_output) return output_too_large();
    repeats.record(data, out, begin);
  }
  return standard_output(std::move(out));
}

}  // namespace zl::textutils
