#include "computer/archive/gzipcmd.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <expected>
#include <utility>
#include <vector>

#include "common/utf8.hpp"
#include "computer/archive/gzip_member.hpp"
#include "computer/path.hpp"

namespace zl::gzipcmd {

namespace {

struct Settings {
  bool decompress = false;
  bool to_stdout = false;
  bool force = false;
  bool keep = false;
  bool list = false;
  bool test = false;
  bool verbose = false;
  int32_t level = 6;
  std::vector<std::string> operands;
};

struct LongName {
  std::string_view name;
  char letter;
};
constexpr std::array<LongName, 12> k_long = {{
    {"stdout", 'c'},
    {"to-stdout", 'c'},
    {"decompress", 'd'},
    {"uncompress", 'd'},
    {"force", 'f'},
    {"keep", 'k'},
    {"list", 'l'},
    {"test", 't'},
    {"verbose", 'v'},
    {"quiet", 'q'},
    {"fast", '1'},
    {"best", '9'},
}};

// Applies one option letter; false when it is not one of ours.
bool apply(Settings& s, char32_t letter) {
  switch (letter) {
    case U'c':
      s.to_stdout = true;
      return true;
    case U'd':
      s.decompress = true;
      return true;
    case U'f':
      s.force = true;
      return true;
    case U'k':
      s.keep = true;
      return true;
    case U'l':
      s.list = true;
      return true;
    case U't':
      s.test = true;
      return true;
    case U'v':
      s.verbose = true;
      return true;
    case U'q':
    case U'n':
    case U'N':
      return true;
    default:
      if (letter >= U'1' && letter <= U'9') {
        s.level = static_cast<int32_t>(letter - U'0');
        return true;
      }
      return false;
  }
}

std::string_view base_name(std::string_view text) {
  const size_t slash = text.rfind('/');
  return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

// Percent saved: 100 * (1 - compressed / uncompressed), 0 for empty input.
double ratio(uint64_t compressed, uint64_t uncompressed) {
  if (uncompressed == 0) return 0.0;
  return 100.0 * (1.0 - static_cast<double>(compressed) / static_cast<double>(uncompressed));
}

// Fixed notation with one decimal, correctly rounded and locale-free.
std::string one_decimal(double value) {
  std::array<char, 64> buffer{};
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                               std::chars_format::fixed, 1);
  return std::string(buffer.data(), r.ptr);
}

std::string right(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string without_gz(std::string_view operand) {
  while (operand.ends_with(".gz")) operand.remove_suffix(3);
  return std::string(operand);
}

// Collects the outputs and the status of the last failing operand.
struct Run {
  std::string program;
  shell::ExecResult result;

  void fail(std::string message, int32_t status) {
    result.stderr.append(program).append(": ").append(message).append("\n");
    result.exit_code = status;
  }
};

std::expected<Settings, shell::ExecResult> parse(std::string_view program,
                                                 std::span<const std::string> words) {
  Settings s;
  if (program == "zcat") {
    s.decompress = true;
    s.to_stdout = true;
  } else if (program == "gunzip") {
    s.decompress = true;
  }
  bool operands_only = false;
  for (const std::string& word : words) {
    if (operands_only || word.empty() || word == "-" || word[0] != '-') {
      s.operands.push_back(word);
      continue;
    }
    if (word == "--") {
      operands_only = true;
      continue;
    }
    if (word.starts_with("--")) {
      const std::string_view name = std::string_view(word).substr(2);
      const auto* entry = std::find_if(k_long.begin(), k_long.end(),
                                       [name](const LongName& l) { return l.name == name; });
      if (entry == k_long.end()) {
        return std::unexpected(usage_error(program, "unrecognized option '" + word + "'"));
      }
      apply(s, static_cast<char32_t>(entry->letter));
      continue;
    }
    for (size_t i = 1; i < word.size();) {
      const Utf8Char c = utf8_char_at(word, i);
      if (!apply(s, c.code)) {
        return std::unexpected(
            usage_error(program, "invalid option -- '" + word.substr(i, c.length) + "'"));
      }
      i += c.length;
    }
  }
  return s;
}

// The bytes of an operand, or the message (a directory is ignored with 2).
std::expected<computer::Bytes, std::pair<std::string, int32_t>> read_source(
    const computer::Computer& machine, const std::string& path, const std::string& operand) {
  const computer::Vfs& vfs = machine.vfs;
  if (vfs.check_access(path, machine.user, true, false, false)) {
    if (auto bytes = vfs.read_file(path)) return std::move(*bytes);
  }
  const auto meta = vfs.metadata(path, true);
  if (meta && meta->is_dir) {
    return std::unexpected(std::pair{operand + " is a directory -- ignored", 2});
  }
  return std::unexpected(std::pair{operand + ": No such file or directory", 1});
}

void decode_operand(computer::Computer& machine, const Settings& s, bool no_output_file,
                    const std::string& operand, uint64_t now, Run& run) {
  const std::string path = computer::normalize_path(machine.cwd, operand);
  auto source = read_source(machine, path, operand);
  if (!source) return run.fail(std::move(source.error().first), source.error().second);
  if (!no_output_file && !decompressed_name(operand)) {
    return run.fail(operand + ": unknown suffix -- ignored", 2);
  }
  auto plain = archive::gunzip_all(*source);
  if (!plain) {
    const archive::GunzipFailure& failure = plain.error();
    const std::string text = failure.kind == archive::GunzipFailure::Kind::BadData
                                 ? "invalid compressed data--" + failure.text
                                 : failure.text;
    return run.fail(operand + ": " + text, 1);
  }
  if (s.list) {
    run.result.stdout += right(std::to_string(source->size()), 19) + " " +
                         right(std::to_string(plain->size()), 19) + " " +
                         right(one_decimal(ratio(source->size(), plain->size())), 5) + "% " +
                         without_gz(operand) + "\n";
    return;
  }
  if (s.test) {
    if (s.verbose) run.result.stderr += operand + ":\t OK\n";
    return;
  }
  if (s.to_stdout) {
    run.result.stdout += utf8_lossy(std::span<const uint8_t>(*plain));
    return;
  }
  const auto output = decompressed_name(path);
  if (!output) return run.fail(operand + ": unknown suffix -- ignored", 2);
  if (machine.vfs.exists(*output) && !s.force) {
    return run.fail(std::string(base_name(*output)) + " already exists; not overwritten", 2);
  }
  const double saved = ratio(source->size(), plain->size());
  if (auto written = machine.vfs.write_file(*output, std::move(*plain), machine.user, now);
      !written) {
    return run.fail(written.error().display(), 1);
  }
  copy_metadata(machine, path, *output, now);
  if (s.verbose) {
    run.result.stderr += operand + ":\t" + one_decimal(saved) + "% -- replaced with " +
                         std::string(base_name(*output)) + "\n";
  }
  if (!s.keep) (void)machine.vfs.remove(path, false, machine.user);
}

void compress_operand(computer::Computer& machine, const Settings& s, const std::string& operand,
                      uint64_t now, Run& run) {
  const std::string path = computer::normalize_path(machine.cwd, operand);
  auto source = read_source(machine, path, operand);
  if (!source) return run.fail(std::move(source.error().first), source.error().second);
  if (decompressed_name(operand))
    return run.fail(operand + " already has .gz suffix -- unchanged", 2);
  const std::string output = path + ".gz";
  if (machine.vfs.resolve(output, true) && !s.force) {
    return run.fail(std::string(base_name(operand)) + ".gz already exists; not overwritten", 2);
  }
  const auto meta = machine.vfs.metadata(path, true);
  // MTIME holds 32 bits; higher bits are dropped.
  const auto mtime = static_cast<uint32_t>(meta ? archive::unix_seconds(meta->modified)
                                                : archive::k_epoch_unix_seconds);
  computer::Bytes member = archive::gzip_member(*source, s.level, base_name(path), mtime);
  const double saved = ratio(member.size(), source->size());
  if (auto written = machine.vfs.write_file(output, std::move(member), machine.user, now);
      !written) {
    return run.fail(written.error().display(), 1);
  }
  copy_metadata(machine, path, output, now);
  if (s.verbose) {
    run.result.stderr +=
        operand + ":\t" + one_decimal(saved) + "% -- replaced with " + operand + ".gz\n";
  }
  if (!s.keep) (void)machine.vfs.remove(path, false, machine.user);
}

}  // namespace

std::optional<std::string> decompressed_name(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> k_rules = {{
      {".tar.gz", ".tar"},
      {".tgz", ".tar"},
      {".taz", ".tar"},
      {".gz", ""},
      {".z", ""},
      {".Z", ""},
      {"-gz", ""},
      {"-z", ""},
  }};
  for (const auto& [suffix, replacement] : k_rules) {
    if (text.size() > suffix.size() && text.ends_with(suffix)) {
      return std::string(text.substr(0, text.size() - suffix.size())) + std::string(replacement);
    }
  }
  return std::nullopt;
}

void copy_metadata(computer::Computer& machine, std::string_view source, std::string_view output,
                   uint64_t now) {
  const auto meta = machine.vfs.metadata(source, false);
  if (!meta) return;
  // Times first: setting them needs write permission, which a read-only
  // source's mode would take away from the output.
  (void)machine.vfs.set_times(output, meta->accessed, meta->modified, machine.user, now, true);
  (void)machine.vfs.set_mode(output, meta->mode, machine.user);
}

shell::ExecResult usage_error(std::string_view program, std::string_view message) {
  shell::ExecResult out;
  out.stderr.append(program).append(": ").append(message).append("\n");
  out.exit_code = 2;
  return out;
}

shell::ExecResult run_gzip(computer::Computer& machine, std::span<const std::string> args,
                           uint64_t now) {
  Run run;
  run.program = args.empty() ? std::string("gzip") : std::string(base_name(args[0]));
  auto parsed = parse(run.program, args.empty() ? args : args.subspan(1));
  if (!parsed) return std::move(parsed.error());
  const Settings& s = *parsed;
  const bool decoding = s.decompress || s.list || s.test;
  const bool no_output_file = s.test || s.list || s.to_stdout;

  const bool from_stdin = s.operands.empty() || (s.operands.size() == 1 && s.operands[0] == "-");
  if (from_stdin && s.decompress) {
    run.fail("stdin: not in gzip format", 1);
    return std::move(run.result);
  }
  if (from_stdin || (s.to_stdout && !s.decompress)) {
    run.fail(
        "compressed data not written to stdout. This shell's stdout is text, so name an output "
        "file instead.",
        2);
    return std::move(run.result);
  }
  if (s.list) {
    run.result.stdout += "         compressed        uncompressed  ratio uncompressed_name\n";
  }
  for (const std::string& operand : s.operands) {
    if (decoding) {
      decode_operand(machine, s, no_output_file, operand, now, run);
    } else {
      compress_operand(machine, s, operand, now, run);
    }
  }
  return std::move(run.result);
}

}  // namespace zl::gzipcmd
