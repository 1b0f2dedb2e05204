#pragma once
// The text behind the kernel digest, written record by record into a sink
// instead of being built as one JSON value first. The text is byte for byte
// json::to_text of the value form (the 11-element array of engine,
// definition, modules, clock, determinism, computers, network without its
// traces and DNS readiness time, services, scheduler, responses and the
// journal's length).

#include "kernel/json_stream.hpp"
#include "kernel/kernel.hpp"

namespace zl::kernel {

// Writes the whole array into `sink`, flushing at the end.
void write_state_text(const Kernel& kernel, TextSink& sink);

void write_scheduler(JsonStream& out, const Scheduler& scheduler);
void write_responses(JsonStream& out,
                     const std::map<std::string, protocol::HttpExchange>& responses);
void write_services(JsonStream& out, const std::map<std::string, ServiceInstance>& services);

}  // namespace zl::kernel
