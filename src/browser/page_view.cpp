#include "browser/page_view.hpp"

#include <algorithm>
#include <vector>

namespace zl::browser {
namespace {

constexpr uint32_t k_line_height = 22;
constexpr scene::Color k_paper{255, 255, 255, 255};
constexpr scene::Color k_ink{20, 20, 20, 255};

// The readable texts of the element tree with the element ids they belong to.
void collect(const Json& node, std::vector<std::pair<std::string, std::string>>& out) {
  if (node.is_array()) {
    for (const Json& item : node) collect(item, out);
    return;
  }
  if (!node.is_object()) return;
  std::string id;
  if (const auto it = node.find("id"); it != node.end() && it->is_string()) id = it->get<std::string>();
  for (const char* key : {"title", "text", "label", "value"}) {
    const auto it = node.find(key);
    if (it != node.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
      out.emplace_back(id, it->get<std::string>());
  }
  for (const auto& [key, member] : node.items()) {
    if (member.is_structured()) collect(member, out);
  }
}

int32_t scale(int64_t v, uint32_t zoom) {
  return static_cast<int32_t>(std::clamp<int64_t>(v * zoom / 100, INT32_MIN, INT32_MAX));
}

}  // namespace

scene::Scene layout_page(const Json& page, const std::map<std::string, RgbaImage>& /*images*/,
                         uint32_t width, uint32_t height) {
  scene::Scene out;
  out.width = std::max<uint32_t>(width, 1);
  out.height = std::max<uint32_t>(height, 1);
  out.background = k_paper;
  scene::SceneNode base;
  base.id = 1;
  base.bounds = scene::IntRect{0, 0, out.width, out.height};
  base.primitive = scene::Box{k_paper, std::nullopt, 0};
  out.nodes.push_back(std::move(base));
  std::vector<std::pair<std::string, std::string>> texts;
  if (page.is_object()) {
    if (const auto it = page.find("elements"); it != page.end()) collect(*it, texts);
  }
  int32_t y = 8;
  for (auto& [id, text] : texts) {
    if (y >= static_cast<int64_t>(out.height)) break;
    scene::SceneNode node;
    node.id = out.nodes.size() + 1;
    // A text of several lines gets a line of height for each, so none is cut.
    const auto lines = static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n') +
                                             (text.empty() || text.back() != '\n' ? 1 : 0));
    const uint32_t height = k_line_height * std::clamp<uint32_t>(lines, 1, 256);
    node.bounds = scene::IntRect{12, y, out.width > 24 ? out.width - 24 : 1, height};
    node.semantic = scene::Semantic{"text", text, std::nullopt, false, false};
    if (!id.empty()) node.interaction = "page:" + id;
    node.primitive = scene::UiText{std::move(text), k_ink, 14, false, scene::Lang::none};
    out.nodes.push_back(std::move(node));
    y += static_cast<int32_t>(height);
  }
  return out;
}

scene::Scene tab_scene(const BrowserState& browser, uint32_t width, uint32_t height) {
  width = std::max<uint32_t>(width, 1);
  height = std::max<uint32_t>(height, 1);
  const Tab* tab = browser.active_tab();
  const HistoryEntry* entry = tab == nullptr ? nullptr : tab->current();
  if (entry == nullptr) {
    scene::Scene empty;
    empty.width = width;
    empty.height = height;
    return empty;
  }
  const uint32_t zoom = std::max<uint16_t>(zoom_percent(browser), 1);
  const uint32_t lw = static_cast<uint32_t>(std::max<uint64_t>(uint64_t{width} * 100 / zoom, 1));
  const uint32_t lh = static_cast<uint32_t>(std::max<uint64_t>(uint64_t{height} * 100 / zoom, 1));
  scene::Scene laid = layout_page(entry->page, entry->images, lw, lh);
  laid.width = width;
  laid.height = height;
  if (zoom != 100) {
    for (scene::SceneNode& node : laid.nodes) {
      node.bounds.x = scale(node.bounds.x, zoom);
      node.bounds.y = scale(node.bounds.y, zoom);
      node.bounds.width = static_cast<uint32_t>(uint64_t{node.bounds.width} * zoom / 100);
      node.bounds.height = static_cast<uint32_t>(uint64_t{node.bounds.height} * zoom / 100);
    }
  }
  return laid;
}

uint16_t zoom_percent(const BrowserState& browser) {
  const Tab* tab = browser.active_tab();
  const HistoryEntry* entry = tab == nullptr ? nullptr : tab->current();
  if (entry == nullptr) return 100;
  const auto it = browser.zoom_levels.find(url_host(entry->url));
  return it == browser.zoom_levels.end() ? 100 : it->second;
}

std::string url_host(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return "";
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  return std::string(rest);
}

}  // namespace zl::browser
