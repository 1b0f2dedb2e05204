"""Writes the starting inputs of the engine fuzz targets: action batches for
step_fuzz and exports of the fixture world for import_fuzz.

    PYTHONPATH=<build>/python python3 tests/fuzz/seeds/make_seeds.py

The world and the session must stay those of engine_fixture.hpp, or the
exports are refused as belonging to another world."""

import json
import pathlib
import re

import zephyrlattice as z

HERE = pathlib.Path(__file__).resolve().parent
FIXTURE = (HERE.parent / "engine_fixture.hpp").read_text()


def raw(name):
    return json.loads(re.search(name + r' = R"\((.*?)\)";', FIXTURE, re.S).group(1))


DEFINITION, CONFIG = raw("k_definition"), raw("k_config")

BATCHES = {
    "shell": [["terminal.v1", "execute", "m1", {"command": "mkdir /tmp/d && touch /tmp/d/a; ls /tmp/d | cat"}],
              ["terminal.v1", "execute", "m2", {"command": "cd /Users/bob; pwd; echo 'x y' \"z\""}]],
    "files": [{"family": "filesystem.v1", "op": "write", "machine": "m1",
               "payload": {"path": "/home/ada/new.txt", "content": "a\u00e9\u2028"}},
              {"family": "filesystem.v1", "op": "read", "machine": "m1", "payload": {"path": "/home/ada/blob"}},
              {"family": "filesystem.v1", "op": "list", "machine": "m1", "payload": {"path": "/home"}},
              {"family": "filesystem.v1", "op": "stat", "machine": "m1", "payload": {"path": "notes.txt"}}],
    "desktop": [["application.v1", "launch", "m1", {"kind": "editor", "argument": "/home/ada/notes.txt"}],
                ["keyboard.v1", "type", "m1", {"text": "hello"}],
                ["keyboard.v1", "key", "m1", {"key": "ctrl+s"}],
                ["application.v1", "launch", "m1", {"kind": "terminal"}],
                ["keyboard.v1", "type", "m1", {"text": "ls"}],
                ["keyboard.v1", "key", "m1", {"key": "Enter"}],
                ["application.v1", "list", "m2", {"installed": False}],
                ["application.v1", "shell", "m1", {"target": "window:1:content:shell:search"}],
                ["application.v1", "close", "m1", {"window": 1}]],
    "pointer": [["pointer.v1", "down", "m1", {"x": 300, "y": 40, "modifiers": ["shift"]}],
                ["pointer.v1", "move", "m1", {"x": 350, "y": 90}],
                ["pointer.v1", "up", "m1", {"x": 350, "y": 90}],
                ["pointer.v1", "click", "m2", {"x": 600, "y": 10, "button": 2, "width": 1280, "height": 800}],
                ["pointer.v1", "double_click", "m1", {"x": 100.0, "y": 100}],
                ["pointer.v1", "wheel", "m1", {"x": 640, "y": 400, "delta_y": -240, "modifiers": ["ctrl"]}],
                ["pointer.v1", "cancel", "m1", {"x": 0, "y": 0}]],
    "network": [["http.v1", "request", "m1", {"method": "GET", "url": "http://10.0.0.3/", "headers": {}, "body": []}],
                ["http.v1", "request", "m1", ["POST", "http://10.0.0.3/x", {"a": "b"}, [1, 2, 255]]],
                ["browser.v1", "navigate", "m1", {"url": "http://10.0.0.3/"}],
                ["application.v1", "launch", "m1", {"kind": "browser", "argument": "http://10.0.0.3/"}]],
    "refused": [["terminal.v1", "execute", "m1", [[[[1]]]]],
                ["mystery.v1", "x", "m1", None],
                ["terminal.v1", "execute", "m3", {"command": "ls"}],
                {"family": "application.v1", "op": "event", "machine": "m1", "payload": {"kind": "k", "data": {}}}],
}


def main():
    for folder in ("step", "import"):
        (HERE / folder).mkdir(exist_ok=True)
    for name, batch in BATCHES.items():
        (HERE / "step" / f"{name}.json").write_text(json.dumps(batch))
    world = z.World(DEFINITION)
    (HERE / "import" / "built.json").write_text(world.export_snapshot())
    env = world.environment(CONFIG)
    for name, batch in BATCHES.items():
        env.step(batch)
        (HERE / "import" / f"after-{name}.json").write_text(world.export_snapshot())


if __name__ == "__main__":
    main()
