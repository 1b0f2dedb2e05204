#pragma once
// The text behind the kernel digest, written record by record into a sink
// instead of being built as one JSON value first. It is the records' own
// JSON form with keys in ascending byte order (as their value form prints
// them): the 11-element array of engine, definition, modules, clock,
// determinism, computers, network without its traces and DNS readiness
// time, services, scheduler, responses and the journal's length.

#include "common/json_writer.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

// Writes the whole array into `sink`, flushing at the end.
void write_state_text(const Kernel& kernel, json::TextSink& sink);

}  // namespace zl::kernel
