#pragma once
// The JSON text form of a kernel checkpoint: {version, engine, definition,
// baseline, modules, state, external_pending}, each record written with its
// fields in declared order. Reading builds fresh shared values and checks
// only the form; whether the content fits a kernel is check_checkpoint's.

#include <string_view>

#include "common/codec.hpp"
#include "kernel/checkpoint.hpp"

namespace zl::kernel {

bool json_read(json::Reader& r, Snapshot& out);
void json_write(json::Writer& w, const Snapshot& snapshot);
inline std::string_view json_expecting(const Snapshot*) { return "struct Snapshot"; }

}  // namespace zl::kernel
