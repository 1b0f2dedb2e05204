#include "applications/app_state.hpp"

#include "applications/enum_json.hpp"
#include "common/codec.hpp"

namespace zl::applications {
namespace {

constexpr std::string_view k_kinds[] = {"file", "directory", "symlink"};
constexpr std::string_view k_sorts[] = {"Name", "Kind", "Size", "Modified"};
constexpr std::string_view k_types[] = {"terminal", "editor", "files", "browser", "native"};

template <class T>
bool read_variant_body(json::Reader& r, const Json& body, AppState& out) {
  auto value = json::read_json<T>(body);
  if (!value) return r.fail(value.error().message);
  out = std::move(*value);
  return true;
}

}  // namespace

std::string_view to_string(FileKind kind) { return k_kinds[static_cast<size_t>(kind)]; }
std::string_view to_string(FileSort sort) { return k_sorts[static_cast<size_t>(sort)]; }

bool json_read(json::Reader& r, FileKind& out) {
  return read_enum(r, out, k_kinds, {"file", "directory", "symlink"});
}
void json_write(json::Writer& w, const FileKind& v) { w.string(to_string(v)); }
std::string_view json_expecting(const FileKind*) { return "enum FileKind"; }

bool json_read(json::Reader& r, FileSort& out) {
  return read_enum(r, out, k_sorts, {"Name", "Kind", "Size", "Modified"});
}
void json_write(json::Writer& w, const FileSort& v) { w.string(to_string(v)); }
std::string_view json_expecting(const FileSort*) { return "enum FileSort"; }

bool json_read(json::Reader& r, AppState& out) {
  if (r.peek() != '{') return r.invalid_type("internally tagged enum AppState");
  Json body;
  if (!r.read_value(body)) return false;
  const auto tag = body.find("type");
  if (tag == body.end()) return r.fail("missing field `type`");
  if (!tag->is_string()) return r.fail("invalid type: expected a string for `type`");
  const std::string type = tag->get<std::string>();
  body.erase("type");
  if (type == "terminal") return read_variant_body<Terminal>(r, body, out);
  if (type == "editor") return read_variant_body<Editor>(r, body, out);
  if (type == "files") return read_variant_body<Files>(r, body, out);
  if (type == "browser") return read_variant_body<Browser>(r, body, out);
  if (type == "native") return read_variant_body<NativeApp>(r, body, out);
  return r.fail(
      json::unknown_variant_message(type, {"terminal", "editor", "files", "browser", "native"}));
}

void json_write(json::Writer& w, const AppState& v) {
  // The tag first, then the variant's own fields in their order.
  std::visit(
      [&](const auto& state) {
        using T = std::decay_t<decltype(state)>;
        const auto& info = json_record(static_cast<const T*>(nullptr));
        w.begin_object();
        w.key("type");
        w.string(k_types[v.index()]);
        for (size_t i = 0; i < info.count; ++i) {
          const auto& f = info.fields[i];
          if (f.present != nullptr && !f.present(state)) continue;
          w.key(f.name);
          f.write(w, state);
        }
        w.end_object();
      },
      static_cast<const AppState::variant&>(v));
}
std::string_view json_expecting(const AppState*) { return "internally tagged enum AppState"; }

std::string app_id_of(const AppState& state) {
  switch (state.index()) {
    case 0:
      return "terminal";
    case 1:
      return "editor";
    case 2:
      return "files";
    case 3:
      return "browser";
    default:
      return std::get<NativeApp>(state).app_id();
  }
}

const FileTab* active_tab(const Files& files) {
  if (files.active < files.tabs.size()) return &files.tabs[files.active];
  if (!files.tabs.empty()) return &files.tabs.front();
  return nullptr;
}

FileTab* active_tab(Files& files) {
  return const_cast<FileTab*>(active_tab(static_cast<const Files&>(files)));
}

}  // namespace zl::applications
