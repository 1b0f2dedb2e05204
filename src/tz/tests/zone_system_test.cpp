// Compares the compiled-in table with the machine's compiled zone files, read
// here by a small reader of their own, so a slip in the generator shows up as
// a disagreement rather than being copied into both sides.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tz/zone.hpp"
#include "tz/zone_data.hpp"

namespace zl::tz {

void PrintTo(const ZoneState& s, std::ostream* os);  // in zone_test.cpp

namespace {

const std::string k_zoneinfo = "/usr/share/zoneinfo";
constexpr int64_t k_window_end = 2524608000;  // 2050-01-01T00:00:00Z

struct SystemType {
  int32_t utoff = 0;
  bool isdst = false;
  std::string abbreviation;
};

// A TZ-string date in its month-week-weekday form (week 5 is the last),
// with the local time of day the change happens at.
struct DateRule {
  int month = 0, week = 0, weekday = 0;
  int64_t secs = 7200;
};

struct Footer {
  SystemType standard;
  std::optional<SystemType> daylight;
  DateRule start, end;
};

struct SystemZone {
  std::vector<int64_t> times;
  std::vector<uint8_t> type_of;
  std::vector<SystemType> types;
  std::optional<Footer> footer;
};

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

int64_t year_of_day(int64_t days) {
  days += 719468;
  const int64_t era = floor_div(days, 146097);
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  return yoe + era * 400 + (mp >= 10);
}

// Days since the epoch of a month-week-weekday rule in `year`.
int64_t rule_day(int64_t year, const DateRule& r) {
  const int64_t first = days_from_civil(year, r.month, 1);
  const int64_t first_weekday = ((first + 4) % 7 + 7) % 7;  // 0 is Sunday; 1970-01-01 a Thursday
  int64_t day = first + (r.weekday - first_weekday + 7) % 7 + 7 * (r.week - 1);
  const int64_t next_month =
      r.month == 12 ? days_from_civil(year + 1, 1, 1) : days_from_civil(year, r.month + 1, 1);
  while (day >= next_month) day -= 7;
  return day;
}

// Parses the TZ strings these zones use: names bare or in <>, offsets with
// an optional sign and minutes, and month-week-weekday rules.
class TzStringParser {
 public:
  explicit TzStringParser(std::string_view s) : s_(s) {}

  std::optional<Footer> parse() {
    Footer f;
    f.standard.abbreviation = name();
    f.standard.utoff = static_cast<int32_t>(-clock());
    if (done()) return ok_ ? std::optional(f) : std::nullopt;
    SystemType dst{f.standard.utoff + 3600, true, name()};
    if (!done() && s_[pos_] != ',') dst.utoff = static_cast<int32_t>(-clock());
    f.daylight = dst;
    f.start = rule();
    f.end = rule();
    if (!done()) ok_ = false;
    return ok_ ? std::optional(f) : std::nullopt;
  }

 private:
  bool done() const { return pos_ >= s_.size(); }
  char peek() const { return done() ? '\0' : s_[pos_]; }

  std::string name() {
    std::string out;
    if (peek() == '<') {
      const std::size_t close = s_.find('>', pos_);
      if (close == std::string_view::npos) return ok_ = false, out;
      out = std::string(s_.substr(pos_ + 1, close - pos_ - 1));
      pos_ = close + 1;
    } else {
      while (std::isalpha(static_cast<unsigned char>(peek()))) out += s_[pos_++];
    }
    if (out.empty()) ok_ = false;
    return out;
  }

  int64_t number() {
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return ok_ = false, 0;
    int64_t n = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) n = n * 10 + (s_[pos_++] - '0');
    return n;
  }

  int64_t clock() {
    int64_t sign = 1;
    if (peek() == '+' || peek() == '-') sign = s_[pos_++] == '-' ? -1 : 1;
    int64_t secs = number() * 3600;
    for (int64_t unit : {60, 1}) {
      if (peek() != ':') break;
      ++pos_;
      secs += number() * unit;
    }
    return sign * secs;
  }

