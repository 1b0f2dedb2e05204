// The line comparison behind diff: the identity test under the normalising
// options, the forward greedy pass of the O(ND) difference algorithm with a
// trace for the walk back, hunks with context, and the three renderings.

#include <algorithm>
#include <unordered_map>

#include "computer/datautils/diff.hpp"
#include "computer/datautils/tools.hpp"
#include "computer/white_space.hpp"
#include "protocol/unicode_text.hpp"

namespace zl::datautils {

namespace {

// The trace keeps, for every edit distance d, the d + 1 positions that step
// d reached, (D + 1)(D + 2) / 2 of them in all; past this many (64 MiB) the
// comparison is refused, which happens near 5,800 differing lines.
constexpr uint64_t k_max_trace_cells = uint64_t{1} << 24;
constexpr int64_t k_max_distance = [] {
  int64_t d = 0;
  while (static_cast<uint64_t>(d + 2) * static_cast<uint64_t>(d + 3) / 2 <= k_max_trace_cells) ++d;
  return d;
}();
// Diagonal steps and line comparisons of the forward pass: a few seconds of
// work at most, whatever the shape of the input.
constexpr uint64_t k_max_forward_work = uint64_t{1} << 31;
// Positions are stored as 32-bit numbers; they may run past a text's end by
// at most the edit distance.
constexpr uint64_t k_max_lines = uint64_t{1} << 30;

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  if (text.ends_with('\n')) text.remove_suffix(1);
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool normalises(const DiffOptions& o) {
  return o.ignore_case || o.ignore_space_change || o.ignore_all_space || o.ignore_blank_lines;
}

bool texts_identical(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                     const DiffOptions& options) {
  if (!normalises(options)) return a == b;
  const auto keys = [&options](const std::vector<std::string_view>& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const std::string_view line : lines) {
      if (options.ignore_blank_lines && computer::trim_white_space(line).empty()) continue;
      out.push_back(diff_line_key(line, options));
    }
    return out;
  };
  return keys(a) == keys(b);
}

// Lines as numbers, equal numbers for equal lines, so that the forward pass
// compares integers; numbers follow first appearance.
void intern_lines(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                  std::vector<uint32_t>& ai, std::vector<uint32_t>& bi) {
  std::unordered_map<std::string_view, uint32_t> ids;
  ids.reserve(a.size() + b.size());
  const auto intern = [&ids](const std::vector<std::string_view>& lines,
                             std::vector<uint32_t>& out) {
    out.reserve(lines.size());
    for (const std::string_view line : lines) {
      out.push_back(ids.try_emplace(line, static_cast<uint32_t>(ids.size())).first->second);
    }
  };
  intern(a, ai);
  intern(b, bi);
}

// A hunk: the steps [begin, end) of the script.
struct Hunk {
  size_t begin = 0;
  size_t end = 0;
};

std::vector<Hunk> make_hunks(const std::vector<DiffEdit>& script, uint64_t context) {
  std::vector<size_t> changes;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i].kind != EditKind::Equal) changes.push_back(i);
  }
  std::vector<Hunk> hunks;
  for (size_t c = 0; c < changes.size();) {
    const size_t first = changes[c];
    size_t last = first;
    // Two changes share a hunk when at most 2 × context equal steps lie
    // between them (compared as a halved gap, so a huge context cannot wrap).
    for (++c; c < changes.size() && (changes[c] - last) / 2 <= context; ++c) last = changes[c];
    Hunk hunk;
    hunk.begin = first > context ? static_cast<size_t>(first - context) : 0;
    hunk.end = script.size() - last - 1 > context ? static_cast<size_t>(last + context + 1)
                                                  : script.size();
    hunks.push_back(hunk);
  }
  return hunks;
}

struct HunkStats {
  uint64_t a_start = 0, b_start = 0, a_count = 0, b_count = 0;
  bool has_delete = false, has_insert = false;
};

HunkStats stats_of(const std::vector<DiffEdit>& script, Hunk hunk) {
  HunkStats s;
  s.a_start = script[hunk.begin].a_index;
  s.b_start = script[hunk.begin].b_index;
  for (size_t i = hunk.begin; i < hunk.end; ++i) {
    const EditKind kind = script[i].kind;
    if (kind != EditKind::Insert) ++s.a_count;
    if (kind != EditKind::Delete) ++s.b_count;
    s.has_delete |= kind == EditKind::Delete;
    s.has_insert |= kind == EditKind::Insert;
  }
  return s;
}

void append_number(std::string& out, uint64_t n) { out.append(std::to_string(n)); }

void append_unified_range(std::string& out, uint64_t start, uint64_t count) {
  if (count == 0) {
    append_number(out, start);
    out.append(",0");
  } else {
    append_number(out, start + 1);
    if (count != 1) {
      out.push_back(',');
      append_number(out, count);
    }
  }
}

