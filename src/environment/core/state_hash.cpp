#include "environment/core/state_hash.hpp"

#include <map>

#include "common/codec.hpp"
#include "common/digest.hpp"
#include "kernel/digest.hpp"

namespace zl::environment::inline core {

// An unchanged world answers from memory: the kernel keeps its own digest
// until its state changes, and the session table forgets the world hash on
// every write, so a remembered hash still stands while the kernel digest and
// the session counter are those it was taken with.
Result<std::string> state_hash(const EnvironmentWorld& world) {
  std::string digest = ZL_TRY(kernel::write_state_json(world.kernel));
  if (const auto& memo = world.sessions.memo();
      memo && memo->next_session == world.next_session && memo->kernel_digest == digest)
    return memo->hash;
  // The session table goes through the same writer as the snapshot's
  // `sessions` member, so both show a session byte for byte alike.
  json::Writer w;
  w.begin_array();
  w.string(digest);
  json::Codec<std::map<std::string, ActorSession>>::write(w, *world.sessions);
  w.u64(world.next_session);
  w.end_array();
  std::string hash = to_hex(sha256(w.text()));
  world.sessions.remember(std::make_shared<const StateHashMemo>(
      StateHashMemo{std::move(digest), world.next_session, hash}));
  return hash;
}

}  // namespace zl::environment::inline core
