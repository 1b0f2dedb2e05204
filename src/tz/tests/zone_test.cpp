#include "tz/zone.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <set>

#include "tz/zone_data.hpp"

namespace zl::tz {

void PrintTo(const ZoneState& s, std::ostream* os) {
  *os << '"' << s.abbreviation << "\" " << s.offset << (s.daylight ? " daylight" : " standard");
}

namespace {

// Seconds since the epoch of a UTC (or wall-clock) calendar reading.
int64_t at(int64_t y, unsigned m, unsigned d, unsigned hh = 0, unsigned mm = 0) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = era * 146097 + doe - 719468;
  return days * 86400 + hh * 3600 + mm * 60;
}

ZoneState st(const char* abbreviation, int32_t offset, bool daylight) {
  return ZoneState{abbreviation, offset, daylight};
}

TEST(TzFindZone, CanonicalNamesExactAliasesCaseInsensitive) {
  struct Case {
    std::string_view name;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {"US/Eastern", "America/New_York"},
      {"us/eastern", "America/New_York"},
      {"US/EASTERN", "America/New_York"},
      {"Asia/Calcutta", "Asia/Kolkata"},
      {"Europe/Kiev", "Europe/Kyiv"},
      {"Europe/Kyiv", "Europe/Kyiv"},
      {"GMT", "UTC"},
      {"gmt", "UTC"},
      {"Etc/UTC", "UTC"},
      {"Universal", "UTC"},
      {"Zulu", "UTC"},
      {"zulu", "UTC"},
      {"Asia/Saigon", "Asia/Bangkok"},
      {"Europe/Oslo", "Europe/Oslo"},
      // Canonical names never fold case.
      {"utc", std::nullopt},
      {"europe/berlin", std::nullopt},
      {"america/new_york", std::nullopt},
      {"", std::nullopt},
      // Same length, differing only outside ASCII letters: no match.
      {"US/Eastern ", std::nullopt},
      {"US_Eastern", std::nullopt},
      {std::string_view("GMT\0", 4), std::nullopt},
      // Only A-Z folds: a non-ASCII byte must match exactly.
      {"Zul\xc3\xba", std::nullopt},
      {"Europe/Berlin/", std::nullopt},
      {"Atlantis/Nowhere", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_zone(c.name), c.want) << "name '" << c.name << "'";
  }
}

TEST(TzTable, EveryListKeepsItsInvariants) {
  std::set<uint16_t> lists;
  for (const data::ZoneEntry& zone : data::k_zones) {
    SCOPED_TRACE(std::string(zone.name));
    ASSERT_GT(zone.count, 0);
    ASSERT_LE(zone.first + zone.count, data::k_transition_count);
    lists.insert(zone.first);
    const auto list = zone_transitions(zone.name);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->front().instant, 0);
    for (std::size_t i = 1; i < list->size(); ++i) {
      EXPECT_GT((*list)[i].instant, (*list)[i - 1].instant);
      EXPECT_NE((*list)[i].state, (*list)[i - 1].state) << "at " << (*list)[i].instant;
    }
    EXPECT_LT(list->back().instant, at(2050, 1, 1));
    for (std::size_t i = 0; i < zone.count; ++i) {
      const auto& t = data::k_transitions[zone.first + i];
      EXPECT_LT(t.abbreviation, data::k_abbreviation_count);
      EXPECT_LE(t.daylight, 1);
    }
  }
  EXPECT_EQ(lists.size(), 68u);
  for (const data::AliasEntry& alias : data::k_aliases) {
    EXPECT_EQ(find_zone(alias.alias), std::optional<std::string>(alias.zone)) << alias.alias;
  }
}

