#pragma once
// Bytes that never change once made, held by reference count: copying a
// value copies a pointer, so the same buffer can sit in a file's content, a
// journal record and any number of snapshots while being stored once. This
// is the binary form of the JSON value; it writes out as an array of numbers.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace zl {

class SharedBytes {
 public:
  using Buffer = std::vector<uint8_t>;
  using value_type = uint8_t;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using const_reference = const uint8_t&;
  using reference = const uint8_t&;
  using const_pointer = const uint8_t*;
  using pointer = const uint8_t*;
  using const_iterator = const uint8_t*;
  using iterator = const uint8_t*;

  SharedBytes() = default;
  SharedBytes(Buffer bytes)  // NOLINT: implicit, as a byte vector converts to its binary value
      : buffer_(bytes.empty() ? nullptr : std::make_shared<const Buffer>(std::move(bytes))) {}
  SharedBytes(std::initializer_list<uint8_t> bytes) : SharedBytes(Buffer(bytes)) {}
  // Shares a buffer someone else holds too, such as a file's content.
  explicit SharedBytes(std::shared_ptr<const Buffer> buffer) : buffer_(std::move(buffer)) {}

  const uint8_t* data() const { return buffer_ ? buffer_->data() : nullptr; }
  size_t size() const { return buffer_ ? buffer_->size() : 0; }
  bool empty() const { return size() == 0; }
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() + size(); }
  const uint8_t* cbegin() const { return begin(); }
  const uint8_t* cend() const { return end(); }
  const uint8_t& operator[](size_t i) const { return data()[i]; }
  const uint8_t& front() const { return data()[0]; }
  const uint8_t& back() const { return data()[size() - 1]; }

  // The buffer itself (null when empty), for handing on without a copy.
  const std::shared_ptr<const Buffer>& buffer() const { return buffer_; }

  friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
    if (a.buffer_ == b.buffer_) return true;
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend std::strong_ordering operator<=>(const SharedBytes& a, const SharedBytes& b) {
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::shared_ptr<const Buffer> buffer_;  // null when empty
};

}  // namespace zl
