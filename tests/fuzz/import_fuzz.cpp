// Fuzz target: any byte string offered to import_snapshot is refused or
// taken whole, without a crash or a panic. A world that took it must hash,
// export, and import its own export again into the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine_fixture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zl::fuzz::Fixture& f = zl::fuzz::fixture();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto world = f.fresh();
  auto imported = zl::module::import_snapshot(*world, text);
  if (!imported) {
    if (imported.error().message.empty()) std::abort();
    return 0;
  }
  auto hash = zl::fuzz::must(zl::module::state_hash(*world));
  auto exported = zl::fuzz::must(zl::module::export_snapshot(*world));
  auto again = f.fresh();
  if (!zl::module::import_snapshot(*again, *exported)) std::abort();
  if (*zl::fuzz::must(zl::module::state_hash(*again)) != *hash) std::abort();
  if (*zl::fuzz::must(zl::module::export_snapshot(*again)) != *exported) std::abort();
  return 0;
}
