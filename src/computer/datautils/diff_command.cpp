// The diff command: which pairs of files to compare (two files, a file and
// the file of the same name in a directory, two directories one level deep
// or whole trees), and one file pair's comparison.

#include <algorithm>
#include <array>

#include "common/ascii.hpp"
#include "computer/datautils/diff.hpp"
#include "computer/datautils/tools.hpp"
#include "computer/path.hpp"

namespace zl::datautils {

namespace {

constexpr std::array<shell::LongOption, 10> k_long{{
    {"brief", 'q'},
    {"recursive", 'r'},
    {"ignore-case", 'i'},
    {"ignore-all-space", 'w'},
    {"ignore-space-change", 'b'},
    {"ignore-blank-lines", 'B'},
    {"report-identical-files", 's'},
    {"new-file", 'N'},
    {"context", 'c'},
    {"unified", 'U'},
}};

// "-u5" and "-U5" stand for "--unified=5"; "-u" and a separate "5" stay a
// flag and an operand.
std::vector<std::string> rewrite_shorthand(std::span<const std::string> args) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (const std::string& arg : args) {
    if (arg.size() > 2 && (arg.starts_with("-u") || arg.starts_with("-U")) &&
        std::all_of(arg.begin() + 2, arg.end(), is_ascii_digit)) {
      out.push_back("--unified=" + arg.substr(2));
    } else {
      out.push_back(arg);
    }
  }
  return out;
}

bool is_directory(const computer::Computer& machine, std::string_view operand) {
  const auto meta = machine.vfs.metadata(computer::normalize_path(machine.cwd, operand), true);
  return meta && meta->is_dir;
}

std::string_view last_component(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  out.push_back('/');
  out.append(name);
  return out;
}

void add_unique_sorted(std::vector<std::string>& names, std::vector<std::string> more) {
  names.insert(names.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

// The files below a directory (everything that is not a directory, links
// included and not followed), as paths relative to it. A link is never
// descended into, so the walk ends on any tree.
std::vector<std::string> tree_files(const computer::Vfs& vfs, const std::string& root) {
  std::vector<std::string> files;
  std::vector<std::string> stack{root};
  while (!stack.empty()) {
    const std::string dir = std::move(stack.back());
    stack.pop_back();
    for (const std::string& name : vfs.read_dir(dir).value_or(std::vector<std::string>{})) {
      std::string path = dir == "/" ? "/" + name : join(dir, name);
      const auto meta = vfs.metadata(path, false);
      if (meta && meta->is_dir) {
        stack.push_back(std::move(path));
      } else {
        files.push_back(path.substr(root == "/" ? 1 : root.size() + 1));
      }
    }
  }
  return files;
}

}  // namespace

std::expected<DiffResult, shell::ToolOutput> compare_paths(const computer::Computer& machine,
                                                           std::string_view path_a,
                                                           std::string_view path_b,
                                                           const DiffOptions& options,
                                                           std::string_view stdin) {
  const auto exists = [&machine](std::string_view path) {
    return machine.vfs.resolve(computer::normalize_path(machine.cwd, path), true).has_value();
  };
  const auto missing = [](std::string_view path) {
    return std::unexpected(
        shell::usage_error_result("diff: " + std::string(path) + ": No such file or directory"));
  };
  const bool a_exists = exists(path_a);
  const bool b_exists = exists(path_b);
  if (!a_exists && !options.new_file) return missing(path_a);
  if (!b_exists && !options.new_file) return missing(path_b);
  std::string text_a, text_b;
  if (a_exists) {
    auto text = shell::read_input_text(machine, "diff", path_a, stdin);
    if (!text) return std::unexpected(std::move(text.error()));
    text_a = std::move(*text);
  }
  if (b_exists) {
    auto text = shell::read_input_text(machine, "diff", path_b, stdin);
    if (!text) return std::unexpected(std::move(text.error()));
    text_b = std::move(*text);
  }
  return diff_texts(path_a, path_b, text_a, text_b, options);
}

ToolOutput run_diff(const CommandCall& call) {
  const std::vector<std::string> args = rewrite_shorthand(call.operands);
  auto parsed = shell::parse_command_options("diff", args, "qriwbBsNcu", "U", k_long);
  if (!parsed) return std::move(parsed.error());
  DiffOptions options;
  options.brief = parsed->has('q');
  options.recursive = parsed->has('r');
  options.ignore_case = parsed->has('i');
  options.ignore_all_space = parsed->has('w');
  options.ignore_space_change = parsed->has('b');
  options.ignore_blank_lines = parsed->has('B');
  options.report_identical = parsed->has('s');
  options.new_file = parsed->has('N');
  if (parsed->has('c')) options.context = 3;
  if (const auto count = parsed->value('U')) {
    options.unified = data_number(*count);
    if (!options.unified) {
      return shell::usage_error_result("diff: invalid context length '" + *count + "'");
    }
  } else if (parsed->has('u')) {
    options.unified = 3;
  }
  if (parsed->operands.size() != 2) {
    return shell::usage_error_result("diff: missing operand\n" + shell::usage_text("diff"));
  }
  const std::string& a = parsed->operands[0];
  const std::string& b = parsed->operands[1];
  const computer::Computer& machine = call.machine;
  const bool a_dir = is_directory(machine, a);
  const bool b_dir = is_directory(machine, b);

  std::vector<std::pair<std::string, std::string>> pairs;
  if (!a_dir && !b_dir) {
    pairs.emplace_back(a, b);
  } else if (a_dir && !b_dir) {
    pairs.emplace_back(join(a, last_component(b)), b);
  } else if (!a_dir) {
    pairs.emplace_back(a, join(b, last_component(a)));
  } else {
    const std::string abs_a = computer::normalize_path(machine.cwd, a);
    const std::string abs_b = computer::normalize_path(machine.cwd, b);
    std::vector<std::string> names;
    if (options.recursive) {
      names = tree_files(machine.vfs, abs_a);
      add_unique_sorted(names, tree_files(machine.vfs, abs_b));
    } else {
      names = machine.vfs.read_dir(abs_a).value_or(std::vector<std::string>{});
      add_unique_sorted(names, machine.vfs.read_dir(abs_b).value_or(std::vector<std::string>{}));
    }
    pairs.reserve(names.size());
    for (const std::string& name : names) pairs.emplace_back(join(a, name), join(b, name));
  }

  std::string out;
  bool differs = false;
  for (const auto& [path_a, path_b] : pairs) {
    auto result = compare_paths(machine, path_a, path_b, options, call.stdin);
    if (!result) return std::move(result.error());
    out.append(result->output);
    differs |= result->differs;
    if (too_large(out.size())) return output_too_large("diff", 2);
  }
  if (!differs) return output(std::move(out));
  ToolOutput result;
  result.stdout = std::move(out);
  result.exit_code = 1;
  return result;
}

}  // namespace zl::datautils
