#include "applications/window.hpp"

#include <algorithm>

#include "common/codec.hpp"

namespace zl::applications {
namespace {
constexpr std::string_view k_zones[] = {"left", "right", "full"};
}

bool Scroll::set_offset(std::string_view pane, int32_t offset) {
  if (reveal && *reveal == pane) reveal.reset();
  const int32_t value = std::max(offset, 0);
  const auto it = offsets.find(std::string(pane));
  // A pane never scrolled sits at 0; storing 0 for it changes nothing.
  if (it == offsets.end()) {
    if (value == 0) return false;
    offsets.emplace(std::string(pane), value);
    return true;
  }
  if (it->second == value) return false;
  it->second = value;
  return true;
}

std::string_view to_string(SnapZone zone) { return k_zones[static_cast<size_t>(zone)]; }

bool json_read(json::Reader& r, SnapZone& out) {
  std::string text;
  if (!r.read_string(text)) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (k_zones[i] == text) {
      out = static_cast<SnapZone>(i);
      return true;
    }
  }
  return r.fail(json::unknown_variant_message(text, {"left", "right", "full"}));
}
void json_write(json::Writer& w, const SnapZone& v) { w.string(to_string(v)); }
std::string_view json_expecting(const SnapZone*) { return "enum SnapZone"; }

}  // namespace zl::applications
