#include "kernel/json_stream.hpp"

namespace zl::kernel {

void write_text_map(JsonStream& out, const std::map<std::string, std::string>& map) {
  out.begin_object();
  for (const auto& [k, v] : map) {
    out.key(k);
    out.string(v);
  }
  out.end_object();
}

}  // namespace zl::kernel
