#pragma once
// One world as the Python objects share it: the engine's world state behind
// one non-reentrant lock carrying a poison flag. The World that made the cell
// and every Environment opened on it hold a counted reference to it.

#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "common/error.hpp"
#include "module/engine.hpp"
#include "module/errors.hpp"

namespace zl::module {

class WorldCell {
 public:
  explicit WorldCell(std::shared_ptr<WorldState> state) : state_(std::move(state)) {}
  WorldCell(const WorldCell&) = delete;
  WorldCell& operator=(const WorldCell&) = delete;

  // Runs `op(state)` with the lock held. Returns false with a Python
  // exception set when the cell is poisoned (RuntimeError, `op` not run) or
  // when a fatal failure escaped `op`: then the state may be half changed, so
  // the cell is poisoned for good before the lock is released and the fatal
  // error is raised. `op` must not call into the interpreter.
  template <class F>
  bool run(F&& op) {
    std::unique_lock lock(mutex_);
    if (poisoned_) {
      lock.unlock();
      raise_poisoned();
      return false;
    }
    std::string failure;
    try {
      std::forward<F>(op)(*state_);
      return true;
    } catch (const Panic& panic) {
      failure = panic.message;
    } catch (const std::bad_alloc&) {
      failure = "out of memory";
    } catch (const std::exception& error) {
      failure = error.what();
    } catch (...) {
      failure = "unknown internal failure";
    }
    poisoned_ = true;
    lock.unlock();
    raise_fatal(failure);
    return false;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  std::shared_ptr<WorldState> state_;
};

using CellRef = std::shared_ptr<WorldCell>;

}  // namespace zl::module
