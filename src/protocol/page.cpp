#include "protocol/page.hpp"

#include <utility>

#include "common/codec.hpp"
#include "protocol/page_validate.hpp"
#include "protocol/serialization.hpp"

namespace zl::protocol {

namespace {

// Deep enough for every page that validation accepts (64 nested lists below
// the top one, each list an array inside an element object, with styles and
// action fields one and two levels further in) and for one list more, so that
// validation rather than the reader names a page that is one level too deep.
constexpr int k_page_read_depth = 2 * (static_cast<int>(k_max_page_depth) + 1) + 4;

}  // namespace

namespace element {

bool Form::operator==(const Form&) const = default;
bool Group::operator==(const Group&) const = default;
bool Row::operator==(const Row&) const = default;
bool Grid::operator==(const Grid&) const = default;
bool Card::operator==(const Card&) const = default;

}  // namespace element

Style Style::bold() const {
  Style out = *this;
  out.weight = "bold";
  return out;
}

Style Style::medium() const {
  Style out = *this;
  out.weight = "medium";
  return out;
}

const std::string& PageElement::id() const {
  return std::visit([](const auto& e) -> const std::string& { return e.id; }, base());
}

std::string_view PageElement::kind() const { return k_page_element_kinds[index()]; }

std::string write_page_text(const Page& page) { return json::write_text(page); }

Result<Page> read_page(std::string_view text) {
  json::Reader r(text, k_page_read_depth);
  Page page;
  if (!json::Codec<Page>::read(r, page) || !r.finish())
    return std::unexpected(serialization_error(r.error()));
  return page;
}

Result<HttpResponse> Page::into_response() const {
  const std::string text = write_page_text(*this);
  HttpResponse response;
  response.status = 200;
  response.headers.emplace("content-type", std::string(k_page_content_type));
  response.body.assign(text.begin(), text.end());
  return response;
}

Result<void> Page::validate() const { return validate_page(*this); }

}  // namespace zl::protocol
