#pragma once
// The one dynamic value of the system. Objects are ordered maps, so members
// come out in ascending byte order of their keys. Numbers are u64, i64 or
// finite f64 exactly as read. Text in and out goes through json::Reader and
// json::Writer, never nlohmann's own parser or dump. Binary values are shared
// immutable bytes (common/shared_bytes.hpp) and write out as number arrays.

#include <nlohmann/json.hpp>

#include "common/json_fwd.hpp"
#include "common/shared_bytes.hpp"
