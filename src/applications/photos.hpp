#pragma once
// The photo viewer's reaction to a folder listing it asked for.

#include <cstdint>

#include "applications/app_effect.hpp"
#include "applications/native_app.hpp"

namespace zl::apps::photos {

// Follow-up effects for a listing the photo viewer just received: it loads
// the first image of the listing it has not shown yet.
applications::AppEffects listing_effects(const applications::NativeApp& viewer, uint64_t window);

}  // namespace zl::apps::photos
