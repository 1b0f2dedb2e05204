// The World class: construction from a definition, sessions, persistence,
// topology and inspection. Every method binds and converts its arguments,
// runs one engine operation under the world lock, and builds its Python
// result after the lock is released.

#include <optional>
#include <utility>

#include "module/arguments.hpp"
#include "module/classes.hpp"
#include "module/entry.hpp"
#include "module/json_bridge.hpp"

namespace zl::module {

namespace {

const CellRef& cell_of(PyObject* self) { return reinterpret_cast<WorldObject*>(self)->cell; }

// The JSON-shaped argument read as a record before the world is locked.
template <class T>
std::shared_ptr<const T> read_argument(PyObject* value, Arg<T> (*read)(std::string_view)) {
  const std::optional<std::string> text = to_json_text(value);
  if (!text) return nullptr;
  Arg<T> arg = read(*text);
  if (!arg) {
    raise_read_error(arg.error());
    return nullptr;
  }
  return std::move(*arg);
}

const SnapshotRecord* snapshot_argument(PyObject* value) {
  if (Py_TYPE(value) != snapshot_type()) {
    raise_type_error("argument 'snapshot': '" + type_name(value) +
                     "' object cannot be converted to 'Snapshot'");
    return nullptr;
  }
  return reinterpret_cast<SnapshotObject*>(value)->record.get();
}

PyObject* none_or_raise(const Result<void>& result) {
  if (!result) return raise_sim_error(result.error());
  Py_RETURN_NONE;
}

PyObject* text_or_raise(const Result<std::string>& result) {
  if (!result) return raise_sim_error(result.error());
  return PyUnicode_DecodeUTF8(result->data(), static_cast<Py_ssize_t>(result->size()), nullptr);
}

PyObject* json_or_raise(const Result<std::string>& result) {
  if (!result) return raise_sim_error(result.error());
  return from_json_text(*result);
}

// ---- constructor ------------------------------------------------------------

PyObject* world_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  static const char* const names[] = {"definition", "seed"};
  PyObject* a[2];
  if (!bind_arguments({"World.__new__", names, 2, 1}, args, kwargs, a)) return nullptr;
  uint64_t seed = 0;
  if (a[1] != nullptr && !to_u64(a[1], "seed", seed)) return nullptr;
  const auto definition = read_argument(a[0], read_definition);
  if (!definition) return nullptr;
  // The new state is reachable by nobody else yet, so it is built unlocked.
  Result<std::shared_ptr<WorldState>> state = build_world(*definition, seed);
  if (!state) return raise_sim_error(state.error());
  return new_world(type, std::make_shared<WorldCell>(std::move(*state)));
}

// ---- sessions and persistence -------------------------------------------------

PyObject* world_environment(PyObject* self, PyObject* args, PyObject* kwargs) {
  static const char* const names[] = {"config"};
  PyObject* a[1];
  if (!bind_arguments({"World.environment", names, 1, 1}, args, kwargs, a)) return nullptr;
  const auto config = read_argument(a[0], read_config);
  if (!config) return nullptr;
  const CellRef& cell = cell_of(self);
  std::optional<Result<std::string>> id;
  if (!cell->run([&](WorldState& world) { id = open_session(world, *config); })) return nullptr;
  if (!*id) return raise_sim_error(id->error());
  return new_environment(std::move(**id), cell);
}

PyObject* world_session(PyObject* self, PyObject* args, PyObject* kwargs) {
  static const char* const names[] = {"id"};
  PyObject* a[1];
  if (!bind_arguments({"World.session", names, 1, 1}, args, kwargs, a)) return nullptr;
  std::string id;
  if (!to_text(a[0], "id", id)) return nullptr;
  const CellRef& cell = cell_of(self);
  std::optional<Result<void>> found;
  if (!cell->run([&](WorldState& world) { found = find_session(world, id); })) return nullptr;
  if (!*found) return raise_sim_error(found->error());
  return new_environment(std::move(id), cell);
}

PyObject* world_snapshot(PyObject* self, PyObject*) {
  std::shared_ptr<const SnapshotRecord> record;
  if (!cell_of(self)->run([&](WorldState& world) { record = snapshot(world); })) return nullptr;
  return new_snapshot(std::move(record));
}

PyObject* world_restore(PyObject* self, PyObject* args, PyObject* kwargs) {
  static const char* const names[] = {"snapshot"};
  PyObject* a[1];
  if (!bind_arguments({"World.restore", names, 1, 1}, args, kwargs, a)) return nullptr;
  const SnapshotRecord* record = snapshot_argument(a[0]);
  if (record == nullptr) return nullptr;
  // The snapshot object stays alive for the call: the caller's arguments
  // hold it.
  std::optional<Result<void>> result;
  if (!cell_of(self)->run([&](WorldState& world) { result = restore(world, *record); }))
    return nullptr;
  return none_or_raise(*result);
}

PyObject* world_fork(PyObject* self, PyObject* args, PyObject* kwargs) {
  static const char* const names[] = {"snapshot"};
  PyObject* a[1];
  if (!bind_arguments({"World.fork", names, 1, 1}, args, kwargs, a)) return nullptr;
  const SnapshotRecord* record = snapshot_argument(a[0]);
  if (record == nullptr) return nullptr;
  std::optional<Result<std::shared_ptr<WorldState>>> state;
  if (!cell_of(self)->run([&](WorldState& world) { state = fork(world, *record); })) return nullptr;
  if (!*state) return raise_sim_error(state->error());
  return new_world(world_type(), std::make_shared<WorldCell>(std::move(**state)));
}

PyObject* world_reset(PyObject* self, PyObject* args, PyObject* kwargs) {
  static const char* const names[] = {"seed"};
  PyObject* a[1];
  if (!bind_arguments({"World.reset", names, 1, 0}, args, kwargs, a)) return nullptr;
  uint64_t seed = 0;
  if (a[0] != nullptr && !to_u64(a[0], "seed", seed)) return nullptr;
  std::optional<Result<void>> result;
  if (!cell_of(self)->run([&](WorldState& world) { result = reset(world, seed); })) return nullptr;
  return none_or_raise(*result);
}

PyObject* world_export_snapshot(PyObject* self, PyObject*) {
  std::optional<Result<std::string>> text;
  if (!cell_of(self)->run([&](WorldState& world) { text = export_snapshot(world); }))
    return nullptr;
  return text_or_raise(*text);
}

PyObject* world_import_snapshot(PyObject* self, PyObject* args, PyObject* kwargs) {
  static const char* const names[] = {"json"};
  PyObject* a[1];
  if (!bind_arguments({"World.import_snapshot", names, 1, 1}, args, kwargs, a)) return nullptr;
  std::string text;
  if (!to_text(a[0], "json", text)) return nullptr;
  std::optional<Result<void>> result;
  if (!cell_of(self)->run([&](WorldState& world) { result = import_snapshot(world, text); }))
    return nullptr;
  return none_or_raise(*result);
}

PyObject* world_state_hash(PyObject* self, PyObject*) {
  std::optional<Result<std::string>> digest;
  if (!cell_of(self)->run([&](WorldState& world) { digest = state_hash(world); })) return nullptr;
  return text_or_raise(*digest);
}

// ---- definition, topology and inspection --------------------------------------

PyObject* world_trajectory(PyObject* self, PyObject*) {
  std::optional<Result<std::string>> text;
  if (!cell_of(self)->run([&](WorldState& world) { text = trajectory_json(world); }))
    return nullptr;
  return json_or_raise(*text);
}

PyObject* world_definition(PyObject* self, PyObject*) {
  std::optional<Result<std::string>> text;
  if (!cell_of(self)->run([&](WorldState& world) { text = definition_json(world); }))
    return nullptr;
  return json_or_raise(*text);
}

PyObject* world_add_computer(PyObject* self, PyObject* args, PyObject* kwargs) {
  static const char* const names[] = {"computer", "node", "links"};
  PyObject* a[3];
  if (!bind_arguments({"World.add_computer", names, 3, 3}, args, kwargs, a)) return nullptr;
  const auto computer = read_argument(a[0], read_computer);
  if (!computer) return nullptr;
  const auto node = read_argument(a[1], read_node);
  if (!node) return nullptr;
  const auto links = read_argument(a[2], read_links);
  if (!links) return nullptr;
  std::optional<Result<void>> result;
  if (!cell_of(self)->run(
          [&](WorldState& world) { result = add_computer(world, *computer, *node, *links); }))
    return nullptr;
  return none_or_raise(*result);
}

PyObject* world_remove_computer(PyObject* self, PyObject* args, PyObject* kwargs) {
  static const char* const names[] = {"id"};
  PyObject* a[1];
  if (!bind_arguments({"World.remove_computer", names, 1, 1}, args, kwargs, a)) return nullptr;
  std::string id;
  if (!to_text(a[0], "id", id)) return nullptr;
  std::optional<Result<void>> result;
  if (!cell_of(self)->run([&](WorldState& world) { result = remove_computer(world, id); }))
    return nullptr;
  return none_or_raise(*result);
}

PyObject* world_inspect(PyObject* self, PyObject*) {
  std::optional<Result<std::string>> text;
  if (!cell_of(self)->run([&](WorldState& world) { text = inspect_json(world); })) return nullptr;
  return json_or_raise(*text);
}

// ---- class ------------------------------------------------------------------------

void world_dealloc(PyObject* self) {
  reinterpret_cast<WorldObject*>(self)->cell.~CellRef();
  free_instance(self);
}

template <auto F>
PyCFunction keywords() {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(entry<F>));
}

