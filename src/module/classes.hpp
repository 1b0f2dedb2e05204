#pragma once
// The three Python classes: World, Environment and Snapshot. Instances never
// change after creation; the world behind a World changes, its cell
// reference does not.

#include <memory>
#include <string>

#include "module/python.hpp"
#include "module/world_cell.hpp"

namespace zl::module {

struct WorldObject {
  PyObject ob_base;
  CellRef cell;
};

struct EnvironmentObject {
  PyObject ob_base;
  std::string id;
  CellRef cell;
};

struct SnapshotObject {
  PyObject ob_base;
  std::shared_ptr<const SnapshotRecord> record;
};

// Creates the class objects (once per process) and adds them to the module
// in the order World, Environment, Snapshot.
bool add_classes(PyObject* module);

PyTypeObject* world_type();
PyTypeObject* environment_type();
PyTypeObject* snapshot_type();

// New instances; nullptr with the interpreter's exception when allocation
// fails (the parts handed in are then given up).
PyObject* new_world(PyTypeObject* type, CellRef cell);
PyObject* new_environment(std::string id, CellRef cell);
PyObject* new_snapshot(std::shared_ptr<const SnapshotRecord> record);

// Type layouts, defined next to each class's methods.
PyType_Spec* world_spec();
PyType_Spec* environment_spec();
PyType_Spec* snapshot_spec();

// Gives up an instance's memory once its parts are destroyed.
void free_instance(PyObject* self);

}  // namespace zl::module
