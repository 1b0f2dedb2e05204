#pragma once
// The file access that the machine's SQL shell borrows for one run: it
// keeps no handles of its own and reads and writes database and script
// files through this object, as the machine's user, at the run's start time.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "computer/computer.hpp"

namespace zl::textutils {

class SqlFileAccess {
 public:
  SqlFileAccess(computer::Computer& machine, uint64_t now) : machine_(machine), now_(now) {}

  // The file's bytes; nullopt when the path leads nowhere (the shell then
  // treats the file as absent); or the file-system error's display text.
  std::expected<std::optional<computer::Bytes>, std::string> read_file(std::string_view path) const;
  // Creates or replaces the file; the error's display text on failure.
  std::expected<void, std::string> write_file(std::string_view path, computer::Bytes bytes);

 private:
  computer::Computer& machine_;
  uint64_t now_;
};

}  // namespace zl::textutils
