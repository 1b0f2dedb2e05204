// The Environment class: one actor session on a world. It holds the session
// id and a reference to the world's cell, so it keeps the world alive after
// the World object is gone.

#include <optional>
#include <utility>

#include "module/arguments.hpp"
#include "module/classes.hpp"
#include "module/entry.hpp"
#include "module/json_bridge.hpp"

namespace zl::module {

namespace {

EnvironmentObject* env(PyObject* self) { return reinterpret_cast<EnvironmentObject*>(self); }

constexpr uint32_t k_default_width = 1024;
constexpr uint32_t k_default_height = 768;
constexpr uint64_t k_max_viewport_pixels = 16777216;  // 4096 x 4096

// No scene is built for a viewport the renderer could not hold.
Result<void> check_viewport(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > k_max_viewport_pixels)
    return fail(ErrorCode::invalid, "viewport must contain 1..16777216 pixels");
  return {};
}

bool viewport_arguments(const char* full_name, PyObject* args, PyObject* kwargs, uint32_t& width,
                        uint32_t& height) {
  static const char* const names[] = {"width", "height"};
  PyObject* a[2];
  if (!bind_arguments({full_name, names, 2, 0}, args, kwargs, a)) return false;
  width = k_default_width;
  height = k_default_height;
  if (a[0] != nullptr && !to_u32(a[0], "width", width)) return false;
  if (a[1] != nullptr && !to_u32(a[1], "height", height)) return false;
  return true;
}

PyObject* json_or_raise(const Result<std::string>& result) {
  if (!result) return raise_sim_error(result.error());
  return from_json_text(*result);
}

PyObject* environment_id(PyObject* self, void*) {
  const std::string& id = env(self)->id;
  return PyUnicode_DecodeUTF8(id.data(), static_cast<Py_ssize_t>(id.size()), nullptr);
}

PyObject* environment_step(PyObject* self, PyObject* args, PyObject* kwargs) {
  static const char* const names[] = {"actions"};
  PyObject* a[1];
  if (!bind_arguments({"Environment.step", names, 1, 1}, args, kwargs, a)) return nullptr;
  const std::optional<std::string> text = to_json_text(a[0]);
  if (!text) return nullptr;
  Arg<ActionsArg> actions = read_actions(*text);
  if (!actions) return raise_read_error(actions.error());
  EnvironmentObject* e = env(self);
  std::optional<Result<std::string>> result;
  if (!e->cell->run([&](WorldState& world) { result = step_json(world, e->id, **actions); }))
    return nullptr;
  return json_or_raise(*result);
}

PyObject* environment_observe(PyObject* self, PyObject*) {
  EnvironmentObject* e = env(self);
  std::optional<Result<std::string>> result;
  if (!e->cell->run([&](WorldState& world) { result = observe_json(world, e->id); }))
    return nullptr;
  return json_or_raise(*result);
}

PyObject* environment_scene(PyObject* self, PyObject* args, PyObject* kwargs) {
  uint32_t width = 0, height = 0;
  if (!viewport_arguments("Environment.scene", args, kwargs, width, height)) return nullptr;
  EnvironmentObject* e = env(self);
  std::optional<Result<std::string>> result;
  if (!e->cell->run([&](WorldState& world) {
        const Result<void> viewport = check_viewport(width, height);
        result = viewport ? scene_json(world, e->id, width, height)
                          : Result<std::string>(std::unexpected(viewport.error()));
      }))
    return nullptr;
  return json_or_raise(*result);
}

PyObject* environment_render(PyObject* self, PyObject* args, PyObject* kwargs) {
  uint32_t width = 0, height = 0;
  if (!viewport_arguments("Environment.render", args, kwargs, width, height)) return nullptr;
  EnvironmentObject* e = env(self);
  std::optional<Result<RenderedFrame>> result;
  if (!e->cell->run([&](WorldState& world) {
        const Result<void> viewport = check_viewport(width, height);
        result = viewport ? render_frame(world, e->id, width, height)
                          : Result<RenderedFrame>(std::unexpected(viewport.error()));
      }))
    return nullptr;
  if (!*result) return raise_sim_error(result->error());
  const RenderedFrame& frame = **result;
  PyObject* dict = PyDict_New();
  if (dict == nullptr) return nullptr;
  PyObject* w = PyLong_FromUnsignedLong(frame.width);
  PyObject* h = PyLong_FromUnsignedLong(frame.height);
  PyObject* rgba = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(frame.rgba->data()),
                                             static_cast<Py_ssize_t>(frame.rgba->size()));
  const bool ok = w != nullptr && h != nullptr && rgba != nullptr &&
                  PyDict_SetItemString(dict, "width", w) == 0 &&
                  PyDict_SetItemString(dict, "height", h) == 0 &&
                  PyDict_SetItemString(dict, "rgba", rgba) == 0;
  Py_XDECREF(w);
  Py_XDECREF(h);
  Py_XDECREF(rgba);
  if (!ok) {
    Py_DECREF(dict);
    return nullptr;
  }
  return dict;
}

PyObject* environment_no_constructor(PyTypeObject*, PyObject*, PyObject*) {
  PyErr_SetString(PyExc_TypeError, "No constructor defined for Environment");
  return nullptr;
}

void environment_dealloc(PyObject* self) {
  env(self)->id.~basic_string();
  env(self)->cell.~CellRef();
  free_instance(self);
}

template <auto F>
PyCFunction keywords() {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(entry<F>));
}

PyGetSetDef k_getset[] = {
    {"id", entry<environment_id>, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef k_methods[] = {
    {"step", keywords<environment_step>(), METH_VARARGS | METH_KEYWORDS,
     "step($self, actions)\n--\n\n"},
    {"observe", entry<environment_observe>, METH_NOARGS, "observe($self)\n--\n\n"},
    {"scene", keywords<environment_scene>(), METH_VARARGS | METH_KEYWORDS,
     "scene($self, width=1024, height=768)\n--\n\n"},
    {"render", keywords<environment_render>(), METH_VARARGS | METH_KEYWORDS,
     "render($self, width=1024, height=768)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot k_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(environment_no_constructor)},
    {Py_tp_dealloc, reinterpret_cast<void*>(environment_dealloc)},
    {Py_tp_getset, k_getset},
    {Py_tp_methods, k_methods},
    {0, nullptr},
};

PyType_Spec k_spec = {"Environment", sizeof(EnvironmentObject), 0, Py_TPFLAGS_DEFAULT, k_slots};

}  // namespace

PyType_Spec* environment_spec() { return &k_spec; }

PyObject* new_environment(std::string id, CellRef cell) {
  PyObject* self = PyType_GenericAlloc(environment_type(), 0);
  if (self == nullptr) return nullptr;
  new (&env(self)->id) std::string(std::move(id));
  new (&env(self)->cell) CellRef(std::move(cell));
  return self;
}

}  // namespace zl::module