TEST(TzTable, TransitionCountsPerZone) {
  const std::pair<const char*, std::size_t> counts[] = {
      {"UTC", 1},
      {"Africa/Cairo", 143},
      {"Africa/Johannesburg", 1},
      {"Africa/Lagos", 1},
      {"Africa/Nairobi", 1},
      {"America/Anchorage", 162},
      {"America/Argentina/Buenos_Aires", 19},
      {"America/Bogota", 3},
      {"America/Chicago", 161},
      {"America/Denver", 161},
      {"America/Halifax", 161},
      {"America/Lima", 9},
      {"America/Los_Angeles", 161},
      {"America/Mexico_City", 55},
      {"America/New_York", 161},
      {"America/Phoenix", 1},
      {"America/Santiago", 159},
      {"America/Sao_Paulo", 69},
      {"America/St_Johns", 161},
      {"America/Toronto", 161},
      {"America/Vancouver", 161},
      {"Asia/Bangkok", 1},
      {"Asia/Dhaka", 3},
      {"Asia/Dubai", 1},
      {"Asia/Hong_Kong", 17},
      {"Asia/Jakarta", 1},
      {"Asia/Jerusalem", 139},
      {"Asia/Kabul", 1},
      {"Asia/Karachi", 8},
      {"Asia/Kathmandu", 2},
      {"Asia/Kolkata", 1},
      {"Asia/Manila", 5},
      {"Asia/Riyadh", 1},
      {"Asia/Seoul", 5},
      {"Asia/Shanghai", 13},
      {"Asia/Singapore", 2},
      {"Asia/Taipei", 7},
      {"Asia/Tehran", 70},
      {"Asia/Tokyo", 1},
      {"Atlantic/Azores", 139},
      {"Atlantic/Reykjavik", 1},
      {"Australia/Adelaide", 158},
      {"Australia/Brisbane", 9},
      {"Australia/Melbourne", 158},
      {"Australia/Perth", 13},
      {"Australia/Sydney", 158},
      {"Europe/Amsterdam", 147},
      {"Europe/Athens", 151},
      {"Europe/Berlin", 141},
      {"Europe/Brussels", 147},
      {"Europe/Bucharest", 143},
      {"Europe/Budapest", 141},
      {"Europe/Copenhagen", 141},
      {"Europe/Dublin", 158},
      {"Europe/Helsinki", 139},
      {"Europe/Istanbul", 80},
      {"Europe/Kyiv", 138},
      {"Europe/Lisbon", 148},
      {"Europe/London", 158},
      {"Europe/Madrid", 153},
      {"Europe/Moscow", 64},
      {"Europe/Oslo", 141},
      {"Europe/Paris", 149},
      {"Europe/Prague", 143},
      {"Europe/Rome", 161},
      {"Europe/Stockholm", 141},
      {"Europe/Vienna", 141},
      {"Europe/Warsaw", 147},
      {"Europe/Zurich", 139},
      {"Pacific/Auckland", 152},
      {"Pacific/Fiji", 29},
      {"Pacific/Honolulu", 1},
  };
  ASSERT_EQ(std::size(counts), data::k_zones.size());
  for (std::size_t i = 0; i < data::k_zones.size(); ++i) {
    // Table order is part of the contract: lookups scan it front to back.
    EXPECT_EQ(data::k_zones[i].name, counts[i].first);
    EXPECT_EQ(data::k_zones[i].count, counts[i].second) << counts[i].first;
  }
}

