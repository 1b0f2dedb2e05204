// md5sum, sha1sum and sha256sum: digests of files, or a check of files
// against a list of expected digests.

#include <array>
#include <map>

#include "computer/datautils/checksums.hpp"
#include "computer/datautils/tools.hpp"
#include "computer/path.hpp"
#include "computer/white_space.hpp"

namespace zl::datautils {

namespace {

constexpr std::array<shell::LongOption, 3> k_long{{
    {"check", 'c'},
    {"binary", 'b'},
    {"text", 't'},
}};

// Digests of the inputs already read in this run. Nothing changes the file
// system while the command runs, so an input named twice (standard input
// named on every line of a check list, say) is read and hashed once.
class DigestCache {
 public:
  explicit DigestCache(const CommandCall& call) : call_(call) {}

  // The digest of the operand's bytes, or the read failure.
  const std::expected<std::string, ToolOutput>& get(std::string_view operand) {
    std::string key = operand == shell::k_stdin_operand
                          ? std::string(operand)
                          : computer::normalize_path(call_.machine.cwd, operand);
    const auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    std::expected<std::string, ToolOutput> entry;
    if (operand == shell::k_stdin_operand) {
      entry = hex_digest(call_.name, call_.stdin);
    } else if (auto bytes = shell::read_operand(call_.machine, call_.name, operand, call_.stdin)) {
      entry = hex_digest(call_.name, as_text(*bytes));
    } else {
      entry = std::unexpected(std::move(bytes.error()));
    }
    return cache_.emplace(std::move(key), std::move(entry)).first->second;
  }

 private:
  const CommandCall& call_;
  std::map<std::string, std::expected<std::string, ToolOutput>> cache_;
};

std::string_view cut_line(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

ToolOutput compute(const CommandCall& call, const shell::ParsedOptions& parsed) {
  DigestCache cache(call);
  std::string out;
  const auto run_one = [&](std::string_view operand) -> std::optional<ToolOutput> {
    const auto& digest = cache.get(operand);
    if (!digest) return digest.error();
    out.append(*digest).append("  ").append(operand).push_back('\n');
    if (too_large(out.size())) return output_too_large(call.name, 1);
    return std::nullopt;
  };
  if (parsed.operands.empty()) {
    if (auto failed = run_one(shell::k_stdin_operand)) return std::move(*failed);
  }
  for (const std::string& operand : parsed.operands) {
    if (auto failed = run_one(operand)) return std::move(*failed);
  }
  return output(std::move(out));
}

ToolOutput check(const CommandCall& call, const shell::ParsedOptions& parsed) {
  DigestCache cache(call);
  std::string out;
  uint64_t failures = 0;
  const auto check_list = [&](std::string_view list_name) -> std::optional<ToolOutput> {
    auto text = shell::read_input_text(call.machine, call.name, list_name, call.stdin);
    if (!text) return std::move(text.error());
    std::string_view rest = *text;
    while (!rest.empty()) {
      const std::string_view line = cut_line(rest);
      if (line.empty()) continue;
      size_t cut = 0, space = 0;
      while (cut < line.size() && (space = computer::white_space_at(line.substr(cut))) == 0) ++cut;
      if (cut == line.size()) continue;  // no white space: not a check line
      const std::string_view expected = line.substr(0, cut);
      std::string_view name = line.substr(cut + space);
      while (!name.empty() && (name.front() == ' ' || name.front() == '*')) name.remove_prefix(1);
      const auto& digest = cache.get(name);
      if (!digest) {
        out.append(call.name).append(": ").append(name).append(": No such file or directory\n");
        out.append(name).append(": FAILED open or read\n");
        ++failures;
      } else if (*digest == expected) {
        out.append(name).append(": OK\n");
      } else {
        out.append(name).append(": FAILED\n");
        ++failures;
      }
      if (too_large(out.size())) return output_too_large(call.name, 1);
    }
    return std::nullopt;
  };
  if (parsed.operands.empty()) {
    if (auto failed = check_list(shell::k_stdin_operand)) return std::move(*failed);
  }
  for (const std::string& operand : parsed.operands) {
    if (auto failed = check_list(operand)) return std::move(*failed);
  }
  if (failures == 0) return output(std::move(out));
  ToolOutput result;
  result.stdout = std::move(out);
  result.stderr = std::string(call.name) + ": WARNING: " + std::to_string(failures) +
                  " computed checksum did NOT match";
  result.stderr_final = true;
  result.exit_code = 1;
  return result;
}

}  // namespace

ToolOutput run_digest(const CommandCall& call) {
  auto parsed = shell::parse_command_options(call.name, call.operands, "cbt", "", k_long);
  if (!parsed) return std::move(parsed.error());
  return parsed->has('c') ? check(call, *parsed) : compute(call, *parsed);
}

}  // namespace zl::datautils
