// The "[[ ]]" evaluator on element lists: precedence, operators, the
// pattern flag, regular expressions, errors and how far it reads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/shell/execute.hpp"
#include "computer/shell/tests/shell_fixture.hpp"

namespace zl::shell {
namespace {

CondElement op(const char* text) { return CondElement{text, true, false}; }
CondElement word(std::string text) { return CondElement{std::move(text), false, true}; }
CondElement quoted(std::string text) { return CondElement{std::move(text), false, false}; }

struct Case {
  std::vector<CondElement> elements;
  bool value;       // when error is empty
  size_t consumed;  // when error is empty
  std::string error;
};

TEST(Conditional, Table) {
  std::string too_large;
  for (int i = 0; i < 3; ++i) too_large += "\\pL{1000}";
  const std::vector<Case> cases = {
      {{word("-n")}, true, 1, ""},
      {{quoted("")}, false, 1, ""},
      {{word("!"), word("!"), word("x")}, true, 3, ""},
      {{word("!"), quoted("")}, true, 2, ""},
      {{word("!")}, false, 0, "expected an operand"},
      {{}, false, 0, "expected an operand"},
      {{op(")")}, false, 0, "expected an operand"},
      // "<" and ">" compare bytes, a proper prefix first; quoted they are words.
      {{word("a"), op("<"), word("b")}, true, 3, ""},
      {{word("B"), op("<"), word("a")}, true, 3, ""},
      {{word("a"), op(">"), word("ab")}, false, 3, ""},
      {{word("a"), quoted("<"), word("b")}, true, 1, ""},
      // The right word's pattern flag decides between glob and text.
      {{word("xyz"), word("=="), word("x*")}, true, 3, ""},
      {{word("xyz"), word("=="), quoted("x*")}, false, 3, ""},
      {{word("x*"), word("="), quoted("x*")}, true, 3, ""},
      {{word("xyz"), word("!="), word("x?z")}, false, 3, ""},
      {{word("abc"), word("=~"), word("b")}, true, 3, ""},
      {{word("\xC3\xA9"), word("=~"), word("^.$")}, true, 3, ""},
      {{word("abc"), word("=~"), quoted("(")}, false, 0, "missing ): ("},
      {{word("a"), word("=~"), word(too_large)},
       false,
       0,
       "Compiled regex exceeds size limit of 10485760 bytes."},
      // Every primary is evaluated, so a later error wins over a known answer.
      {{word("x"), word("=="), word("y"), op("&&"), op("("), word("z")}, false, 0, "expected `)`"},
      {{word("a"), op("||"), word("b"), op("&&"), quoted("")}, true, 5, ""},
      {{quoted(""), op("||"), word("b"), op("&&"), quoted("")}, false, 5, ""},
      {{op("("), quoted(""), op("||"), word("b"), op(")"), op("&&"), word("c")}, true, 7, ""},
      {{word("a"), word("==")}, false, 0, "`==` needs a right operand"},
      {{word("a"), word("=="), op("&&"), word("b")}, false, 0, "`==` needs a right operand"},
      // Integer and file tests are those of test.
      {{word("10"), word("-gt"), word("9")}, true, 3, ""},
      {{word("a"), word("-eq"), word("1")}, false, 0, "invalid integer"},
      {{word("-d"), word("/")}, true, 2, ""},
      {{word("-f"), word("/")}, false, 2, ""},
      {{word("-z"), op("&&"), word("x")}, true, 3, ""},
      {{word("-q"), word("x")}, false, 0, "unsupported test operator `-q`"},
      {{word("-ab"), word("x")}, true, 1, ""},
  };
  testing::Shell sh;
  for (const Case& c : cases) {
    std::string shown;
    for (const CondElement& e : c.elements) shown += e.text.substr(0, 12) + " ";
    size_t position = 0;
    const auto got = eval_conditional(sh.machine, c.elements, position);
    if (c.error.empty()) {
      ASSERT_TRUE(got.has_value()) << shown << got.error();
      EXPECT_EQ(*got, c.value) << shown;
      EXPECT_EQ(position, c.consumed) << shown;
    } else {
      ASSERT_FALSE(got.has_value()) << shown;
      EXPECT_EQ(got.error(), c.error) << shown;
    }
  }
}

TEST(Conditional, DeepGroupingIsAnErrorNotACrash) {
  std::vector<CondElement> elements(20000, op("("));
  elements.push_back(word("a"));
  testing::Shell sh;
  size_t position = 0;
  const auto got = eval_conditional(sh.machine, elements, position);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), "expression nesting exceeds 256");

  std::vector<CondElement> fine(200, op("("));
  fine.push_back(word("a"));
  fine.insert(fine.end(), 200, op(")"));
  position = 0;
  EXPECT_EQ(eval_conditional(sh.machine, fine, position), true);
  EXPECT_EQ(position, fine.size());
}

}  // namespace
}  // namespace zl::shell
