// The tests a find expression can hold: argument parsing and the decision
// for one entry.

#include <re2/re2.h>

#include <cctype>

#include "computer/files/find_support.hpp"
#include "computer/find/expr.hpp"
#include "computer/find/find.hpp"
#include "computer/shell/expand.hpp"
#include "computer/shell/regex_translate.hpp"
#include "computer/shell/support.hpp"
#include "computer/vfs.hpp"
#include "protocol/unicode_text.hpp"

namespace zl::find {

namespace {

shell::ToolOutput usage(std::string message) { return shell::error_output(std::move(message), 2); }

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A decimal integer with an optional sign; nullopt on anything else or on
// overflow of 64 bits.
std::optional<int64_t> signed_number(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (!all_digits(text)) return std::nullopt;
  uint64_t value = 0;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (const char c : text) {
    const uint64_t d = static_cast<uint64_t>(c - '0');
    if (value > (limit - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

// Full Unicode lower case, for -iname and -ipath.
std::string lower_case(std::string_view text) { return protocol::to_lower_full(text); }

std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  while (true) {
    const size_t at = text.find(sep);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

bool compare_holds(const FindCompare& compare, uint64_t n) {
  switch (compare.kind) {
    case 1:
      return n > compare.number;
    case 2:
      return n < compare.number;
    default:
      return n == compare.number;
  }
}

uint64_t entry_size(const computer::Metadata& meta) { return meta.is_dir ? 4096 : meta.size; }

Parsed<FindCompare> parse_compare(std::string_view text, std::string_view predicate) {
  const auto fail = [&] {
    return std::unexpected(usage("find: `" + std::string(predicate) + "' expects a number, got `" +
                                 std::string(text) + "'"));
  };
  std::string_view rest = text;
  uint8_t kind = 0;
  if (rest.starts_with('-')) {
    kind = 2;
    rest.remove_prefix(1);
  } else if (rest.starts_with('+')) {
    kind = 1;
    rest.remove_prefix(1);
  }
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (!all_digits(rest)) return fail();
  uint64_t value = 0;
  for (const char c : rest) {
    const uint64_t d = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - d) / 10) return fail();
    value = value * 10 + d;
  }
  return FindCompare{kind, value};
}

Parsed<FindTest> parse_size(std::string_view argument) {
  const auto unknown = [&] {
    return std::unexpected(usage("find: unknown `-size' unit in `" + std::string(argument) +
                                 "' (use c, w, b, k, M or G)"));
  };
  if (argument.empty()) return unknown();
  FindTest t;
  t.kind = FindTest::Kind::Size;
  std::string_view number = argument;
  const char last = argument.back();
  if (last >= '0' && last <= '9') {
    t.unit = 512;
  } else {
    switch (last) {
      case 'c':
        t.unit = 1;
        break;
      case 'w':
        t.unit = 2;
        break;
      case 'b':
        t.unit = 512;
        break;
      case 'k':
        t.unit = 1024;
        break;
      case 'M':
        t.unit = 1048576;
        break;
      case 'G':
        t.unit = 1073741824;
        break;
      default:
        return unknown();
    }
    number.remove_suffix(1);
  }
  t.compare = ZL_TRY(parse_compare(number, "-size"));
  return t;
}

Parsed<FindTest> parse_type(std::string_view argument) {
  FindTest t;
  t.kind = FindTest::Kind::Type;
  if (argument == "d" || argument == "f" || argument == "l") {
    t.type = argument[0];
    return t;
  }
  if (argument == "b" || argument == "c" || argument == "p" || argument == "s") {
    return std::unexpected(usage("find: `-type " + std::string(argument) +
                                 "': this world models no block, character, FIFO or socket nodes"));
  }
  return std::unexpected(usage("find: unknown `-type' letter `" + std::string(argument) + "'"));
}

Parsed<FindTest> parse_regex(std::string_view pattern, std::string_view predicate,
                             bool ignore_case) {
  const std::string engine =
      std::string(ignore_case ? "(?is)^(?:" : "(?s)^(?:") + std::string(pattern) + ")$";
  auto compiled = shell::compile_tool_regex(engine, false);
  if (!compiled) return std::unexpected(operand_error(predicate, compiled.error()));
  FindTest t;
  t.kind = FindTest::Kind::Regex;
  t.regex = std::shared_ptr<const re2::RE2>(std::move(*compiled));
  return t;
}

Parsed<uint16_t> parse_perm(std::string_view mode) {
  if (mode.empty()) return std::unexpected(usage("find: `-perm' expects a mode"));
  const std::string whole(mode);
  if (all_digits(mode)) {
    uint32_t value = 0;
    for (const char c : mode) {
      if (c > '7' || value > 07777) {
        return std::unexpected(usage("find: invalid octal mode `" + whole + "'"));
      }
      value = value * 8 + static_cast<uint32_t>(c - '0');
    }
    if (value > 07777) return std::unexpected(usage("find: invalid octal mode `" + whole + "'"));
    return static_cast<uint16_t>(value);
  }
  uint16_t value = 0;
  for (const std::string_view clause : split(mode, ',')) {
    const size_t op_at = clause.find_first_of("+-=");
    if (op_at == std::string_view::npos) {
      return std::unexpected(usage("find: invalid mode `" + whole + "'"));
    }
    const std::string_view who = clause.substr(0, op_at);
    bool u = false, g = false, o = false;
    if (who.empty() || who.find('a') != std::string_view::npos) {
      u = g = o = true;
    } else {
      for (const char c : who) {
        if (c == 'u') {
          u = true;
        } else if (c == 'g') {
          g = true;
        } else if (c == 'o') {
          o = true;
        } else {
          return std::unexpected(usage("find: invalid `who' character `" + std::string(1, c) +
                                       "' in mode `" + whole + "'"));
        }
      }
    }
    uint16_t bits = 0;
    bool setid = false, sticky = false;
    for (const char c : clause.substr(op_at + 1)) {
      uint16_t rwx = 0;
      if (c == 'r') {
        rwx = 4;
      } else if (c == 'w') {
        rwx = 2;
      } else if (c == 'x') {
        rwx = 1;
      } else if (c == 's') {
        setid = true;
        if (u) bits |= 04000;
        if (g) bits |= 02000;
        continue;
      } else if (c == 't') {
        sticky = true;
        bits |= 01000;
        continue;
      } else if (c == 'X') {
        return std::unexpected(
            usage("find: `-perm' symbolic `X' depends on the file being tested "
                  "and is not implemented; write `x' or an octal mode"));
      } else {
        return std::unexpected(usage("find: invalid permission character `" + std::string(1, c) +
                                     "' in mode `" + whole + "'"));
      }
      if (u) bits |= static_cast<uint16_t>(rwx << 6);
      if (g) bits |= static_cast<uint16_t>(rwx << 3);
      if (o) bits |= rwx;
    }
    switch (clause[op_at]) {
      case '+':
        value |= bits;
        break;
      case '-':
        value &= static_cast<uint16_t>(~bits);
        break;
      default: {
        uint16_t clear = 0;
        if (u) clear |= 0700;
        if (g) clear |= 070;
        if (o) clear |= 07;
        if (setid) clear |= 06000;
        if (sticky) clear |= 01000;
        value = static_cast<uint16_t>((value & ~clear) | bits);
      }
    }
  }
  return value;
}

int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Parsed<__int128> parse_newermt(std::string_view text) {
  if (text.starts_with('@')) {
    const auto seconds = signed_number(text.substr(1));
    if (!seconds) {
      return std::unexpected(
          usage("find: `-newermt @" + std::string(text.substr(1)) + "' is not a number"));
    }
    return static_cast<__int128>(*seconds) * 1000000;
  }
  const auto fail = [&] { return std::unexpected(newermt_error(text)); };
  const size_t cut = text.find_first_of(" T");
  const std::vector<std::string_view> date = split(text.substr(0, cut), '-');
  if (date.size() != 3 || date[0].size() != 4 || !all_digits(date[0])) return fail();
  const auto month = signed_number(date[1]);
  const auto day = signed_number(date[2]);
  if (!month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return fail();
  int64_t hour = 0, minute = 0, second = 0;
  if (cut != std::string_view::npos) {
    const std::vector<std::string_view> time = split(text.substr(cut + 1), ':');
    if (time.size() < 2 || time.size() > 3) return fail();
    const auto h = signed_number(time[0]);
    const auto m = signed_number(time[1]);
    const auto s = time.size() == 3 ? signed_number(time[2]) : std::optional<int64_t>(0);
    if (!h || !m || !s || *h >= 24 || *m >= 60 || *s > 60) return fail();
    hour = *h;
    minute = *m;
    second = *s;
  }
  const int64_t year = (date[0][0] - '0') * 1000 + (date[0][1] - '0') * 100 +
                       (date[0][2] - '0') * 10 + (date[0][3] - '0');
  const __int128 seconds = static_cast<__int128>(days_from_civil(year, *month, *day)) * 86400 +
                           static_cast<__int128>(hour) * 3600 + static_cast<__int128>(minute) * 60 +
                           second;
  return seconds * 1000000;
}

bool test_holds(const FindTest& test, const FindEntry& entry, const FindWalk& walk) {
  const computer::Metadata& m = entry.meta;
  using K = FindTest::Kind;
  switch (test.kind) {
    case K::Name:
    case K::Path: {
      const std::string_view subject =
          test.kind == K::Name ? files::path_name_part(entry.display) : entry.display;
      if (!test.ignore_case) return shell::glob_match(test.text, subject);
      return shell::glob_match(lower_case(test.text), lower_case(subject));
    }
    case K::Regex:
      return re2::RE2::PartialMatch(entry.display, *test.regex);
    case K::Type:
      if (test.type == 'd') return m.is_dir;
      if (test.type == 'l') return m.is_symlink;
      return !m.is_dir && !m.is_symlink;
    case K::Size: {
      const uint64_t size = entry_size(m);
      return compare_holds(test.compare, size / test.unit + (size % test.unit != 0 ? 1 : 0));
    }
    case K::Perm: {
      const uint16_t mode = m.mode & 07777;
      if (test.perm_match == PermMatch::Exact) return mode == test.perm;
      if (test.perm_match == PermMatch::All) return (mode & test.perm) == test.perm;
      return test.perm == 0 || (mode & test.perm) != 0;
    }
    case K::Time: {
      const uint64_t t = test.time == TimeField::Modified   ? m.modified
                         : test.time == TimeField::Accessed ? m.accessed
                                                            : m.changed;
      const uint64_t age = t > walk.now ? 0 : walk.now - t;
      return compare_holds(test.compare, age / test.unit);
    }
    case K::Newer:
      return static_cast<__int128>(m.modified) + k_epoch_offset_us > test.reference;
    case K::Empty:
      return !m.is_symlink && m.size == 0;
    case K::User:
      return m.owner == test.text;
    case K::Group:
      return m.group == test.text;
    case K::NoUser:
      return !walk.users.contains(m.owner);
    case K::NoGroup:
      return !walk.groups.contains(m.group);
  }
  return false;
}

}  // namespace zl::find
