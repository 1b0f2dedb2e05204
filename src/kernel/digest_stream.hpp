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

// The same text in two pieces: the beginning, which only the definition and
// the module versions decide (the opening bracket, engine, definition and
// modules), and the rest from the separator before the clock to the end.
void write_state_beginning(const Kernel& kernel, json::TextSink& sink);
void write_state_rest(const Kernel& kernel, json::TextSink& sink);

}  // namespace zl::kernel
