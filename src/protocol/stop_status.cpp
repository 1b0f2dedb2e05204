#include "protocol/stop_status.hpp"

namespace zl::protocol {

namespace {

struct StatusText {
  std::string operator()(const stop::Entry&) const { return "Paused on entry"; }
  std::string operator()(const stop::Breakpoint&) const { return "Paused on breakpoint"; }
  std::string operator()(const stop::Step&) const { return "Paused on step"; }
  std::string operator()(const stop::Pause&) const { return "Paused"; }
  std::string operator()(const stop::Exception& e) const {
    return "Paused on exception: " + e.text;
  }
  std::string operator()(const stop::Exited& e) const {
    return "Exited with code " + std::to_string(e.code);
  }
};

}  // namespace

std::string Stopped::status_text() const {
  return std::visit(StatusText{}, static_cast<const variant&>(*this));
}

}  // namespace zl::protocol
