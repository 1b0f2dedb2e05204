#pragma once
// Small readers shared by the action interpreter, the desktop layer and the
// scene builder: scroll amounts and modifier keys of an action payload, the
// sentence an application shows for a failed file operation, and the
// standard folders present under a home directory.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "common/json.hpp"

namespace zl::applications {
enum class OsFamily : uint8_t;
}

namespace zl::computer {
struct Computer;
}

namespace zl::environment::inline core {

// The answer of a touch-gesture query that names a shell target.
Result<std::optional<std::string>> gesture_target(std::string_view target);

// A scroll amount ("delta_x" or "delta_y") clamped to -100000..100000; a
// missing, non-integral or unreadable member gives 0.
int64_t payload_delta(const Json& payload, std::string_view key);

// Whether the payload's "modifiers" array lists `name`, ignoring ASCII case.
bool read_modifiers(const Json& payload, std::string_view name);

// The sentence an application shows when a file operation failed with this
// error.
std::string file_error_text(SimError error);

// The standard home folders of a desktop family, in order; none for the
// phone families.
std::span<const std::string_view> standard_folder_names(applications::OsFamily family);

// The family's standard folders that exist as directories under `home` on
// the machine, in the family's order.
std::vector<std::string> home_folders(applications::OsFamily family, std::string_view home,
                                      const computer::Computer& computer);

}  // namespace zl::environment::inline core