void append_normal_range(std::string& out, uint64_t start, uint64_t count) {
  append_number(out, start + 1);
  if (count > 1) {
    out.push_back(',');
    append_number(out, start + count);
  }
}

class Renderer {
 public:
  Renderer(const std::vector<DiffEdit>& script, const std::vector<std::string_view>& a,
           const std::vector<std::string_view>& b, std::string& out)
      : script_(script), a_(a), b_(b), out_(out) {}

  std::string_view text(const DiffEdit& e) const {
    return e.kind == EditKind::Insert ? b_[e.b_index] : a_[e.a_index];
  }
  void line(std::string_view mark, const DiffEdit& e) {
    out_.append(mark).append(text(e)).push_back('\n');
  }

  void context_hunk(Hunk hunk) {
    const HunkStats s = stats_of(script_, hunk);
    out_.append("***************\n*** ");
    append_number(out_, s.a_start + 1);
    out_.push_back(',');
    append_number(out_, s.a_start + s.a_count);
    out_.append(" ****\n");
    if (s.has_delete) {
      for (size_t i = hunk.begin; i < hunk.end; ++i) {
        const DiffEdit& e = script_[i];
        if (e.kind != EditKind::Insert) line(e.kind == EditKind::Delete ? "- " : "  ", e);
      }
    }
    out_.append("--- ");
    append_number(out_, s.b_start + 1);
    out_.push_back(',');
    append_number(out_, s.b_start + s.b_count);
    out_.append(" ----\n");
    if (s.has_insert) {
      for (size_t i = hunk.begin; i < hunk.end; ++i) {
        const DiffEdit& e = script_[i];
        if (e.kind != EditKind::Delete) line(e.kind == EditKind::Insert ? "+ " : "  ", e);
      }
    }
  }

  void unified_hunk(Hunk hunk) {
    const HunkStats s = stats_of(script_, hunk);
    out_.append("@@ -");
    append_unified_range(out_, s.a_start, s.a_count);
    out_.append(" +");
    append_unified_range(out_, s.b_start, s.b_count);
    out_.append(" @@\n");
    for (size_t i = hunk.begin; i < hunk.end; ++i) {
      const DiffEdit& e = script_[i];
      line(e.kind == EditKind::Equal ? " " : e.kind == EditKind::Delete ? "-" : "+", e);
    }
  }

  // One command per hunk: all its deleted lines, then all its inserted ones,
  // under ranges counted from the first change on.
  void normal_hunk(Hunk hunk) {
    size_t lead = 0;
    while (hunk.begin + lead < hunk.end && script_[hunk.begin + lead].kind == EditKind::Equal) {
      ++lead;
    }
    const uint64_t sa = script_[hunk.begin].a_index + lead;
    const uint64_t sb = script_[hunk.begin].b_index + lead;
    uint64_t dels = 0, ins = 0;
    for (size_t i = hunk.begin; i < hunk.end; ++i) {
      dels += script_[i].kind == EditKind::Delete;
      ins += script_[i].kind == EditKind::Insert;
    }
    append_normal_range(out_, sa, dels);
    out_.push_back(dels == 0 ? 'a' : ins == 0 ? 'd' : 'c');
    append_normal_range(out_, sb, ins);
    out_.push_back('\n');
    for (size_t i = hunk.begin; i < hunk.end; ++i) {
      if (script_[i].kind == EditKind::Delete) line("< ", script_[i]);
    }
    if (dels != 0 && ins != 0) out_.append("---\n");
    for (size_t i = hunk.begin; i < hunk.end; ++i) {
      if (script_[i].kind == EditKind::Insert) line("> ", script_[i]);
    }
  }

 private:
  const std::vector<DiffEdit>& script_;
  const std::vector<std::string_view>& a_;
  const std::vector<std::string_view>& b_;
  std::string& out_;
};

std::string report_line(std::string_view a, std::string_view b, std::string_view verdict) {
  std::string out = "Files ";
  out.append(a).append(" and ").append(b).append(" ").append(verdict).push_back('\n');
  return out;
}

}  // namespace

std::string diff_line_key(std::string_view line, const DiffOptions& options) {
  std::string key;
  if (options.ignore_all_space) {
    key.reserve(line.size());
    for (size_t i = 0; i < line.size();) {
      if (const size_t n = computer::white_space_at(line.substr(i))) {
        i += n;
      } else {
        key.push_back(line[i++]);
      }
    }
  } else if (options.ignore_space_change) {
    for (const std::string_view word : computer::split_white_space(line)) {
      if (!key.empty()) key.push_back(' ');
      key.append(word);
    }
  } else {
    key = line;
  }
  if (options.ignore_case) key = protocol::to_upper_full(key);
  return key;
}

