#include "network/network_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl::network {
namespace {

TEST(NetworkError, KindsTextsAndCodes) {
  using E = NetworkError;
  struct Case {
    NetworkError error;
    const char* kind;
    const char* code;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{E::UnknownNode{"pc9"}}, "UnknownNode", "network", "unknown node: pc9"},
      {{E::Dns{"shop.test"}}, "Dns", "dns", "DNS resolution failed: shop.test"},
      {{E::Unreachable{"a -> b"}}, "Unreachable", "unreachable", "unreachable: a -> b"},
      {{E::Refused{"10.0.0.2:80"}},
       "Refused",
       "connection_refused",
       "connection refused: 10.0.0.2:80"},
      {{E::Denied{"s -> c"}}, "Denied", "network_denied", "network policy denied: s -> c"},
      {{E::Invalid{"invalid link"}},
       "Invalid",
       "network",
       "invalid network configuration: invalid link"},
      {{E::Closed{18446744073709551615u}},
       "Closed",
       "network",
       "transport closed or unknown: 18446744073709551615"},
      {{E::WouldBlock{}}, "WouldBlock", "would_block", "transport buffer full"},
      {{E::PacketLoss{}}, "PacketLoss", "packet_loss", "simulated packet loss"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.kind_name(), c.kind);
    EXPECT_EQ(transport_error(c.error), c.message);
    const SimError sim = to_sim_error(c.error);
    EXPECT_EQ(sim.code_text(), c.code) << c.kind;
    EXPECT_EQ(sim.message, c.message);
    EXPECT_FALSE(sim.reason.has_value());
  }
}

Result<uint64_t> probe_port(NetResult<uint64_t> attempt) { return ZL_TRY(attempt) + 1; }

TEST(NetworkError, PassesThroughZlTryAsTheEngineError) {
  EXPECT_EQ(probe_port(uint64_t{41}).value(), 42u);
  const NetworkError refused{NetworkError::Refused{"web:80"}};
  const Result<uint64_t> failed = probe_port(std::unexpected(refused));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), to_sim_error(refused));
}

TEST(NetworkError, Equality) {
  using E = NetworkError;
  EXPECT_EQ((E{E::Refused{"x"}}), (E{E::Refused{"x"}}));
  EXPECT_NE((E{E::Refused{"x"}}), (E{E::Refused{"y"}}));
  EXPECT_NE((E{E::Refused{"x"}}), (E{E::Denied{"x"}}));
  EXPECT_NE((E{E::Closed{1}}), (E{E::Closed{2}}));
  EXPECT_EQ((E{E::PacketLoss{}}), (E{E::PacketLoss{}}));
}

}  // namespace
}  // namespace zl::network
