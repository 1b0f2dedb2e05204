#include "kernel/digest.hpp"

#include "common/digest.hpp"
#include "kernel/digest_stream.hpp"

namespace zl::kernel {
namespace {

class HashSink final : public json::TextSink {
 public:
  HashSink() = default;
  explicit HashSink(Sha256 from) : hash_(std::move(from)) {}
  void write(std::string_view text) override { hash_.update(text); }
  const Sha256& state() const { return hash_; }
  std::string finish() { return to_hex(hash_.finish()); }

 private:
  Sha256 hash_;
};

// The hash after the text's beginning: remembered, or taken and remembered.
Sha256 beginning(const Kernel& kernel) {
  if (std::optional<Sha256> known = kernel.digest_prefix.find(kernel.definition, kernel.modules))
    return std::move(*known);
  HashSink sink;
  write_state_beginning(kernel, sink);
  kernel.digest_prefix.remember(kernel.definition, kernel.modules, sink.state());
  return sink.state();
}

}  // namespace

// The text goes into the hash as it is written, a buffer at a time, so a
// world with large files is never held as JSON values or as one string.
// A state digested before, and not changed since, answers from memory: forks
// and restored snapshots share the state and with it the remembered digest.
// A changed state starts from the remembered hash of the text's beginning,
// the one part that changes only with the definition and the modules. (The
// rest cannot resume later: the clock comes next and moves with every step,
// and a machine's file system leads with what every write changes.)
Result<std::string> write_state_json(const Kernel& kernel) {
  const DigestMemo& memo = kernel.state->digest;
  if (std::optional<std::string> known = memo.find(kernel.definition, kernel.modules))
    return std::move(*known);
  HashSink sink(beginning(kernel));
  write_state_rest(kernel, sink);
  std::string digest = sink.finish();
  memo.remember(kernel.definition, kernel.modules, digest);
  return digest;
}

}  // namespace zl::kernel
