#pragma once
// SHA-256 for the state hash, stream seeding and machine checksums.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zl {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(std::string_view data);

// Incremental hashing for large streamed inputs.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  // A copy carries on from the same point: hashing a common beginning once
  // and finishing it several ways.
  Sha256(const Sha256& other);
  Sha256(Sha256&& other) noexcept : ctx_(other.ctx_) { other.ctx_ = nullptr; }
  Sha256& operator=(const Sha256&) = delete;
  void update(std::string_view data);
  Sha256Digest finish();

 private:
  void* ctx_;
};

std::string to_hex(const uint8_t* data, size_t size);
inline std::string to_hex(const Sha256Digest& d) { return to_hex(d.data(), d.size()); }

}  // namespace zl
