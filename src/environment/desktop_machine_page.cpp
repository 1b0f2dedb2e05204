#include "environment/desktop_machine_page.hpp"

#include "applications/app_content.hpp"
#include "environment/session.hpp"

namespace zl::desktop_extensions {

namespace {

Json titled_page(std::string title, Json elements = Json::array()) {
  Json page = Json::object();
  page["version"] = 1;
  page["title"] = std::move(title);
  page["elements"] = std::move(elements);
  return page;
}

std::string text_member(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void fill_elements(Json& elements, const std::map<std::string, std::string>& fields) {
  if (!elements.is_array()) return;
  for (Json& element : elements) {
    if (!element.is_object()) continue;
    const std::string kind = text_member(element, "kind");
    if (kind == "input") {
      const auto value = fields.find(text_member(element, "id"));
      if (value != fields.end()) element["value"] = value->second;
    } else if (kind == "form" || kind == "group") {
      const auto children = element.find("children");
      if (children != element.end()) fill_elements(*children, fields);
    }
  }
}

}  // namespace

void fill_page_inputs(Json& page, const std::map<std::string, std::string>& fields) {
  if (!page.is_object()) return;
  const auto elements = page.find("elements");
  if (elements != page.end()) fill_elements(*elements, fields);
}

Json machine_page(const environment::MachineSession& session) {
  if (session.custom_page) return *session.custom_page;
  if (session.browser_visible) {
    const browser::Tab* tab = session.browser.active_tab();
    const browser::HistoryEntry* entry = tab != nullptr ? tab->current() : nullptr;
    if (entry == nullptr) return titled_page("Browser");
    Json page = entry->page;
    fill_page_inputs(page, tab->fields);
    return page;
  }
  if (!session.desktop.windows.empty()) return app_content::desktop_page(session.desktop);
  if (session.terminal.is_null()) return titled_page("Terminal");
  Json text = Json::object();
  text["kind"] = "text";
  text["id"] = "terminal-output";
  text["text"] = text_member(session.terminal, "stdout") + text_member(session.terminal, "stderr");
  return titled_page("Terminal", Json::array({std::move(text)}));
}

}  // namespace zl::desktop_extensions
