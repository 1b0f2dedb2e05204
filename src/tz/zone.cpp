#include "tz/zone.hpp"

#include <limits>

#include "tz/zone_data.hpp"

namespace zl::tz {
namespace {

using data::StoredTransition;
using data::ZoneEntry;

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters fold; every other byte, non-ASCII included, must match.
bool alias_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

const ZoneEntry* find_exact(std::string_view name) {
  for (const ZoneEntry& zone : data::k_zones) {
    if (zone.name == name) return &zone;
  }
  return nullptr;
}

const ZoneEntry* find_entry(std::string_view name) {
  if (const ZoneEntry* zone = find_exact(name)) return zone;
  for (const data::AliasEntry& alias : data::k_aliases) {
    if (alias_equal(alias.alias, name)) return find_exact(alias.zone);
  }
  return nullptr;
}

const StoredTransition* first_of(const ZoneEntry& zone) {
  return data::k_transitions.data() + zone.first;
}

ZoneState state_of(const StoredTransition& t) {
  return ZoneState{std::string(data::k_abbreviations[t.abbreviation]), t.offset, t.daylight != 0};
}

// Instants of a zone's transitions, from the stored differences.
std::vector<int64_t> instants_of(const ZoneEntry& zone) {
  std::vector<int64_t> instants;
  instants.reserve(zone.count);
  int64_t at = 0;
  const StoredTransition* t = first_of(zone);
  for (uint16_t i = 0; i < zone.count; ++i) {
    at += t[i].delta;
    instants.push_back(at);
  }
  return instants;
}

}  // namespace

std::optional<std::string> find_zone(std::string_view name) {
  const ZoneEntry* zone = find_entry(name);
  if (!zone) return std::nullopt;
  return std::string(zone->name);
}

std::optional<ZoneState> resolve_local(std::string_view name, int64_t local, bool fold) {
  const ZoneEntry* zone = find_entry(name);
  if (!zone) return std::nullopt;
  const StoredTransition* t = first_of(*zone);
  const std::vector<int64_t> u = instants_of(*zone);
  const std::size_t n = u.size();

  // local - offset is the UTC instant the reading would denote under that
  // transition's offset. Computed in 128 bits: a reading near either end of
  // the 64-bit range must compare by value, not wrap around.
  auto utc_under = [&](std::size_t i) { return static_cast<__int128>(local) - t[i].offset; };
  auto end_of = [&](std::size_t i) -> __int128 {
    return i + 1 < n ? u[i + 1] : std::numeric_limits<int64_t>::max();
  };

  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < n; ++i) {
    const __int128 at = utc_under(i);
    if ((i == 0 || at >= u[i]) && at < end_of(i)) candidates.push_back(i);
  }
  if (!candidates.empty()) {
    return state_of(t[fold ? candidates.back() : candidates.front()]);
  }
  // Skipped by a forward change: the state in force before the skip.
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (utc_under(i) >= u[i]) chosen = i;
  }
  return state_of(t[chosen]);
}

std::optional<ZoneState> resolve_instant(std::string_view name, int64_t instant) {
  const ZoneEntry* zone = find_entry(name);
  if (!zone) return std::nullopt;
  const StoredTransition* t = first_of(*zone);
  std::size_t chosen = 0;
  int64_t at = 0;
  for (uint16_t i = 0; i < zone->count; ++i) {
    at += t[i].delta;
    if (at > instant) break;
    chosen = i;
  }
  return state_of(t[chosen]);
}

std::optional<std::vector<Transition>> zone_transitions(std::string_view name) {
  const ZoneEntry* zone = find_entry(name);
  if (!zone) return std::nullopt;
  const StoredTransition* t = first_of(*zone);
  const std::vector<int64_t> instants = instants_of(*zone);
  std::vector<Transition> out;
  out.reserve(instants.size());
  for (std::size_t i = 0; i < instants.size(); ++i) out.push_back({instants[i], state_of(t[i])});
  return out;
}

}  // namespace zl::tz