  DateRule rule() {
    DateRule r;
    if (peek() != ',') return ok_ = false, r;
    ++pos_;
    if (peek() != 'M') return ok_ = false, r;  // the zones here use no other form
    ++pos_;
    r.month = static_cast<int>(number());
    for (int* field : {&r.week, &r.weekday}) {
      if (peek() != '.') return ok_ = false, r;
      ++pos_;
      *field = static_cast<int>(number());
    }
    if (peek() == '/') {
      ++pos_;
      r.secs = clock();
    }
    return r;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Big-endian fields of a TZif file; a read past the end clears ok.
struct Cursor {
  const std::string& bytes;
  std::size_t pos = 0;
  bool ok = true;

  uint64_t take(std::size_t n) {
    if (pos + n > bytes.size()) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[pos++]);
    return v;
  }
  void skip(uint64_t n) {
    if (pos + n > bytes.size()) ok = false;
    pos = ok ? pos + n : bytes.size();
  }
};

std::optional<SystemZone> read_system_zone(const std::string& name) {
  const auto bytes = read_file(k_zoneinfo + "/" + name);
  if (!bytes || bytes->compare(0, 4, "TZif") != 0 || bytes->size() < 44 || (*bytes)[4] < '2') {
    return std::nullopt;
  }
  Cursor c{*bytes};
  uint64_t counts[6];  // isut, isstd, leap, time, type, char
  auto header = [&] {
    c.skip(20);
    for (uint64_t& n : counts) n = c.take(4);
  };
  header();
  c.skip(counts[3] * 5 + counts[4] * 6 + counts[5] + counts[2] * 8 + counts[1] + counts[0]);
  header();  // the 64-bit section
  if (!c.ok || counts[2] != 0 || counts[4] == 0) return std::nullopt;
  SystemZone z;
  for (uint64_t i = 0; i < counts[3]; ++i) z.times.push_back(static_cast<int64_t>(c.take(8)));
  for (uint64_t i = 0; i < counts[3]; ++i) z.type_of.push_back(static_cast<uint8_t>(c.take(1)));
  std::vector<uint8_t> abbreviation_at;
  for (uint64_t i = 0; i < counts[4]; ++i) {
    SystemType t;
    t.utoff = static_cast<int32_t>(static_cast<uint32_t>(c.take(4)));
    t.isdst = c.take(1) != 0;
    abbreviation_at.push_back(static_cast<uint8_t>(c.take(1)));
    z.types.push_back(t);
  }
  const std::size_t chars = c.pos;
  c.skip(counts[5] + counts[1] + counts[0]);
  if (!c.ok) return std::nullopt;
  for (std::size_t i = 0; i < z.types.size(); ++i) {
    if (abbreviation_at[i] >= counts[5]) return std::nullopt;
    z.types[i].abbreviation = std::string(bytes->c_str() + chars + abbreviation_at[i]);
  }
  for (uint8_t t : z.type_of) {
    if (t >= z.types.size()) return std::nullopt;
  }
  if (c.pos >= bytes->size() || (*bytes)[c.pos] != '\n') return std::nullopt;
  const std::size_t footer_end = bytes->find('\n', c.pos + 1);
  if (footer_end == std::string::npos) return std::nullopt;
  const std::string footer = bytes->substr(c.pos + 1, footer_end - c.pos - 1);
  if (!footer.empty()) {
    z.footer = TzStringParser(footer).parse();
    if (!z.footer) return std::nullopt;
  }
  return z;
}

SystemType footer_state(const Footer& f, int64_t t) {
  if (!f.daylight) return f.standard;
  const int64_t year = year_of_day(floor_div(t + f.standard.utoff, 86400));
  const int64_t on = rule_day(year, f.start) * 86400 + f.start.secs - f.standard.utoff;
  const int64_t off = rule_day(year, f.end) * 86400 + f.end.secs - f.daylight->utoff;
  const bool in_daylight = on < off ? (t >= on && t < off) : !(t >= off && t < on);
  return in_daylight ? *f.daylight : f.standard;
}

SystemType system_state(const SystemZone& z, int64_t t) {
  if (z.footer && (z.times.empty() || t > z.times.back())) return footer_state(*z.footer, t);
  const auto it = std::upper_bound(z.times.begin(), z.times.end(), t);
  if (it == z.times.begin()) return z.types[0];
  return z.types[z.type_of[it - z.times.begin() - 1]];
}

// The table flags positive daylight saving only. A zone whose rules keep
// winter as the "daylight" state (its TZ string's daylight offset below the
// standard one) has its flags the other way round from the first time that
// winter state appears.
int64_t negative_saving_from(const SystemZone& z) {
  if (!z.footer || !z.footer->daylight || z.footer->daylight->utoff >= z.footer->standard.utoff) {
    return k_window_end;
  }
  const SystemType& winter = *z.footer->daylight;
  for (std::size_t i = 0; i < z.times.size(); ++i) {
    const SystemType& t = z.types[z.type_of[i]];
    if (t.isdst && t.utoff == winter.utoff && t.abbreviation == winter.abbreviation) {
      return z.times[i];
    }
  }
  return k_window_end;
}

ZoneState expected_state(const SystemZone& z, int64_t negative_from, int64_t t) {
  const SystemType s = system_state(z, t);
  return ZoneState{s.abbreviation, s.utoff, t >= negative_from ? !s.isdst : s.isdst};
}

std::string system_version() {
  const auto text = read_file(k_zoneinfo + "/tzdata.zi");
  const std::string prefix = "# version ";
  if (!text || text->compare(0, prefix.size(), prefix) != 0) return {};
  return text->substr(prefix.size(), text->find('\n') - prefix.size());
}

class TzSystemDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string version = system_version();
    if (version.empty()) GTEST_SKIP() << "no compiled zone database under " << k_zoneinfo;
    // Another release may have changed the rules; the table then needs
    // regenerating, which is a deliberate step, not a test failure.
    if (version != data::k_iana_version) {
      GTEST_SKIP() << "system database is " << version << ", the table was built from "
                   << data::k_iana_version;
    }
  }

