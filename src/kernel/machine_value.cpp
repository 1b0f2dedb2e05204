#include "kernel/machine_value.hpp"

#include "common/codec.hpp"

// The machine's value forms are the parse of its records' own JSON text,
// described once with the records themselves.

namespace zl::kernel {

Json vfs_to_value(const computer::Vfs& vfs) { return json::to_json(vfs); }

Json processes_to_value(const computer::ProcessTable& table) { return json::to_json(table); }

Json packages_to_value(const computer::PackageManager& packages) { return json::to_json(packages); }

Json hardware_to_value(const computer::Hardware& h) { return json::to_json(h); }

void session_to_value(Json& object, const std::optional<computer::RuntimeSession>& session) {
  object["session"] = session ? json::to_json(*session) : Json(nullptr);
}

void debug_table_to_value(Json& object, const computer::DebugTable& table) {
  object["debug"] = json::to_json(table);
}

void breakpoints_to_value(Json& object, std::string_view key,
                          std::span<const debugger::Breakpoint> points) {
  Json list = Json::array();
  for (const debugger::Breakpoint& b : points) {
    Json entry = Json{{"path", b.path}, {"line", b.line}, {"enabled", b.enabled}};
    if (b.condition) entry["condition"] = *b.condition;
    list.push_back(std::move(entry));
  }
  object[std::string(key)] = std::move(list);
}

void exception_filters_to_value(Json& object, std::string_view key, bool uncaught, bool raised) {
  object[std::string(key)] = Json{{"uncaught", uncaught}, {"raised", raised}};
}

Json computer_to_value(const computer::Computer& m) { return json::to_json(m); }

Json computers_to_value(const std::map<std::string, Cow<computer::Computer>>& computers) {
  return json::to_json(computers);
}

std::string home_dir(const computer::Computer& machine) {
  const auto home = machine.env.find("HOME");
  std::string dir = home != machine.env.end() ? home->second : "/home/" + machine.user;
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace zl::kernel
