#include "browser/page_view.hpp"

#include <gtest/gtest.h>

#include "common/json.hpp"

namespace zl::browser {
namespace {

// Each text gets a line of height per line it holds, so the lines of a
// terminal's output all show and the next element starts below them.
TEST(LayoutPage, TextsTakeOneLineOfHeightPerLine) {
  const Json page = {{"elements",
                      Json::array({Json{{"kind", "text"}, {"id", "out"}, {"text", "one\ntwo\n"}},
                                   Json{{"kind", "text"}, {"id", "next"}, {"text", "three"}}})}};
  const scene::Scene laid = layout_page(page, {}, 640, 400);
  ASSERT_EQ(laid.nodes.size(), 3u);  // the paper, then one node per text
  EXPECT_EQ(laid.nodes[1].bounds, (scene::IntRect{12, 8, 616, 44}));
  EXPECT_EQ(laid.nodes[2].bounds, (scene::IntRect{12, 52, 616, 22}));
}

}  // namespace
}  // namespace zl::browser
