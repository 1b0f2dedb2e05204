#pragma once
// The JSON text form of a kernel checkpoint: {version, engine, definition,
// baseline, modules, state, external_pending}, each record written with its
// fields in declared order. Reading builds fresh shared values and checks
// only the form; whether the content fits a kernel is check_checkpoint's.

#include <string_view>

#include "common/codec.hpp"
#include "kernel/checkpoint.hpp"
#include "kernel/task.hpp"

// The tagged variants the kernel's records hold; described in the kernel's
// checkpoint_json.cpp.
namespace zl::json {
template <>
struct Codec<protocol::HttpExchange> {
  static bool read(Reader& r, protocol::HttpExchange& out);
  static void write(Writer& w, const protocol::HttpExchange& v);
  static std::string expecting() { return "enum Result"; }
};
template <>
struct Codec<protocol::ServiceEffectResult> {
  static bool read(Reader& r, protocol::ServiceEffectResult& out);
  static void write(Writer& w, const protocol::ServiceEffectResult& v);
  static std::string expecting() { return "internally tagged enum ServiceEffectResult"; }
};
template <>
struct Codec<kernel::Task> {
  static bool read(Reader& r, kernel::Task& out);
  static void write(Writer& w, const kernel::Task& v);
  static std::string expecting() { return "enum Task"; }
};

template <>
struct Codec<kernel::Journal> {
  static bool read(Reader& r, kernel::Journal& out);
  static void write(Writer& w, const kernel::Journal& v);
  static std::string expecting() { return "a sequence"; }
};

}  // namespace zl::json

namespace zl::kernel {

bool json_read(json::Reader& r, Snapshot& out);
void json_write(json::Writer& w, const Snapshot& snapshot);
inline std::string_view json_expecting(const Snapshot*) { return "struct Snapshot"; }

}  // namespace zl::kernel
