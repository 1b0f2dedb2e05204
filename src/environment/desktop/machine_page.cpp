#include "environment/desktop/machine_page.hpp"

#include "applications/app_content.hpp"
#include "environment/core/action_errors.hpp"
#include "environment/core/session.hpp"
#include "environment/core/world.hpp"
#include "protocol/service.hpp"

namespace zl::environment::desktop {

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

namespace {

// Application module pages are rendered by the application host, which this
// world does not carry yet: every check up to the rendering runs.
Result<Json> instance_page(const EnvironmentWorld& world, const MachineSession& session,
                           const std::string& instance) {
  const auto found = session.registered.instances.find(instance);
  if (found == session.registered.instances.end())
    return fail(ErrorCode::not_found, "app instance");
  const auto module = ZL_TRY(registry::application(world.registry, found->second.kind));
  if (module->version() != found->second.version)
    return fail(ErrorCode::invalid, "app module version mismatch");
  return fail(ErrorCode::unsupported, "application module pages are not available");
}

}  // namespace

Result<Json> active_app_page(const EnvironmentWorld& world, std::string_view /*actor*/,
                             std::string_view /*machine*/, const MachineSession& session) {
  if (!session.active_app) return machine_page(session);
  auto page = instance_page(world, session, *session.active_app);
  if (!page) return std::unexpected(action_error(std::move(page.error())));
  return page;
}

}  // namespace zl::environment::desktop
