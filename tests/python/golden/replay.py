"""A fixed script of world operations and the digests it produces.

record.py writes what the script gives into replay.json; test_golden_replay.py
plays it again and compares every digest, so that work on the internals
cannot change a hash, a result, an export, a scene or a frame unnoticed.
Changing the script means recording again with a module whose output is
trusted.
"""

import hashlib
import json
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
OFFICE = json.loads((HERE.parent.parent.parent / "examples" / "office_world.json").read_text())

# The small world of conftest.py, spelled out so the fixture cannot drift
# with edits made there.
ONE_MACHINE = {
    "id": "w",
    "profiles": [{"id": "p", "family": "ubuntu"}],
    "computers": [{"id": "m1", "profile": "p", "address": "10.0.0.2", "user": "ada"}],
}

EVERY_FAMILY = ["terminal.v1", "filesystem.v1", "http.v1", "keyboard.v1", "pointer.v1",
                "application.v1", "browser.v1"]
EVERY_CHANNEL = ["semantic.v1", "terminal.v1", "filesystem.v1", "pixels.v1"]

OFFICE_AGENT = {"actor": "agent", "machines": ["workstation", "laptop"], "actions": EVERY_FAMILY,
                "observations": EVERY_CHANNEL, "action_budget": 64}
OFFICE_NARROW = {"actor": "clerk", "machines": ["laptop"], "actions": ["terminal.v1", "filesystem.v1"],
                 "observations": ["terminal.v1"], "action_budget": 4}
SMALL_AGENT = {"actor": "agent", "machines": ["m1"], "actions": EVERY_FAMILY,
               "observations": EVERY_CHANNEL, "action_budget": 32}


def term(machine, command):
    return {"family": "terminal.v1", "op": "execute", "machine": machine, "payload": {"command": command}}


def fs(op, machine, **payload):
    return {"family": "filesystem.v1", "op": op, "machine": machine, "payload": payload}


def key(machine, name):
    return {"family": "keyboard.v1", "op": "key", "machine": machine, "payload": {"key": name}}


def typed(machine, text):
    return {"family": "keyboard.v1", "op": "type", "machine": machine, "payload": {"text": text}}


def pointer(op, machine, **payload):
    return {"family": "pointer.v1", "op": op, "machine": machine, "payload": payload}


def app(op, machine, **payload):
    return {"family": "application.v1", "op": op, "machine": machine, "payload": payload}


def http(machine, method, url, **extra):
    return {"family": "http.v1", "op": "request", "machine": machine,
            "payload": {"method": method, "url": url, "headers": {}, "body": [], **extra}}


def browser(op, machine, **payload):
    return {"family": "browser.v1", "op": op, "machine": machine, "payload": payload}


W = "workstation"
L = "laptop"

OFFICE_SHELL = [
    term(W, "pwd"),
    term(W, "ls /home/ada /home/ada/notes"),
    term(W, "cat /home/ada/notes/todo.txt /home/ada/report.csv"),
    term(W, "mkdir /home/ada/archive"),
    term(W, "touch /home/ada/archive/empty.txt"),
    term(W, "echo quarterly 'report ready' | cat"),
    term(W, "cd /home/ada/notes"),
    term(W, "cat todo.txt"),
    term(W, "cat /home/ada/logo.bin"),
    term(W, "ls /nowhere"),
    term(W, "unknown-tool --flag"),
    term(W, ""),
    term(L, "ls /Users/grace/Documents && pwd"),
]

OFFICE_FILES = [
    fs("write", W, path="/home/ada/notes/done.txt", content="plants watered\n"),
    fs("write", W, path="/home/ada/notes/done.txt", content="plants watered\nreport sent\n"),
    fs("write", W, path="relative.txt", content="relative to the working directory"),
    fs("write", W, path="/home/ada/missing/dir/file.txt", content="x"),
    fs("write", W, path="/etc/owned-by-root", content="x"),
    fs("read", W, path="/home/ada/notes/done.txt"),
    fs("read", W, path="/home/ada/logo.bin"),
    fs("read", W, path="/home/ada/none.txt"),
    fs("list", W, path="/home/ada"),
    fs("list", W, path="/home/ada/report.csv"),
    fs("stat", W, path="/home/ada/report.csv"),
    fs("stat", W, path="/home/ada/notes"),
    fs("stat", L, path="/Users/grace/Documents/plan.md"),
    fs("write", L, path="/Users/grace/Documents/plan.md", content="# Launch plan\n\n- ship\n"),
    fs("read", L, path="/Users/grace/Documents/plan.md"),
]

