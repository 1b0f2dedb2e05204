// du: space taken in the file system, counted in 4096-byte blocks,
// aggregated from one walk of each operand and listed deepest first.

#include <algorithm>
#include <array>
#include <map>

#include "common/arith.hpp"
#include "common/decimal.hpp"
#include "computer/files/display.hpp"
#include "computer/path.hpp"
#include "computer/shell/system_commands.hpp"
#include "computer/shell/walk.hpp"

namespace zl::shell {

namespace {

constexpr std::array<LongOption, 6> k_du_options = {{{"summarize", U's'},
                                                     {"all", U'a'},
                                                     {"human-readable", U'h'},
                                                     {"bytes", U'b'},
                                                     {"total", U'c'},
                                                     {"max-depth", U'd'}}};

constexpr uint64_t k_block = 4096;

uint64_t blocks_of(uint64_t bytes) { return bytes / k_block + (bytes % k_block != 0); }

// What one entry takes: its size up to whole blocks (a directory is one).
uint64_t amount_of(const TreeEntry& entry) {
  return saturating_mul(blocks_of(entry.is_dir ? k_block : entry.size), k_block);
}

// The size column in the unit the options chose.
std::string size_text(const ParsedOptions& parsed, uint64_t amount) {
  if (parsed.has(U'b')) return std::to_string(amount);
  const uint64_t blocks = blocks_of(amount);
  if (parsed.has(U'h')) return files::human_size(saturating_mul(blocks, k_block));
  if (parsed.has(U'm')) return std::to_string(blocks / 256);
  return std::to_string(saturating_mul(blocks, uint64_t{4}));
}

// The part of `path` below `root` ("/x" under "/" stays "/x"); empty for
// the root itself.
std::string_view relative_part(std::string_view path, std::string_view root) {
  if (path == root) return {};
  return root == "/" ? path : path.substr(root.size());
}

size_t depth_of(std::string_view path, std::string_view root) {
  const std::string_view rest = relative_part(path, root);
  return static_cast<size_t>(std::count(rest.begin(), rest.end(), '/'));
}

struct Line {
  std::string_view path;
  size_t depth = 0;
  uint64_t amount = 0;
};

// Deeper paths first; among equal depths, paths in descending byte order.
void depth_order(std::vector<Line>& lines) {
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return a.path > b.path; });
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.depth > b.depth; });
}

using Amounts = std::map<std::string, uint64_t, std::less<>>;

uint64_t amount_at(const Amounts& amounts, std::string_view path) {
  const auto it = amounts.find(path);
  return it == amounts.end() ? 0 : it->second;
}

// The lines of one operand before ordering: its own line alone with -s;
// otherwise every directory (every entry with -a) no deeper than the limit.
std::vector<Line> listed_entries(std::span<const TreeEntry> walk, std::string_view root,
                                 const ParsedOptions& parsed, std::optional<uint64_t> max_depth,
                                 const Amounts& amounts) {
  std::vector<Line> lines;
  if (parsed.has(U's')) {
    lines.push_back({root, 0, amount_at(amounts, root)});
    return lines;
  }
  const bool all = parsed.has(U'a');
  for (const TreeEntry& entry : walk) {
    if (!entry.is_dir && !all) continue;
    const size_t depth = depth_of(entry.path, root);
    if (max_depth && depth > *max_depth) continue;
    lines.push_back({entry.path, depth, amount_at(amounts, entry.path)});
  }
  return lines;
}

}  // namespace

CommandOutcome du_command(const CommandCall& call) {
  auto parsed = parse_command_options("du", call.operands, "sahkbcm", "d", k_du_options);
  if (!parsed) return CommandOutcome::finished(std::move(parsed.error()));
  std::vector<std::string> operands = parsed->operands;
  if (operands.empty()) operands.emplace_back(".");
  std::optional<uint64_t> max_depth;
  if (const auto value = parsed->value(U'd')) {
    max_depth = parse_decimal(*value);
    if (!max_depth) {
      return CommandOutcome::finished(usage_error_result("du: --max-depth expects a number"));
    }
  }

  const computer::Computer& machine = call.machine;
  std::string out;
  uint64_t total = 0;
  for (const std::string& operand : operands) {
    const std::string root = computer::normalize_path(machine.cwd, operand);
    if (!machine.vfs.metadata(root, false)) {
      return CommandOutcome::finished(
          failure_result("cannot access '" + operand + "': No such file or directory"));
    }
    const std::vector<TreeEntry> walk = walk_tree(machine, root);
    Amounts amounts;
    for (const TreeEntry& entry : walk) {
      const uint64_t amount = amount_of(entry);
      std::string_view path = entry.path;
      for (;;) {
        auto slot = amounts.find(path);
        if (slot == amounts.end()) slot = amounts.emplace(std::string(path), 0).first;
        slot->second = saturating_add(slot->second, amount);
        if (path == root) break;
        const size_t slash = path.rfind('/');
        if (slash == std::string_view::npos) break;
        path = slash == 0 ? std::string_view("/") : path.substr(0, slash);
      }
    }
    std::vector<Line> lines = listed_entries(walk, root, *parsed, max_depth, amounts);
    depth_order(lines);
    std::string_view stem = operand;
    while (stem.ends_with('/')) stem.remove_suffix(1);
    for (const Line& line : lines) {
      out += size_text(*parsed, line.amount);
      out += '\t';
      if (line.path == root) {
        out += operand;
      } else {
        out += stem;
        out += relative_part(line.path, root);
      }
      out += '\n';
    }
    // A tree of millions of entries listed with -a could outgrow what one
    // command may print: refused rather than cut short.
    if (out.size() > k_max_command_output) {
      return CommandOutcome::finished(failure_result("output too large"));
    }
    total = saturating_add(total, amount_at(amounts, root));
  }
  if (parsed->has(U'c')) {
    out += size_text(*parsed, total);
    out += "\ttotal\n";
  }
  return CommandOutcome::output(std::move(out));
}

}  // namespace zl::shell
