#include "network/network_error.hpp"

#include <array>

namespace zl::network {

namespace {

struct KindInfo {
  std::string_view name;
  ErrorCode code;
  std::string_view prefix;  // followed by the detail; whole text when no detail
};

// Indexed by the variant index.
constexpr std::array<KindInfo, 9> k_kinds{{
    {"UnknownNode", ErrorCode::network, "unknown node: "},
    {"Dns", ErrorCode::dns, "DNS resolution failed: "},
    {"Unreachable", ErrorCode::unreachable, "unreachable: "},
    {"Refused", ErrorCode::connection_refused, "connection refused: "},
    {"Denied", ErrorCode::network_denied, "network policy denied: "},
    {"Invalid", ErrorCode::network, "invalid network configuration: "},
    {"Closed", ErrorCode::network, "transport closed or unknown: "},
    {"WouldBlock", ErrorCode::would_block, "transport buffer full"},
    {"PacketLoss", ErrorCode::packet_loss, "simulated packet loss"},
}};

static_assert(std::variant_size_v<decltype(NetworkError::value)> == k_kinds.size());

}  // namespace

std::string_view NetworkError::kind_name() const { return k_kinds[value.index()].name; }

const std::string* NetworkError::text() const {
  return std::visit(
      [](const auto& v) -> const std::string* {
        if constexpr (requires { v.text; }) {
          return &v.text;
        } else {
          return nullptr;
        }
      },
      value);
}

bool NetworkError::operator==(const NetworkError& other) const {
  if (value.index() != other.value.index()) return false;
  if (const auto* c = std::get_if<Closed>(&value)) return c->id == std::get<Closed>(other.value).id;
  const std::string* a = text();
  const std::string* b = other.text();
  return a == nullptr || *a == *b;
}

std::string transport_error(const NetworkError& error) {
  std::string out(k_kinds[error.value.index()].prefix);
  if (const auto* closed = std::get_if<NetworkError::Closed>(&error.value)) {
    out += std::to_string(closed->id);
  } else if (const std::string* text = error.text()) {
    out += *text;
  }
  return out;
}

SimError to_sim_error(const NetworkError& error) {
  return SimError::make(k_kinds[error.value.index()].code, transport_error(error));
}

NetworkError::operator SimError() const { return to_sim_error(*this); }

}  // namespace zl::network