PyMethodDef k_methods[] = {
    {"environment", keywords<world_environment>(), METH_VARARGS | METH_KEYWORDS,
     "environment($self, config)\n--\n\n"},
    {"session", keywords<world_session>(), METH_VARARGS | METH_KEYWORDS,
     "session($self, id)\n--\n\n"},
    {"snapshot", entry<world_snapshot>, METH_NOARGS, "snapshot($self)\n--\n\n"},
    {"restore", keywords<world_restore>(), METH_VARARGS | METH_KEYWORDS,
     "restore($self, snapshot)\n--\n\n"},
    {"fork", keywords<world_fork>(), METH_VARARGS | METH_KEYWORDS, "fork($self, snapshot)\n--\n\n"},
    {"reset", keywords<world_reset>(), METH_VARARGS | METH_KEYWORDS,
     "reset($self, seed=0)\n--\n\n"},
    {"export_snapshot", entry<world_export_snapshot>, METH_NOARGS,
     "export_snapshot($self)\n--\n\n"},
    {"import_snapshot", keywords<world_import_snapshot>(), METH_VARARGS | METH_KEYWORDS,
     "import_snapshot($self, json)\n--\n\n"},
    {"state_hash", entry<world_state_hash>, METH_NOARGS, "state_hash($self)\n--\n\n"},
    {"trajectory", entry<world_trajectory>, METH_NOARGS, "trajectory($self)\n--\n\n"},
    {"definition", entry<world_definition>, METH_NOARGS, "definition($self)\n--\n\n"},
    {"add_computer", keywords<world_add_computer>(), METH_VARARGS | METH_KEYWORDS,
     "add_computer($self, computer, node, links)\n--\n\n"},
    {"remove_computer", keywords<world_remove_computer>(), METH_VARARGS | METH_KEYWORDS,
     "remove_computer($self, id)\n--\n\n"},
    {"inspect", entry<world_inspect>, METH_NOARGS, "inspect($self)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot k_slots[] = {
    {Py_tp_doc, const_cast<char*>("World(definition, seed=0)\n--\n\n")},
    {Py_tp_new, reinterpret_cast<void*>(entry<world_new>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(world_dealloc)},
    {Py_tp_methods, k_methods},
    {0, nullptr},
};

PyType_Spec k_spec = {"World", sizeof(WorldObject), 0, Py_TPFLAGS_DEFAULT, k_slots};

}  // namespace

PyType_Spec* world_spec() { return &k_spec; }

PyObject* new_world(PyTypeObject* type, CellRef cell) {
  PyObject* self = PyType_GenericAlloc(type, 0);
  if (self == nullptr) return nullptr;
  new (&reinterpret_cast<WorldObject*>(self)->cell) CellRef(std::move(cell));
  return self;
}

}  // namespace zl::module
