#include "kernel/determinism.hpp"

#include <limits>

#include "common/codec.hpp"
#include "common/digest.hpp"

namespace zl::kernel {
namespace {

constexpr std::string_view k_stream_domain = "sha256-named-splitmix64-v1";
constexpr uint64_t k_golden_gamma = 0x9e3779b97f4a7c15ULL;

void append_le64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// splitmix64 output function; all arithmetic wraps modulo 2^64.
uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

uint64_t derive_stream_state(uint64_t seed, std::string_view label) {
  std::string material;
  material.reserve(k_stream_domain.size() + 16 + label.size());
  material.append(k_stream_domain);
  append_le64(material, seed);
  append_le64(material, static_cast<uint64_t>(label.size()));
  material.append(label);
  const Sha256Digest digest = sha256(material);
  uint64_t state = 0;
  for (int i = 7; i >= 0; --i) state = (state << 8) | digest[static_cast<size_t>(i)];
  return state;
}

uint64_t Determinism::draw(std::string_view label) {
  std::string key(label);
  auto it = streams.find(key);
  if (it == streams.end())
    it = streams.emplace(std::move(key), derive_stream_state(seed, label)).first;
  it->second += k_golden_gamma;  // wrapping
  return mix(it->second);
}

Result<std::string> Determinism::next_id(std::string_view label) {
  auto it = ids.try_emplace(std::string(label), 0).first;
  if (it->second == std::numeric_limits<uint64_t>::max()) {
    return fail(ErrorCode::determinism, "id counter overflow");
  }
  std::string id;
  id.reserve(label.size() + 21);
  id.append(label);
  id.push_back(':');
  id.append(std::to_string(it->second));
  ++it->second;
  return id;
}

Json to_value(const Determinism& d) { return json::to_json(d); }

}  // namespace zl::kernel
