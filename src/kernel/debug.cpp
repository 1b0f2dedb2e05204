#include "kernel/debug.hpp"

#include <type_traits>
#include <variant>

#include "kernel/journal.hpp"
#include "kernel/machine_value.hpp"

namespace zl::kernel {

Json debug_request_to_value(const debugger::DebugRequest& request) {
  using R = debugger::DebugRequest;
  Json data = Json::object();
  data["request"] = std::string(request.name());
  std::visit(
      [&data](const auto& r) {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, R::Launch>) {
          data["kind"] = r.kind;
          data["program"] = r.program;
          data["cwd"] = r.cwd;
          data["args"] = r.args;
          data["stop_on_entry"] = r.stop_on_entry;
          breakpoints_to_value(data, "breakpoints", r.breakpoints);
          exception_filters_to_value(data, "exceptions", r.exceptions.uncaught,
                                     r.exceptions.raised);
        } else {
          data["session"] = r.session;
          if constexpr (std::is_same_v<T, R::Breakpoints>) {
            data["path"] = r.path;
            breakpoints_to_value(data, "points", r.points);
          } else if constexpr (std::is_same_v<T, R::Exceptions>) {
            exception_filters_to_value(data, "filters", r.filters.uncaught, r.filters.raised);
          } else if constexpr (std::is_same_v<T, R::Resume>) {
            data["step"] = std::string(debugger::to_string(r.step));
          } else if constexpr (std::is_same_v<T, R::Variables>) {
            data["reference"] = r.reference;
          } else if constexpr (std::is_same_v<T, R::Evaluate>) {
            data["frame"] = r.frame;
            data["expression"] = r.expression;
            data["context"] = r.context;
          }
        }
      },
      request.value);
  return data;
}

Result<debugger::DebugAnswer> debug_request(Kernel& kernel, std::string_view machine,
                                            std::string_view actor,
                                            const debugger::DebugRequest& request) {
  journal_append(kernel, "debug.request", std::string(machine), std::string(actor),
                 debug_request_to_value(request));
  const uint64_t now = kernel.state->clock.tick;
  computer::Computer* m = ZL_TRY(find_computer_mut(kernel, machine));
  const std::vector<const debugger::DebugAdapter*> adapters = debugger::installed_adapters();
  return debugger::handle_request(*m, adapters, now, request);
}

}  // namespace zl::kernel