OFFICE_DESKTOP = [
    app("list", W, installed=True),
    app("list", L, installed=False),
    app("launch", W, kind="terminal"),
    typed(W, "ls /home/ada"),
    key(W, "Enter"),
    app("launch", W, kind="editor", argument="/home/ada/notes/todo.txt"),
    typed(W, "new line\n"),
    key(W, "ctrl+s"),
    key(W, "Tab"),
    pointer("click", W, x=300, y=200),
    pointer("double_click", W, x=320, y=220, modifiers=["shift"]),
    pointer("down", W, x=400, y=45),
    pointer("move", W, x=450, y=90),
    pointer("up", W, x=450, y=90),
    pointer("wheel", W, x=300, y=300, delta_y=240, modifiers=["ctrl"]),
    pointer("click", W, x=10, y=10, button=2),
    pointer("cancel", W, x=10, y=10),
    pointer("click", W, x=5, y=5, modifiers=["hyper"]),
    pointer("click", W, y=5),
    app("focus", W, window=1),
    app("maximize", W),
    app("minimize", W),
    app("switcher", W),
    app("home", W),
    app("launcher", W),
    app("shell", W, target="shell:search"),
    app("shell", W, target="window:2:content:shell:search"),
    app("shell", W, target="nowhere"),
    app("close", W, window=2),
    app("close", W, window=99),
    app("launch", W, kind="files"),
    app("launch", W, kind="browser", argument="http://mail.office.test/"),
    app("launch", W, kind="no-such-app"),
    app("event", W, kind="nothing"),
    app("launch", L, kind="terminal"),
    pointer("click", L, x=640, y=12, width=1280, height=800),
    pointer("wheel", L, x=600, y=400, delta_x=-50),
    typed(L, "echo from the laptop"),
    key(L, "Return"),
]

OFFICE_NETWORK = [
    http(W, "GET", "http://mail.office.test/"),
    http(L, "POST", "http://10.0.0.20/send", body=list(b"to=grace")),
    {"family": "http.v1", "op": "request", "machine": W,
     "payload": ["GET", "http://mail.office.test/inbox", {"Accept": "text/html"}, []]},
    http(W, "GET", "not a url"),
    browser("navigate", W, url="http://mail.office.test/"),
    browser("back", W),
    browser("open_tab", L, url="http://mail.office.test/"),
]

# Envelopes the step refuses one by one: each becomes a failed outcome.
REFUSED = [
    term(W, 5),
    {"family": "terminal.v1", "op": "execute", "machine": W},
    {"family": "terminal.v1", "op": "execute", "machine": W, "payload": [1, [2, [3]]]},
    {"family": "terminal.v1", "op": "teleport", "machine": W, "payload": {}},
    {"family": "mystery.v9", "op": "execute", "machine": W, "payload": {}},
    {"family": "terminal.v1", "op": "execute", "machine": "elsewhere", "payload": {"command": "ls"}},
    ["filesystem.v1", "write", W, {"content": "no path"}],
    ["filesystem.v1", "", W, {}],
    {"family": "keyboard.v1", "op": "press", "machine": W, "payload": {"key": "a"}},
    {"family": "pointer.v1", "op": "Click", "machine": W, "payload": {"x": 1, "y": 1}},
    {"family": "terminal.v1", "op": "execute", "machine": W,
     "payload": {"command": "echo ok", "unused": {"nested": [1.5, -0.0, 1e300, None, True]}}},
]

# Batches the step refuses whole.
MALFORMED = [
    {"family": "terminal.v1", "op": "execute", "machine": W},
    [{"family": "terminal.v1", "op": "execute"}],
    [{"family": 1, "op": "execute", "machine": W}],
    [["terminal.v1", "execute"]],
    [["terminal.v1", "execute", W, None, 5]],
    [term(W, "echo over budget")] * 65,
]

