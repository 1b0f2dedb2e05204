#include "module/json_bridge.hpp"

namespace zl::module {

namespace {

// Imported by name at every use; the interpreter's module cache makes this
// cheap and keeps us from holding module references across interpreters.
PyObject* json_function(const char* name) {
  PyObject* module = PyImport_ImportModule("json");
  if (module == nullptr) return nullptr;
  PyObject* function = PyObject_GetAttrString(module, name);
  Py_DECREF(module);
  return function;
}

}  // namespace

std::optional<std::string> to_json_text(PyObject* value) {
  PyObject* dumps = json_function("dumps");
  if (dumps == nullptr) return std::nullopt;
  PyObject* text = PyObject_CallFunctionObjArgs(dumps, value, nullptr);
  Py_DECREF(dumps);
  if (text == nullptr) return std::nullopt;
  std::optional<std::string> out;
  Py_ssize_t size = 0;
  const char* data = PyUnicode_Check(text) ? PyUnicode_AsUTF8AndSize(text, &size) : nullptr;
  if (data != nullptr) {
    out.emplace(data, static_cast<size_t>(size));
  } else if (PyErr_Occurred() == nullptr) {
    PyErr_SetString(PyExc_TypeError, "json.dumps did not return a str");
  }
  Py_DECREF(text);
  return out;
}

PyObject* from_json_text(std::string_view text) {
  PyObject* loads = json_function("loads");
  if (loads == nullptr) return nullptr;
  PyObject* str = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
  if (str == nullptr) {
    Py_DECREF(loads);
    return nullptr;
  }
  // The values read are plain dicts, lists and scalars, which form no
  // cycles; a long text (a trajectory) makes hundreds of thousands of them,
  // and the cyclic collector would walk the growing heap again and again
  // while they are made. It is paused for the read and left as it was.
  const int collecting = PyGC_Disable();
  PyObject* result = PyObject_CallFunctionObjArgs(loads, str, nullptr);
  if (collecting) PyGC_Enable();
  Py_DECREF(str);
  Py_DECREF(loads);
  return result;
}

}  // namespace zl::module
