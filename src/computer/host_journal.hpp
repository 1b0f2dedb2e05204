#pragma once
// A recorded host journal: the byte form of one script run's host calls and
// their results, which a later run replays so that every host answer comes
// out as it did before. Sessions store it as hexadecimal text.

#include <optional>
#include <string_view>

#include "computer/computer.hpp"

namespace zl::computer {

struct HostJournal {
  Bytes bytes;  // the records as the journal layer reads them; empty: nothing recorded

  // Two hexadecimal digits per byte. An odd length or a character that is not
  // a hexadecimal digit gives no journal; callers then start with an empty one.
  static std::optional<HostJournal> from_hex(std::string_view text);

  bool operator==(const HostJournal&) const = default;
};

}  // namespace zl::computer
