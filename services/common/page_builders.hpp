#pragma once
// Page fragments whose shape agents rely on: ids of generated elements
// follow fixed patterns derived from the caller's id.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "protocol/http.hpp"
#include "protocol/page.hpp"

namespace zl::services::common {

struct FormField {
  std::string name;
  std::string label;
  std::string value;
};

// A POST form: inputs "<id>-<name>" in the given order, then the button
// "<id>-submit"; both the form and the button send name -> "$<id>-<name>".
protocol::PageElement post_form_element(std::string_view id, std::string_view url,
                                        const std::vector<FormField>& fields);

// Links "<id>-link-<n>" for the http and https addresses among the text's
// words (n numbers every word from 0); trailing ",.);]" are not part of them.
std::vector<protocol::PageElement> linked_text_elements(std::string_view id, std::string_view text);

// A round tile with the person's initials on a colour picked from the name.
protocol::PageElement avatar_element(std::string_view id, std::string_view name, uint32_t size);

// A centred row whose last child "<id>-rest" takes up the remaining space.
protocol::PageElement centered_row_element(std::string_view id, uint32_t gap,
                                           std::vector<protocol::PageElement> children);

// A page answer with a centred title ("brand") and tagline ("tagline").
Result<protocol::HttpResponse> brand_header(std::string_view title, std::string_view tagline,
                                            const protocol::PageTheme& theme);

}  // namespace zl::services::common
