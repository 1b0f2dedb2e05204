// ps (get-process): the process table as an aligned text table or as JSON.
// It takes a dashless option word (ps aux), short options (ps -ef) and long
// options (ps --sort=-rss) at once.

#include <array>

#include "common/codec.hpp"
#include "common/decimal.hpp"
#include "computer/shell/system_commands.hpp"
#include "computer/shell/tables.hpp"
#include "computer/white_space.hpp"

namespace zl::shell {

namespace {

constexpr std::array<LongOption, 7> k_ps_options = {{{"json", U'j'},
                                                     {"full", U'f'},
                                                     {"user", U'u'},
                                                     {"pid", U'p'},
                                                     {"every", U'e'},
                                                     {"format", U'o'},
                                                     {"sort", U's'}}};

constexpr std::string_view k_option_word_letters = "auxewfjr";

constexpr std::array<std::string_view, 4> k_default_columns = {"pid", "tty", "time", "args"};
constexpr std::array<std::string_view, 8> k_full_columns = {"user",  "pid", "ppid", "c",
                                                            "start", "tty", "time", "args"};
constexpr std::array<std::string_view, 11> k_user_columns = {
    "user", "pid", "pcpu", "pmem", "vsz", "rss", "tty", "stat", "start", "time", "args"};

ToolOutput ps_error(std::string message) { return usage_error_result(std::move(message)); }

bool is_option_word(std::string_view word) {
  return !word.empty() && word.find_first_not_of(k_option_word_letters) == std::string_view::npos;
}

// Appends a line feed: every line of the table ends with one.
void line_end(std::string& line) { line += '\n'; }

// The line without trailing white space.
std::string_view trim_end(std::string_view line) {
  size_t end = 0;
  for (size_t i = 0; i < line.size();) {
    const size_t space = computer::white_space_at(line.substr(i));
    if (space > 0) {
      i += space;
      continue;
    }
    ++i;
    while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
    end = i;
  }
  return line.substr(0, end);
}

// Compact JSON text re-laid with one member or element per line, two spaces
// per level, ": " after keys, and empty containers kept as "[]" and "{}".
std::string indent_json(std::string_view compact) {
  std::string out;
  out.reserve(compact.size() * 2);
  size_t depth = 0;
  const auto newline = [&] {
    out += '\n';
    out.append(depth * 2, ' ');
  };
  for (size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    switch (c) {
      case '"': {
        // Strings are copied whole, escapes included.
        const size_t start = i++;
        while (i < compact.size() && compact[i] != '"') i += compact[i] == '\\' ? 2 : 1;
        out.append(compact.substr(start, i - start + 1));
        break;
      }
      case '[':
      case '{':
        out += c;
        if (i + 1 < compact.size() && (compact[i + 1] == ']' || compact[i + 1] == '}')) {
          out += compact[++i];
          break;
        }
        ++depth;
        newline();
        break;
      case ']':
      case '}':
        --depth;
        newline();
        out += c;
        break;
      case ',':
        out += ',';
        newline();
        break;
      case ':':
        out += ": ";
        break;
      default:
        out += c;
    }
  }
  return out;
}

struct Request {
  std::string_view word;  // the dashless option word, empty when absent
  std::vector<uint64_t> pids;
  std::vector<std::string> users;
  std::vector<ProcessSortKey> sort;
  std::vector<std::string> columns;
  bool custom_columns = false;  // -o given
  bool every = false;
  bool full = false;
  bool json = false;
};

std::expected<Request, ToolOutput> read_request(std::span<const std::string> args) {
  Request request;
  if (!args.empty() && is_option_word(args[0])) {
    request.word = args[0];
    args = args.subspan(1);
  }
  auto parsed = parse_command_options("ps", args, "efAwjr", "upos", k_ps_options);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  if (!parsed->operands.empty()) {
    return std::unexpected(ps_error(
        "ps: unsupported operand `" + parsed->operands.front() +
        "`; this world models `ps`, `ps aux`, `ps -ef`, `ps -e`/`-A`, `-f`, `-u USER`, `-p PID`, "
        "`-o COLUMNS`, `--sort=[+-]COLUMN` and `--json`"));
  }
  for (const std::string& piece : option_list(*parsed, U'p')) {
    const auto pid = parse_decimal(piece);
    if (!pid) return std::unexpected(ps_error("ps: option `-p` expects a pid"));
    request.pids.push_back(*pid);
  }
  request.users = option_list(*parsed, U'u');
  for (const std::string& piece : option_list(*parsed, U's')) {
    std::string_view name = piece;
    ProcessSortKey key;
    if (name.front() == '-' || name.front() == '+') {
      key.descending = name.front() == '-';
      name.remove_prefix(1);
    }
    name = ps_column(name);
    if (!ps_column_header(name)) {
      return std::unexpected(ps_error("ps: unknown sort column `" + std::string(name) +
                                      "`; this world sorts by " + ps_column_list()));
    }
    key.key = std::string(name);
    request.sort.push_back(std::move(key));
  }
  const bool user_format = request.word.find('u') != std::string_view::npos;
  request.full = parsed->has(U'f');
  if (const auto format = parsed->value(U'o')) {
    request.custom_columns = true;
    ParsedOptions last;
    last.options.emplace_back(U'o', *format);
    for (const std::string& piece : option_list(last, U'o')) {
      if (piece.find('=') != std::string::npos) {
        return std::unexpected(
            ps_error("ps: `-o` header renaming is not modelled; name the column alone"));
      }
      const std::string_view key = ps_column(piece);
      if (!ps_column_header(key)) {
        return std::unexpected(ps_error("ps: unsupported column `" + piece +
                                        "`; this world models " + ps_column_list()));
      }
      request.columns.emplace_back(key);
    }
    if (request.columns.empty()) {
      return std::unexpected(ps_error("ps: option `-o` expects a column list"));
    }
  } else {
    const std::span<const std::string_view> columns =
        user_format    ? std::span<const std::string_view>(k_user_columns)
        : request.full ? std::span<const std::string_view>(k_full_columns)
                       : std::span<const std::string_view>(k_default_columns);
    request.columns.assign(columns.begin(), columns.end());
  }
  request.every = parsed->has(U'e') || parsed->has(U'A') || parsed->has(U'j') ||
                  request.word.find_first_of("ax") != std::string_view::npos;
  request.json = parsed->has(U'j');
  return request;
}

std::string_view header_of(const Request& request, std::string_view key) {
  const bool traditional =
      !request.custom_columns && request.word.find('u') == std::string_view::npos;
  if (traditional) {
    if (key == "args") return "CMD";
    if (request.full && key == "start") return "STIME";
    if (request.full && key == "user") return "UID";
  }
  return *ps_column_header(key);
}

std::string table_text(const Request& request, std::span<const computer::Process> processes,
                       const ProcessFacts& facts) {
  const size_t columns = request.columns.size();
  // Row 0 is the header line.
  std::vector<std::vector<std::string>> rows;
  rows.reserve(processes.size() + 1);
  rows.emplace_back();
  for (const std::string& key : request.columns) rows[0].emplace_back(header_of(request, key));
  for (const computer::Process& process : processes) {
    std::vector<std::string> cells;
    cells.reserve(columns);
    for (const std::string& key : request.columns) cells.push_back(ps_cell(key, process, facts));
    rows.push_back(std::move(cells));
  }
  std::vector<size_t> widths(columns);
  std::vector<bool> right(columns);
  for (size_t c = 0; c < columns; ++c) {
    const PsColumn* column = find_ps_column(request.columns[c]);
    widths[c] = column->width;
    right[c] = column->right_aligned;
    for (const auto& row : rows) widths[c] = std::max(widths[c], char_count(row[c]));
  }
  std::string out;
  std::string line;
  for (const auto& row : rows) {
    line.clear();
    for (size_t c = 0; c < columns; ++c) {
      if (c > 0) line += ' ';
      const bool last = c + 1 == columns;
      append_aligned(line, row[c], right[c] || !last ? widths[c] : 0, right[c]);
    }
    std::string trimmed(trim_end(line));
    line_end(trimmed);
    out += trimmed;
  }
  return out;
}

}  // namespace

CommandOutcome ps_command(const CommandCall& call) {
  auto request = read_request(call.operands);
  if (!request) return CommandOutcome::finished(std::move(request.error()));
  const std::vector<computer::Process> processes = select_processes(
      call.machine, call.now, request->every, request->pids, request->users, request->sort);
  if (request->json) {
    json::Writer writer;
    writer.begin_array();
    for (const computer::Process& process : processes) {
      json::Codec<computer::Process>::write(writer, process);
    }
    writer.end_array();
    std::string out = indent_json(writer.text());
    out += '\n';
    return CommandOutcome::output(std::move(out));
  }
  return CommandOutcome::output(
      table_text(*request, processes, process_facts(call.machine, call.now)));
}

}  // namespace zl::shell
