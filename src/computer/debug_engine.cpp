#include "computer/debug_engine.hpp"

namespace zl::debugger {

EngineFactory& engine_factory() {
  static EngineFactory factory = nullptr;
  return factory;
}

}  // namespace zl::debugger
