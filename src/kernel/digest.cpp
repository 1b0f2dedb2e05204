#include "kernel/digest.hpp"

#include "common/digest.hpp"
#include "kernel/digest_stream.hpp"

namespace zl::kernel {
namespace {

class HashSink final : public TextSink {
 public:
  void write(std::string_view text) override { hash_.update(text); }
  std::string finish() { return to_hex(hash_.finish()); }

 private:
  Sha256 hash_;
};

}  // namespace

// The text goes into the hash as it is written, a buffer at a time, so a
// world with large files is never held as JSON values or as one string.
Result<std::string> write_state_json(const Kernel& kernel) {
  HashSink sink;
  write_state_text(kernel, sink);
  return sink.finish();
}

}  // namespace zl::kernel