SMALL_MIX = [
    term("m1", "mkdir /home/ada/work"),
    term("m1", "touch /home/ada/work/a.txt /home/ada/work/b.txt"),
    fs("write", "m1", path="/home/ada/work/a.txt", content="alpha\n"),
    fs("read", "m1", path="/home/ada/work/a.txt"),
    term("m1", "cat /home/ada/work/a.txt"),
    fs("list", "m1", path="/home/ada/work"),
    app("launch", "m1", kind="terminal"),
    typed("m1", "pwd"),
    key("m1", "Enter"),
    pointer("click", "m1", x=100, y=100),
    pointer("wheel", "m1", x=100, y=100, delta_y=-3),
    http("m1", "GET", "http://10.0.0.9/"),
    browser("navigate", "m1", url="http://10.0.0.9/"),
]

NEW_COMPUTER = {"id": "m2", "profile": "p", "address": "10.0.0.3", "user": "bob",
                "initial_files": {"/home/bob/hello.txt": "hello\n"}}
NEW_NODE = {"id": "m2", "address": "10.0.0.3"}

# Each operation: (name, arguments). Worlds and sessions are referred to by
# the names given here; "fork" and "import" make new worlds.
SCRIPT = [
    ("build", "office", "OFFICE", 7),
    ("open", "office", "agent", OFFICE_AGENT),
    ("open", "office", "clerk", OFFICE_NARROW),
    ("step", "agent", OFFICE_SHELL),
    ("step", "agent", OFFICE_FILES),
    ("snapshot", "office", "after-files"),
    ("step", "agent", OFFICE_DESKTOP[:19]),
    ("step", "agent", OFFICE_DESKTOP[19:]),
    ("step", "clerk", [term(L, "pwd"), fs("read", L, path="/Users/grace/Documents/plan.md"),
                       term(W, "pwd"), http(L, "GET", "http://mail.office.test/")]),
    ("step", "clerk", [term(L, "echo x")] * 5),
    ("step", "agent", OFFICE_NETWORK),
    ("step", "agent", REFUSED),
    *[("step", "agent", batch) for batch in MALFORMED],
    ("step", "agent", []),
    ("fork", "office", "after-files", "office-fork"),
    ("session", "office-fork", "session-0", "fork-agent"),
    ("step", "fork-agent", OFFICE_DESKTOP[:19]),
    ("restore", "office", "after-files"),
    ("step", "agent", OFFICE_NETWORK + OFFICE_DESKTOP[:8]),
    ("snapshot", "office", "late"),
    ("export_import", "office", "office-copy", "OFFICE", 7),
    ("session", "office-copy", "session-0", "copy-agent"),
    ("step", "copy-agent", [term(W, "ls -la /home/ada"), fs("write", W, path="/tmp/copy", content="c")]),
    ("step", "agent", [term(W, "ls -la /home/ada"), fs("write", W, path="/tmp/copy", content="c")]),
    ("build", "small", "ONE_MACHINE", 0),
    ("open", "small", "small-agent", SMALL_AGENT),
    ("step", "small-agent", SMALL_MIX),
    ("snapshot", "small", "small-mid"),
    ("add_computer", "small", NEW_COMPUTER, NEW_NODE, [{"from": "m1", "to": "m2", "latency_us": 300}]),
    ("open", "small", "small-both", {**SMALL_AGENT, "machines": ["m2", "m1"]}),
    ("step", "small-both", [term("m2", "cat /home/bob/hello.txt"), http("m1", "GET", "http://10.0.0.3/"),
                            fs("write", "m2", path="/home/bob/from-agent.txt", content="hi bob")]),
    ("remove_computer", "small", "m2"),
    ("step", "small-agent", [term("m1", "ls /home/ada/work")]),
    ("fork", "small", "small-mid", "small-fork"),
    ("reset", "small", 3),
    ("step", "small-agent", SMALL_MIX[:6]),
    ("restore", "small", "small-mid"),
    ("step", "small-agent", SMALL_MIX[6:]),
    ("session", "small-fork", "session-0", "small-fork-agent"),
    ("step", "small-fork-agent", SMALL_MIX[6:]),
]

