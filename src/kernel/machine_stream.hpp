#pragma once
// The computer state record written straight to a JSON stream: the same
// text as json::to_text(computer_to_value(machine)), with file contents
// going out as byte arrays without ever becoming JSON values.

#include <map>
#include <string>

#include "common/cow.hpp"
#include "computer/computer.hpp"
#include "kernel/json_stream.hpp"

namespace zl::kernel {

// Machine id -> computer state record, in ascending id order.
void write_computers(JsonStream& out,
                     const std::map<std::string, Cow<computer::Computer>>& computers);
void write_computer(JsonStream& out, const computer::Computer& machine);

}  // namespace zl::kernel
