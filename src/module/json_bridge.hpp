#pragma once
// Structured values cross the boundary as JSON text made and read by the
// interpreter's own json module: arguments through json.dumps, results
// through json.loads.

#include <optional>
#include <string>
#include <string_view>

#include "module/python.hpp"

namespace zl::module {

// json.dumps(value) with its default options, as UTF-8 text. Any exception
// of the import or of json.dumps stays set, unchanged; the result is then
// empty.
std::optional<std::string> to_json_text(PyObject* value);

// json.loads(text): a new reference, or nullptr with the exception set.
PyObject* from_json_text(std::string_view text);

}  // namespace zl::module
