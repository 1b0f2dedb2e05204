#include "applications/app_content.hpp"

#include <algorithm>

#include "applications/window_input.hpp"

namespace zl::app_content {
namespace {

using applications::Window;

constexpr uint32_t k_line_height = 18;
constexpr scene::Color k_paper{255, 255, 255, 255};
constexpr scene::Color k_ink{32, 32, 32, 255};
constexpr scene::Color k_console{24, 24, 28, 255};
constexpr scene::Color k_console_ink{230, 230, 230, 255};

void push_text(scene::Scene& out, int32_t y, std::string text, scene::Color color) {
  scene::SceneNode node;
  node.id = out.nodes.size() + 1;
  node.bounds = scene::IntRect{8, y, out.width > 16 ? out.width - 16 : 1, k_line_height};
  node.primitive = scene::UiText{std::move(text), color, 13, false, scene::Lang::none};
  out.nodes.push_back(std::move(node));
}

// The lines of a text, split at line feeds.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    lines.emplace_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Readable texts of a JSON tree, depth first: an object's title, text, label
// and value first, then every member in key order.
void collect_texts(const Json& value, std::vector<std::string>& texts) {
  if (value.is_array()) {
    for (const Json& item : value) collect_texts(item, texts);
    return;
  }
  if (!value.is_object()) return;
  for (const char* key : {"title", "text", "label", "value"}) {
    const auto it = value.find(key);
    if (it == value.end() || !it->is_string()) continue;
    const std::string& text = it->get_ref<const std::string&>();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    if (!texts.empty() && texts.back() == text) continue;
    texts.push_back(text);
  }
  for (const auto& [key, member] : value.items()) collect_texts(member, texts);
}

}  // namespace

scene::Scene render_window_content(const Window& window, const ContentContext& context,
                                   const applications::Scroll& /*scroll*/) {
  scene::Scene out;
  out.width = std::max<uint32_t>(context.content_width, 1);
  out.height = std::max<uint32_t>(context.content_height, 1);
  const bool console = std::holds_alternative<applications::Terminal>(window.state);
  out.background = console ? k_console : k_paper;
  scene::SceneNode base;
  base.id = 1;
  base.bounds = scene::IntRect{0, 0, out.width, out.height};
  base.primitive = scene::Box{out.background, std::nullopt, 0};
  base.window = window.id;
  out.nodes.push_back(std::move(base));

  std::vector<std::string> lines;
  if (const auto* term = std::get_if<applications::Terminal>(&window.state)) {
    for (const auto& entry : term->transcript) {
      lines.push_back(entry.prompt + " " + entry.command);
      for (auto& l : split_lines(entry.stdout_text + entry.stderr_text)) {
        if (!l.empty()) lines.push_back(std::move(l));
      }
    }
    lines.push_back(term->prompt + " " + term->input);
  } else if (const auto* editor = std::get_if<applications::Editor>(&window.state)) {
    lines = split_lines(editor->text);
  } else if (const auto* files = std::get_if<applications::Files>(&window.state)) {
    if (const auto* tab = applications::active_tab(*files)) {
      for (const auto& row : tab->entries) lines.push_back(row.entry);
    }
  } else if (const auto* native = std::get_if<applications::NativeApp>(&window.state)) {
    lines.push_back(native->display_name(context.family));
    const std::string detail = native->detail_text();
    if (!detail.empty()) lines.push_back(detail);
  }
  // A terminal shows its newest lines, the others their first ones.
  const size_t fit = std::max<size_t>(out.height / k_line_height, 1);
  size_t first = 0;
  if (console && lines.size() > fit) first = lines.size() - fit;
  for (size_t i = first; i < lines.size() && i - first < fit; ++i) {
    push_text(out, static_cast<int32_t>((i - first) * k_line_height), lines[i],
              console ? k_console_ink : k_ink);
    out.nodes.back().window = window.id;
  }
  return out;
}

Json desktop_page(const applications::DesktopState& desktop) {
  Json elements = Json::array();
  if (desktop.focused) {
    if (auto page = applications::window_content_page(desktop, *desktop.focused)) {
      if (page->contains("elements")) elements = (*page)["elements"];
    }
  }
  return Json{{"version", 1}, {"title", "Desktop"}, {"elements", std::move(elements)}};
}

std::string page_text(const Json& page) {
  std::vector<std::string> texts;
  if (page.is_object()) {
    const auto it = page.find("elements");
    if (it != page.end()) collect_texts(*it, texts);
  }
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += '\n';
    out += texts[i];
  }
  return out;
}

uint32_t home_page_count(applications::OsFamily /*family*/, const std::vector<std::string>& /*apps*/,
                         uint32_t /*width*/, uint32_t /*height*/) {
  // Every launcher fits on one home screen until the phone shells lay out pages.
  return 1;
}

}  // namespace zl::app_content
