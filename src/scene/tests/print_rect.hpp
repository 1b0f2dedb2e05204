#pragma once
// Readable rectangles in test failure messages.

#include <ostream>

#include "scene/scene.hpp"

namespace zl::scene {

inline void PrintTo(const IntRect& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

}  // namespace zl::scene
