#include "map/clip.hpp"

#include <vector>

namespace zl::map {

namespace {

struct WidePoint {
  int64_t x;
  int64_t y;
  bool operator==(const WidePoint&) const = default;
};

enum class Edge { left, right, top, bottom };

bool inside(const WidePoint& p, Edge edge, int64_t bound) {
  switch (edge) {
    case Edge::left:
      return p.x >= bound;
    case Edge::right:
      return p.x <= bound;
    case Edge::top:
      return p.y >= bound;
    case Edge::bottom:
      return p.y <= bound;
  }
  return false;
}

// The point where p..c crosses the boundary line. Coordinates are 32-bit
// values (or crossings between them), so the product is formed in 128 bits
// where it cannot overflow; the quotient lies between p and c again.
WidePoint crossing(const WidePoint& p, const WidePoint& c, Edge edge, int64_t bound) {
  const bool vertical = edge == Edge::left || edge == Edge::right;
  const int64_t pa = vertical ? p.x : p.y, ca = vertical ? c.x : c.y;
  const int64_t po = vertical ? p.y : p.x, co = vertical ? c.y : c.x;
  const auto other = static_cast<int64_t>(po + __int128{bound - pa} * (co - po) / (ca - pa));
  return vertical ? WidePoint{bound, other} : WidePoint{other, bound};
}

std::vector<WidePoint> clip_pass(const std::vector<WidePoint>& in, Edge edge, int64_t bound) {
  std::vector<WidePoint> out;
  if (in.empty()) return out;
  out.reserve(in.size() + 2);
  WidePoint p = in.back();
  for (const WidePoint& c : in) {
    const bool c_in = inside(c, edge, bound);
    const bool p_in = inside(p, edge, bound);
    if (c_in) {
      if (!p_in) out.push_back(crossing(p, c, edge, bound));
      out.push_back(c);
    } else if (p_in) {
      out.push_back(crossing(p, c, edge, bound));
    }
    p = c;
  }
  return out;
}

}  // namespace

Polygon clip_polygon(const Polygon& polygon, uint32_t width, uint32_t height) {
  std::vector<WidePoint> points;
  points.reserve(polygon.size());
  for (const MapPoint& p : polygon) points.push_back({p.x, p.y});
  points = clip_pass(points, Edge::left, 0);
  points = clip_pass(points, Edge::right, width);
  points = clip_pass(points, Edge::top, 0);
  points = clip_pass(points, Edge::bottom, height);

  Polygon out;
  out.reserve(points.size());
  for (const WidePoint& p : points) {
    const MapPoint q{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
    if (out.empty() || !(out.back() == q)) out.push_back(q);
  }
  if (out.size() > 1 && out.back() == out.front()) out.pop_back();
  return out;
}

}  // namespace zl::map
