// readlink and realpath: a link's stored target, or the canonical absolute
// path a name leads to, built one component at a time.

#include <array>

#include "computer/path.hpp"
#include "computer/shell/support.hpp"
#include "computer/textutils/stream_tools.hpp"

namespace zl::textutils {

namespace {

// Expansions of links at the end of the working path, per component.
constexpr int k_max_expansions = 16;

constexpr std::array<shell::LongOption, 7> k_long = {{
    {"canonicalize", U'f'},
    {"canonicalize-existing", U'e'},
    {"canonicalize-missing", U'm'},
    {"no-symlinks", U's'},
    {"quiet", U'q'},
    {"silent", U'q'},
    {"zero", U'z'},
}};

std::string parent_text(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// The absolute path with every link met along it expanded. A component that
// does not exist is kept as it is and the walk goes on.
std::string canonical_path(const computer::Vfs& vfs, std::string_view absolute) {
  std::string working = "/";
  for (const std::string& component : computer::split_path(absolute)) {
    if (working != "/") working += '/';
    working += component;
    for (int n = 0; n < k_max_expansions; ++n) {
      const auto meta = vfs.metadata(working, false);
      if (!meta || !meta->is_symlink || !meta->target) break;
      const std::string& target = *meta->target;
      working = target.starts_with('/') ? computer::normalize_path("/", target)
                                        : computer::normalize_path(parent_text(working), target);
    }
  }
  return working;
}

}  // namespace

std::optional<ToolOutput> run_readlink(const CommandCall& call) {
  const std::string_view word = call.lname;
  auto parsed = shell::parse_command_options(word, call.operands, "emsfnqz", "", k_long);
  if (!parsed) return std::move(parsed.error());
  if (parsed->has(U'z')) {
    return shell::usage_error_result(std::string(word) +
                                     ": -z (NUL output) is not modelled by this world");
  }
  if (parsed->operands.empty()) {
    return shell::usage_error_result(std::string(word) + ": missing operand\n" +
                                     shell::usage_text(word));
  }
  const bool realpath = word == "realpath";
  const bool must_exist = parsed->has(U'e');
  const bool may_miss = parsed->has(U'm');
  const bool canonical = realpath || parsed->has(U'f') || must_exist || may_miss;
  const bool no_symlinks = parsed->has(U's');
  const bool quiet = parsed->has(U'q');
  const computer::Vfs& vfs = call.machine.vfs;

  std::string out;
  for (const std::string& operand : parsed->operands) {
    const std::string absolute = computer::normalize_path(call.machine.cwd, operand);
    if (!canonical) {
      auto target = vfs.read_link(absolute);
      if (!target) {
        if (quiet) continue;
        return shell::operand_vfs_error("readlink", operand, target.error());
      }
      out.append(*target).push_back('\n');
      continue;
    }
    const std::string working = no_symlinks ? absolute : canonical_path(vfs, absolute);
    bool print = vfs.resolve(working, true).has_value();
    if (!print && !must_exist) print = realpath || may_miss;
    if (!print) {
      if (quiet) continue;
      return shell::operand_error(word, operand, "No such file or directory");
    }
    out.append(working).push_back('\n');
  }
  return plain_output(std::move(out));
}

}  // namespace zl::textutils
