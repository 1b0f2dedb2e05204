#pragma once
// The interpreter's C interface, limited to the stable ABI (Py_LIMITED_API is
// set by the build).

#define PY_SSIZE_T_CLEAN
#include <Python.h>
