// The `sed` command: options and script pieces, reading the inputs, one run
// over their concatenation or one per file, in-place editing with backups,
// the writes of `w` files, and the result.

#include <array>

#include "common/utf8.hpp"
#include "computer/path.hpp"
#include "computer/sed/sed.hpp"
#include "computer/shell/support.hpp"

namespace zl::sed {

namespace {

constexpr std::string_view k_tool = "sed";

using Fail = std::unexpected<shell::ToolOutput>;

struct Options {
  bool quiet = false;
  bool extended = false;
  bool separate = false;
  std::optional<std::string> in_place;
  bool has_script = false;
  std::vector<std::string> pieces;
  std::vector<std::string> operands;
};

// Version asked: the command ends with the version line.
struct VersionAsked {};

std::expected<std::variant<Options, VersionAsked>, shell::ToolOutput> scan_options(
    const computer::Computer& machine, std::span<const std::string> args, std::string_view stdin) {
  Options o;
  auto script_file = [&](std::string_view name) -> std::expected<void, shell::ToolOutput> {
    auto text = shell::read_input_text(machine, k_tool, name, stdin);
    if (!text) return Fail(std::move(text.error()));
    o.pieces.push_back(std::move(*text));
    o.has_script = true;
    return {};
  };
  bool only_operands = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_operands || arg.empty() || arg == "-" || arg.front() != '-') {
      o.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_operands = true;
      continue;
    }
    if (arg.starts_with("--")) {
      const std::string_view body = std::string_view(arg).substr(2);
      const size_t equals = body.find('=');
      const std::string_view name = body.substr(0, equals);
      std::optional<std::string> value;
      if (equals != std::string_view::npos) value = std::string(body.substr(equals + 1));
      if (name == "file" || name == "expression") {
        if (!value) {
          if (i + 1 >= args.size()) return Fail(shell::missing_argument_error(k_tool, name));
          value = args[++i];
        }
        if (name == "file") {
          if (auto r = script_file(*value); !r) return Fail(std::move(r.error()));
        } else {
          o.pieces.push_back(std::move(*value));
          o.has_script = true;
        }
      } else if (name == "quiet" || name == "silent") {
        o.quiet = true;
      } else if (name == "separate") {
        o.separate = true;
      } else if (name == "in-place") {
        o.in_place = value.value_or("");
      } else if (name == "regexp-extended") {
        o.extended = true;
      } else if (name == "version") {
        return VersionAsked{};
      } else {
        return Fail(shell::unrecognized_option_error(k_tool, name));
      }
      continue;
    }
    for (size_t k = 1; k < arg.size(); ++k) {
      const char letter = arg[k];
      if (letter == 'n') {
        o.quiet = true;
      } else if (letter == 'E' || letter == 'r') {
        o.extended = true;
      } else if (letter == 's') {
        o.separate = true;
      } else if (letter == 'i') {
        o.in_place = arg.substr(k + 1);
        break;
      } else if (letter == 'e' || letter == 'f') {
        std::string value;
        if (k + 1 < arg.size()) {
          value = arg.substr(k + 1);
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          return Fail(shell::missing_argument_error(k_tool, std::string(1, letter)));
        }
        if (letter == 'f') {
          if (auto r = script_file(value); !r) return Fail(std::move(r.error()));
        } else {
          o.pieces.push_back(std::move(value));
          o.has_script = true;
        }
        break;
      } else if (letter == 'z') {
        return Fail(shell::usage_error_result(
            "sed: -z (NUL-separated lines) is not modelled by this world"));
      } else {
        // Option letters are ASCII; a multi-byte character is reported by
        // its first byte's character, which the usage text never names.
        const Utf8Char ch = utf8_char_at(arg, k);
        return Fail(shell::invalid_option_error(k_tool, ch.code));
      }
    }
  }
  return o;
}

computer::Bytes to_bytes(std::string_view text) {
  return computer::Bytes(text.begin(), text.end());
}

std::string join_pieces(std::span<const std::string> pieces) {
  std::string script;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) script += '\n';
    script += pieces[i];
  }
  return script;
}

