#include "module/arguments.hpp"

#include <cstring>
#include <string_view>
#include <vector>

#include "module/errors.hpp"

namespace zl::module {

namespace {

std::string quoted_list(const std::vector<const char*>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      if (names.size() == 2) {
        out += " and ";
      } else if (i + 1 == names.size()) {
        out += ", and ";
      } else {
        out += ", ";
      }
    }
    out += '\'';
    out += names[i];
    out += '\'';
  }
  return out;
}

// Prefixes the pending TypeError's text with "argument '<name>': ".
void prefix_type_error(const char* name) {
  PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
  PyErr_Fetch(&type, &value, &trace);
  std::string text;
  if (value != nullptr) {
    PyObject* str = PyObject_Str(value);
    if (str != nullptr) {
      Py_ssize_t size = 0;
      const char* data = PyUnicode_AsUTF8AndSize(str, &size);
      if (data != nullptr) text.assign(data, static_cast<size_t>(size));
      Py_DECREF(str);
    }
    PyErr_Clear();
  }
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(trace);
  raise_type_error(std::string("argument '") + name + "': " + text);
}

// The value through the index protocol as an unsigned 64-bit integer.
bool index_u64(PyObject* value, const char* name, uint64_t& out) {
  PyObject* index = PyNumber_Index(value);
  if (index == nullptr) {
    if (PyErr_ExceptionMatches(PyExc_TypeError)) prefix_type_error(name);
    return false;
  }
  const unsigned long long v = PyLong_AsUnsignedLongLong(index);
  Py_DECREF(index);
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred() != nullptr) return false;
  out = v;
  return true;
}

}  // namespace

bool bind_arguments(const Parameters& params, PyObject* args, PyObject* kwargs, PyObject** out) {
  for (size_t i = 0; i < params.count; ++i) out[i] = nullptr;
  const Py_ssize_t given = args != nullptr ? PyTuple_Size(args) : 0;
  if (given < 0) return false;
  if (static_cast<size_t>(given) > params.count) {
    std::string text = std::string(params.full_name) + "() takes ";
    if (params.required == params.count) {
      text += std::to_string(params.count);
    } else {
      text += "from " + std::to_string(params.required) + " to " + std::to_string(params.count);
    }
    text += " positional arguments but " + std::to_string(given) +
            (given == 1 ? " was given" : " were given");
    raise_type_error(text);
    return false;
  }
  for (Py_ssize_t i = 0; i < given; ++i) out[i] = PyTuple_GetItem(args, i);

  if (kwargs != nullptr) {
    Py_ssize_t pos = 0;
    PyObject *key = nullptr, *value = nullptr;
    while (PyDict_Next(kwargs, &pos, &key, &value)) {
      if (!PyUnicode_Check(key)) {
        raise_type_error(std::string(params.full_name) + "() keywords must be strings");
        return false;
      }
      Py_ssize_t size = 0;
      const char* data = PyUnicode_AsUTF8AndSize(key, &size);
      if (data == nullptr) return false;
      const std::string_view keyword(data, static_cast<size_t>(size));
      size_t match = params.count;
      for (size_t i = 0; i < params.count; ++i) {
        if (keyword == params.names[i]) {
          match = i;
          break;
        }
      }
      if (match == params.count) {
        raise_type_error(std::string(params.full_name) + "() got an unexpected keyword argument '" +
                         std::string(keyword) + "'");
        return false;
      }
      if (out[match] != nullptr) {
        raise_type_error(std::string(params.full_name) + "() got multiple values for argument '" +
                         params.names[match] + "'");
        return false;
      }
      out[match] = value;
    }
  }

  std::vector<const char*> missing;
  for (size_t i = 0; i < params.required; ++i) {
    if (out[i] == nullptr) missing.push_back(params.names[i]);
  }
  if (!missing.empty()) {
    raise_type_error(std::string(params.full_name) + "() missing " +
                     std::to_string(missing.size()) + " required positional argument" +
                     (missing.size() == 1 ? ": " : "s: ") + quoted_list(missing));
    return false;
  }
  return true;
}

bool to_u64(PyObject* value, const char* name, uint64_t& out) {
  return index_u64(value, name, out);
}

bool to_u32(PyObject* value, const char* name, uint32_t& out) {
  uint64_t wide = 0;
  if (!index_u64(value, name, wide)) return false;
  if (wide > UINT32_MAX) {
    PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
    return false;
  }
  out = static_cast<uint32_t>(wide);
  return true;
}

bool to_text(PyObject* value, const char* name, std::string& out) {
  if (!PyUnicode_Check(value)) {
    raise_type_error(std::string("argument '") + name + "': '" + type_name(value) +
                     "' object cannot be converted to 'str'");
    return false;
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(value, &size);
  if (data == nullptr) return false;
  out.assign(data, static_cast<size_t>(size));
  return true;
}

std::string type_name(PyObject* value) {
  PyObject* name = PyType_GetName(Py_TYPE(value));
  if (name == nullptr) {
    PyErr_Clear();
    return "?";
  }
  std::string out;
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(name, &size);
  if (data != nullptr) {
    out.assign(data, static_cast<size_t>(size));
  } else {
    PyErr_Clear();
  }
  Py_DECREF(name);
  return out;
}

}  // namespace zl::module
