#pragma once
// Which application opens what, what each desktop family calls it, and the
// small text routines the shell and the pointer layer share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "applications/text_result.hpp"

namespace zl::applications {

// Desktop families; the value is the family code that desktop states store.
enum class OsFamily : uint8_t { macos = 0, windows = 1, ubuntu = 2, ios = 3, android = 4 };
inline constexpr uint8_t family_code(OsFamily family) { return static_cast<uint8_t>(family); }
// The phone families: touch gestures, activation on a single tap.
inline constexpr bool is_mobile(OsFamily family) {
  return family == OsFamily::ios || family == OsFamily::android;
}
std::optional<OsFamily> family_from_code(uint8_t code);
std::string_view to_string(OsFamily family);  // "macos" … "android"

// ASCII lower-cased, first rule that holds: "macos"/"mac", "windows",
// "ubuntu"/"linux", "ios", "android"; none otherwise.
std::optional<OsFamily> os_family_from_name(std::string_view name);

// The application that opens a file: "spreadsheet" (ods, csv, xlsx, xlsm),
// "database", "cadkit", "edakit", else "editor"; trailing slashes ignored.
std::string app_for_file(std::string_view path);

// ctrl/control 1, alt/option 2, shift 4, meta/cmd/super/command 8 after ASCII
// lower-casing; the first unknown name refuses with "unknown modifier <name>".
TextResult<uint8_t> parse_modifiers(const std::vector<std::string>& names);

// Pointer cursor kind for an interaction id: resize edges 3-6, drag 7 (8
// while captured), canvas 9, text fields 1, anything else 2.
uint8_t cursor_for_target(std::string_view interaction, bool captured);

// The title the family's shell shows for an application id, or none when
// the family does not offer it.
std::optional<std::string> app_entry(OsFamily family, std::string_view app_id);

}  // namespace zl::applications
