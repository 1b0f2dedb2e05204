#pragma once
// Failures as the Python caller sees them. Every function sets the
// interpreter's error indicator and returns nullptr so entry points can
// `return raise_...(...)`.

#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/json_reader.hpp"
#include "module/python.hpp"

namespace zl::module {

// Creates the exception class of fatal internal failures once, at module
// initialisation. It derives directly from BaseException so that
// `except Exception` does not swallow a broken simulation.
bool init_fatal_error();

// An engine refusal: ValueError "code: message" (the reason is not shown).
PyObject* raise_sim_error(const SimError& error);
// A refused JSON argument: ValueError "message at line L column C".
PyObject* raise_read_error(const json::ReadError& error);
// A world whose lock was poisoned by an earlier call.
PyObject* raise_poisoned();
// A fatal internal failure: written to the process's error output, then
// raised as the BaseException-derived error with the failure's message.
PyObject* raise_fatal(std::string_view message);
PyObject* raise_type_error(const std::string& text);

}  // namespace zl::module
