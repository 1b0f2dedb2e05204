#!/usr/bin/env python3
"""Builds the compiled-in zone table from the system's compiled zone files.

Run by hand (the build never runs it): reads the TZif files under
/usr/share/zoneinfo (Debian's `tzdata` package) and writes src/tz/zone_data.cpp
next to this folder, updating the counts in zone_data.hpp. The generated file
is committed, so building needs no zone files.

  make_zone_data.py [--zoneinfo DIR] [--summary]

For each zone the table holds its state (offset, abbreviation, daylight flag)
at 1970-01-01T00:00:00Z and every change from then up to (not including)
2050-01-01T00:00:00Z. Changes come from the 64-bit section of the TZif file
(version 2 or later) and, past its last explicit transition, from the footer
TZ string. Zones whose histories are identical over that window share one
transition list.

The daylight flag marks positive daylight saving only: where the database
keeps a negative saving (winter as the "daylight" state, as for Ireland), the
winter state is recorded as standard and the summer state that follows it as
daylight.
"""

import argparse
import datetime
import pathlib
import re
import struct
import sys

# The zones, in table order; lookups scan it front to back.
ZONES = [
    "UTC",
    "Africa/Cairo",
    "Africa/Johannesburg",
    "Africa/Lagos",
    "Africa/Nairobi",
    "America/Anchorage",
    "America/Argentina/Buenos_Aires",
    "America/Bogota",
    "America/Chicago",
    "America/Denver",
    "America/Halifax",
    "America/Lima",
    "America/Los_Angeles",
    "America/Mexico_City",
    "America/New_York",
    "America/Phoenix",
    "America/Santiago",
    "America/Sao_Paulo",
    "America/St_Johns",
    "America/Toronto",
    "America/Vancouver",
    "Asia/Bangkok",
    "Asia/Dhaka",
    "Asia/Dubai",
    "Asia/Hong_Kong",
    "Asia/Jakarta",
    "Asia/Jerusalem",
    "Asia/Kabul",
    "Asia/Karachi",
    "Asia/Kathmandu",
    "Asia/Kolkata",
    "Asia/Manila",
    "Asia/Riyadh",
    "Asia/Seoul",
    "Asia/Shanghai",
    "Asia/Singapore",
    "Asia/Taipei",
    "Asia/Tehran",
    "Asia/Tokyo",
    "Atlantic/Azores",
    "Atlantic/Reykjavik",
    "Australia/Adelaide",
    "Australia/Brisbane",
    "Australia/Melbourne",
    "Australia/Perth",
    "Australia/Sydney",
    "Europe/Amsterdam",
    "Europe/Athens",
    "Europe/Berlin",
    "Europe/Brussels",
    "Europe/Bucharest",
    "Europe/Budapest",
    "Europe/Copenhagen",
    "Europe/Dublin",
    "Europe/Helsinki",
    "Europe/Istanbul",
    "Europe/Kyiv",
    "Europe/Lisbon",
    "Europe/London",
    "Europe/Madrid",
    "Europe/Moscow",
    "Europe/Oslo",
    "Europe/Paris",
    "Europe/Prague",
    "Europe/Rome",
    "Europe/Stockholm",
    "Europe/Vienna",
    "Europe/Warsaw",
    "Europe/Zurich",
    "Pacific/Auckland",
    "Pacific/Fiji",
    "Pacific/Honolulu",
]

