#pragma once
// Every function the interpreter calls goes through `entry`: no C++ exception
// may cross into the interpreter. Failures outside the world lock cannot have
// broken a world, so they raise without poisoning anything (the cell poisons
// itself for failures under its lock).

#include <exception>
#include <new>

#include "common/error.hpp"
#include "module/errors.hpp"
#include "module/python.hpp"

namespace zl::module {

template <auto F>
struct Entry;

template <class R, class... A, R (*F)(A...)>
struct Entry<F> {
  static R call(A... a) noexcept {
    try {
      return F(a...);
    } catch (const std::bad_alloc&) {
      PyErr_NoMemory();
    } catch (const Panic& panic) {
      raise_fatal(panic.message);
    } catch (const std::exception& error) {
      raise_fatal(error.what());
    } catch (...) {
      raise_fatal("unknown internal failure");
    }
    return R{};
  }
};

template <auto F>
constexpr auto entry = &Entry<F>::call;

}  // namespace zl::module
