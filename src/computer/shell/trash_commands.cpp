// The trash commands: trash-put (also `trash`), trash-list, trash-restore
// and trash-empty, and the `gio trash` forms of the same four, all on the
// trash of the machine's default home.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "computer/path.hpp"
#include "computer/shell/search_commands.hpp"
#include "computer/shell/support.hpp"
#include "computer/trash.hpp"

namespace zl::shell {

namespace {

constexpr std::array<LongOption, 2> k_put_long = {{{"verbose", U'v'}, {"force", U'f'}}};
constexpr std::array<LongOption, 1> k_list_long = {{{"json", U'J'}}};
constexpr std::array<LongOption, 1> k_empty_long = {{{"force", U'f'}}};
constexpr std::array<LongOption, 3> k_restore_long = {
    {{"all", U'a'}, {"force", U'f'}, {"overwrite", U'f'}}};

CommandOutcome fail(ToolOutput out) { return CommandOutcome::finished(std::move(out)); }

// A JSON string literal: the quote and the backslash escaped, line feed and
// tab by name, the other controls as \u00xx, everything else as it is.
void append_json_quoted(std::string& out, std::string_view text) {
  static constexpr char k_hex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      out += "\\u00";
      out += k_hex[c >> 4];
      out += k_hex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

std::string listing_json(std::span<const trash::TrashItem> items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    const trash::TrashItem& item = items[i];
    if (i > 0) out += ',';
    out += "{\"name\":";
    append_json_quoted(out, item.name);
    out += ",\"original\":";
    append_json_quoted(out, item.original);
    out += ",\"deleted\":";
    append_json_quoted(out, item.deleted);
    out += ",\"path\":";
    append_json_quoted(out, item.path);
    out += '}';
  }
  out += "]\n";
  return out;
}

std::string listing_text(std::span<const trash::TrashItem> items) {
  std::string out;
  for (const trash::TrashItem& item : items) {
    for (const char c : item.deleted) out += c == 'T' ? ' ' : c;
    out.append(" ").append(item.original).append("\n");
  }
  return out;
}

struct TrashCall {
  computer::Computer& machine;
  std::string_view word;  // the command word the messages name
  std::span<const std::string> args;
  std::string home;
  uint64_t now = 0;
};

CommandOutcome trash_put(const TrashCall& t) {
  auto parsed = parse_command_options(t.word, t.args, "vf", "", k_put_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (parsed->operands.empty()) {
    return fail(usage_error_result(std::string(t.word) + ": missing operand"));
  }
  const bool verbose = parsed->has(U'v');
  const bool force = parsed->has(U'f');
  std::string out;
  for (const std::string& operand : parsed->operands) {
    const std::string path = computer::normalize_path(t.machine.cwd, operand);
    auto name = trash::put(t.machine.vfs, t.machine.user, t.home, path, t.now);
    if (!name) {
      if (force) continue;
      return fail(failure_result(std::move(name.error().message)));
    }
    if (verbose) {
      out.append("trashed '").append(operand).append("' as '");
      out.append(trash::files_dir(t.home)).append("/").append(*name).append("'\n");
    }
  }
  return CommandOutcome::output(std::move(out));
}

CommandOutcome trash_list(const TrashCall& t) {
  auto parsed = parse_command_options(t.word, t.args, "J", "", k_list_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (!parsed->operands.empty()) {
    return fail(
        usage_error_result("trash-list: unexpected operand '" + parsed->operands.front() + "'"));
  }
  const std::vector<trash::TrashItem> items = trash::list(t.machine.vfs, t.home);
  return CommandOutcome::output(parsed->has(U'J') ? listing_json(items) : listing_text(items));
}

CommandOutcome trash_empty(const TrashCall& t) {
  auto parsed = parse_command_options(t.word, t.args, "f", "", k_empty_long);
  if (!parsed) return fail(std::move(parsed.error()));
  if (!parsed->operands.empty()) {
    return fail(usage_error_result("trash-empty: an age operand ('" + parsed->operands.front() +
                                   "') is not implemented; `trash-empty` with no operand empties "
                                   "the whole trash"));
  }
  const uint64_t emptied = trash::empty(t.machine.vfs, t.machine.user, t.home);
  if (emptied == 0) return CommandOutcome::output({});
  return CommandOutcome::output("emptied " + std::to_string(emptied) +
                                (emptied == 1 ? " item\n" : " items\n"));
}

CommandOutcome trash_restore(const TrashCall& t) {
  auto parsed = parse_command_options(t.word, t.args, "af", "", k_restore_long);
  if (!parsed) return fail(std::move(parsed.error()));
  const bool all = parsed->has(U'a');
  std::string query;
  if (!parsed->operands.empty() && !parsed->operands.front().empty()) {
    query = parsed->operands.front();
  } else if (!all) {
    return fail(usage_error_result(
        "trash-restore: name what to restore (an original path, a basename or a pattern), or "
        "pass --all"));
  }
  if (query.find('/') != std::string::npos) query = computer::normalize_path(t.machine.cwd, query);
  const std::vector<trash::TrashItem> found = trash::find(t.machine.vfs, t.home, query);
  if (found.empty()) {
    return fail(failure_result("trash-restore: nothing in the trash matches '" + query + "'"));
  }
  if (found.size() > 1 && !all) {
    std::string message = "trash-restore: more than one entry matches; name one of:\n";
    for (const trash::TrashItem& item : found) {
      message.append("  ").append(item.original).append(" (").append(item.name).append(")\n");
    }
    return fail(failure_result(std::move(message)));
  }
  const bool overwrite = parsed->has(U'f');
  std::string out;
  for (const trash::TrashItem& item : found) {
    auto restored =
        trash::restore_item(t.machine.vfs, t.machine.user, t.home, item, overwrite, t.now);
    if (!restored) return fail(failure_result("trash-restore: " + restored.error().message));
    out.append("restored '").append(*restored).append("'\n");
  }
  return CommandOutcome::output(std::move(out));
}

}  // namespace

CommandOutcome trash_command(const CommandCall& call) {
  TrashCall t{call.machine, call.name, call.operands, trash::default_home(call.machine), call.now};
  if (call.lname == "gio") {
    if (call.operands.empty()) {
      return fail(usage_error_result("gio: missing subcommand; this world implements `gio trash`"));
    }
    if (call.operands[0] != "trash") {
      return fail(usage_error_result("gio: unsupported subcommand `" + call.operands[0] +
                                     "`; this world models `gio open` and `gio trash`"));
    }
    const std::span<const std::string> rest = call.operands.subspan(1);
    const std::string_view action = rest.empty() ? std::string_view() : rest[0];
    if (action == "--list" || action == "--empty" || action == "--restore") {
      t.args = rest.subspan(1);
      if (action == "--list") {
        t.word = "trash-list";
        return trash_list(t);
      }
      if (action == "--empty") {
        t.word = "trash-empty";
        return trash_empty(t);
      }
      t.word = "trash-restore";
      return trash_restore(t);
    }
    t.word = "trash-put";
    t.args = rest;
    return trash_put(t);
  }
  if (call.lname == "trash-list") return trash_list(t);
  if (call.lname == "trash-empty") return trash_empty(t);
  if (call.lname == "trash-restore") return trash_restore(t);
  return trash_put(t);
}

}  // namespace zl::shell
