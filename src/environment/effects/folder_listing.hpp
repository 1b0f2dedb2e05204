#pragma once
// Folder listings for file-manager tabs and application folder views, and
// recursive folder walks for file trees and quick-open lists. Both read the
// machine's file system directly with the rights of the machine's user and
// journal nothing.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "applications/app_effect.hpp"
#include "applications/app_state.hpp"
#include "applications/text_result.hpp"
#include "common/error.hpp"
#include "environment/effects/effect_runner.hpp"

namespace zl::computer {
struct Computer;
}

namespace zl::environment::effects {

// A walk stops once it holds more than this many paths less one.
inline constexpr size_t k_walk_limit = 4001;

enum class ListingFailure : uint8_t {
  access_denied,  // read or search refused: "folder access denied"
  not_found,      // not readable as a directory: "folder not found"
};
std::string_view to_string(ListingFailure failure);

// The machine's home: its "HOME" variable when set, else "/home/<user>".
std::string machine_home(const computer::Computer& computer);

// One row per entry of the folder, in the file system's order; entries of
// the home trash carry the path they were trashed from.
std::expected<std::vector<applications::FileRow>, ListingFailure> list_folder(
    const computer::Computer& computer, std::string_view path);

// The paths below the folder relative to it, directories ending in "/",
// depth first in name order, `depth` levels deep (0 and 1: the folder's own
// entries), never below "node_modules" or ".git", at most 4001 paths.
applications::TextResult<std::vector<std::string>> walk_folder(const computer::Computer& computer,
                                                               std::string_view path,
                                                               uint32_t depth);

Result<void> carry_out(EffectRun& run, applications::effect::ListFolder effect);
Result<void> carry_out(EffectRun& run, applications::effect::WalkFolder effect);

}  // namespace zl::environment::effects
