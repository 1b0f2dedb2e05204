#include "applications/app_instance.hpp"

namespace zl::applications {
namespace {

// The module serving a kind, as a page-serving module. A registered module
// without the page interface cannot serve instances.
Result<const AppModule*> page_module(const ApplicationModules& modules, std::string_view kind) {
  const auto it = modules.find(std::string(kind));
  if (it == modules.end() || it->second == nullptr)
    return std::unexpected(
        SimError{ErrorCode::unknown_application, "unregistered application " + std::string(kind), {}});
  const auto* module = dynamic_cast<const AppModule*>(it->second.get());
  if (module == nullptr)
    return std::unexpected(
        SimError{ErrorCode::unknown_application, "unregistered application " + std::string(kind), {}});
  return module;
}

Result<const AppModule*> instance_module(const RegisteredApplications& registered,
                                         const ApplicationModules& modules, std::string_view id) {
  const auto it = registered.instances.find(std::string(id));
  if (it == registered.instances.end())
    return std::unexpected(SimError{ErrorCode::not_found, "app instance", {}});
  const AppModule* module = ZL_TRY(page_module(modules, it->second.kind));
  if (module->version() != it->second.version)
    return std::unexpected(SimError{ErrorCode::invalid, "app module version mismatch", {}});
  return module;
}

}  // namespace

Result<void> create_app_instance(RegisteredApplications& registered,
                                 const ApplicationModules& modules, std::string_view kind,
                                 std::string_view id, const Json& initial,
                                 const AppContext& context) {
  if (id.empty() || registered.instances.contains(std::string(id)))
    return std::unexpected(SimError{ErrorCode::invalid, "empty or duplicate app instance", {}});
  const AppModule* module = ZL_TRY(page_module(modules, kind));
  Json state = ZL_TRY(module->init(initial, context));
  ZL_TRY(module->render(state, context));
  registered.instances.emplace(std::string(id),
                               AppInstance{std::string(kind), module->version(), std::move(state)});
  return {};
}

Result<std::vector<ModuleEffect>> dispatch_app_event(RegisteredApplications& registered,
                                                     const ApplicationModules& modules,
                                                     std::string_view id, const AppContext& context,
                                                     const AppEvent& event) {
  const AppModule* module = ZL_TRY(instance_module(registered, modules, id));
  AppInstance& instance = registered.instances.at(std::string(id));
  // The module works on a copy so that a failure leaves the stored state as it was.
  Json state = instance.state;
  std::vector<ModuleEffect> effects = ZL_TRY(module->handle_event(state, context, event));
  ZL_TRY(module->render(state, context));
  instance.state = std::move(state);
  return effects;
}

Result<Json> instance_page(const RegisteredApplications& registered,
                           const ApplicationModules& modules, std::string_view id,
                           const AppContext& context) {
  const AppModule* module = ZL_TRY(instance_module(registered, modules, id));
  return module->render(registered.instances.at(std::string(id)).state, context);
}

}  // namespace zl::applications
