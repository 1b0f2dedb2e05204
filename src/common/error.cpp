#include "common/error.hpp"

namespace zl {

void panic(std::string message) { throw Panic{std::move(message)}; }

}  // namespace zl
