// The JSON descriptions of the protocol records: definitions, HTTP and pages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/codec.hpp"
#include "protocol/definition.hpp"
#include "protocol/http.hpp"
#include "protocol/page.hpp"

namespace zl::protocol {


namespace {

// A size field: an unsigned 64-bit number whose refusals name "usize".
template <auto MP>
constexpr json::Field<typename json::member_traits<decltype(MP)>::owner> usize_field(
    std::string_view name) {
  using C = typename json::member_traits<decltype(MP)>::owner;
  return json::Field<C>{name, false,
                        [](json::Reader& r, C& c) {
                          uint64_t v = 0;
                          if (!r.read_u64(v, UINT64_MAX, "usize")) return false;
                          c.*MP = v;
                          return true;
                        },
                        [](json::Writer& w, const C& c) { w.u64(c.*MP); }, nullptr};
}

}  // namespace

ZL_JSON_RECORD(NetworkNode, "NetworkNode", field<&NetworkNode::id>("id", required),
               field<&NetworkNode::address>("address", required), field<&NetworkNode::zone>("zone"))

ZL_JSON_RECORD(NetworkLink, "NetworkLink", field<&NetworkLink::from>("from", required),
               field<&NetworkLink::to>("to", required),
               field<&NetworkLink::bidirectional>("bidirectional"),
               field<&NetworkLink::latency_us>("latency_us"),
               field<&NetworkLink::loss_per_million>("loss_per_million"))

ZL_JSON_RECORD(DnsRecord, "DnsRecord", field<&DnsRecord::name>("name", required),
               field<&DnsRecord::address>("address", required), field<&DnsRecord::ttl_us>("ttl_us"),
               field<&DnsRecord::resolver>("resolver"))

ZL_JSON_RECORD(Route, "Route", field<&Route::from>("from", required),
               field<&Route::to>("to", required), field<&Route::via>("via"))

ZL_JSON_RECORD(GatewayPolicy, "GatewayPolicy", field<&GatewayPolicy::sources>("sources"),
               field<&GatewayPolicy::ports>("ports"), field<&GatewayPolicy::schemes>("schemes"),
               field<&GatewayPolicy::allowed_cidrs>("allowed_cidrs"),
               field<&GatewayPolicy::denied_cidrs>("denied_cidrs"),
               usize_field<&GatewayPolicy::max_response_bytes>("max_response_bytes"),
               field<&GatewayPolicy::timeout_us>("timeout_us"),
               field<&GatewayPolicy::allow_local>("allow_local"),
               field<&GatewayPolicy::allow_internet>("allow_internet"),
               field<&GatewayPolicy::allow_host>("allow_host"),
               field<&GatewayPolicy::host_allowlist>("host_allowlist"),
               field<&GatewayPolicy::denied_pairs>("denied_pairs"))

ZL_JSON_RECORD(NetworkDefinition, "NetworkDefinition",
               field<&NetworkDefinition::implicit_lan>("implicit_lan"),
               field<&NetworkDefinition::nodes>("nodes"), field<&NetworkDefinition::links>("links"),
               field<&NetworkDefinition::dns>("dns"), field<&NetworkDefinition::routes>("routes"),
               field<&NetworkDefinition::gateway>("gateway"))

ZL_JSON_RECORD(OsProfile, "OsProfile", field<&OsProfile::id>("id", required),
               field<&OsProfile::name>("name"), field<&OsProfile::family>("family"),
               field<&OsProfile::home>("home"), field<&OsProfile::case_sensitive>("case_sensitive"),
               field<&OsProfile::shell>("shell"))

ZL_JSON_RECORD(
    ComputerDefinition, "ComputerDefinition", field<&ComputerDefinition::id>("id", required),
    field<&ComputerDefinition::profile>("profile", required),
    field<&ComputerDefinition::address>("address", required),
    field<&ComputerDefinition::user>("user", required), field<&ComputerDefinition::node>("node"),
    field<&ComputerDefinition::initial_files>("initial_files"),
    field<&ComputerDefinition::initial_binary_files>("initial_binary_files", optional, if_nonempty),
    field<&ComputerDefinition::installed_apps>("installed_apps"),
    field<&ComputerDefinition::packages>("packages"),
    field<&ComputerDefinition::presentation>("presentation", optional, if_present))

ZL_JSON_RECORD(ServiceDefinition, "ServiceDefinition",
               field<&ServiceDefinition::id>("id", required),
               field<&ServiceDefinition::kind>("kind", required),
               field<&ServiceDefinition::node>("node", required),
               field<&ServiceDefinition::domains>("domains"),
               field<&ServiceDefinition::port>("port"), field<&ServiceDefinition::tls>("tls"),
               field<&ServiceDefinition::initial_state>("initial_state"))

ZL_JSON_RECORD(
    WorldDefinition, "WorldDefinition", field<&WorldDefinition::schema_version>("schema_version"),
    field<&WorldDefinition::id>("id", required), field<&WorldDefinition::profiles>("profiles"),
    field<&WorldDefinition::computers>("computers"), field<&WorldDefinition::network>("network"),
    field<&WorldDefinition::services>("services"), field<&WorldDefinition::metadata>("metadata"))

ZL_JSON_RECORD(HttpRequest, "HttpRequest", field<&HttpRequest::method>("method", required),
               field<&HttpRequest::url>("url", required),
               field<&HttpRequest::headers>("headers", required),
               field<&HttpRequest::body>("body", required))

ZL_JSON_RECORD(HttpResponse, "HttpResponse", field<&HttpResponse::status>("status", required),
               field<&HttpResponse::headers>("headers", required),
               field<&HttpResponse::body>("body", required))

// ---- pages ----------------------------------------------------------------


ZL_JSON_RECORD(PageTheme, "PageTheme", field<&PageTheme::accent>("accent", optional, if_present),
               field<&PageTheme::background>("background", optional, if_present),
               field<&PageTheme::surface>("surface", optional, if_present),
               field<&PageTheme::ink>("ink", optional, if_present),
               field<&PageTheme::muted>("muted", optional, if_present),
               field<&PageTheme::content_width>("content_width", optional, if_present))

ZL_JSON_RECORD(Style, "Style", field<&Style::size>("size", optional, if_present),
               field<&Style::weight>("weight", optional, if_present),
               field<&Style::color>("color", optional, if_present),
               field<&Style::background>("background", optional, if_present),
               field<&Style::border>("border", optional, if_present),
               field<&Style::radius>("radius", optional, if_present),
               field<&Style::padding>("padding", optional, if_present),
               field<&Style::align>("align", optional, if_present),
               field<&Style::width>("width", optional, if_present),
               field<&Style::height>("height", optional, if_present),
               field<&Style::flex>("flex", optional, if_present),
               field<&Style::one_line>("one_line", optional, if_present),
               field<&Style::pin>("pin", optional, if_present),
               field<&Style::justify>("justify", optional, if_present),
               field<&Style::mono>("mono", optional, if_present),
               field<&Style::scroll_x>("scroll_x", optional, if_present),
               field<&Style::italic>("italic", optional, if_present),
               field<&Style::lang>("lang", optional, if_present))

ZL_JSON_RECORD(PageAction, "PageAction", field<&PageAction::method>("method", required),
               field<&PageAction::url>("url", required), field<&PageAction::fields>("fields"))

ZL_JSON_RECORD(Page, "Page", field<&Page::version>("version"),
               field<&Page::title>("title", required), field<&Page::elements>("elements"),
               field<&Page::theme>("theme", optional, if_present),
               field<&Page::lang>("lang", optional, if_present))

namespace element {

namespace {

template <class T, size_t I = 0>
consteval size_t alternative_index() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, PageElement::variant>, T>) {
    return I;
  } else {
    return alternative_index<T, I + 1>();
  }
}

// The leading "kind" member of every element record. It is written from the
// type; reading it is the element reader's business, so its reader is never
// called.
template <class T>
constexpr json::Field<T> kind_field() {
  return json::Field<T>{
      "kind", false, [](json::Reader&, T&) { return true; },
      [](json::Writer& w, const T&) { w.string(k_page_element_kinds[alternative_index<T>()]); },
      nullptr};
}

}  // namespace

