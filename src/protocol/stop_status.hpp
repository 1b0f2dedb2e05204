#pragma once
// The debugger's stop events and the status line the code editor shows.

#include <cstdint>
#include <string>
#include <variant>

namespace zl::protocol {

namespace stop {
struct Entry {};
struct Breakpoint {};
struct Step {};
struct Pause {};
struct Exception {
  std::string text;
};
struct Exited {
  int32_t code = 0;
};
}  // namespace stop

struct Stopped : std::variant<stop::Entry, stop::Breakpoint, stop::Step, stop::Pause,
                              stop::Exception, stop::Exited> {
  using variant::variant;
  // "Paused on entry", ..., "Exited with code <code>".
  std::string status_text() const;
};

}  // namespace zl::protocol
