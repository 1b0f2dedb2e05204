#pragma once
// An append-only list whose copies share their records. Records live in
// chunks of a fixed size; full chunks never change again and are shared by
// every copy, so copying a log copies one pointer per chunk, and the first
// append after a copy clones only the unfinished last chunk. A chunk holds
// its records by shared pointer, so that clone copies pointers, never
// records, however large they are.

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace zl {

template <class T, size_t ChunkSize = 256>
class SharedLog {
  using Chunk = std::vector<std::shared_ptr<const T>>;

 public:
  using value_type = T;
  using size_type = size_t;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return (*log_)[index_]; }
    pointer operator->() const { return &(*log_)[index_]; }
    reference operator[](difference_type n) const { return (*log_)[index_ + n]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    const_iterator& operator--() {
      --index_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator before = *this;
      --index_;
      return before;
    }
    const_iterator& operator+=(difference_type n) {
      index_ += n;
      return *this;
    }
    const_iterator& operator-=(difference_type n) {
      index_ -= n;
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }
    auto operator<=>(const const_iterator& other) const { return index_ <=> other.index_; }

   private:
    friend class SharedLog;
    const_iterator(const SharedLog* log, size_t index) : log_(log), index_(index) {}
    const SharedLog* log_ = nullptr;
    size_t index_ = 0;
  };
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  SharedLog() = default;

  size_t size() const { return sealed_.size() * ChunkSize + (tail_ ? tail_->size() : 0); }
  bool empty() const { return size() == 0; }

  const T& operator[](size_t i) const {
    const size_t chunk = i / ChunkSize;
    return chunk < sealed_.size() ? *(*sealed_[chunk])[i % ChunkSize] : *(*tail_)[i % ChunkSize];
  }
  const T& back() const { return (*this)[size() - 1]; }

  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  void push_back(T item) {
    if (!tail_) {
      tail_ = std::make_shared<Chunk>();
      tail_->reserve(ChunkSize);
    } else if (tail_.use_count() != 1) {
      // another copy still reads this chunk: continue in a clone of it
      auto own = std::make_shared<Chunk>();
      own->reserve(ChunkSize);
      own->insert(own->end(), tail_->begin(), tail_->end());
      tail_ = std::move(own);
    }
    tail_->push_back(std::make_shared<const T>(std::move(item)));
    if (tail_->size() == ChunkSize) {
      sealed_.push_back(std::move(tail_));
      tail_.reset();
    }
  }

  bool operator==(const SharedLog& other) const {
    if (size() != other.size()) return false;
    for (size_t i = 0; i < size(); ++i) {
      if (!((*this)[i] == other[i])) return false;
    }
    return true;
  }

 private:
  std::vector<std::shared_ptr<const Chunk>> sealed_;  // full, never changed again
  std::shared_ptr<Chunk> tail_;                       // shared until a copy appends
};

}  // namespace zl
