// grep over a 10 MB text file, each search beside floors measured on the
// same bytes in the same run: the regular-expression engine scanning the
// buffer directly, once line by line and once over the whole buffer, and for
// the literal a plain substring search. Every floor builds the same output
// as the command (the selected lines, each with its line feed), and the
// command's output is checked against it before timing.

#include <re2/re2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/computer_bench.hpp"
#include "computer/computer.hpp"
#include "computer/offline_host.hpp"
#include "computer/shell/dispatch.hpp"

namespace {

using zl::computer::Computer;

constexpr std::string_view k_path = "/home/alice/words.txt";
constexpr int k_lines = 200'000;

// The searched literal and the expression, each selecting about one line in
// a hundred.
constexpr std::string_view k_literal = "quillwort";
constexpr std::string_view k_regex = "[0-9]{3}-[a-z]+";

// 200,000 lines of about 50 bytes: words from a small vocabulary, short
// numbers and hyphenated near-misses of the expression (two digits before
// the hyphen, or three digits followed by a digit). One line in a hundred
// carries the literal and one in a hundred a true match of the expression.
const std::string& text() {
  static const std::string out = [] {
    static constexpr std::string_view k_words[] = {
        "river",  "stone",   "lantern", "meadow", "copper", "whistle", "harbor",  "quill",
        "wort",   "ember",   "thistle", "marble", "orchard", "signal", "velvet",  "cinder",
        "falcon", "granite", "hollow",  "juniper", "kettle", "linen",  "mosaic",  "nutmeg",
        "pebble", "quarry",  "saffron", "timber", "umber",  "willow", "yarrow",   "zenith"};
    std::string s;
    s.reserve(10'500'000);
    uint64_t x = 0x2545F4914F6CDD1DULL;
    for (int line = 0; line < k_lines; ++line) {
      const size_t start = s.size();
      const uint64_t roll = zl::bench::next_random(x) % 100;
      while (s.size() - start < 46) {
        if (s.size() != start) s += ' ';
        const uint64_t kind = zl::bench::next_random(x) % 10;
        if (kind == 0) {
          s += std::to_string(zl::bench::next_random(x) % 100);
        } else if (kind == 1) {
          s += std::to_string(10 + zl::bench::next_random(x) % 90);
          s += '-';
          s += k_words[zl::bench::next_random(x) % std::size(k_words)];
        } else if (kind == 2) {
          s += std::to_string(100 + zl::bench::next_random(x) % 900);
          s += '-';
          s += std::to_string(zl::bench::next_random(x) % 10);
        } else {
          s += k_words[zl::bench::next_random(x) % std::size(k_words)];
        }
      }
      if (roll == 0) s.append(" ").append(k_literal);
      if (roll == 1) s.append(" ").append(std::to_string(100 + zl::bench::next_random(x) % 900)).append("-ab");
      s += '\n';
    }
    return s;
  }();
  return out;
}

Computer& machine() {
  static Computer computer = [] {
    std::optional<Computer> made = zl::bench::plain_machine();
    const std::string& t = text();
    const zl::computer::Bytes bytes(t.begin(), t.end());
    if (!made || !made->vfs.put_file(k_path, bytes, "alice", 0)) std::abort();
    return std::move(*made);
  }();
  return computer;
}

// The line around `at`, with its line feed, appended to `out`; answers where
// the next line starts.
size_t take_line(std::string& out, std::string_view t, size_t at) {
  const size_t feed = t.find('\n', at);
  const size_t end = feed == std::string_view::npos ? t.size() : feed + 1;
  const size_t begin = at == 0 ? 0 : t.rfind('\n', at - 1) + 1;
  out.append(t.substr(begin, end - begin));
  return end;
}

// Floor 1: the engine on each line in turn, as a line-oriented search must
// at the least do.
std::string per_line(const re2::RE2& regex) {
  const std::string_view t = text();
  std::string out;
  for (size_t pos = 0; pos < t.size();) {
    const size_t feed = t.find('\n', pos);
    const std::string_view line = t.substr(pos, feed - pos);
    if (re2::RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), regex)) {
      out.append(line).push_back('\n');
    }
    pos = feed + 1;
  }
  return out;
}

