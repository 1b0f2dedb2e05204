// The extension module: version attributes and the three classes.

#include <string>

#include "module/classes.hpp"
#include "module/entry.hpp"
#include "module/errors.hpp"

namespace zl::module {

namespace {

constexpr const char* k_engine_version = "0.1.2";

// Class objects live for the whole process: they are created once, when the
// module is first initialised.
PyTypeObject* g_world = nullptr;
PyTypeObject* g_environment = nullptr;
PyTypeObject* g_snapshot = nullptr;

// The packaging form of a version: "-alpha." becomes "a".
std::string python_version(std::string version) {
  const std::string from = "-alpha.";
  for (size_t at = version.find(from); at != std::string::npos; at = version.find(from, at + 1))
    version.replace(at, from.size(), "a");
  return version;
}

bool add_text(PyObject* module, const char* name, const std::string& value) {
  PyObject* text = PyUnicode_FromStringAndSize(value.data(), static_cast<Py_ssize_t>(value.size()));
  if (text == nullptr) return false;
  const int rc = PyModule_AddObjectRef(module, name, text);
  Py_DECREF(text);
  return rc == 0;
}

// The classes carry their bare names. The interpreter warns about a bare
// name while it creates the class (it cannot tell which module owns it), so
// the warning is silenced for that moment and the module is then named as the
// interpreter names the module of every other bare-named type.
PyObject* create_bare_named(PyType_Spec* layout) {
  PyObject* warnings = PyImport_ImportModule("warnings");
  if (warnings == nullptr) return nullptr;
  PyObject* guard = PyObject_CallMethod(warnings, "catch_warnings", nullptr);
  PyObject* entered = guard != nullptr ? PyObject_CallMethod(guard, "__enter__", nullptr) : nullptr;
  PyObject* filtered = entered != nullptr ? PyObject_CallMethod(warnings, "simplefilter", "sO",
                                                                "ignore", PyExc_DeprecationWarning)
                                          : nullptr;
  PyObject* type = filtered != nullptr ? PyType_FromSpec(layout) : nullptr;
  if (entered != nullptr) {
    // Leave the guard whatever happened, keeping a pending error intact.
    PyObject *error_type = nullptr, *error_value = nullptr, *error_trace = nullptr;
    PyErr_Fetch(&error_type, &error_value, &error_trace);
    PyObject* left = PyObject_CallMethod(guard, "__exit__", "OOO", Py_None, Py_None, Py_None);
    if (left == nullptr) {
      Py_CLEAR(type);
      Py_XDECREF(error_type);
      Py_XDECREF(error_value);
      Py_XDECREF(error_trace);
    } else {
      Py_DECREF(left);
      PyErr_Restore(error_type, error_value, error_trace);
    }
  }
  Py_XDECREF(filtered);
  Py_XDECREF(entered);
  Py_XDECREF(guard);
  Py_DECREF(warnings);
  if (type != nullptr) {
    PyObject* module_name = PyUnicode_FromString("builtins");
    if (module_name == nullptr || PyObject_SetAttrString(type, "__module__", module_name) != 0)
      Py_CLEAR(type);
    Py_XDECREF(module_name);
  }
  return type;
}

bool create_class(PyType_Spec* layout, PyTypeObject*& out) {
  if (out != nullptr) return true;
  out = reinterpret_cast<PyTypeObject*>(create_bare_named(layout));
  return out != nullptr;
}

#ifdef ZL_MODULE_TEST_HOOKS
// Test builds only: a fatal internal failure inside a locked operation on the
// world behind a World or Environment, to exercise poisoning.
PyObject* fail_inside_lock(PyObject*, PyObject* target) {
  const CellRef* cell = nullptr;
  if (Py_TYPE(target) == g_world) cell = &reinterpret_cast<WorldObject*>(target)->cell;
  if (Py_TYPE(target) == g_environment) cell = &reinterpret_cast<EnvironmentObject*>(target)->cell;
  if (cell == nullptr) return raise_type_error("expected a World or an Environment");
  if (!(*cell)->run([](WorldState&) { panic("deliberate failure inside the world lock"); }))
    return nullptr;
  Py_RETURN_NONE;
}

PyMethodDef k_test_hooks[] = {
    {"_fail_inside_lock", entry<fail_inside_lock>, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
#endif

PyModuleDef k_module = {
    PyModuleDef_HEAD_INIT, "zephyrlattice", "", -1, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool g_initialised = false;

PyObject* init_module() {
  if (g_initialised) {
    PyErr_SetString(PyExc_ImportError, "zephyrlattice cannot be initialised twice in one process");
    return nullptr;
  }
  if (!init_fatal_error()) return nullptr;
  PyObject* module = PyModule_Create(&k_module);
  if (module == nullptr) return nullptr;
  const bool ok = add_text(module, "__version__", python_version(k_engine_version)) &&
                  add_text(module, "engine_version", k_engine_version) && add_classes(module)
#ifdef ZL_MODULE_TEST_HOOKS
                  && PyModule_AddFunctions(module, k_test_hooks) == 0
#endif
      ;
  if (!ok) {
    Py_DECREF(module);
    return nullptr;
  }
  g_initialised = true;
  return module;
}

}  // namespace

bool add_classes(PyObject* module) {
  const std::pair<PyType_Spec*, PyTypeObject**> classes[] = {{world_spec(), &g_world},
                                                             {environment_spec(), &g_environment},
                                                             {snapshot_spec(), &g_snapshot}};
  for (const auto& [layout, type] : classes) {
    if (!create_class(layout, *type)) return false;
    if (PyModule_AddObjectRef(module, layout->name, reinterpret_cast<PyObject*>(*type)) != 0)
      return false;
  }
  return true;
}

PyTypeObject* world_type() { return g_world; }
PyTypeObject* environment_type() { return g_environment; }
PyTypeObject* snapshot_type() { return g_snapshot; }

void free_instance(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  auto free_slot = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_slot(self);
  // Instances of heap types own a reference to their class.
  Py_DECREF(type);
}

}  // namespace zl::module

PyMODINIT_FUNC PyInit_zephyrlattice() { return zl::module::entry<zl::module::init_module>(); }