# Legacy names, in table order, and the zone each stands for.
ALIASES = [
    ("Asia/Calcutta", "Asia/Kolkata"),
    ("Asia/Katmandu", "Asia/Kathmandu"),
    ("Asia/Saigon", "Asia/Bangkok"),
    ("Australia/Canberra", "Australia/Sydney"),
    ("Australia/NSW", "Australia/Sydney"),
    ("Brazil/East", "America/Sao_Paulo"),
    ("Canada/Eastern", "America/Toronto"),
    ("Egypt", "Africa/Cairo"),
    ("Eire", "Europe/Dublin"),
    ("Etc/GMT", "UTC"),
    ("Etc/UTC", "UTC"),
    ("Europe/Kiev", "Europe/Kyiv"),
    ("GB", "Europe/London"),
    ("GB-Eire", "Europe/London"),
    ("GMT", "UTC"),
    ("Hongkong", "Asia/Hong_Kong"),
    ("Israel", "Asia/Jerusalem"),
    ("Japan", "Asia/Tokyo"),
    ("Mexico/General", "America/Mexico_City"),
    ("NZ", "Pacific/Auckland"),
    ("Poland", "Europe/Warsaw"),
    ("Portugal", "Europe/Lisbon"),
    ("Singapore", "Asia/Singapore"),
    ("Turkey", "Europe/Istanbul"),
    ("US/Central", "America/Chicago"),
    ("US/Eastern", "America/New_York"),
    ("US/Mountain", "America/Denver"),
    ("US/Pacific", "America/Los_Angeles"),
    ("Universal", "UTC"),
    ("Zulu", "UTC"),
]

# The abbreviation table, in its fixed order; indices into it are stored.
ABBREVIATIONS = [
    "UTC", "EET", "EEST", "SAST", "WAT", "EAT", "AHST", "AHDT", "YST", "AKST",
    "AKDT", "-03", "-02", "-05", "-04", "CST", "CDT", "MST", "MDT", "AST",
    "ADT", "PST", "PDT", "EST", "EDT", "NST", "NDT", "NDDT", "+07", "+06",
    "+04", "HKT", "HKST", "WIB", "IST", "IDT", "+0430", "+05", "PKT", "PKST",
    "+0530", "+0545", "+03", "KST", "KDT", "+0730", "+08", "+0330", "JST", "-01",
    "+00", "WET", "WEST", "GMT", "ACST", "ACDT", "AEST", "AEDT", "AWST", "AWDT",
    "CET", "CEST", "MSK", "MSD", "BST", "NZST", "NZDT", "+12", "+13", "HST",
]

END = 2524608000  # 2050-01-01T00:00:00Z: no change at or after it is kept
EPOCH = datetime.date(1970, 1, 1)


# --- TZif files --------------------------------------------------------------


class TzifError(Exception):
    pass


def read_tzif(path):
    """(transitions, types, footer) from the 64-bit section of a TZif file.

    transitions: [(instant, type index)], types: [(utoff, isdst, abbreviation)].
    """
    data = path.read_bytes()

    def header(pos):
        if data[pos:pos + 4] != b"TZif":
            raise TzifError(f"{path}: not a TZif file")
        version = data[pos + 4:pos + 5]
        counts = struct.unpack(">6l", data[pos + 20:pos + 44])
        return version, counts, pos + 44

    version, (isut, isstd, leap, timecnt, typecnt, charcnt), pos = header(0)
    if version not in (b"2", b"3", b"4"):
        raise TzifError(f"{path}: version {version!r} has no 64-bit section")
    pos += timecnt * 5 + typecnt * 6 + charcnt + leap * 8 + isstd + isut
    _, (isut, isstd, leap, timecnt, typecnt, charcnt), pos = header(pos)
    if leap:
        raise TzifError(f"{path}: leap-second files count seconds differently")
    if typecnt == 0:
        raise TzifError(f"{path}: no local time types")
    times = struct.unpack(f">{timecnt}q", data[pos:pos + 8 * timecnt])
    pos += 8 * timecnt
    indices = data[pos:pos + timecnt]
    pos += timecnt
    raw_types = [struct.unpack(">lBB", data[pos + 6 * i:pos + 6 * i + 6]) for i in range(typecnt)]
    pos += 6 * typecnt
    chars = data[pos:pos + charcnt]
    pos += charcnt + isstd + isut
    types = []
    for utoff, isdst, abbrind in raw_types:
        end = chars.index(b"\0", abbrind)
        types.append((utoff, isdst, chars[abbrind:end].decode("ascii")))
    for i in indices:
        if i >= typecnt:
            raise TzifError(f"{path}: transition to type {i} of {typecnt}")
    if data[pos:pos + 1] != b"\n":
        raise TzifError(f"{path}: no footer")
    footer_end = data.index(b"\n", pos + 1)
    footer = data[pos + 1:footer_end].decode("ascii")
    return list(zip(times, indices)), types, footer