// Floor 2: the engine over the whole buffer, jumping from one match to the
// end of its line. Fair because neither search can match a line feed.
std::string whole_buffer(const re2::RE2& regex) {
  const std::string_view t = text();
  const re2::StringPiece all(t.data(), t.size());
  std::string out;
  size_t pos = 0;
  re2::StringPiece found;
  while (pos < t.size() &&
         regex.Match(all, pos, t.size(), re2::RE2::UNANCHORED, &found, 1)) {
    pos = take_line(out, t, static_cast<size_t>(found.data() - t.data()));
  }
  return out;
}

// Floor 3, for the literal: a plain substring search over the buffer.
std::string find_loop() {
  const std::string_view t = text();
  std::string out;
  size_t pos = 0;
  while (pos < t.size()) {
    const size_t hit = t.find(k_literal, pos);
    if (hit == std::string_view::npos) break;
    pos = take_line(out, t, hit);
  }
  return out;
}

std::string run_grep(const std::vector<std::string>& args) {
  zl::computer::OfflineKernelHost host;
  auto outcome = zl::shell::dispatch_command(machine(), args, "", 1000, host, 0);
  if (auto* output = std::get_if<zl::shell::CommandOutcome::Output>(&outcome.value)) {
    return std::move(output->stdout);
  }
  std::abort();  // grep selected nothing or failed
}

const re2::RE2& literal_regex() {
  static const re2::RE2 regex(re2::RE2::QuoteMeta(
      re2::StringPiece(k_literal.data(), k_literal.size())));
  return regex;
}
const re2::RE2& pattern_regex() {
  static const re2::RE2 regex(re2::StringPiece(k_regex.data(), k_regex.size()));
  return regex;
}

// The command beside the floor's output, compared once before timing.
void run_command(benchmark::State& state, const std::vector<std::string>& args,
                 const std::string& expected) {
  machine();
  if (run_grep(args) != expected) {
    state.SkipWithError("grep's output differs from the floor's");
    return;
  }
  for (auto _ : state) {
    std::string out = run_grep(args);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text().size()));
  state.counters["lines"] = static_cast<double>(std::count(expected.begin(), expected.end(), '\n'));
}

template <class Fn>
void run_floor(benchmark::State& state, Fn&& fn) {
  for (auto _ : state) {
    std::string out = fn();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text().size()));
}

void BM_GrepLiteral(benchmark::State& state) {
  run_command(state, {"grep", std::string(k_literal), std::string(k_path)}, find_loop());
}
void BM_GrepLiteral_Re2PerLineFloor(benchmark::State& state) {
  run_floor(state, [] { return per_line(literal_regex()); });
}
void BM_GrepLiteral_Re2WholeBufferFloor(benchmark::State& state) {
  run_floor(state, [] { return whole_buffer(literal_regex()); });
}
void BM_GrepLiteral_FindFloor(benchmark::State& state) { run_floor(state, find_loop); }

void BM_GrepRegex(benchmark::State& state) {
  run_command(state, {"grep", "-E", std::string(k_regex), std::string(k_path)},
              whole_buffer(pattern_regex()));
}
void BM_GrepRegex_Re2PerLineFloor(benchmark::State& state) {
  run_floor(state, [] { return per_line(pattern_regex()); });
}
void BM_GrepRegex_Re2WholeBufferFloor(benchmark::State& state) {
  run_floor(state, [] { return whole_buffer(pattern_regex()); });
}

BENCHMARK(BM_GrepLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepLiteral_Re2PerLineFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepLiteral_Re2WholeBufferFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepLiteral_FindFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepRegex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepRegex_Re2PerLineFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepRegex_Re2WholeBufferFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
