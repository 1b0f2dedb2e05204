#include "computer/host_journal.hpp"

#include <utility>

#include "computer/runtimes.hpp"

namespace zl::computer {

std::optional<HostJournal> HostJournal::from_hex(std::string_view text) {
  std::optional<Bytes> bytes = runtimes::journal_from_hex(text);
  if (!bytes) return std::nullopt;
  return HostJournal{std::move(*bytes)};
}

}  // namespace zl::computer