# --- Footer TZ strings -------------------------------------------------------


def parse_tz_string(text):
    """(std, dst, rules) of a POSIX TZ string with the TZif extensions.

    std and dst are (utoff, isdst, abbreviation); dst and rules are None for a
    zone without daylight saving. rules is ((date, secs), (date, secs)): the
    local time daylight saving starts (read in standard time) and ends (read
    in daylight time).
    """
    pos = 0

    def fail(what):
        raise TzifError(f"TZ string {text!r}: {what} at {pos}")

    def name():
        nonlocal pos
        if text.startswith("<", pos):
            end = text.find(">", pos)
            if end < 0:
                fail("unclosed name")
            value, pos = text[pos + 1:end], end + 1
        else:
            m = re.compile(r"[A-Za-z]{3,}").match(text, pos)
            if not m:
                fail("bad name")
            value, pos = m.group(0), m.end()
        return value

    def clock():
        nonlocal pos
        m = re.compile(r"([+-]?)(\d{1,3})(?::(\d{2}))?(?::(\d{2}))?").match(text, pos)
        if not m:
            fail("bad time")
        pos = m.end()
        secs = int(m.group(2)) * 3600 + int(m.group(3) or 0) * 60 + int(m.group(4) or 0)
        return -secs if m.group(1) == "-" else secs

    def date():
        nonlocal pos
        m = re.compile(r"J(\d{1,3})|(\d{1,3})|M(\d{1,2})\.(\d)\.(\d)").match(text, pos)
        if not m:
            fail("bad date")
        pos = m.end()
        if m.group(1):
            form = ("J", int(m.group(1)))
        elif m.group(2):
            form = ("n", int(m.group(2)))
        else:
            form = ("M", int(m.group(3)), int(m.group(4)), int(m.group(5)))
        secs = 7200
        if text.startswith("/", pos):
            pos += 1
            secs = clock()
        return form, secs

    std_name = name()
    std_off = -clock()  # TZ strings count west of UTC as positive
    std = (std_off, 0, std_name)
    if pos == len(text):
        return std, None, None
    dst_name = name()
    dst_off = std_off + 3600
    if pos < len(text) and text[pos] != ",":
        dst_off = -clock()
    dst = (dst_off, 1, dst_name)
    if not text.startswith(",", pos):
        fail("daylight saving without rules")
    pos += 1
    start = date()
    if not text.startswith(",", pos):
        fail("missing end rule")
    pos += 1
    end = date()
    if pos != len(text):
        fail("trailing text")
    return std, dst, (start, end)


def is_leap(year):
    return year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)


