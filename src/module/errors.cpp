#include "module/errors.hpp"

#include <cstdio>

namespace zl::module {

namespace {
// A strong reference kept for the life of the process, like the classes.
PyObject* g_fatal_error = nullptr;

// Engine texts are UTF-8; a stray invalid byte must not turn the intended
// exception into a decoding error.
void set_error(PyObject* type, std::string_view text) {
  PyObject* value =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (value == nullptr) return;
  PyErr_SetObject(type, value);
  Py_DECREF(value);
}

constexpr const char* k_poisoned_text =
    "the simulation panicked during an earlier call and this world can no longer be used; "
    "build a new World, or restore one from an exported snapshot";
}  // namespace

bool init_fatal_error() {
  if (g_fatal_error != nullptr) return true;
  g_fatal_error = PyErr_NewException("zephyrlattice.SimulationPanic", PyExc_BaseException, nullptr);
  return g_fatal_error != nullptr;
}

PyObject* raise_sim_error(const SimError& error) {
  set_error(PyExc_ValueError, error.display());
  return nullptr;
}

PyObject* raise_read_error(const json::ReadError& error) {
  set_error(PyExc_ValueError, error.display());
  return nullptr;
}

PyObject* raise_poisoned() {
  PyErr_SetString(PyExc_RuntimeError, k_poisoned_text);
  return nullptr;
}

PyObject* raise_fatal(std::string_view message) {
  const std::string text(message);
  std::fprintf(stderr, "zephyrlattice: fatal internal failure: %s\n", text.c_str());
  std::fflush(stderr);
  set_error(g_fatal_error != nullptr ? g_fatal_error : PyExc_SystemError, text);
  return nullptr;
}

PyObject* raise_type_error(const std::string& text) {
  set_error(PyExc_TypeError, text);
  return nullptr;
}

}  // namespace zl::module