using json::if_present;
using json::required;

ZL_JSON_RECORD(Heading, "Heading", kind_field<Heading>(), field<&Heading::id>("id", required),
               field<&Heading::text>("text", required), field<&Heading::level>("level", required))
ZL_JSON_RECORD(Text, "Text", kind_field<Text>(), field<&Text::id>("id", required),
               field<&Text::text>("text", required))
ZL_JSON_RECORD(Link, "Link", kind_field<Link>(), field<&Link::id>("id", required),
               field<&Link::text>("text", required), field<&Link::url>("url", required),
               field<&Link::style>("style", optional, if_present))
ZL_JSON_RECORD(Button, "Button", kind_field<Button>(), field<&Button::id>("id", required),
               field<&Button::text>("text", required), field<&Button::action>("action", required),
               field<&Button::style>("style", optional, if_present))
ZL_JSON_RECORD(Input, "Input", kind_field<Input>(), field<&Input::id>("id", required),
               field<&Input::label>("label", required), field<&Input::value>("value", required),
               field<&Input::placeholder>("placeholder"))
ZL_JSON_RECORD(Form, "Form", kind_field<Form>(), field<&Form::id>("id", required),
               field<&Form::action>("action", required),
               field<&Form::children>("children", required))
ZL_JSON_RECORD(Group, "Group", kind_field<Group>(), field<&Group::id>("id", required),
               field<&Group::children>("children", required))
