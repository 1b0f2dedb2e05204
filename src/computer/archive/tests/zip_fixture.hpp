#pragma once
// Hand-built ZIP bytes for the reader's tests: every field of a member is
// the caller's choice, so archives other writers make (deflated members,
// comments, odd attributes) and broken ones can be written down directly.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zl::archive::testing {

using Bytes = std::vector<uint8_t>;

// Bytes from hex pairs; blanks are ignored.
inline Bytes hex(std::string_view text) {
  Bytes out;
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    out.push_back(static_cast<uint8_t>(digit(text[i]) * 16 + digit(text[i + 1])));
    ++i;
  }
  return out;
}

inline Bytes operator+(Bytes a, std::string_view text) {
  a.insert(a.end(), text.begin(), text.end());
  return a;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// One member as raw_archive writes it: `data` goes in as given (already
// compressed for method 8) and `size` is the uncompressed size it declares.
struct RawMember {
  std::string name = "a.txt";
  Bytes data = text_bytes("hi");
  uint16_t method = 0;
  uint32_t crc = 0xD8932AAC;  // of "hi"
  uint32_t size = 2;
  uint32_t attributes = 0x81A40000;
  uint16_t dos_time = 0x4800;
  uint16_t dos_date = 0x5D31;
};

inline void put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

inline Bytes end_record(uint16_t count, uint32_t directory_offset) {
  Bytes out = hex("504B0506 0000 0000");
  put16(out, count);
  put16(out, count);
  put32(out, 0);  // directory size: never read
  put32(out, directory_offset);
  put16(out, 0);
  return out;
}

// The members' local records, their central headers in the same order and
// the end record.
inline Bytes raw_archive(const std::vector<RawMember>& members) {
  Bytes local;
  Bytes central;
  for (const RawMember& m : members) {
    const auto offset = static_cast<uint32_t>(local.size());
    local = local + hex("504B0304 1400 0000");
    put16(local, m.method);
    put16(local, m.dos_time);
    put16(local, m.dos_date);
    put32(local, m.crc);
    put32(local, static_cast<uint32_t>(m.data.size()));
    put32(local, m.size);
    put16(local, static_cast<uint32_t>(m.name.size()));
    put16(local, 0);
    local = local + m.name + m.data;
    central = central + hex("504B0102 1E03 1400 0000");
    put16(central, m.method);
    put16(central, m.dos_time);
    put16(central, m.dos_date);
    put32(central, m.crc);
    put32(central, static_cast<uint32_t>(m.data.size()));
    put32(central, m.size);
    put16(central, static_cast<uint32_t>(m.name.size()));
    central = central + hex("0000 0000 0000 0000");
    put32(central, m.attributes);
    put32(central, offset);
    central = central + m.name;
  }
  const auto directory = static_cast<uint32_t>(local.size());
  return local + central + end_record(static_cast<uint16_t>(members.size()), directory);
}

}  // namespace zl::archive::testing
