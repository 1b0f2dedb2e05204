#pragma once
// Shared copy-on-write value: snapshots and forks copy the pointer; the first
// write through a shared handle clones the value.

#include <memory>
#include <utility>

namespace zl {

template <class T>
class Cow {
 public:
  Cow() : ptr_(std::make_shared<T>()) {}
  Cow(T value) : ptr_(std::make_shared<T>(std::move(value))) {}  // NOLINT: implicit by design

  const T& operator*() const { return *ptr_; }
  const T* operator->() const { return ptr_.get(); }
  const T& get() const { return *ptr_; }

  // Exclusive access for writing; clones the value when anyone else holds it.
  T& mut() {
    if (ptr_.use_count() != 1) ptr_ = std::make_shared<T>(*ptr_);
    // The value was created non-const by this class, so the cast is sound.
    return const_cast<T&>(*ptr_);
  }

  void set(T value) { ptr_ = std::make_shared<T>(std::move(value)); }
  bool shares_with(const Cow& other) const { return ptr_ == other.ptr_; }
  long use_count() const { return ptr_.use_count(); }

 private:
  std::shared_ptr<const T> ptr_;
};

}  // namespace zl
