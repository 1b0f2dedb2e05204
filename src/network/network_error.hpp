#pragma once
// The network's refusals, their display texts and their engine error codes.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "common/error.hpp"

namespace zl::network {

// One refusal of the network. The variant order is fixed: journal records
// name the variant, and the variant selects the engine error code.
struct NetworkError {
  struct UnknownNode {
    std::string text;
  };
  struct Dns {
    std::string text;
  };
  struct Unreachable {
    std::string text;
  };
  struct Refused {
    std::string text;
  };
  struct Denied {
    std::string text;
  };
  struct Invalid {
    std::string text;
  };
  struct Closed {
    uint64_t id = 0;
  };
  struct WouldBlock {};
  struct PacketLoss {};

  std::variant<UnknownNode, Dns, Unreachable, Refused, Denied, Invalid, Closed, WouldBlock,
               PacketLoss>
      value;

  // The variant's name ("UnknownNode" ... "PacketLoss").
  std::string_view kind_name() const;
  // The carried text of the six text variants; empty for the others.
  const std::string* text() const;
  bool operator==(const NetworkError& other) const;
  // Where a network refusal meets engine code it becomes the engine error,
  // so ZL_TRY passes it through a function returning Result.
  operator SimError() const;  // NOLINT: implicit by design
};

template <class T>
using NetResult = std::expected<T, NetworkError>;

inline std::unexpected<NetworkError> fail_unknown_node(std::string text) {
  return std::unexpected(NetworkError{NetworkError::UnknownNode{std::move(text)}});
}
inline std::unexpected<NetworkError> fail_refused(std::string text) {
  return std::unexpected(NetworkError{NetworkError::Refused{std::move(text)}});
}
inline std::unexpected<NetworkError> fail_denied(std::string text) {
  return std::unexpected(NetworkError{NetworkError::Denied{std::move(text)}});
}
inline std::unexpected<NetworkError> fail_invalid(std::string text) {
  return std::unexpected(NetworkError{NetworkError::Invalid{std::move(text)}});
}
inline std::unexpected<NetworkError> fail_unreachable(std::string text) {
  return std::unexpected(NetworkError{NetworkError::Unreachable{std::move(text)}});
}

// The display text: a prefix naming the kind followed by the detail, or the
// bare text of the two kinds without detail.
std::string transport_error(const NetworkError& error);

// The engine error: a code per kind, the display text as message, no reason.
SimError to_sim_error(const NetworkError& error);

}  // namespace zl::network
