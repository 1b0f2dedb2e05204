#include "protocol/definition.hpp"

#include "common/codec.hpp"

namespace zl::protocol {

std::string_view to_string(NodeZone zone) {
  switch (zone) {
    case NodeZone::local:
      return "local";
    case NodeZone::internet:
      return "internet";
    case NodeZone::host:
      return "host";
  }
  return "local";
}

std::optional<NodeZone> zone_from_string(std::string_view text) {
  if (text == "local") return NodeZone::local;
  if (text == "internet") return NodeZone::internet;
  if (text == "host") return NodeZone::host;
  return std::nullopt;
}

namespace {

// Reads a zone name (the string body after its opening quote was consumed);
// an unknown name is refused at the name's last byte.
bool read_zone_name(json::Reader& r, NodeZone& out) {
  std::string text;
  if (!r.read_string_body(text)) return false;
  const auto zone = zone_from_string(text);
  if (!zone) return r.fail(json::unknown_variant_message(text, {"local", "internet", "host"}));
  out = *zone;
  return true;
}

}  // namespace

bool json_read(json::Reader& r, NodeZone& out) {
  const int c = r.peek();
  if (c == '"') {
    r.bump();
    return read_zone_name(r, out);
  }
  if (c == '{') {
    if (!r.enter()) return false;
    r.bump();
    const int k = r.peek();
    if (k == '"') {
      r.bump();
      if (!read_zone_name(r, out)) return false;
    } else if (k == '}' || k == ',' || k == ']' || k == ':') {
      return r.fail_peek("expected value");
    } else {
      return r.invalid_type("variant identifier");
    }
    if (!r.map_colon()) return false;
    bool was_null = false;
    if (!r.read_null_if_present(was_null)) return false;
    if (!was_null) return r.invalid_type("unit");
    const int e = r.peek();
    if (e == '}') {
      r.bump();
      r.leave();
      return true;
    }
    if (e < 0) return r.fail("EOF while parsing an object");
    return r.fail("expected value");
  }
  if (c < 0) return r.fail_peek("EOF while parsing a value");
  return r.fail_peek("expected value");
}

void json_write(json::Writer& w, const NodeZone& zone) { w.string(to_string(zone)); }

std::string write_definition(const WorldDefinition& definition) {
  return json::write_text(definition);
}

Json definition_to_value(const WorldDefinition& definition) { return json::to_json(definition); }

Json computer_to_value(const ComputerDefinition& computer) { return json::to_json(computer); }

Json node_to_value(const NetworkNode& node) { return json::to_json(node); }

Json links_to_value(const std::vector<NetworkLink>& links) { return json::to_json(links); }

}  // namespace zl::protocol