def rule_day(year, form):
    """Days since the epoch of a TZ-string date in `year`."""
    jan1 = (datetime.date(year, 1, 1) - EPOCH).days
    if form[0] == "J":  # 1..365, February 29 never counted
        n = form[1]
        return jan1 + n - 1 + (1 if is_leap(year) and n >= 60 else 0)
    if form[0] == "n":  # 0..365, February 29 counted
        return jan1 + form[1]
    _, month, week, weekday = form  # weekday: 0 is Sunday
    first = datetime.date(year, month, 1)
    first_weekday = (first.weekday() + 1) % 7
    day = 1 + (weekday - first_weekday) % 7 + 7 * (week - 1)
    days_in_month = ((datetime.date(year + month // 12, month % 12 + 1, 1)) - first).days
    while day > days_in_month:
        day -= 7
    return (first - EPOCH).days + day - 1


def footer_changes(footer, after, until):
    """The changes a footer TZ string gives in (after, until), in order, as
    [(instant, type)]; `after` None means the footer holds from the start.
    A footer without daylight saving changes nothing: the type in force at
    `after` already is its standard time (checked by the caller)."""
    if not footer:
        return []
    std, dst, rules = parse_tz_string(footer)
    if dst is None:
        return []
    (start, start_secs), (end, end_secs) = rules
    first_year = 1969 if after is None else year_of(after) - 1
    out = []
    for year in range(first_year, year_of(until) + 2):
        out.append((rule_day(year, start) * 86400 + start_secs - std[0], dst))
        out.append((rule_day(year, end) * 86400 + end_secs - dst[0], std))
    out.sort(key=lambda c: c[0])
    return [c for c in out if (after is None or c[0] > after) and c[0] < until]


def year_of(instant):
    return (EPOCH + datetime.timedelta(seconds=instant)).year


# --- One zone's history ------------------------------------------------------


def zone_history(path):
    """[(instant, offset, abbreviation, daylight)] for 1970 up to 2050, and
    whether a negative saving was turned into the positive form.

    The first entry has instant 0 and gives the state at the epoch; every
    later entry changes the state.
    """
    transitions, types, footer = read_tzif(path)
    # Before the first transition type 0 holds; after the last, the footer.
    full = [(None, types[0])] + [(t, types[i]) for t, i in transitions]
    last = transitions[-1][0] if transitions else None
    if footer and parse_tz_string(footer)[1] is None:
        final = types[transitions[-1][1]] if transitions else types[0]
        if final != parse_tz_string(footer)[0]:
            raise TzifError(f"{path}: footer {footer!r} disagrees with the last type {final}")
    full += footer_changes(footer, last, END)
    mapped, remapped = positive_daylight(full)
    history = []
    for t, state in mapped:
        if t is not None and t >= END:
            break
        if t is None or t <= 0:
            history = [(0,) + state]
        elif history[-1][1:] != state:
            history.append((t,) + state)
    return history, remapped


def positive_daylight(full):
    """Maps [(instant, (utoff, isdst, abbr))] to [(instant, (offset, abbr,
    daylight))] and tells whether it met a negative saving.

    A "daylight" state whose offset is below the standard offsets on both
    sides of it is a negative saving: winter, so standard time here, and the
    standard state right after it, at a higher offset, is summer, so daylight
    time. A daylight state below only the standard state before it is not
    negative: the standard offset itself moved (a change of zone).
    """
    next_standard = [None] * len(full)
    following = None
    for i in range(len(full) - 1, -1, -1):
        next_standard[i] = following
        if not full[i][1][1]:
            following = full[i][1][0]
    out = []
    remapped = False
    last_standard = None  # offset of the latest isdst=0 state as read
    prev = None  # (utoff, negative) of the previous state
    for i, (t, (utoff, isdst, abbr)) in enumerate(full):
        if isdst:
            negative = (last_standard is not None and utoff < last_standard
                        and (next_standard[i] is None or utoff < next_standard[i]))
            daylight = not negative
        else:
            negative = False
            daylight = prev is not None and prev[1] and utoff > prev[0]
            last_standard = utoff
        remapped |= negative
        out.append((t, (utoff, abbr, daylight)))
        prev = (utoff, negative)
    return out, remapped


# --- Output ------------------------------------------------------------------


def iana_version(zoneinfo):
    first = (zoneinfo / "tzdata.zi").read_text(encoding="ascii").splitlines()[0]
    m = re.fullmatch(r"# version (\S+)", first)
    if not m:
        raise TzifError(f"{zoneinfo}/tzdata.zi: no version line")
    return m.group(1)


def replace_count(header, name, value):
    pattern = rf"(inline constexpr std::size_t {name} = )\d+;"
    new, n = re.subn(pattern, rf"\g<1>{value};", header)
    if n != 1:
        raise SystemExit(f"zone_data.hpp: no single {name}")
    return new


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zoneinfo", default="/usr/share/zoneinfo", type=pathlib.Path)
    parser.add_argument("--summary", action="store_true",
                        help="print each zone's count and edge states; write nothing")
    args = parser.parse_args()

    version = iana_version(args.zoneinfo)
    histories, remapped = {}, []
    for name in ZONES:
        histories[name], negative = zone_history(args.zoneinfo / name)
        if negative:
            remapped.append(name)

    used = []
    for name in ZONES:
        for _, _, abbr, _ in histories[name]:
            if abbr not in used:
                used.append(abbr)
    unknown = [a for a in used if a not in ABBREVIATIONS]
    if unknown:
        raise SystemExit(f"abbreviations missing from the table: {unknown}")
    unused = [a for a in ABBREVIATIONS if a not in used]
    if unused:
        print(f"note: abbreviations no zone uses: {unused}", file=sys.stderr)
    if used != ABBREVIATIONS:
        print(f"note: first-use order differs from the table order: {used}", file=sys.stderr)
    for alias, target in ALIASES:
        if target not in ZONES:
            raise SystemExit(f"alias {alias} names unknown zone {target}")

    lists = []  # distinct histories, in first-use order: (first zone, history)
    zone_list = {}
    for name in ZONES:
        h = histories[name]
        index = next((i for i, (_, other) in enumerate(lists) if other == h), None)
        if index is None:
            index = len(lists)
            lists.append((name, h))
        zone_list[name] = index

    if args.summary:
        print(f"IANA {version}")
        for name in ZONES:
            h = histories[name]
            print(name, len(h), h[0], h[-1])
        shared = {}
        for name in ZONES:
            shared.setdefault(zone_list[name], []).append(name)
        print("negative saving turned positive (any year):", remapped)
        print("shared", [names for names in shared.values() if len(names) > 1])
        print("abbreviations", len(used), "lists", len(lists),
              "transitions", sum(len(h) for _, h in lists),
              "per zone", sum(len(histories[n]) for n in ZONES))
        return

    rows, starts = [], []
    for source, h in lists:
        starts.append(len(rows))
        prev = 0
        for inst, off, abbr, dst in h:
            rows.append((inst - prev, off, ABBREVIATIONS.index(abbr), int(dst), source))
            prev = inst
    if len(rows) > 0xFFFF:
        raise SystemExit("too many transitions for 16-bit list positions")

    out = []
    out.append("// Generated by tools/make_zone_data.py from the compiled zone files of the")
    out.append(f"// IANA time zone database, version {version}; regenerate rather than edit.")
    out.append("")
    out.append('#include "tz/zone_data.hpp"')
    out.append("")
    out.append("namespace zl::tz::data {")
    out.append("")
    out.append(f'constexpr std::string_view k_iana_version = "{version}";')
    out.append("")
    out.append("constexpr std::array<std::string_view, k_abbreviation_count> k_abbreviations = {")
    for i in range(0, len(ABBREVIATIONS), 10):
        out.append("    " + " ".join(f'"{a}",' for a in ABBREVIATIONS[i:i + 10]))
    out.append("};")
    out.append("")
    out.append("constexpr std::array<StoredTransition, k_transition_count> k_transitions = {{")
    last_source = None
    for delta, off, abbr, dst, source in rows:
        if source != last_source:
            out.append(f"    // {source}")
            last_source = source
        out.append(f"    {{{delta}, {off}, {abbr}, {dst}}},")
    out.append("}};")
    out.append("")
    out.append("constexpr std::array<ZoneEntry, k_zone_count> k_zones = {{")
    for name in ZONES:
        li = zone_list[name]
        out.append(f'    {{"{name}", {starts[li]}, {len(lists[li][1])}}},')
    out.append("}};")
    out.append("")
    out.append("constexpr std::array<AliasEntry, k_alias_count> k_aliases = {{")
    for alias, target in ALIASES:
        out.append(f'    {{"{alias}", "{target}"}},')
    out.append("}};")
    out.append("")
    out.append("}  // namespace zl::tz::data")
    out.append("")

    here = pathlib.Path(__file__).resolve().parent.parent
    (here / "zone_data.cpp").write_text("\n".join(out))
    header_path = here / "zone_data.hpp"
    header = header_path.read_text()
    header = replace_count(header, "k_abbreviation_count", len(ABBREVIATIONS))
    header = replace_count(header, "k_transition_count", len(rows))
    header = replace_count(header, "k_zone_count", len(ZONES))
    header = replace_count(header, "k_alias_count", len(ALIASES))
    header_path.write_text(header)
    print(f"wrote {here / 'zone_data.cpp'}: IANA {version}, {len(ZONES)} zones, "
          f"{len(lists)} lists, {len(rows)} transitions")


if __name__ == "__main__":
    main()
