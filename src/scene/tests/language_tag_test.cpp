#include "scene/language_tag.hpp"

#include <gtest/gtest.h>

namespace zl::scene {
namespace {

TEST(LanguageFromTag, FirstSubtagThenScriptThenRegion) {
  const std::pair<const char*, Lang> cases[] = {
      {"ja-JP", Lang::ja},
      {" JPN ", Lang::ja},
      {"\xE3\x80\x80ja\xC2\xA0", Lang::ja},  // Unicode blanks at both ends
      {"ko_KR", Lang::ko},
      {"zh", Lang::zh_hans},
      {"zh-CN", Lang::zh_hans},
      {"cmn", Lang::zh_hans},
      {"zh-TW", Lang::zh_hant},
      {"zh-HK", Lang::zh_hant},
      {"zh_mo", Lang::zh_hant},
      {"zh-Hant", Lang::zh_hant},
      {"yue", Lang::zh_hant},
      {"zh-Hans-HK", Lang::zh_hans},  // the script wins over the region
      {"zh-Hant-CN", Lang::zh_hant},
      {"yue-Hans", Lang::zh_hans},
      {"lzh", Lang::zh_hans},
      {"en-US", Lang::none},
      {"j", Lang::none},
      {"jap", Lang::none},
      {"", Lang::none},
      {" \t\n", Lang::none},
  };
  for (const auto& [tag, want] : cases) EXPECT_EQ(language_from_tag(tag), want) << tag;
}

}  // namespace
}  // namespace zl::scene