VIEWS = {"office": ("agent", 640, 400), "office-fork": ("fork-agent", 320, 200),
         "office-copy": ("copy-agent", 640, 400), "small": ("small-agent", 480, 300),
         "small-fork": ("small-fork-agent", 256, 160)}


def _text(value):
    def default(item):
        if isinstance(item, (bytes, bytearray)):
            return {"bytes": bytes(item).hex()}
        raise TypeError(type(item).__name__)
    # Member order is part of what is compared: no sorting.
    return json.dumps(value, ensure_ascii=False, default=default)


def _digest(value):
    data = value if isinstance(value, bytes) else _text(value).encode()
    return hashlib.sha256(data).hexdigest()


def _summary(result):
    """A short readable form of a step result, kept beside its digest."""
    return [[o["success"], None if o["success"] else o["error"]["code"]] for o in result["outcomes"]]


def play(zl):
    """Plays SCRIPT against the module `zl`; returns the record to compare."""
    definitions = {"OFFICE": OFFICE, "ONE_MACHINE": ONE_MACHINE}
    worlds, sessions, snapshots, steps = {}, {}, {}, []
    owner = {}
    for operation in SCRIPT:
        name, *args = operation
        entry = {"op": name}
        if name == "build":
            world_name, definition, seed = args
            worlds[world_name] = zl.World(definitions[definition], seed)
            touched = world_name
        elif name == "open":
            world_name, session_name, config = args
            sessions[session_name] = worlds[world_name].environment(config)
            owner[session_name] = world_name
            entry["session"] = sessions[session_name].id
            touched = world_name
        elif name == "session":
            world_name, session_id, session_name = args
            sessions[session_name] = worlds[world_name].session(session_id)
            owner[session_name] = world_name
            touched = world_name
        elif name == "step":
            session_name, batch = args
            try:
                result = sessions[session_name].step(batch)
            except ValueError as error:
                entry["raised"] = str(error)
            else:
                entry["outcomes"] = _summary(result)
                entry["result"] = _digest(result)
            touched = owner[session_name]
        elif name == "snapshot":
            world_name, snapshot_name = args
            snapshots[snapshot_name] = worlds[world_name].snapshot()
            touched = world_name
        elif name == "restore":
            world_name, snapshot_name = args
            worlds[world_name].restore(snapshots[snapshot_name])
            touched = world_name
        elif name == "fork":
            world_name, snapshot_name, new_name = args
            worlds[new_name] = worlds[world_name].fork(snapshots[snapshot_name])
            touched = new_name
        elif name == "export_import":
            world_name, new_name, definition, seed = args
            worlds[new_name] = zl.World(definitions[definition], seed)
            worlds[new_name].import_snapshot(worlds[world_name].export_snapshot())
            touched = new_name
        elif name == "add_computer":
            world_name, computer, node, links = args
            worlds[world_name].add_computer(computer, node, links)
            touched = world_name
        elif name == "remove_computer":
            world_name, computer_id = args
            worlds[world_name].remove_computer(computer_id)
            touched = world_name
        elif name == "reset":
            world_name, seed = args
            worlds[world_name].reset(seed)
            touched = world_name
        else:
            raise AssertionError(f"unknown script operation {name}")
        entry["world"] = touched
        entry["state_hash"] = worlds[touched].state_hash()
        steps.append(entry)

    final = {}
    for world_name, world in worlds.items():
        text = world.export_snapshot()
        session_name, width, height = VIEWS[world_name]
        env = sessions[session_name]
        scene = env.scene(width, height)
        frame = env.render(width, height)
        final[world_name] = {
            "state_hash": world.state_hash(),
            "export": {"sha256": _digest(text.encode()), "length": len(text)},
            "trajectory": {"sha256": _digest(world.trajectory()), "records": len(world.trajectory())},
            "definition": _digest(world.definition()),
            "inspect": _digest(world.inspect()),
            "observe": _digest(env.observe()),
            "scene": {"sha256": _digest(scene), "digest": scene.get("digest")},
            "render": {"width": frame["width"], "height": frame["height"],
                       "sha256": _digest(bytes(frame["rgba"]))},
        }
    return {"engine": zl.engine_version, "steps": steps, "final": final}
