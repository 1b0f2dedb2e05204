"""An example agent session: build the example world, look at what it holds,
open a session and take a step. Run by scripts/demo."""

import json
import pathlib
import sys

import zephyrlattice as z

HERE = pathlib.Path(__file__).resolve().parent


def main(path: pathlib.Path) -> None:
    definition = json.loads(path.read_text())
    print(f"zephyrlattice {z.__version__} (engine {z.engine_version})")
    world = z.World(definition, seed=7)
    print(f"world '{definition['id']}' built from {path.name}")

    print("machines:")
    for computer in definition.get("computers", []):
        files = len(computer.get("initial_files", {})) + len(computer.get("initial_binary_files", {}))
        print(f"  {computer['id']:<12} {computer['address']:<12} user {computer['user']:<6} "
              f"profile {computer['profile']}, {files} file(s), packages {computer.get('packages', [])}")
    network = definition.get("network", {})
    print("network:")
    for node in network.get("nodes", []):
        print(f"  node {node['id']} at {node['address']} ({node.get('zone', 'local')})")
    for link in network.get("links", []):
        print(f"  link {link['from']} -> {link['to']} ({link.get('latency_us', 0)} us)")
    for record in network.get("dns", []):
        print(f"  dns  {record['name']} -> {record['address']}")
    services = definition.get("services", [])
    print(f"services: {', '.join(s['id'] for s in services) if services else 'none'}")

    built_hash = world.state_hash()
    print(f"state hash: {built_hash}")
    env = world.environment({"actor": "demo-agent", "machines": ["workstation"],
                             "actions": ["terminal.v1", "filesystem.v1"],
                             "observations": ["semantic.v1"], "action_budget": 8})
    print(f"opened {env.id}")
    result = env.step([{"family": "terminal.v1", "op": "run", "machine": "workstation",
                        "payload": {"command": "cat notes/todo.txt"}}])
    for outcome in result["outcomes"]:
        status = "ok" if outcome["success"] else f"refused ({outcome['error']['message']})"
        print(f"  action {outcome['index']}: {status}")
    print(f"tick {result['tick']}, pending {result['pending']}")

    again = z.World(definition, seed=7)
    print(f"rebuilt with the same seed: same state hash = {again.state_hash() == built_hash}")
    snap = world.snapshot()
    twin = world.fork(snap)
    print(f"forked a snapshot: same state hash = {twin.state_hash() == world.state_hash()}")
    print(f"trajectory: {len(world.trajectory())} journal record(s), last kind "
          f"{world.trajectory()[-1]['kind'] if world.trajectory() else 'none'}")


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "office_world.json")
