#include "kernel/determinism.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace zl::kernel {
namespace {

// Reference values computed independently (SHA-256 of the seeding string,
// then two splitmix64 steps).
struct StreamCase {
  uint64_t seed;
  std::string label;
  uint64_t start;
  uint64_t first;
  uint64_t second;
  uint64_t state_after_two;
};

TEST(DeterminismStreams, MatchReferenceValues) {
  const StreamCase cases[] = {
      {0, "abc", 0x58e554f683403aa6, 0x148b6d940ad3e3c2, 0xfbc9ead7a7ff3824, 0x9554486981d532d0},
      {0, "", 0xd2bb4ecb85428de9, 0xf8c060a8588b1a94, 0x73e87cd5f8d1ce24, 0x0f2a423e83d78613},
      // longer than one SHA-256 block once prefixed
      {7, "service/a-rather-long-service-id/initialize", 0x839bc214684fffe5, 0xa0db405a1f118225,
       0x00e7c2a86ecab6f7, 0xc00ab58766e4f80f},
      {1, "abc", 0x8f5e4509da57e405, 0xeb29ef78dfc6477e, 0x63bb4516855eaac2, 0xcbcd387cd8ecdc2f},
      {0, "abd", 0x1e14c9dac631a123, 0x65649e78bb4a959b, 0xa4b00f328718f4ee, 0x5a83bd4dc4c6994d},
      {std::numeric_limits<uint64_t>::max(), "computer/pc/entropy", 0x97a56537fa91c0d5,
       0x65a65699237559e4, 0x405073d527e7fbe1, 0xd41458aaf926b8ff},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(derive_stream_state(c.seed, c.label), c.start);
    Determinism d{c.seed, {}, {}};
    EXPECT_TRUE(d.streams.empty());
    EXPECT_EQ(d.draw(c.label), c.first);
    EXPECT_EQ(d.draw(c.label), c.second);
    ASSERT_EQ(d.streams.size(), 1u);
    EXPECT_EQ(d.streams.at(c.label), c.state_after_two);
    EXPECT_TRUE(d.ids.empty());
  }
}

TEST(DeterminismStreams, StreamsAreIndependentOfInterleaving) {
  Determinism interleaved{42, {}, {}};
  const uint64_t a1 = interleaved.draw("A");
  const uint64_t b1 = interleaved.draw("B");
  const uint64_t a2 = interleaved.draw("A");

  Determinism grouped{42, {}, {}};
  EXPECT_EQ(grouped.draw("A"), a1);
  EXPECT_EQ(grouped.draw("A"), a2);
  EXPECT_EQ(grouped.draw("B"), b1);
  EXPECT_EQ(grouped, interleaved);
}

TEST(DeterminismIds, CountPerLabel) {
  Determinism d;
  EXPECT_EQ(d.next_id("http").value(), "http:0");
  EXPECT_EQ(d.next_id("http").value(), "http:1");
  EXPECT_EQ(d.next_id("other").value(), "other:0");
  EXPECT_EQ(d.next_id("http").value(), "http:2");
  EXPECT_EQ(d.ids.at("http"), 3u);
  EXPECT_EQ(d.ids.at("other"), 1u);
  EXPECT_TRUE(d.streams.empty());
}

TEST(DeterminismIds, ExhaustedCounterFailsAndStays) {
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  Determinism d;
  d.ids["http"] = max - 1;
  EXPECT_EQ(d.next_id("http").value(), "http:18446744073709551614");
  for (int i = 0; i < 2; ++i) {
    auto id = d.next_id("http");
    ASSERT_FALSE(id.has_value());
    EXPECT_EQ(id.error(), SimError::make(ErrorCode::determinism, "id counter overflow"));
    EXPECT_EQ(d.ids.at("http"), max);
  }
}

}  // namespace
}  // namespace zl::kernel
