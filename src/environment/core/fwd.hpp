#pragma once
// The world's types, for headers that only pass them by reference.

namespace zl::environment::inline core {

struct EnvironmentWorld;
struct EnvironmentConfig;
struct ActorSession;
struct MachineSession;
struct ActionEnvelope;
struct Journal;

}  // namespace zl::environment::inline core
