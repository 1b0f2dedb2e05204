#pragma once
// The digest is written with the shared compact writer in streaming mode: the
// text goes to the hash in pieces instead of being held whole.

#include <map>
#include <string>

#include "common/json_writer.hpp"

namespace zl::kernel {

using JsonStream = json::Writer;
using TextSink = json::TextSink;

// A text-to-text map as an object, keys ascending.
void write_text_map(JsonStream& out, const std::map<std::string, std::string>& map);

// Texts as an array, in their order.
template <class Texts>
void write_texts(JsonStream& out, const Texts& texts) {
  out.begin_array();
  for (const std::string& t : texts) out.string(t);
  out.end_array();
}

}  // namespace zl::kernel
