#include "map/streets.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "common/ascii.hpp"
#include "map/text.hpp"

namespace zl::map {

namespace {

constexpr std::array<std::string_view, 9> k_major = {
    "ave", "way", "hwy", "blvd", "pkwy", "avenue", "highway", "parkway", "boulevard"};
constexpr std::array<std::string_view, 13> k_minor = {
    "st", "rd", "dr", "pl", "ln", "ct", "row", "road", "lane", "drive", "place", "court", "street"};

constexpr int32_t k_street_width = 6;
constexpr int32_t k_coarse_street_width = 3;

}  // namespace

bool is_major_street(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && !is_ascii_alnum(text[end - 1])) --end;
  size_t begin = end;
  while (begin > 0 && is_ascii_alnum(text[begin - 1])) --begin;
  const std::string word = ascii_lower(text.substr(begin, end - begin));
  if (std::ranges::find(k_major, word) != k_major.end()) return true;
  if (std::ranges::find(k_minor, word) != k_minor.end()) return false;
  unsigned char parity = 0;
  for (char c : text) parity ^= static_cast<unsigned char>(c);
  return parity % 2 == 0;
}

StreetItems street_items(const MapView& view, const Projection& projection, const Coast& coast,
                         bool with_labels) {
  StreetItems out;
  out.streets.width = with_labels ? k_street_width : k_coarse_street_width;
  const Wide width = projection.width(), height = projection.height();
  std::set<std::string, std::less<>> made;
  int64_t high_labels = 0;  // street labels so far whose y is below 103
  for (const MapPlace& place : view.places) {
    const std::string_view text = trim_white_space(place.street);
    if (text.empty() || made.contains(text)) continue;
    MapStreet street{std::string(text), {}};
    std::optional<MapLabel> label;
    const auto n = static_cast<int64_t>(out.labels.size());
    if (!is_major_street(text)) {
      // East-west, on the 1500-unit row nearest the place.
      const Wide lat = floor_div(Wide{place.lat} + 750, 1500) * 1500;
      const int32_t y = projection.y(lat);
      if (projection.raw_y(lat) < 0 || y >= height) continue;
      const int32_t xs = std::max(projection.x(coast.at(lat)), 0);
      if (xs >= width) continue;
      street.points = {{xs, y}, {to_pixel(width), y}};
      if (with_labels) {
        const int64_t x = std::max<int64_t>(xs + 10 + 90 * (n % 3), 6);
        label = MapLabel{street.name, static_cast<int32_t>(x), y - k_street_width / 2 - 10, false,
                         true};
      }
    } else {
      // North-south, on the 2200-unit column nearest the place, from the
      // first row near the top that is on land down to the bottom edge.
      const Wide lon = floor_div(Wide{place.lon} + 1100, 2200) * 2200;
      const int32_t x = projection.x(lon);
      if (projection.raw_x(lon) < 0 || x >= width) continue;
      const Wide top = floor_div(Wide{view.view.max_lat} + 750, 1500) * 1500;
      Wide lat = top + 3000;
      while (lat > top - 57000 && !(coast.at(lat) < lon)) lat -= 1500;
      const int32_t yt = std::max(projection.y(lat), 0);
      street.points = {{x, yt}, {x, to_pixel(height)}};
      if (with_labels) {
        const int64_t y = std::max<int64_t>(yt + 6 + 12 * (high_labels % 4), 6);
        label =
            MapLabel{street.name, x + k_street_width / 2 + 3, static_cast<int32_t>(y), false, true};
      }
    }
    made.insert(street.name);
    out.streets.streets.push_back(std::move(street));
    if (label) {
      if (label->y < 103) ++high_labels;
      out.labels.push_back(std::move(*label));
    }
  }
  return out;
}

}  // namespace zl::map