std::optional<std::vector<DiffEdit>> edit_script(const std::vector<std::string_view>& a,
                                                 const std::vector<std::string_view>& b) {
  const auto n = static_cast<int64_t>(a.size());
  const auto m = static_cast<int64_t>(b.size());
  if (a.size() + b.size() >= k_max_lines) return std::nullopt;
  std::vector<uint32_t> ai, bi;
  intern_lines(a, b, ai, bi);

  // The largest distance whose trace fits the budget, and never more than
  // N + M, where the pass always ends.
  const int64_t max_d = std::min(n + m, k_max_distance);
  // V by diagonal k at index k + offset, for k from -(max_d + 1) to max_d + 1.
  const int64_t offset = max_d + 1;
  std::vector<int32_t> v(static_cast<size_t>(2 * offset + 1), 0);
  const auto V = [&v, offset](int64_t k) -> int32_t& { return v[static_cast<size_t>(k + offset)]; };
  // rows[d][(k + d) / 2]: where step d ended on diagonal k.
  std::vector<std::vector<int32_t>> rows;
  uint64_t work = 0;
  int64_t total = -1;
  for (int64_t d = 0; total < 0; ++d) {
    if (d > max_d) return std::nullopt;
    std::vector<int32_t>& row = rows.emplace_back(static_cast<size_t>(d + 1));
    for (int64_t k = -d; k <= d; k += 2) {
      int64_t x = (k == -d || (k != d && V(k - 1) < V(k + 1))) ? V(k + 1) : V(k - 1) + 1;
      int64_t y = x - k;
      const int64_t start = x;
      while (x < n && y < m && ai[static_cast<size_t>(x)] == bi[static_cast<size_t>(y)]) {
        ++x;
        ++y;
      }
      work += static_cast<uint64_t>(x - start) + 1;
      V(k) = static_cast<int32_t>(x);
      row[static_cast<size_t>((k + d) / 2)] = static_cast<int32_t>(x);
      if (x >= n && y >= m) {
        total = d;
        break;
      }
    }
    if (work > k_max_forward_work) return std::nullopt;
  }

  // Walk back from the end through the trace. Before step d, the value on
  // diagonal j (of the other parity, |j| < d) is where step d - 1 ended.
  std::vector<DiffEdit> script;
  script.reserve(static_cast<size_t>(std::max(n, m) + total));
  int64_t x = n, y = m;
  for (int64_t d = total; d >= 0; --d) {
    const int64_t k = x - y;
    int64_t prev = 1, px = 0;
    if (d > 0) {
      const std::vector<int32_t>& before = rows[static_cast<size_t>(d - 1)];
      const auto at = [&before, d](int64_t j) {
        return before[static_cast<size_t>((j + d - 1) / 2)];
      };
      prev = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
      px = at(prev);
    }
    const int64_t py = px - prev;
    while (x > px && y > py) {
      --x;
      --y;
      script.push_back({EditKind::Equal, static_cast<uint64_t>(x), static_cast<uint64_t>(y)});
    }
    if (d > 0) {
      if (x == px) {
        --y;
        script.push_back({EditKind::Insert, static_cast<uint64_t>(x), static_cast<uint64_t>(y)});
      } else {
        --x;
        script.push_back({EditKind::Delete, static_cast<uint64_t>(x), static_cast<uint64_t>(y)});
      }
    }
  }
  std::reverse(script.begin(), script.end());
  return script;
}

std::expected<DiffResult, shell::ToolOutput> diff_texts(std::string_view label_a,
                                                        std::string_view label_b,
                                                        std::string_view text_a,
                                                        std::string_view text_b,
                                                        const DiffOptions& options) {
  const std::vector<std::string_view> a = split_lines(text_a);
  const std::vector<std::string_view> b = split_lines(text_b);
  if (texts_identical(a, b, options)) {
    return DiffResult{
        options.report_identical ? report_line(label_a, label_b, "are identical") : "", false};
  }
  if (options.brief) return DiffResult{report_line(label_a, label_b, "differ"), true};

  const auto script = edit_script(a, b);
  if (!script) {
    return std::unexpected(shell::error_output("diff: too many differences between " +
                                                   std::string(label_a) + " and " +
                                                   std::string(label_b) + " to compute",
                                               2));
  }
  const uint64_t context = options.unified ? *options.unified : options.context.value_or(3);
  std::string out;
  Renderer render(*script, a, b, out);
  if (options.context) {
    out.append("*** ").append(label_a).append("\n--- ").append(label_b).push_back('\n');
  } else if (options.unified) {
    out.append("--- ").append(label_a).append("\n+++ ").append(label_b).push_back('\n');
  }
  for (const Hunk hunk : make_hunks(*script, context)) {
    if (options.context) {
      render.context_hunk(hunk);
    } else if (options.unified) {
      render.unified_hunk(hunk);
    } else {
      render.normal_hunk(hunk);
    }
    // 2 rather than 1: status 1 would read as "the files differ".
    if (too_large(out.size())) return std::unexpected(output_too_large("diff", 2));
  }
  return DiffResult{std::move(out), true};
}

}  // namespace zl::datautils
