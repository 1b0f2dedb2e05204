"""An example agent session: build the example world, look at what it holds,
open a session and take a step; then browse the intranet world's static site
over HTTP. Run by scripts/demo."""

import json
import pathlib
import struct
import sys
import zlib

import zephyrlattice as z

HERE = pathlib.Path(__file__).resolve().parent


def write_png(path: pathlib.Path, frame: dict) -> None:
    """Writes an RGBA frame from render() as a PNG file."""
    width, height, rgba = frame["width"], frame["height"], frame["rgba"]
    rows = b"".join(b"\x00" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))

    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                     + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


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
    env = world.environment({"actor": "demo-agent", "machines": ["workstation", "laptop"],
                             "actions": ["terminal.v1", "filesystem.v1", "http.v1"],
                             "observations": ["semantic.v1", "terminal.v1"], "action_budget": 8})
    print(f"opened {env.id}")
    batch = [
        {"family": "terminal.v1", "op": "execute", "machine": "workstation",
         "payload": {"command": "cat /home/ada/notes/todo.txt"}},
        {"family": "filesystem.v1", "op": "write", "machine": "workstation",
         "payload": {"path": "/home/ada/notes/done.txt", "content": "plants watered\n"}},
        {"family": "filesystem.v1", "op": "list", "machine": "workstation",
         "payload": {"path": "/home/ada/notes"}},
        {"family": "http.v1", "op": "request", "machine": "workstation",
         "payload": {"method": "GET", "url": "http://mail.office.test/"}},
        {"family": "keyboard.v1", "op": "type", "machine": "workstation", "payload": {"text": "hi"}},
    ]
    result = env.step(batch)
    for action, outcome in zip(batch, result["outcomes"]):
        name = f"{action['family']} {action['op']}"
        if outcome["success"]:
            value = json.dumps(outcome["value"])
            print(f"  {name:<22} ok: {value[:90]}{'...' if len(value) > 90 else ''}")
        else:
            error = outcome["error"]
            print(f"  {name:<22} refused: {error['code']}: {error['message']}"
                  + (f" ({error['reason']})" if "reason" in error else ""))
    print(f"tick {result['tick']}, pending {result['pending']}, "
          f"observation channels {sorted(result['observation']['channels'])}")
    scene = env.scene(640, 400)
    print(f"scene {scene['width']}x{scene['height']} with {len(scene.get('nodes', []))} node(s)")
    shot = HERE.parent / "out" / "demo.png"
    shot.parent.mkdir(exist_ok=True)
    write_png(shot, env.render(640, 400))
    print(f"screenshot written to {shot.relative_to(HERE.parent)}")

    again = z.World(definition, seed=7)
    print(f"rebuilt with the same seed: same state hash = {again.state_hash() == built_hash}")
    snap = world.snapshot()
    twin = world.fork(snap)
    print(f"forked a snapshot: same state hash = {twin.state_hash() == world.state_hash()}")
    print(f"trajectory: {len(world.trajectory())} journal record(s), last kind "
          f"{world.trajectory()[-1]['kind'] if world.trajectory() else 'none'}")


def browse_intranet(path: pathlib.Path) -> None:
    """HTTP from a machine to the static site host, over link, route and DNS."""
    definition = json.loads(path.read_text())
    world = z.World(definition, seed=7)
    print(f"world '{definition['id']}' built from {path.name}, "
          f"services: {', '.join(s['id'] + ' (' + s['kind'] + ')' for s in definition['services'])}")
    env = world.environment({"actor": "demo-agent", "machines": ["workstation"], "actions": ["http.v1"],
                             "observations": ["semantic.v1"], "action_budget": 8})
    for url in ["http://intranet.office.test/", "http://intranet.office.test/hours.txt",
                "http://intranet.office.test/missing", "http://nowhere.office.test/"]:
        outcome = env.step([{"family": "http.v1", "op": "request", "machine": "workstation",
                             "payload": {"method": "GET", "url": url}}])["outcomes"][0]
        if not outcome["success"]:
            print(f"  GET {url:<40} refused: {outcome['error']['code']}: {outcome['error']['message']}")
            continue
        answer = outcome["value"]
        body = bytes(answer["body"]).decode("utf-8", "replace").rstrip("\n")
        print(f"  GET {url:<40} {answer['status']} {answer['headers'].get('content-type', '')}: "
              f"{body[:60]}{'...' if len(body) > 60 else ''}")
    exchanges = [r["kind"] for r in world.trajectory() if r["kind"].startswith("http.")]
    print(f"journal: {len(exchanges)} HTTP record(s): {', '.join(sorted(set(exchanges)))}")


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "office_world.json")
    browse_intranet(HERE / "intranet_world.json")
