#pragma once
// Time zones: lookup of a zone by canonical name or alias, and the zone's
// state (offset, abbreviation, daylight flag) for an instant or for a
// wall-clock reading. The table is compiled in; nothing is read at run time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zl::tz {

struct ZoneState {
  std::string abbreviation;
  int32_t offset = 0;  // seconds east of UTC: wall clock = UTC + offset
  bool daylight = false;
  bool operator==(const ZoneState&) const = default;
};

// One change of a zone's state, with its instant in seconds since the epoch.
struct Transition {
  int64_t instant = 0;
  ZoneState state;
  bool operator==(const Transition&) const = default;
};

// The canonical name for a canonical name (exact bytes) or an alias (ASCII
// case-insensitive); none when neither matches.
std::optional<std::string> find_zone(std::string_view name);

// The state for a wall-clock reading `local` (the reading's fields taken as
// if they were seconds since the epoch in UTC). A reading that occurs twice
// takes the earlier state unless `fold`; a skipped reading takes the state
// in force before the skip. None when the name is unknown.
std::optional<ZoneState> resolve_local(std::string_view name, int64_t local, bool fold);

// The state at an instant: that of the last transition at or before it;
// instants before the first transition take the first state. None when the
// name is unknown.
std::optional<ZoneState> resolve_instant(std::string_view name, int64_t instant);

// The zone's transitions with their instants, in order; none when unknown.
std::optional<std::vector<Transition>> zone_transitions(std::string_view name);

}  // namespace zl::tz
