// Fuzz target: the JSON reader must refuse or accept any byte string without
// crashing, and whatever it accepts must be written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/json.hpp"
#include "common/json_reader.hpp"
#include "common/json_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zl::json::Reader reader(text);
  zl::Json value;
  if (!reader.read_value(value) || !reader.finish()) {
    if (reader.error().message.empty()) std::abort();
    return 0;
  }
  const std::string written = zl::json::to_text(value);
  auto again = zl::json::parse(written);
  if (!again || zl::json::to_text(*again) != written) std::abort();
  return 0;
}
