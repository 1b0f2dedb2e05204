#include "browser/browser_state.hpp"

#include <algorithm>
#include <array>

#include "browser/page_view.hpp"
#include "common/codec.hpp"
#include "common/json_reader.hpp"
#include "common/json_writer.hpp"
#include "kernel/run.hpp"

namespace zl::browser {
namespace {

SimError error(ErrorCode code, std::string message) {
  return SimError{code, std::move(message), {}};
}

// The element with this id anywhere in the page's element tree.
const Json* find_element(const Json& node, std::string_view id) {
  if (node.is_array()) {
    for (const Json& item : node) {
      if (const Json* found = find_element(item, id)) return found;
    }
    return nullptr;
  }
  if (!node.is_object()) return nullptr;
  const auto it = node.find("id");
  if (it != node.end() && it->is_string() && it->get_ref<const std::string&>() == id) return &node;
  for (const auto& [key, member] : node.items()) {
    if (member.is_structured()) {
      if (const Json* found = find_element(member, id)) return found;
    }
  }
  return nullptr;
}

std::string text_of(const Json& object, const char* key) {
  if (!object.is_object()) return "";
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// The form inputs of a page with their initial values.
void collect_inputs(const Json& node, std::map<std::string, std::string>& fields) {
  if (node.is_array()) {
    for (const Json& item : node) collect_inputs(item, fields);
    return;
  }
  if (!node.is_object()) return;
  if (text_of(node, "type") == "input") {
    const std::string id = text_of(node, "id");
    if (!id.empty()) fields.emplace(id, text_of(node, "value"));
  }
  for (const auto& [key, member] : node.items()) {
    if (member.is_structured()) collect_inputs(member, fields);
  }
}

// A response as a history entry: a page record when the body is one, else a
// page that shows the body as text.
HistoryEntry entry_from_response(std::string url, const protocol::HttpResponse& response) {
  HistoryEntry entry;
  entry.url = std::move(url);
  const std::string_view body(reinterpret_cast<const char*>(response.body.data()),
                              response.body.size());
  auto parsed = json::parse(body);
  if (parsed && parsed->is_object() && parsed->contains("elements")) {
    entry.page = std::move(*parsed);
  } else {
    Json elements = Json::array();
    elements.push_back(Json{{"type", "text"}, {"id", "body"}, {"text", std::string(body)}});
    entry.page = Json{{"version", 1}, {"title", ""}, {"elements", std::move(elements)}};
  }
  entry.title = text_of(entry.page, "title");
  return entry;
}

// Loads an entry as the tab's new current entry, dropping the forward history.
void push_entry(Tab& tab, HistoryEntry entry) {
  if (tab.position < tab.history.size()) {
    tab.history.resize(tab.position + 1);
  } else {
    tab.history.clear();
  }
  tab.fields.clear();
  collect_inputs(entry.page.is_object() ? entry.page.value("elements", Json::array()) : Json(),
                 tab.fields);
  tab.history.push_back(std::move(entry));
  tab.position = tab.history.size() - 1;
  tab.focused.reset();
  tab.scroll_y = 0;
  tab.scroll_x.clear();
}

Result<void> check_image(const RgbaImage& image) {
  const uint64_t bytes = uint64_t{image.width} * image.height * 4;
  if (image.width == 0 || image.height == 0 || image.rgba.size() != bytes ||
      bytes > k_max_image_bytes)
    return std::unexpected(error(ErrorCode::invalid, "invalid or oversized RGBA image"));
  return {};
}

constexpr std::array<int16_t, 11> k_zoom_steps = {50, 75, 85, 100, 115, 125,
                                                  150, 175, 200, 250, 300};

}  // namespace

const HistoryEntry* Tab::current() const {
  return position < history.size() ? &history[position] : nullptr;
}
HistoryEntry* Tab::current() { return position < history.size() ? &history[position] : nullptr; }

BrowserState BrowserState::make() {
  BrowserState state;
  state.tabs.emplace_back();
  return state;
}

const Tab* BrowserState::active_tab() const {
  return active < tabs.size() ? &tabs[active] : nullptr;
}
Tab* BrowserState::active_tab() { return active < tabs.size() ? &tabs[active] : nullptr; }

Result<void> fetch_page(Tab& tab, BrowseContext& context, const protocol::HttpRequest& request) {
  protocol::HttpResponse response =
      ZL_TRY(kernel::request_and_wait(context.kernel, context.machine, context.actor, request));
  push_entry(tab, entry_from_response(request.url, response));
  return {};
}

Result<void> BrowserState::navigate(BrowseContext& context, std::string_view url) {
  if (tabs.empty()) *this = make();
  active = std::min<uint64_t>(active, tabs.size() - 1);
  protocol::HttpRequest request{"GET", std::string(url), {}, {}};
  return fetch_page(tabs[active], context, request);
}

Result<void> BrowserState::back() {
  Tab* tab = active_tab();
  if (tab == nullptr || tab->position == 0 || tab->position >= tab->history.size())
    return std::unexpected(error(ErrorCode::not_found, "previous history entry"));
  tab->position -= 1;
  return {};
}

Result<void> BrowserState::forward() {
  Tab* tab = active_tab();
  if (tab == nullptr || tab->position + 1 >= tab->history.size())
    return std::unexpected(error(ErrorCode::not_found, "next history entry"));
  tab->position += 1;
  return {};
}

Result<void> BrowserState::reload(BrowseContext& context) {
  Tab* tab = active_tab();
  if (tab == nullptr || tab->current() == nullptr)
    return std::unexpected(error(ErrorCode::not_found, "current history entry"));
  const std::string url = tab->current()->url;
  protocol::HttpResponse response = ZL_TRY(kernel::request_and_wait(
      context.kernel, context.machine, context.actor, protocol::HttpRequest{"GET", url, {}, {}}));
  *tab->current() = entry_from_response(url, response);
  return {};
}

Result<void> BrowserState::click(BrowseContext& context, std::string_view element) {
  const Tab* tab = active_tab();
  const HistoryEntry* entry = tab == nullptr ? nullptr : tab->current();
  const Json* target = entry == nullptr ? nullptr : find_element(entry->page, element);
  if (target == nullptr) return std::unexpected(error(ErrorCode::not_found, "element " + std::string(element)));
  if (const std::string href = text_of(*target, "href"); !href.empty()) return navigate(context, href);
  if (const std::string form = text_of(*target, "form"); !form.empty()) return submit(context, form);
  if (text_of(*target, "type") == "input") {
    active_tab()->focused = std::string(element);
  }
  return {};
}

Result<void> BrowserState::submit(BrowseContext& context, std::string_view form) {
  Tab* tab = active_tab();
  const HistoryEntry* entry = tab == nullptr ? nullptr : tab->current();
  const Json* target = entry == nullptr ? nullptr : find_element(entry->page, form);
  if (target == nullptr || text_of(*target, "type") != "form")
    return std::unexpected(error(ErrorCode::not_found, "form"));
  std::string method = text_of(*target, "method");
  if (method.empty()) method = "POST";
  std::string url = text_of(*target, "action");
  if (url.empty()) url = entry->url;
  Json body = Json::object();
  for (const auto& [id, value] : tab->fields) body[id] = value;
  const std::string text = json::to_text(body);
  protocol::HttpRequest request{method, url, {{"content-type", "application/json"}},
                                std::vector<uint8_t>(text.begin(), text.end())};
  return fetch_page(*tab, context, request);
}

Result<void> BrowserState::press_key(BrowseContext& context, std::string_view key) {
  Tab* tab = active_tab();
  if (tab == nullptr || key != "Enter" || !tab->focused) return {};
  const HistoryEntry* entry = tab->current();
  if (entry == nullptr) return {};
  // Enter in an input submits the form that names it.
  const Json* input = find_element(entry->page, *tab->focused);
  if (input == nullptr) return {};
  const std::string form = text_of(*input, "form");
  if (form.empty()) return {};
  return submit(context, form);
}

Result<void> BrowserState::fill(std::string_view input, std::string_view text) {
  Tab* tab = active_tab();
  if (tab == nullptr) return std::unexpected(error(ErrorCode::not_found, "input " + std::string(input)));
  const auto it = tab->fields.find(std::string(input));
  if (it == tab->fields.end())
    return std::unexpected(error(ErrorCode::not_found, "input " + std::string(input)));
  it->second = std::string(text);
  tab->focused = std::string(input);
  return {};
}

void BrowserState::new_tab() {
  tabs.emplace_back();
  active = tabs.size() - 1;
}

Result<void> BrowserState::close_tab(uint64_t index) {
  if (index >= tabs.size()) return std::unexpected(error(ErrorCode::not_found, "tab"));
  tabs.erase(tabs.begin() + static_cast<ptrdiff_t>(index));
  if (tabs.empty()) tabs.emplace_back();
  if (index < active) active -= 1;
  active = std::min<uint64_t>(active, tabs.size() - 1);
  return {};
}

Result<int16_t> BrowserState::zoom(std::string_view step) {
  const Tab* tab = active_tab();
  const HistoryEntry* entry = tab == nullptr ? nullptr : tab->current();
  if (entry == nullptr) return std::unexpected(error(ErrorCode::invalid, "no page to zoom"));
  const std::string host = url_host(entry->url);
  const auto stored = zoom_levels.find(host);
  const int16_t now = stored == zoom_levels.end() ? 100 : static_cast<int16_t>(stored->second);
  int16_t next = now;
  if (step == "in") {
    for (int16_t s : k_zoom_steps) {
      if (s > now) {
        next = s;
        break;
      }
    }
  } else if (step == "out") {
    for (auto it = k_zoom_steps.rbegin(); it != k_zoom_steps.rend(); ++it) {
      if (*it < now) {
        next = *it;
        break;
      }
    }
  } else if (step == "reset") {
    next = 100;
  } else {
    return std::unexpected(error(ErrorCode::invalid, "unknown zoom step " + std::string(step)));
  }
  if (next == 100) {
    zoom_levels.erase(host);
  } else {
    zoom_levels[host] = static_cast<uint16_t>(next);
  }
  return next;
}

std::pair<std::string, std::string> BrowserState::fingerprint_texts() const {
  json::Writer contents;
  contents.begin_array();
  for (const Tab& tab : tabs) {
    contents.begin_object();
    contents.key("history");
    json::Codec<std::vector<HistoryEntry>>::write(contents, tab.history);
    contents.key("focused");
    json::Codec<std::optional<std::string>>::write(contents, tab.focused);
    contents.key("position");
    contents.u64(tab.position);
    contents.key("fields");
    json::Codec<std::map<std::string, std::string>>::write(contents, tab.fields);
    contents.end_object();
  }
  contents.u64(active);
  contents.end_array();
  json::Writer scrolls;
  scrolls.begin_array();
  for (const Tab& tab : tabs) scrolls.i64(tab.scroll_y);
  scrolls.end_array();
  return {contents.take(), scrolls.take()};
}

Result<void> type_text(BrowserState& browser, std::string_view text) {
  Tab* tab = browser.active_tab();
  if (tab == nullptr || !tab->focused) return std::unexpected(error(ErrorCode::invalid, "no focused input"));
  tab->fields[*tab->focused] += std::string(text);
  return {};
}

Result<void> validate_checkpoint(const BrowserState& browser) {
  uint64_t total = 0;
  for (const auto& [source, image] : browser.image_cache) {
    ZL_TRY(check_image(image));
    total += image.rgba.size();
  }
  if (total > k_image_cache_budget)
    return std::unexpected(error(ErrorCode::invalid, "image cache exceeds budget"));
  for (const Tab& tab : browser.tabs) {
    for (const HistoryEntry& entry : tab.history) {
      for (const auto& [source, image] : entry.images) ZL_TRY(check_image(image));
    }
  }
  return {};
}

}  // namespace zl::browser
