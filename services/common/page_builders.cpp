#include "services/common/page_builders.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "protocol/unicode_text.hpp"
#include "protocol/web_url.hpp"
#include "services/common/elements.hpp"

namespace zl::services::common {

using namespace zl::protocol;

namespace {

constexpr std::array<std::string_view, 8> k_avatar_palette = {
    "#5b6dcd", "#2f8f6f", "#c2603a", "#8a4fb8", "#2e86ab", "#b8536b", "#5f7d2e", "#9a6b1f"};
constexpr std::string_view k_brand_accent = "#1a73e8";
constexpr std::string_view k_brand_muted = "#5f6368";

uint64_t fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;  // wrapping
  }
  return hash;
}

std::string initials(std::string_view name) {
  std::string out;
  const std::vector<std::string_view> words = split_words(name, "-._");
  for (size_t i = 0; i < words.size() && i < 2; ++i) {
    const CodePoint first = code_point_at(words[i], 0);
    out += to_upper_full(words[i].substr(0, first.length));
  }
  return out;
}

}  // namespace

PageElement post_form_element(std::string_view id, std::string_view url,
                              const std::vector<FormField>& fields) {
  const std::string prefix = std::string(id) + "-";
  PageAction action{"POST", std::string(url), {}};
  for (const FormField& f : fields) action.fields.emplace(f.name, "$" + prefix + f.name);
  std::vector<PageElement> children;
  children.reserve(fields.size() + 1);
  for (const FormField& f : fields)
    children.push_back(element::Input{prefix + f.name, f.label, f.value, ""});
  children.push_back(element::Button{prefix + "submit", "Submit", action, std::nullopt});
  return element::Form{std::string(id), std::move(action), std::move(children)};
}

std::vector<PageElement> linked_text_elements(std::string_view id, std::string_view text) {
  std::vector<PageElement> links;
  const std::vector<std::string_view> words = split_words(text);
  for (size_t n = 0; n < words.size(); ++n) {
    std::string_view word = words[n];
    while (!word.empty() && std::string_view(",.);]").find(word.back()) != std::string_view::npos)
      word.remove_suffix(1);
    const auto url = parse_web_url(word);
    if (!url || (url->scheme != "http" && url->scheme != "https")) continue;
    links.push_back(element::Link{std::string(id) + "-link-" + std::to_string(n), std::string(word),
                                  std::string(word), std::nullopt});
  }
  return links;
}

PageElement avatar_element(std::string_view id, std::string_view name, uint32_t size) {
  const uint32_t w = 2 * size / 5;  // unsigned 32-bit, wrapping
  const uint32_t font = w < 7 ? 6 : std::min<uint32_t>(w, 96);
  Style style;
  style.color = "#ffffff";
  style.background = std::string(k_avatar_palette[fnv1a(name) % k_avatar_palette.size()]);
  style.radius = size / 2;
  style.width = size;
  style.height = size;
  style.size = static_cast<uint16_t>(font);
  return element::Thumbnail{std::string(id), initials(name), std::move(style), std::nullopt};
}

PageElement centered_row_element(std::string_view id, uint32_t gap,
                                 std::vector<PageElement> children) {
  Style filler;
  filler.flex = 64;
  children.push_back(styled_text_element(std::string(id) + "-rest", "", std::move(filler)));
  return styled_row_element(id, gap, "center", Style{}, std::move(children));
}

Result<HttpResponse> brand_header(std::string_view title, std::string_view tagline,
                                  const PageTheme& theme) {
  Style brand;
  brand.size = 40;
  brand.weight = "bold";
  brand.color = theme.accent.value_or(std::string(k_brand_accent));
  brand.align = "center";
  Style line;
  line.size = 16;
  line.color = theme.muted.value_or(std::string(k_brand_muted));
  line.align = "center";
  std::vector<PageElement> elements;
  elements.push_back(spacer_element("brand-lead", 48));
  elements.push_back(styled_text_element("brand", title, std::move(brand)));
  elements.push_back(styled_text_element("tagline", tagline, std::move(line)));
  return page_response(title, theme, std::move(elements));
}

}  // namespace zl::services::common