  // Compares the table with the system at each instant; reports at most a
  // few disagreements per zone.
  static void compare(std::string_view zone, const std::vector<int64_t>& instants) {
    const auto sys = read_system_zone(std::string(zone));
    ASSERT_TRUE(sys.has_value()) << "cannot read the system's " << zone;
    const int64_t negative_from = negative_saving_from(*sys);
    int reported = 0;
    for (int64_t t : instants) {
      const ZoneState want = expected_state(*sys, negative_from, t);
      const auto got = resolve_instant(zone, t);
      if (got != std::optional(want) && reported++ < 5) {
        ADD_FAILURE() << zone << " at " << t << ": table " << testing::PrintToString(got)
                      << ", system " << testing::PrintToString(want);
      }
    }
  }
};

// Every change of the table at its instant and just before, the middle of
// every stretch between changes, and every change the system makes in the
// window at its instant and just before: a moved, missing or extra change,
// or a wrong state, shows up.
TEST_F(TzSystemDatabase, EveryZoneAgreesAroundEachChange) {
  for (const data::ZoneEntry& zone : data::k_zones) {
    const auto table = zone_transitions(zone.name);
    ASSERT_TRUE(table.has_value());
    const auto sys = read_system_zone(std::string(zone.name));
    ASSERT_TRUE(sys.has_value()) << zone.name;
    std::vector<int64_t> instants;
    for (std::size_t i = 0; i < table->size(); ++i) {
      const int64_t at = (*table)[i].instant;
      const int64_t next = i + 1 < table->size() ? (*table)[i + 1].instant : k_window_end;
      instants.push_back(at);
      if (at > 0) instants.push_back(at - 1);
      instants.push_back(at + (next - at) / 2);
    }
    for (int64_t t : sys->times) {
      if (t > 0 && t < k_window_end) instants.insert(instants.end(), {t - 1, t});
    }
    compare(zone.name, instants);
  }
}

// The zones whose histories were once typed in by hand and went wrong:
// every hour of the window.
TEST_F(TzSystemDatabase, CorrectedZonesAgreeEveryHour) {
  for (const char* zone :
       {"Asia/Tehran", "Australia/Sydney", "Europe/Istanbul", "Europe/Lisbon", "Atlantic/Azores"}) {
    std::vector<int64_t> instants;
    for (int64_t t = 0; t < k_window_end; t += 3600) instants.push_back(t);
    compare(zone, instants);
  }
}

// The system's files keep Irish winter as the "daylight" state; the table
// keeps summer as daylight. The comparison above must have met that case.
TEST_F(TzSystemDatabase, IrishNegativeSavingIsSeenAndMapped) {
  const auto dublin = read_system_zone("Europe/Dublin");
  ASSERT_TRUE(dublin.has_value());
  const int64_t summer = 1625097600, winter = 1609459200;  // 2021-07-01, 2021-01-01
  EXPECT_FALSE(system_state(*dublin, summer).isdst);
  EXPECT_TRUE(system_state(*dublin, winter).isdst);
  EXPECT_LT(negative_saving_from(*dublin), summer);
  compare("Europe/Dublin", {0, summer, winter});
}

}  // namespace
}  // namespace zl::tz