TEST(TzTable, EpochStateAndLastTransition) {
  struct Case {
    const char* zone;
    ZoneState epoch;
    int64_t last_instant;
    ZoneState last;
  };
  const Case cases[] = {
      {"UTC", st("UTC", 0, false), 0, st("UTC", 0, false)},
      {"Europe/London", st("BST", 3600, false), at(2049, 10, 31, 1), st("GMT", 0, false)},
      {"Europe/Dublin", st("IST", 3600, false), at(2049, 10, 31, 1), st("GMT", 0, false)},
      {"Europe/Lisbon", st("CET", 3600, false), at(2049, 10, 31, 1), st("WET", 0, false)},
      {"Europe/Kyiv", st("MSK", 10800, false), at(2049, 10, 31, 1), st("EET", 7200, false)},
      {"America/Santiago", st("-03", -10800, true), at(2049, 9, 5, 4), st("-03", -10800, true)},
      {"America/New_York", st("EST", -18000, false), at(2049, 11, 7, 6), st("EST", -18000, false)},
      {"America/Anchorage", st("AHST", -36000, false), at(2049, 11, 7, 10),
       st("AKST", -32400, false)},
      {"Australia/Sydney", st("AEST", 36000, false), at(2049, 10, 2, 16), st("AEDT", 39600, true)},
      {"Australia/Adelaide", st("ACST", 34200, false), at(2049, 10, 2, 16, 30),
       st("ACDT", 37800, true)},
      {"Pacific/Auckland", st("NZST", 43200, false), at(2049, 9, 25, 14), st("NZDT", 46800, true)},
      {"Asia/Kathmandu", st("+0530", 19800, false), at(1985, 12, 31, 18, 30),
       st("+0545", 20700, false)},
      {"Asia/Singapore", st("+0730", 27000, false), at(1981, 12, 31, 16), st("+08", 28800, false)},
      {"Europe/Istanbul", st("EET", 7200, false), at(2016, 9, 6, 21), st("+03", 10800, false)},
      {"Europe/Moscow", st("MSK", 10800, false), at(2014, 10, 25, 22), st("MSK", 10800, false)},
      {"Asia/Kolkata", st("IST", 19800, false), 0, st("IST", 19800, false)},
      {"Pacific/Honolulu", st("HST", -36000, false), 0, st("HST", -36000, false)},
      {"America/Mexico_City", st("CST", -21600, false), at(2022, 10, 30, 7),
       st("CST", -21600, false)},
      {"Asia/Tehran", st("+0330", 12600, false), at(2022, 9, 21, 19, 30),
       st("+0330", 12600, false)},
      {"Pacific/Fiji", st("+12", 43200, false), at(2021, 1, 16, 14), st("+12", 43200, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const auto list = zone_transitions(c.zone);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->front().state, c.epoch);
    EXPECT_EQ(list->back().instant, c.last_instant);
    EXPECT_EQ(list->back().state, c.last);
  }
}

TEST(TzResolveInstant, LastTransitionAtOrBeforeHolds) {
  struct Case {
    const char* zone;
    int64_t instant;
    std::optional<ZoneState> want;
  };
  const Case cases[] = {
      // Before the table and after its end, the edge states hold for ever.
      {"Europe/London", at(1960, 6, 1), st("BST", 3600, false)},
      {"Europe/London", at(1971, 10, 31, 2) - 1, st("BST", 3600, false)},
      {"Europe/London", at(1971, 10, 31, 2), st("GMT", 0, false)},
      {"Australia/Sydney", at(2049, 10, 2, 16), st("AEDT", 39600, true)},
      {"Australia/Sydney", at(2060, 1, 1), st("AEDT", 39600, true)},
      {"America/New_York", at(2049, 11, 7, 6) - 1, st("EDT", -14400, true)},
      {"America/New_York", at(2049, 11, 7, 6), st("EST", -18000, false)},
      {"America/New_York", at(2060, 7, 1), st("EST", -18000, false)},
      {"America/New_York", std::numeric_limits<int64_t>::min(), st("EST", -18000, false)},
      {"America/New_York", std::numeric_limits<int64_t>::max(), st("EST", -18000, false)},
      {"Asia/Kathmandu", at(1986, 1, 1), st("+0545", 20700, false)},
      {"US/Pacific", at(2021, 7, 1), st("PDT", -25200, true)},
      // Positive daylight saving only: Irish summer is daylight, winter is not.
      {"Europe/Dublin", at(2021, 7, 1), st("IST", 3600, true)},
      {"Europe/Dublin", at(2021, 1, 1), st("GMT", 0, false)},
      {"Asia/Manila", at(2021, 1, 1), st("PST", 28800, false)},
      {"Africa/Cairo", at(2023, 7, 1), st("EEST", 10800, true)},
      {"Africa/Cairo", at(2022, 7, 1), st("EET", 7200, false)},
      {"America/Mexico_City", at(2023, 7, 1), st("CST", -21600, false)},
      {"America/Santiago", at(2022, 9, 11, 4), st("-03", -10800, true)},
      {"America/Santiago", at(2022, 9, 11, 4) - 1, st("-04", -14400, false)},
      {"America/St_Johns", at(1988, 7, 1), st("NDDT", -5400, true)},
      // Changes whose dates are easy to misremember.
      {"Asia/Tehran", at(1978, 11, 10, 20) - 1, st("+04", 14400, false)},
      {"Asia/Tehran", at(1978, 11, 10, 20), st("+0330", 12600, false)},
      {"Australia/Sydney", at(1983, 3, 5, 16), st("AEST", 36000, false)},
      {"Europe/Istanbul", at(1976, 3, 21), st("EEST", 10800, true)},
      {"Europe/Lisbon", at(1978, 4, 2, 0, 30), st("WET", 0, false)},
      {"Europe/Lisbon", at(1980, 4, 1), st("WET", 0, false)},
      {"Europe/Lisbon", at(1983, 3, 27, 0, 30), st("WEST", 3600, true)},
      {"Atlantic/Azores", at(1982, 3, 28, 1, 30), st("+00", 0, true)},
      {"Atlantic/Azores", at(1992, 9, 27, 1, 30), st("-01", -3600, false)},
      {"Nowhere/Town", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_instant(c.zone, c.instant), c.want) << c.zone << " at " << c.instant;
  }
}

TEST(TzResolveLocal, OverlapsGapsAndPlainReadings) {
  struct Case {
    const char* zone;
    int64_t local;
    bool fold;
    std::optional<ZoneState> want;
  };
  const ZoneState edt = st("EDT", -14400, true), est = st("EST", -18000, false);
  const ZoneState bst = st("BST", 3600, true), gmt = st("GMT", 0, false);
  const ZoneState aedt = st("AEDT", 39600, true), aest = st("AEST", 36000, false);
  const Case cases[] = {
      // A reading that occurs twice: fold picks the later state.
      {"America/New_York", at(2021, 11, 7, 1, 30), false, edt},
      {"America/New_York", at(2021, 11, 7, 1, 30), true, est},
      {"US/Eastern", at(2021, 11, 7, 1, 0), true, est},
      {"America/New_York", at(2021, 11, 7, 2, 0), false, est},
      {"America/New_York", at(2021, 11, 7, 0, 59), true, edt},
      // A skipped reading: the state before the skip, whatever fold says.
      {"America/New_York", at(2021, 3, 14, 2, 30), false, est},
      {"America/New_York", at(2021, 3, 14, 2, 30), true, est},
      {"America/New_York", at(2021, 3, 14, 3, 0), true, edt},
      {"America/New_York", at(2021, 3, 14, 1, 59), false, est},
      {"Europe/London", at(2021, 3, 28, 1, 30), true, gmt},
      {"Europe/London", at(2021, 10, 31, 1, 30), false, bst},
      {"Europe/London", at(2021, 10, 31, 1, 30), true, gmt},
      {"Australia/Sydney", at(2021, 4, 4, 2, 30), false, aedt},
      {"Australia/Sydney", at(2021, 4, 4, 2, 30), true, aest},
      {"Australia/Sydney", at(2021, 10, 3, 2, 30), true, aest},
      {"Asia/Kathmandu", at(1986, 1, 1, 0, 5), false, st("+0530", 19800, false)},
      {"Asia/Kathmandu", at(1986, 1, 1, 0, 15), false, st("+0545", 20700, false)},
      {"Africa/Cairo", at(2023, 4, 28, 0, 30), true, st("EET", 7200, false)},
      {"Africa/Cairo", at(2023, 10, 26, 23, 30), true, st("EET", 7200, false)},
      {"Africa/Cairo", at(2023, 10, 26, 23, 30), false, st("EEST", 10800, true)},
      // Before the first transition and far past the last.
      {"Europe/London", at(1960, 1, 1), false, st("BST", 3600, false)},
      {"Australia/Sydney", at(2070, 1, 1), false, aedt},
      {"UTC", at(2021, 6, 1), true, st("UTC", 0, false)},
      {"Nowhere/Town", 0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_local(c.zone, c.local, c.fold), c.want)
        << c.zone << " local " << c.local << " fold " << c.fold;
  }
}

// Readings at the ends of the 64-bit range must compare by value: with
// wrapping arithmetic the earliest reading would land past the last
// transition, or the latest before the first.
TEST(TzResolveLocal, ExtremeReadingsDoNotWrap) {
  constexpr int64_t lo = std::numeric_limits<int64_t>::min();
  constexpr int64_t hi = std::numeric_limits<int64_t>::max();
  for (bool fold : {false, true}) {
    EXPECT_EQ(resolve_local("America/New_York", lo, fold), st("EST", -18000, false));
    EXPECT_EQ(resolve_local("America/New_York", hi, fold), st("EST", -18000, false));
    EXPECT_EQ(resolve_local("Australia/Sydney", lo, fold), st("AEST", 36000, false));
    EXPECT_EQ(resolve_local("Australia/Sydney", hi, fold), st("AEDT", 39600, true));
    EXPECT_EQ(resolve_local("Europe/London", lo, fold), st("BST", 3600, false));
    EXPECT_EQ(resolve_local("Pacific/Honolulu", hi, fold), st("HST", -36000, false));
  }
}

TEST(TzResolve, SharedHistoriesAgreeEverywhere) {
  const auto berlin = zone_transitions("Europe/Berlin");
  ASSERT_TRUE(berlin.has_value());
  for (const char* other : {"Europe/Oslo", "Europe/Copenhagen", "Europe/Stockholm"}) {
    EXPECT_EQ(zone_transitions(other), berlin) << other;
    for (const Transition& t : *berlin) {
      for (int64_t d : {-1, 0, 1}) {
        EXPECT_EQ(resolve_instant(other, t.instant + d),
                  resolve_instant("Europe/Berlin", t.instant + d));
      }
    }
  }
  EXPECT_EQ(zone_transitions("Europe/Amsterdam"), zone_transitions("Europe/Brussels"));
}

}  // namespace
}  // namespace zl::tz
