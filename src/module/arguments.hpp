#pragma once
// Binding a call's positional and keyword arguments to named parameters, and
// converting them, with the interpreter's TypeError and OverflowError texts.

#include <cstddef>
#include <cstdint>
#include <string>

#include "module/python.hpp"

namespace zl::module {

struct Parameters {
  const char* full_name;     // "World.reset", "World.__new__"
  const char* const* names;  // in declaration order
  size_t count;
  size_t required;  // the first `required` names have no default
};

// Fills out[0..count) with borrowed references, nullptr for an omitted
// optional parameter. Returns false with TypeError set on a wrong argument list.
bool bind_arguments(const Parameters& params, PyObject* args, PyObject* kwargs, PyObject** out);

// Conversions; each returns false with the Python exception set. A wrong type
// raises TypeError prefixed "argument '<name>': "; a value out of range raises
// OverflowError with the interpreter's text and no prefix.
bool to_u64(PyObject* value, const char* name, uint64_t& out);
bool to_u32(PyObject* value, const char* name, uint32_t& out);
// A str, encoded as UTF-8 (a lone surrogate raises UnicodeEncodeError).
bool to_text(PyObject* value, const char* name, std::string& out);
// The type's name as Python shows it, for conversion messages.
std::string type_name(PyObject* value);

}  // namespace zl::module
