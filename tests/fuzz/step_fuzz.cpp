// Fuzz target: any byte string offered as an action batch is either refused
// by the reader or stepped; neither may crash or panic. A stepped world must
// still hash and export, and its export must import into a fresh world of
// the same definition with the same state hash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine_fixture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zl::fuzz::Fixture& f = zl::fuzz::fixture();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto actions = zl::module::read_actions(text);
  if (!actions) {
    if (actions.error().message.empty()) std::abort();
    return 0;
  }
  auto world = f.fresh();
  auto stepped = zl::module::step_json(*world, f.session, **actions);
  if (!stepped && stepped.error().message.empty()) std::abort();
  auto hash = zl::fuzz::must(zl::module::state_hash(*world));
  auto exported = zl::fuzz::must(zl::module::export_snapshot(*world));
  auto other = f.fresh();
  if (!zl::module::import_snapshot(*other, *exported)) std::abort();
  if (*zl::fuzz::must(zl::module::state_hash(*other)) != *hash) std::abort();
  return 0;
}
