#include "environment/state_hash.hpp"

#include <map>

#include "common/codec.hpp"
#include "common/digest.hpp"
#include "kernel/digest.hpp"

namespace zl::environment {

Result<std::string> state_hash(const EnvironmentWorld& world) {
  const std::string digest = ZL_TRY(kernel::write_state_json(world.kernel));
  // The session table goes through the same writer as the snapshot's
  // `sessions` member, so both show a session byte for byte alike.
  json::Writer w;
  w.begin_array();
  w.string(digest);
  json::Codec<std::map<std::string, ActorSession>>::write(w, *world.sessions);
  w.u64(world.next_session);
  w.end_array();
  return to_hex(sha256(w.text()));
}

}  // namespace zl::environment