// Backup, then the new content, of every in-place file, in order.
std::expected<void, shell::ToolOutput> write_in_place(
    computer::Computer& machine, std::span<const std::pair<std::string, std::string>> edits,
    const std::string& suffix, uint64_t now) {
  for (const auto& [operand, content] : edits) {
    const std::string target = computer::normalize_path(machine.cwd, operand);
    if (!suffix.empty()) {
      std::string backup;
      if (suffix.find('*') != std::string::npos) {
        const size_t slash = operand.rfind('/');
        const std::string base = slash == std::string::npos ? operand : operand.substr(slash + 1);
        std::string name;
        for (const char c : suffix) {
          if (c == '*') {
            name += base;
          } else {
            name += c;
          }
        }
        const std::string dir = target.substr(0, target.rfind('/'));
        backup = computer::normalize_path(machine.cwd, dir + "/" + name);
      } else {
        backup = target + suffix;
      }
      if (auto r = machine.vfs.check_access(target, machine.user, true, false, false); !r) {
        return Fail(file_error(operand, r.error()));
      }
      auto bytes = machine.vfs.read_file(target);
      if (!bytes) return Fail(file_error(operand, bytes.error()));
      if (auto r = machine.vfs.write_file(backup, std::move(*bytes), machine.user, now); !r) {
        return Fail(file_error(backup, r.error()));
      }
    }
    if (auto r = machine.vfs.write_file(target, to_bytes(content), machine.user, now); !r) {
      return Fail(file_error(operand, r.error()));
    }
  }
  return {};
}

std::expected<void, shell::ToolOutput> write_outputs(computer::Computer& machine,
                                                     const SedState& state, uint64_t now) {
  for (const auto& [name, text] : output_files(state.file_table)) {
    if (name == "/dev/stderr") continue;
    const std::string path = computer::normalize_path(machine.cwd, name);
    if (auto r = machine.vfs.write_file(path, to_bytes(text), machine.user, now); !r) {
      return Fail(file_error(name, r.error()));
    }
  }
  return {};
}

shell::CommandOutcome failed(shell::ToolOutput out) {
  out.stdout.clear();
  return shell::CommandOutcome::finished(std::move(out));
}

shell::CommandOutcome sed_row(const shell::CommandCall& call) {
  return run(call.machine, call.operands, call.stdin, call.now);
}

constexpr std::array<shell::CommandEntry, 1> k_rows = {{{"sed", &sed_row}}};

}  // namespace

shell::CommandOutcome run(computer::Computer& machine, std::span<const std::string> args,
                          std::string_view stdin, uint64_t now) {
  auto scanned = scan_options(machine, args, stdin);
  if (!scanned) return failed(std::move(scanned.error()));
  if (std::holds_alternative<VersionAsked>(*scanned)) {
    return shell::CommandOutcome::output("sed (zephyrlattice) POSIX profile\n");
  }
  Options o = std::move(std::get<Options>(*scanned));
  if (!o.has_script) {
    if (o.operands.empty()) {
      return failed(
          shell::usage_error_result("sed: no script specified\n" + shell::usage_text(k_tool)));
    }
    o.pieces.push_back(std::move(o.operands.front()));
    o.operands.erase(o.operands.begin());
  }
  auto script = parse_script(join_pieces(o.pieces), o.extended);
  if (!script) return failed(std::move(script.error()));
  if (o.in_place && o.operands.empty()) {
    return failed(shell::usage_error_result("sed: no input files while in place editing"));
  }
  if (o.operands.empty()) o.operands.emplace_back(shell::k_stdin_operand);

  SedState state = make_state(std::move(*script));
  std::vector<std::pair<std::string, std::string>> edits;
  if (!o.in_place && !o.separate) {
    std::string joined;
    for (const std::string& operand : o.operands) {
      auto text = shell::read_input_text(machine, k_tool, operand, stdin);
      if (!text) return failed(std::move(text.error()));
      if (joined.empty()) {
        joined = std::move(*text);
      } else {
        joined += *text;
      }
    }
    SedInput input = make_input(std::move(joined));
    joined.clear();
    state.file_name = o.operands.front();
    if (auto r = execute(state, input, machine, o.quiet); !r) return failed(std::move(r.error()));
  } else {
    for (const std::string& operand : o.operands) {
      auto text = shell::read_input_text(machine, k_tool, operand, stdin);
      if (!text) return failed(std::move(text.error()));
      SedInput input = make_input(std::move(*text));
      state.file_name = operand;
      std::fill(state.range_active.begin(), state.range_active.end(), false);
      state.line_number = 0;
      const size_t mark = state.output.size();
      if (auto r = execute(state, input, machine, o.quiet); !r) return failed(std::move(r.error()));
      if (o.in_place) {
        edits.emplace_back(operand, state.output.substr(mark));
        state.output.resize(mark);
      }
      if (state.quit) break;
    }
  }
  if (o.in_place) {
    if (auto r = write_in_place(machine, edits, *o.in_place, now); !r) {
      return failed(std::move(r.error()));
    }
  }
  if (auto r = write_outputs(machine, state, now); !r) return failed(std::move(r.error()));
  if (state.quit && state.exit_code != 0) {
    shell::ToolOutput out;
    out.stdout = std::move(state.output);
    out.exit_code = static_cast<uint32_t>(state.exit_code);
    return shell::CommandOutcome::finished(std::move(out));
  }
  return shell::CommandOutcome::output(std::move(state.output));
}

std::span<const shell::CommandEntry> sed_commands() { return k_rows; }

}  // namespace zl::sed
