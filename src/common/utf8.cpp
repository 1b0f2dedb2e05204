#include "common/utf8.hpp"

#include <cstring>

namespace zl {

namespace {

// Length of the well-formed sequence starting at `i`, or the length of the
// maximal ill-formed subpart there (as a negative number).
int64_t utf8_sequence(std::string_view bytes, size_t i) {
  const auto b = static_cast<uint8_t>(bytes[i]);
  if (b < 0x80) return 1;
  size_t need = 0;
  uint8_t lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  }
  size_t got = 0;
  while (got < need && i + 1 + got < bytes.size()) {
    const auto c = static_cast<uint8_t>(bytes[i + 1 + got]);
    if (c < lo || c > hi) break;
    lo = 0x80;
    hi = 0xBF;
    ++got;
  }
  if (need > 0 && got == need) return static_cast<int64_t>(need + 1);
  return -static_cast<int64_t>(got + 1);
}

// The end of the well-formed run that starts at `i`: ASCII is skipped eight
// bytes at a time, other characters one sequence at a time.
size_t well_formed_end(std::string_view bytes, size_t i) {
  const size_t n = bytes.size();
  while (i < n) {
    while (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      if ((word & 0x8080808080808080ull) != 0) break;
      i += 8;
    }
    if (i >= n) break;
    if (static_cast<uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const int64_t len = utf8_sequence(bytes, i);
    if (len < 0) return i;
    i += static_cast<size_t>(len);
  }
  return n;
}

std::string_view as_text(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    // Whole runs of well-formed text are copied at once.
    const size_t end = well_formed_end(bytes, i);
    out.append(bytes.substr(i, end - i));
    if (end == bytes.size()) break;
    out.append("\xEF\xBF\xBD");
    i = end + static_cast<size_t>(-utf8_sequence(bytes, end));
  }
  return out;
}

std::string utf8_lossy(std::span<const uint8_t> bytes) { return utf8_lossy(as_text(bytes)); }

bool is_utf8(std::string_view bytes) { return well_formed_end(bytes, 0) == bytes.size(); }

bool is_utf8(std::span<const uint8_t> bytes) { return is_utf8(as_text(bytes)); }

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

Utf8Char utf8_char_at(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return {U'\uFFFD', 1};
  }
  if (text.size() - i < length) return {U'\uFFFD', 1};
  for (size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {U'\uFFFD', 1};
    value = (value << 6) | (byte(k) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {U'\uFFFD', 1};
  }
  return {value, length};
}

}  // namespace zl
