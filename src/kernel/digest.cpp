#include "kernel/digest.hpp"

#include "common/digest.hpp"
#include "kernel/digest_stream.hpp"

namespace zl::kernel {
namespace {

class HashSink final : public json::TextSink {
 public:
  void write(std::string_view text) override { hash_.update(text); }
  std::string finish() { return to_hex(hash_.finish()); }

 private:
  Sha256 hash_;
};

}  // namespace

// The text goes into the hash as it is written, a buffer at a time, so a
// world with large files is never held as JSON values or as one string.
// A state digested before, and not changed since, answers from memory: forks
// and restored snapshots share the state and with it the remembered digest.
Result<std::string> write_state_json(const Kernel& kernel) {
  const DigestMemo& memo = kernel.state->digest;
  if (std::optional<std::string> known = memo.find(kernel.definition, kernel.modules))
    return std::move(*known);
  HashSink sink;
  write_state_text(kernel, sink);
  std::string digest = sink.finish();
  memo.remember(kernel.definition, kernel.modules, digest);
  return digest;
}

}  // namespace zl::kernel