ZL_JSON_RECORD(Image, "Image", kind_field<Image>(), field<&Image::id>("id", required),
               field<&Image::source>("source", required), field<&Image::alt>("alt", required),
               field<&Image::width>("width", required), field<&Image::height>("height", required),
               field<&Image::style>("style", optional, if_present),
               field<&Image::action>("action", optional, if_present))
ZL_JSON_RECORD(Row, "Row", kind_field<Row>(), field<&Row::id>("id", required),
               field<&Row::children>("children", required), field<&Row::gap>("gap"),
               field<&Row::align>("align"), field<&Row::style>("style"))
ZL_JSON_RECORD(Grid, "Grid", kind_field<Grid>(), field<&Grid::id>("id", required),
               field<&Grid::columns>("columns", required),
               field<&Grid::children>("children", required), field<&Grid::gap>("gap"),
               field<&Grid::style>("style"))
ZL_JSON_RECORD(Card, "Card", kind_field<Card>(), field<&Card::id>("id", required),
               field<&Card::children>("children", required), field<&Card::style>("style"),
               field<&Card::action>("action", optional, if_present))
ZL_JSON_RECORD(Styled, "Styled", kind_field<Styled>(), field<&Styled::id>("id", required),
               field<&Styled::text>("text", required), field<&Styled::style>("style"))
ZL_JSON_RECORD(Thumbnail, "Thumbnail", kind_field<Thumbnail>(),
               field<&Thumbnail::id>("id", required), field<&Thumbnail::label>("label", required),
               field<&Thumbnail::style>("style"),
               field<&Thumbnail::action>("action", optional, if_present))
ZL_JSON_RECORD(Badge, "Badge", kind_field<Badge>(), field<&Badge::id>("id", required),
               field<&Badge::text>("text", required), field<&Badge::style>("style"))
ZL_JSON_RECORD(Divider, "Divider", kind_field<Divider>(), field<&Divider::id>("id", required),
               field<&Divider::style>("style"))
ZL_JSON_RECORD(Icon, "Icon", kind_field<Icon>(), field<&Icon::id>("id", required),
               field<&Icon::name>("name", required), field<&Icon::label>("label", required),
               field<&Icon::style>("style"), field<&Icon::action>("action", optional, if_present))
ZL_JSON_RECORD(Spacer, "Spacer", kind_field<Spacer>(), field<&Spacer::id>("id", required),
               field<&Spacer::height>("height"))

}  // namespace element

