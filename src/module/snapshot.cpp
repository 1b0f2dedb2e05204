// The Snapshot class: an opaque, unchanging environment snapshot that Python
// code can only hold and hand back to World.restore or World.fork.

#include <utility>

#include "module/classes.hpp"

namespace zl::module {

namespace {

using Record = std::shared_ptr<const SnapshotRecord>;

PyObject* snapshot_no_constructor(PyTypeObject*, PyObject*, PyObject*) {
  PyErr_SetString(PyExc_TypeError, "No constructor defined for Snapshot");
  return nullptr;
}

void snapshot_dealloc(PyObject* self) {
  reinterpret_cast<SnapshotObject*>(self)->record.~Record();
  free_instance(self);
}

PyType_Slot k_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(snapshot_no_constructor)},
    {Py_tp_dealloc, reinterpret_cast<void*>(snapshot_dealloc)},
    {0, nullptr},
};

PyType_Spec k_spec = {"Snapshot", sizeof(SnapshotObject), 0, Py_TPFLAGS_DEFAULT, k_slots};

}  // namespace

PyType_Spec* snapshot_spec() { return &k_spec; }

PyObject* new_snapshot(std::shared_ptr<const SnapshotRecord> record) {
  PyObject* self = PyType_GenericAlloc(snapshot_type(), 0);
  if (self == nullptr) return nullptr;
  new (&reinterpret_cast<SnapshotObject*>(self)->record) Record(std::move(record));
  return self;
}

}  // namespace zl::module
