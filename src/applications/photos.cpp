#include "applications/photos.hpp"

namespace zl::apps::photos {

applications::AppEffects listing_effects(const applications::NativeApp& /*viewer*/,
                                         uint64_t /*window*/) {
  // The viewer keeps no folder view of its own yet, so a listing asks for nothing more.
  return {};
}

}  // namespace zl::apps::photos