namespace {

constexpr size_t k_kind_count = std::variant_size_v<PageElement::variant>;

template <size_t... I>
constexpr auto make_emplacers(std::index_sequence<I...>) {
  return std::array<void (*)(PageElement&), sizeof...(I)>{
      [](PageElement& e) { e.template emplace<I>(); }...};
}
constexpr auto k_emplace = make_emplacers(std::make_index_sequence<k_kind_count>{});

// Reads the member `key` into the element's own record, field 0 being "kind";
// members the kind does not have are skipped.
// With `colon`, the ":" after the key is consumed here, after the check for a
// repeated member, as the record reader does.
template <class T>
bool read_member(json::Reader& r, T& element, std::string_view key, bool* seen, bool colon) {
  const json::RecordInfo<T>& info = json_record(static_cast<const T*>(nullptr));
  for (size_t i = 1; i < info.count; ++i) {
    if (info.fields[i].name != key) continue;
    if (seen[i]) return r.fail("duplicate field `" + std::string(key) + "`");
    seen[i] = true;
    if (colon && !r.map_colon()) return false;
    return info.fields[i].read(r, element);
  }
  if (colon && !r.map_colon()) return false;
  return r.skip_value();
}

template <class T>
bool check_required(json::Reader& r, const T&, const bool* seen) {
  const json::RecordInfo<T>& info = json_record(static_cast<const T*>(nullptr));
  for (size_t i = 1; i < info.count; ++i) {
    if (info.fields[i].required && !seen[i])
      return r.fail("missing field `" + std::string(info.fields[i].name) + "`");
  }
  return true;
}

}  // namespace

// Members are read straight into the element once "kind" is known, which is
// the case for every document the services write (kind comes first). Members
// met before "kind" are held as values and read into the element when the
// kind turns up, so a document in any key order reads the same; faults in
// those are reported at the kind.
bool json_read(json::Reader& r, PageElement& out) {
  if (r.peek() != '{') return r.invalid_type("internally tagged enum PageElement");
  if (!r.enter()) return false;
  r.bump();
  bool first = true, has = false, have_kind = false;
  bool seen[16] = {};
  std::string key;
  std::vector<std::pair<std::string, Json>> early;
  for (;;) {
    if (!r.map_next_key(first, has, key)) return false;
    if (!has) break;
    if (key == "kind") {
      if (have_kind) return r.fail("duplicate field `kind`");
      if (!r.map_colon()) return false;
      std::string tag;
      if (!r.read_string(tag, "variant identifier")) return false;
      size_t index = k_kind_count;
      for (size_t i = 0; i < k_kind_count; ++i) {
        if (k_page_element_kinds[i] == tag) index = i;
      }
      if (index == k_kind_count)
        return r.fail(json::unknown_variant_message(
            tag, {"heading", "text", "link", "button", "input", "form", "group", "image", "row",
                  "grid", "card", "styled", "thumbnail", "badge", "divider", "icon", "spacer"}));
      have_kind = true;
      k_emplace[index](out);
      for (const auto& [name, value] : early) {
        const std::string text = json::to_text(value);
        json::Reader held(text, json::Reader::k_max_depth);
        const bool ok = std::visit([&](auto& e) { return read_member(held, e, name, seen, false); },
                                   out.base_mut());
        if (!ok) return r.fail(held.error().message);
      }
      early.clear();
      continue;
    }
    if (!have_kind) {
      if (!r.map_colon()) return false;
      Json value;
      if (!r.read_value(value)) return false;
      early.emplace_back(key, std::move(value));
      continue;
    }
    const bool ok =
        std::visit([&](auto& e) { return read_member(r, e, key, seen, true); }, out.base_mut());
    if (!ok) return false;
  }
  if (!r.map_end()) return false;
  r.leave();
  if (!have_kind) return r.fail("missing field `kind`");
  return std::visit([&](const auto& e) { return check_required(r, e, seen); }, out.base());
}

void json_write(json::Writer& w, const PageElement& v) {
  std::visit([&w](const auto& e) { json::Codec<std::decay_t<decltype(e)>>::write(w, e); },
             v.base());
}

std::string_view json_expecting(const PageElement*) { return "internally tagged enum PageElement"; }

}  // namespace zl::protocol
