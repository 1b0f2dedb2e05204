#pragma once
// The digest is written with the shared compact writer in streaming mode: the
// text goes to the hash in pieces instead of being held whole.

#include "common/json_writer.hpp"

namespace zl::kernel {

using JsonStream = json::Writer;
using TextSink = json::TextSink;

}  // namespace zl::kernel
