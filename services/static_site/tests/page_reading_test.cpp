// Reading stored page documents: the page, its theme, styles, click targets
// and every element kind, with the defaults they fill in and the refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec.hpp"
#include "common/json.hpp"
#include "common/json_reader.hpp"
#include "protocol/page.hpp"
#include "services/static_site/element_reading.hpp"
#include "services/static_site/stored_page.hpp"
#include "services/static_site/style_reading.hpp"

namespace zl::services::static_site {
namespace {

Json parse(std::string_view text) {
  auto value = json::parse(text);
  if (!value) ADD_FAILURE() << "bad test JSON: " << text;
  return value ? *value : Json();
}

// What a reader made of the text: the written record, or "! " and the
// refusal (always code "serialization").
template <class T>
std::string outcome(const Result<T>& read) {
  if (!read) {
    EXPECT_EQ(read.error().code, ErrorCode::serialization) << read.error().message;
    EXPECT_EQ(read.error().reason, std::nullopt);
    return "! " + read.error().message;
  }
  return json::write_text(*read);
}

struct Case {
  std::string input;
  std::string expected;
};

TEST(StyleReading, FieldsDefaultsAndRefusals) {
  const Case cases[] = {
      {R"({})", R"({})"},
      {R"({"size":12,"bold":"anything"})", R"({"size":12})"},
      {R"({"weight":null,"italic":null})", R"({})"},
      {R"({"width":4294967295,"one_line":false,"pin":""})",
       R"({"width":4294967295,"one_line":false,"pin":""})"},
      {R"([14,"bold"])", R"({"size":14,"weight":"bold"})"},
      {R"([null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,true,"fr"])",
       R"({"italic":true,"lang":"fr"})"},
      {R"({"size":12.0})", "! invalid type: floating point `12.0`, expected u16"},
      {R"({"size":1e2})", "! invalid type: floating point `100.0`, expected u16"},
      {R"({"size":70000})", "! invalid value: integer `70000`, expected u16"},
      {R"({"size":-1})", "! invalid value: integer `-1`, expected u16"},
      {R"({"size":"12"})", "! invalid type: string \"12\", expected u16"},
      {R"({"width":4294967296})", "! invalid value: integer `4294967296`, expected u32"},
      {R"({"italic":"yes"})", "! invalid type: string \"yes\", expected a boolean"},
      {R"({"color":7})", "! invalid type: integer `7`, expected a string"},
      // The key that sorts first is reported.
      {R"({"width":-1,"size":70000})", "! invalid value: integer `70000`, expected u16"},
      {R"(null)", "! invalid type: null, expected struct Style"},
      {R"("bold")", "! invalid type: string \"bold\", expected struct Style"},
      {R"([null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null])",
       "! invalid length 19, expected 18 elements in sequence"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(deserialize_style(parse(c.input))), c.expected) << c.input;
}

TEST(ActionReading, FieldsDefaultsAndRefusals) {
  const Case cases[] = {
      {R"({"method":"GET","url":"/x"})", R"({"method":"GET","url":"/x","fields":{}})"},
      {R"({"url":"","method":"get","fields":{"b":"2","a":"1"},"extra":null})",
       R"({"method":"get","url":"","fields":{"a":"1","b":"2"}})"},
      {R"(["POST","/send"])", R"({"method":"POST","url":"/send","fields":{}})"},
      {R"(["POST","/send",{"to":"$to"}])",
       R"({"method":"POST","url":"/send","fields":{"to":"$to"}})"},
      {R"({"url":"/x"})", "! missing field `method`"},
      {R"({})", "! missing field `method`"},
      {R"({"method":"GET"})", "! missing field `url`"},
      // A bad value is noticed before a missing key.
      {R"({"fields":null,"url":"/x"})", "! invalid type: null, expected a map"},
      {R"({"method":"GET","url":"/x","fields":{"n":1}})",
       "! invalid type: integer `1`, expected a string"},
      {R"({"method":null,"url":"/x"})", "! invalid type: null, expected a string"},
      {R"([])", "! invalid length 0, expected struct PageAction with 3 elements"},
      {R"(["GET"])", "! invalid length 1, expected struct PageAction with 3 elements"},
      {R"(["GET","/x",{},1])", "! invalid length 4, expected 3 elements in sequence"},
      {R"(null)", "! invalid type: null, expected struct PageAction"},
      {R"(5)", "! invalid type: integer `5`, expected struct PageAction"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(deserialize_action(parse(c.input))), c.expected) << c.input;
}

TEST(PageReading, DocumentThemeAndRefusals) {
  const Case cases[] = {
      {R"({"title":"Home"})", R"({"version":1,"title":"Home","elements":[]})"},
      {R"({"title":"t","version":7,"author":"me"})", R"({"version":7,"title":"t","elements":[]})"},
      {R"({"title":"t","theme":null,"lang":null})", R"({"version":1,"title":"t","elements":[]})"},
      {R"({"title":"t","lang":"de","theme":{"accent":"#123","border":"x","content_width":8193}})",
       R"({"version":1,"title":"t","elements":[],"theme":{"accent":"#123","content_width":8193},"lang":"de"})"},
      {R"({"title":"t","theme":{}})", R"({"version":1,"title":"t","elements":[],"theme":{}})"},
      {R"({"title":"t","theme":["#112233","#ffffff"]})",
       R"({"version":1,"title":"t","elements":[],"theme":{"accent":"#112233","background":"#ffffff"}})"},
      {R"({"title":"t","theme":[null,null,null,"#000",null,640]})",
       R"({"version":1,"title":"t","elements":[],"theme":{"ink":"#000","content_width":640}})"},
      {R"([1,"Home"])", R"({"version":1,"title":"Home","elements":[]})"},
      {R"([2,"Home",[["text","a","b"]],{"muted":"#999"},"en"])",
       R"({"version":2,"title":"Home","elements":[{"kind":"text","id":"a","text":"b"}],"theme":{"muted":"#999"},"lang":"en"})"},
      {R"({})", "! missing field `title`"},
      {R"({"title":null})", "! invalid type: null, expected a string"},
      {R"({"title":"t","version":-1})", "! invalid value: integer `-1`, expected u32"},
      {R"({"title":"t","version":1.0})", "! invalid type: floating point `1.0`, expected u32"},
      {R"({"title":"t","version":null})", "! invalid type: null, expected u32"},
      {R"({"title":"t","elements":null})", "! invalid type: null, expected a sequence"},
      {R"({"title":"t","elements":{}})", "! invalid type: map, expected a sequence"},
      {R"({"title":"t","lang":5})", "! invalid type: integer `5`, expected a string"},
      {R"({"title":"t","theme":{"content_width":"800"}})",
       "! invalid type: string \"800\", expected u32"},
      {R"({"title":"t","theme":"dark"})",
       "! invalid type: string \"dark\", expected struct PageTheme"},
      {R"({"title":"t","theme":true})",
       "! invalid type: boolean `true`, expected struct PageTheme"},
      {R"({"title":"t","theme":["a","b","c","d","e",1,null]})",
       "! invalid length 7, expected fewer elements in array"},
      // Faults in key order: elements before version; a missing title only at the end.
      {R"({"title":"t","version":"x","elements":5})",
       "! invalid type: integer `5`, expected a sequence"},
      {R"({"lang":5})", "! invalid type: integer `5`, expected a string"},
      {R"([])", "! invalid length 1, expected struct Page with 5 elements"},
      {R"([1])", "! invalid length 1, expected struct Page with 5 elements"},
      {R"([1,"t",[],null,null,6])", "! invalid length 6, expected fewer elements in array"},
      {R"("page")", "! invalid type: string \"page\", expected struct Page"},
      {R"(null)", "! invalid type: null, expected struct Page"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(deserialize_page(parse(c.input))), c.expected) << c.input;
}

// The first item of the element list, written back; or the refusal.
std::string one_element(std::string_view element) {
  return outcome(deserialize_elements(parse("[" + std::string(element) + "]")));
}

// The same element inside a group's children.
std::string nested(std::string_view element) {
  return outcome(deserialize_elements(
      parse(R"([{"kind":"group","id":"g","children":[)" + std::string(element) + "]}]")));
}

TEST(ElementReading, TextKinds) {
  const Case cases[] = {
      {R"(["heading","h1","Welcome",2])",
       R"([{"kind":"heading","id":"h1","text":"Welcome","level":2}])"},
      {R"({"kind":"heading","id":"h","text":"","level":0,"url":"ignored"})",
       R"([{"kind":"heading","id":"h","text":"","level":0}])"},
      {R"({"kind":"heading","id":"h","text":"x","level":255})",
       R"([{"kind":"heading","id":"h","text":"x","level":255}])"},
      {R"({"kind":"text","id":"t","text":"x","style":null,"children":7})",
       R"([{"kind":"text","id":"t","text":"x"}])"},
      {R"({"kind":"link","id":"l","text":"x","url":"/a"})",
       R"([{"kind":"link","id":"l","text":"x","url":"/a"}])"},
      {R"({"kind":"link","id":"l","text":"x","url":"/a","style":null})",
       R"([{"kind":"link","id":"l","text":"x","url":"/a"}])"},
      {R"(["link","l","x","/a",{"size":9}])",
       R"([{"kind":"link","id":"l","text":"x","url":"/a","style":{"size":9}}])"},
      {R"({"kind":"button","id":"b","text":"Go","action":["GET","/go"],"style":null})",
       R"([{"kind":"button","id":"b","text":"Go","action":{"method":"GET","url":"/go","fields":{}}}])"},
      {R"({"kind":"input","id":"i","label":"L","value":"v"})",
       R"([{"kind":"input","id":"i","label":"L","value":"v","placeholder":""}])"},
      {R"({"kind":"styled","id":"s","text":"x"})",
       R"([{"kind":"styled","id":"s","text":"x","style":{}}])"},
      {R"(["badge","b","new"])", R"([{"kind":"badge","id":"b","text":"new","style":{}}])"},
      {R"(["heading","h1","Welcome"])",
       "! invalid length 2, expected struct variant PageElement::Heading with 3 elements"},
      {R"(["heading","h1","Welcome",2,9])", "! invalid length 4, expected 3 elements in sequence"},
      {R"(["input","i","L","v","p",1])", "! invalid length 5, expected 4 elements in sequence"},
      {R"({"kind":"heading","id":"h","text":"x","level":256})",
       "! invalid value: integer `256`, expected u8"},
      {R"({"kind":"heading","id":"h","text":"x","level":-1})",
       "! invalid value: integer `-1`, expected u8"},
      {R"({"kind":"heading","id":"h","text":"x","level":2.0})",
       "! invalid type: floating point `2.0`, expected u8"},
      {R"({"kind":"heading","id":"h","text":"x","level":"2"})",
       "! invalid type: string \"2\", expected u8"},
      {R"({"kind":"styled","id":"s","text":"x","style":null})",
       "! invalid type: null, expected struct Style"},
      {R"({"kind":"badge","id":"s","text":"x","style":[1,2]})",
       "! invalid type: integer `2`, expected a string"},
      {R"({"kind":"input","id":"i","label":"L","value":"v","placeholder":null})",
       "! invalid type: null, expected a string"},
      {R"({"kind":"input","id":"i","label":"L"})", "! missing field `value`"},
      {R"({"kind":"button","id":"b","text":"Go"})", "! missing field `action`"},
      {R"({"kind":"button","id":"b","text":"Go","action":null})",
       "! invalid type: null, expected struct PageAction"},
      {R"({"kind":"text"})", "! missing field `id`"},
      {R"({"kind":"text","id":1,"text":2})", "! invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(one_element(c.input), c.expected) << c.input;
}

TEST(ElementReading, ContainersMediaAndDecorations) {
  const Case cases[] = {
      {R"({"kind":"group","id":"g1","children":[],"style":{"size":"ignored"}})",
       R"([{"kind":"group","id":"g1","children":[]}])"},
      {R"(["group","g1",[]])", R"([{"kind":"group","id":"g1","children":[]}])"},
      {R"({"kind":"form","id":"f","method":"ignored","action":{"method":"POST","url":"/s"},"children":[["input","f-a","A",""]]})",
       R"([{"kind":"form","id":"f","action":{"method":"POST","url":"/s","fields":{}},"children":[{"kind":"input","id":"f-a","label":"A","value":"","placeholder":""}]}])"},
      {R"({"kind":"image","id":"i","source":"/a.png","alt":"","width":640,"height":4294967295})",
       R"([{"kind":"image","id":"i","source":"/a.png","alt":"","width":640,"height":4294967295}])"},
      {R"({"kind":"image","id":"i","source":"s","alt":"a","width":1,"height":2,"style":null,"action":null})",
       R"([{"kind":"image","id":"i","source":"s","alt":"a","width":1,"height":2}])"},
      {R"(["image","i1","s","a",10,20])",
       R"([{"kind":"image","id":"i1","source":"s","alt":"a","width":10,"height":20}])"},
      {R"(["image","i1","s","a",10,20,{},["GET","/i"]])",
       R"([{"kind":"image","id":"i1","source":"s","alt":"a","width":10,"height":20,"style":{},"action":{"method":"GET","url":"/i","fields":{}}}])"},
      {R"({"kind":"row","id":"r","children":[]})",
       R"([{"kind":"row","id":"r","children":[],"gap":0,"align":"","style":{}}])"},
      {R"(["row","r1",[],8,"center",{"flex":1}])",
       R"([{"kind":"row","id":"r1","children":[],"gap":8,"align":"center","style":{"flex":1}}])"},
      {R"({"kind":"grid","id":"g","columns":0,"children":[]})",
       R"([{"kind":"grid","id":"g","columns":0,"children":[],"gap":0,"style":{}}])"},
      {R"({"kind":"card","id":"c","children":[],"action":null})",
       R"([{"kind":"card","id":"c","children":[],"style":{}}])"},
      {R"({"kind":"thumbnail","id":"t","label":"T","action":null})",
       R"([{"kind":"thumbnail","id":"t","label":"T","style":{}}])"},
      {R"({"kind":"icon","id":"i","name":"no-such-icon","label":"","action":["GET","/"]})",
       R"([{"kind":"icon","id":"i","name":"no-such-icon","label":"","style":{},"action":{"method":"GET","url":"/","fields":{}}}])"},
      {R"({"kind":"divider","id":"d","children":5})",
       R"([{"kind":"divider","id":"d","style":{}}])"},
      {R"({"kind":"spacer","id":"s","style":null})", R"([{"kind":"spacer","id":"s","height":0}])"},
      {R"({"kind":"group","id":"g1"})", "! missing field `children`"},
      {R"({"kind":"group","id":"g1","children":null})",
       "! invalid type: null, expected a sequence"},
      {R"({"kind":"group","id":"g1","children":{}})", "! invalid type: map, expected a sequence"},
      {R"(["group","g1"])",
       "! invalid length 1, expected struct variant PageElement::Group with 2 elements"},
      {R"(["group","g1",[],1])", "! invalid length 3, expected 2 elements in sequence"},
      {R"({"kind":"form","id":"f","children":[]})", "! missing field `action`"},
      {R"({"kind":"form","id":"f","action":null,"children":[]})",
       "! invalid type: null, expected struct PageAction"},
      {R"({"kind":"image","id":"i","source":"s","width":1,"height":2})", "! missing field `alt`"},
      {R"({"kind":"image","id":"i","source":"s","alt":"a","width":640.0,"height":2})",
       "! invalid type: floating point `640.0`, expected u32"},
      {R"({"kind":"image","id":"i","source":"s","alt":"a","width":-1,"height":2})",
       "! invalid value: integer `-1`, expected u32"},
      {R"({"kind":"image","id":"i","source":"s","alt":"a","width":1,"height":4294967296})",
       "! invalid value: integer `4294967296`, expected u32"},
      {R"({"kind":"image","id":"i","source":"s","alt":7,"width":"640","height":2})",
       "! invalid type: integer `7`, expected a string"},
      {R"(["image","i1","s","a",10])",
       "! invalid length 4, expected struct variant PageElement::Image with 7 elements"},
      {R"({"kind":"row","id":"r","children":[],"gap":null})", "! invalid type: null, expected u32"},
      {R"({"kind":"row","id":"r","children":[],"align":null})",
       "! invalid type: null, expected a string"},
      {R"({"kind":"row","id":"r","children":[],"style":null})",
       "! invalid type: null, expected struct Style"},
      {R"({"kind":"grid","id":"g"})", "! missing field `columns`"},
      {R"({"kind":"card","id":"c","children":[],"style":null})",
       "! invalid type: null, expected struct Style"},
      {R"({"kind":"card","children":5})", "! invalid type: integer `5`, expected a sequence"},
      {R"({"kind":"thumbnail","id":"t"})", "! missing field `label`"},
      {R"({"kind":"icon","id":"i","label":"x"})", "! missing field `name`"},
      {R"({"kind":"icon","id":"i","name":"x","label":"x","style":null})",
       "! invalid type: null, expected struct Style"},
      {R"({"kind":"spacer","id":"s","height":"1"})", "! invalid type: string \"1\", expected u32"},
  };
  for (const auto& c : cases) EXPECT_EQ(one_element(c.input), c.expected) << c.input;
}

TEST(ElementReading, KindsAndLists) {
  const auto unknown = [](std::string_view name) {
    return "! unknown variant `" + std::string(name) +
           "`, expected one of `heading`, `text`, `link`, `button`, `input`, `form`, `group`, "
           "`image`, `row`, `grid`, `card`, `styled`, `thumbnail`, `badge`, `divider`, `icon`, "
           "`spacer`";
  };
  const Case top[] = {
      {R"({"id":"a","kind":"text","text":"b","zz":[1]})",
       R"([{"kind":"text","id":"a","text":"b"}])"},
      {R"({"id":"a","text":"b"})", "! missing field `kind`"},
      {R"([])", "! missing field `kind`"},
      {R"({"kind":"Heading","id":"h"})", unknown("Heading")},
      {R"({"kind":" text","id":"t","text":"x"})", unknown(" text")},
      // The kind is checked before any other member is examined.
      {R"({"kind":"TEXT","id":5})", unknown("TEXT")},
      {R"({"kind":1,"id":"t","text":"x"})",
       "! invalid type: integer `1`, expected variant identifier"},
      {R"([1,"t","x"])", "! invalid type: integer `1`, expected variant identifier"},
      {R"(null)", "! invalid type: null, expected internally tagged enum PageElement"},
      {R"(5)", "! invalid type: integer `5`, expected internally tagged enum PageElement"},
      {R"("text")", "! invalid type: string \"text\", expected internally tagged enum PageElement"},
  };
  for (const auto& c : top) EXPECT_EQ(one_element(c.input), c.expected) << c.input;

  // Inside children a kind may also be its index in the kind table.
  const Case inner[] = {
      {R"({"kind":1,"id":"t","text":"x"})",
       R"([{"kind":"group","id":"g","children":[{"kind":"text","id":"t","text":"x"}]}])"},
      {R"([16,"s"])",
       R"([{"kind":"group","id":"g","children":[{"kind":"spacer","id":"s","height":0}]}])"},
      {R"({"kind":17,"id":"t"})",
       "! invalid value: integer `17`, expected variant index 0 <= i < 17"},
      {R"({"kind":-1,"id":"t"})", "! invalid type: integer `-1`, expected variant identifier"},
      {R"({"kind":1.5,"id":"t"})",
       "! invalid type: floating point `1.5`, expected variant identifier"},
      {R"({"kind":null,"id":"t"})", "! invalid type: null, expected variant identifier"},
      {R"({"kind":"Text","id":"t"})", unknown("Text")},
  };
  for (const auto& c : inner) EXPECT_EQ(nested(c.input), c.expected) << c.input;

  // One bad item anywhere fails the whole list, however deep it sits.
  EXPECT_EQ(
      outcome(deserialize_elements(parse(R"([["text","a","1"],["text","b","2"],["text","c"]])"))),
      "! invalid length 1, expected struct variant PageElement::Text with 2 elements");
  EXPECT_EQ(
      outcome(deserialize_elements(parse(
          R"([["text","a","1"],["group","g1",[["card","c",[["row","r",[{"kind":"text","id":"t"}]]]]]]])"))),
      "! missing field `text`");
  EXPECT_EQ(outcome(deserialize_elements(parse("[]"))), "[]");
  // A value built in memory holds small counts as signed integers; they read
  // the same as parsed ones.
  Json built = Json::array({Json{{"kind", "heading"}, {"id", "h"}, {"text", "x"}, {"level", 3}}});
  EXPECT_EQ(outcome(deserialize_elements(built)),
            R"([{"kind":"heading","id":"h","text":"x","level":3}])");
}

}  // namespace
}  // namespace zl::services::static_site
