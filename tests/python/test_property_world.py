"""Stateful property test of a world under random sessions and random action
batches, with the invariants every step must keep:

- export then import into a fresh world of the same definition gives the
  same state hash and the same export text;
- a snapshot taken earlier, restored after more steps, gives its own hash;
- a fork of the state before a step, replaying the same batch, gives the
  same result and the same hash;
- bad input raises ValueError or TypeError only, a refused call changes
  nothing, and the world is never poisoned.

CI runs a fixed, bounded set of examples; `scripts/test --long` sets
ZL_PROPERTY_EXAMPLES to search longer. The faults the search has found have
regression tests at the end of this file.
"""

import json
import os
import pathlib

import pytest

from conftest import ONE_MACHINE, needs_engine

pytest.importorskip("hypothesis")
from hypothesis import HealthCheck, event, settings, strategies as st  # noqa: E402
from hypothesis.stateful import (  # noqa: E402
    Bundle, RuleBasedStateMachine, initialize, invariant, precondition, rule)

pytestmark = needs_engine

EXAMPLES = int(os.environ.get("ZL_PROPERTY_EXAMPLES", "300"))
LONG = "ZL_PROPERTY_EXAMPLES" in os.environ

OFFICE = json.loads(
    (pathlib.Path(__file__).resolve().parents[2] / "examples" / "office_world.json").read_text())
# A world with a web service: the static site host on its own node.
INTRANET = json.loads(
    (pathlib.Path(__file__).resolve().parents[2] / "examples" / "intranet_world.json").read_text())
DESKTOPS = {
    "id": "desks",
    "profiles": [{"id": "u", "family": "ubuntu"}, {"id": "mac", "family": "macos", "home": "/Users/{user}"},
                 {"id": "win", "family": "windows"}],
    "computers": [
        {"id": "m1", "profile": "u", "address": "10.0.1.2", "user": "ada",
         "initial_files": {"/home/ada/notes.txt": "one\ntwo\n", "/home/ada/Documents/plan.md": "# plan\n"},
         "initial_binary_files": {"/home/ada/blob": "/wBB"},
         "installed_apps": ["terminal", "editor", "files", "calculator", "notes"], "packages": ["git"]},
        {"id": "m2", "profile": "mac", "address": "10.0.1.3", "user": "grace",
         "installed_apps": ["terminal", "browser"]},
        {"id": "m3", "profile": "win", "address": "10.0.1.4", "user": "bob"},
    ],
    "network": {"links": [{"from": "m1", "to": "m2", "latency_us": 250}],
                "dns": [{"name": "m2.test", "address": "10.0.1.3"}]},
    "metadata": {"desktop_themes": {"m1": "Ubuntu 22.04", "m2": "macOS 14"}},
}
DEFINITIONS = {"one": ONE_MACHINE, "desks": DESKTOPS, "office": OFFICE, "intranet": INTRANET}

FAMILIES = ["terminal.v1", "filesystem.v1", "http.v1", "keyboard.v1", "pointer.v1", "application.v1",
            "browser.v1"]
CHANNELS = ["semantic.v1", "terminal.v1", "filesystem.v1", "pixels.v1"]

# The deepest nesting the step and the world definition accept (the batch
# holds a payload two levels down, the definition its metadata one).
PAYLOAD_DEPTH = 125
METADATA_DEPTH = 126
USERS = ["eve", "ada", "x y", "é", "a-b", "..", "a/b", "\u0000"]
PACKAGES = ["git", "python3", "tool", "../../etc/x", "a/b", ".."]

# ---------------------------------------------------------------- strategies


def weighted(*choices):
    """One of the strategies, each drawn with its weight: [(weight, strategy), ...]."""
    table = [strategy for weight, strategy in choices for _ in range(weight)]
    return st.integers(0, len(table) - 1).flatmap(lambda i: table[i])


names = st.sampled_from(["", ".", "..", "ada", "home", "tmp", "notes.txt", "Documents", "a b", "é",
                         "x" * 300, "\u0000", "*", "-n", "~"])
paths = st.one_of(
    st.lists(names, max_size=6).map(lambda parts: "/" + "/".join(parts)),
    st.lists(names, min_size=1, max_size=4).map("/".join),
    st.sampled_from(["/home/ada/notes.txt", "/home/ada", "/tmp", "/", "notes.txt", "/usr/bin/git",
                     "/home/ada/blob", "/Users/grace", "C:\\Users\\bob", ""]),
)
words = st.one_of(paths, st.text(max_size=12), st.sampled_from(
    ["-l", "-la", "-p", "$HOME", "'a b'", '"q"', "$((1+2))", "$(echo x)", "`pwd`", "{a,b}", "*", "${X:-d}",
     "$?", "$#", "<<E", "2>&1", "&>", "http://intranet.office.test/", "-u", "root", "1", "install"]))
commands = st.sampled_from(["cat", "cd", "echo", "false", "ls", "mkdir", "pwd", "touch", "true", "git",
                            "unknown", "python3", "sudo", "open", "start", "Get-ChildItem", "export",
                            "unset", "read", "local", "getopts", "source", "test", "[", "printenv", "env",
                            "shift", "kill", "pgrep", "pkill", "sleep", "jobs", "service", "systemctl",
                            "curl", "wget", "bash -c", "sh", "apt", "pip", "xdg-open", "gio open",
                            "uptime", "whoami", "hostname", "dirname", "exit", "return", "break",
                            "ls -la", "cp -r", "mv", "rm -rf", "ln -s", "stat", "chmod 600", "grep -rn",
                            "sort", "uniq -c", "cut -d: -f1", "tr a-z A-Z", "wc", "head -n 2", "xargs echo",
                            "printf '%s\\n'", "seq 3", "diff", "od -c", "sha256sum", "base64", "ps aux",
                            "du -s", "df", "date", "trash", "trash-restore", "sed -n p", "sed s/a/b/g",
                            "find . -name", "find / -maxdepth 2 -type d", "awk", "awk '{print $1}'",
                            "awk -F: '{n++} END{print n}'", "tar czf a.tgz", "tar tzf", "tar xf", "gzip -k",
                            "gunzip", "zcat", "zip -r a.zip", "unzip -o", "unzip -l", "rsync -a", "git init",
                            "git add", "git status", "git log --oneline", "git commit -m", "git branch",
                            "git checkout -b", "git diff", "git reset --hard", "git clone"])
simple_lines = st.builds(lambda c, args: " ".join([c, *args]), commands, st.lists(words, max_size=4))
shell_lines = st.one_of(
    st.lists(simple_lines, min_size=1, max_size=3).flatmap(
        lambda parts: st.lists(st.sampled_from([" | ", " && ", " || ", "; ", " > ", " < ", "\n", " & "]),
                               min_size=len(parts) - 1, max_size=len(parts) - 1).map(
            lambda seps: "".join(p + s for p, s in zip(parts, seps + [""])))),
    st.text(max_size=40),
    st.sampled_from([
        "for i in 1 2 3; do echo $i; done", "while true; do :; done", "f() { f; }; f",
        "if test -d /tmp; then echo y; else echo n; fi", "case x in x) echo x;; esac",
        "{ echo a; echo b; } > grouped; cat grouped", "(cd /; X=1); echo $X", "cat <<E\nbody\nE",
        "x=1; [[ $x == 1 ]] && echo one", "sleep 0.5 &", "sleep 0.25", "curl http://intranet.office.test/",
        "sudo -u root whoami", "apt install nothing", "n=0; until [ $n -ge 3 ]; do n=$((n+1)); done",
        "read a b <<E\n1 2\nE\necho $a", "echo $(echo $(echo deep))", "set -- a; shift; echo $#",
        "printf '1 2\\n3 4\\n' | awk '{s+=$2} END{print s}'", "awk 'BEGIN{while(1) x++}'",
        "awk 'function f(n){return f(n+1)} BEGIN{f(0)}'", "echo a b | awk '{print $2 > \"out\"}'; cat out",
        "awk 'BEGIN{\"echo hi\" | getline x; print x}'", "echo hello | gzip | gunzip",
        "mkdir -p d && echo hi > d/f && tar czf d.tgz d && tar tzf d.tgz && rm -r d && tar xzf d.tgz",
        "mkdir -p z && echo hi > z/f && zip -r z.zip z && unzip -l z.zip && unzip -o z.zip -d out",
        "mkdir -p s && echo x > s/f && rsync -a s/ t && ls t",
        "git init r && cd r && echo a > f && git add f && git commit -m one && git log --oneline",
        "git init q && cd q && git commit -m empty; git status; git checkout -b x; git branch",
    ]),
)
small_json = st.recursive(
    st.none() | st.booleans() | st.integers(-2**63, 2**64 - 1) | st.floats(allow_nan=False, allow_infinity=False)
    | st.text(max_size=10),
    lambda inner: st.lists(inner, max_size=4) | st.dictionaries(st.text(max_size=6), inner, max_size=4),
    max_leaves=12,
)


def nested(depth, inner=0):
    value = inner
    for _ in range(depth):
        value = [value]
    return value


def deep_values():
    return st.builds(nested, st.integers(1, PAYLOAD_DEPTH), small_json)


def huge_values():
    return st.one_of(
        st.integers(10_000, 300_000).map(lambda n: {"command": "echo " + "x" * n}),
        st.integers(10_000, 300_000).map(lambda n: {"path": "/tmp/big", "content": "y" * n}),
        st.integers(1_000, 20_000).map(lambda n: {"x": 1, "y": 1, "modifiers": ["shift"] * n}),
        st.integers(1_000, 20_000).map(lambda n: list(range(n))),
    )


coordinates = st.one_of(st.integers(-40_000, 40_000), st.floats(allow_nan=False, allow_infinity=False),
                        st.sampled_from([12.0, 12.5, "12", None]))
modifiers = st.one_of(st.none(), st.lists(st.sampled_from(["ctrl", "Control", "alt", "shift", "CMD", "meta",
                                                           "super", "hyper", 3]), max_size=3),
                      st.sampled_from(["shift", {}]))
keys = st.sampled_from(["Enter", "Return", "Tab", "Escape", "Backspace", "Delete", "ArrowLeft", "ArrowDown",
                        "Home", "End", "PageDown", "F5", "ctrl+a", "ctrl+s", "ctrl+c", "ctrl+v", "ctrl+z",
                        "alt+F4", "shift+Tab", "meta+space", "Super", "a", "", "nonsense+key"])
app_kinds = st.sampled_from(["terminal", "editor", "text_editor", "files", "file_manager", "browser",
                             "calculator", "notes", "documents", "maps", "photos", "contacts", "weather",
                             "calendar", "settings", "mail", "nothing", ""])
shell_targets = st.one_of(
    st.sampled_from(["shell:search", "shell:launcher", "shell:home", "shell:switcher", "shell:overview",
                     "shell:notifications", "shell:settings", "shell:trash", "shell:screenshot",
                     "shell:system", "shell:clock", "shell:", "shell:bogus", "nowhere", ""]),
    st.builds(lambda w, rest: f"window:{w}{rest}", st.integers(0, 5),
              st.sampled_from(["", ":content:shell:search", ":close", ":maximize", ":x"])),
)
urls = st.sampled_from(["http://mail.office.test/", "http://10.0.0.20/", "http://10.0.1.3/x", "http://m2.test/",
                        "http://intranet.office.test/", "http://intranet.office.test/hours.txt",
                        "http://intranet.office.test/missing", "http://10.0.0.30/",
                        "https://example.invalid/", "not a url", "", "file:///etc/passwd",
                        "http://[::1]:99999/"])


def pointer_payload(op):
    fields = {"modifiers": modifiers,
              "button": st.sampled_from([0, 1, 2, 7, -1, "1"]),
              "width": st.sampled_from([640, 1280, 10_000, 0, 8192]),
              "height": st.sampled_from([400, 800, 600, 0, 8192])}
    if op == "wheel":
        fields.update(delta_x=st.integers(-300_000, 300_000), delta_y=st.one_of(st.integers(-300_000, 300_000),
                                                                                 st.just("3")))
    return st.fixed_dictionaries({"x": st.one_of(st.integers(-50, 1400), coordinates),
                                  "y": st.one_of(st.integers(-50, 900), coordinates)}, optional=fields)


PAYLOADS = {
    ("terminal.v1", "execute"): st.fixed_dictionaries({"command": shell_lines}),
    ("filesystem.v1", "write"): st.fixed_dictionaries({"path": paths, "content": st.text(max_size=30)}),
    ("filesystem.v1", "read"): st.fixed_dictionaries({"path": paths}),
    ("filesystem.v1", "list"): st.fixed_dictionaries({"path": paths}),
    ("filesystem.v1", "stat"): st.fixed_dictionaries({"path": paths}),
    ("http.v1", "request"): st.one_of(
        st.fixed_dictionaries({"method": st.sampled_from(["GET", "POST", "", "get"]), "url": urls,
                               "headers": st.dictionaries(st.text(max_size=8), st.text(max_size=8), max_size=3),
                               "body": st.lists(st.integers(-1, 256), max_size=8)}),
        st.tuples(st.just("GET"), urls, st.just({}), st.just([])).map(list)),
    ("keyboard.v1", "key"): st.fixed_dictionaries({"key": keys}),
    ("keyboard.v1", "type"): st.fixed_dictionaries({"text": st.text(max_size=20)}),
    ("application.v1", "list"): st.fixed_dictionaries({}, optional={"installed": st.sampled_from([True, False, 1])}),
    ("application.v1", "launch"): st.fixed_dictionaries(
        {"kind": app_kinds}, optional={"argument": st.one_of(paths, urls, st.integers())}),
    ("application.v1", "focus"): st.fixed_dictionaries({"window": st.sampled_from([0, 1, 2, 3, 99, "1", -1])}),
    ("application.v1", "close"): st.fixed_dictionaries({"window": st.sampled_from([0, 1, 2, 3, 99, "1", -1])}),
    ("application.v1", "shell"): st.fixed_dictionaries({"target": shell_targets}),
    ("application.v1", "event"): st.fixed_dictionaries({"kind": st.text(max_size=8)},
                                                       optional={"instance": st.integers(0, 3), "event": small_json}),
    **{("application.v1", op): st.just({}) for op in ["home", "launcher", "minimize", "maximize", "switcher"]},
    **{("pointer.v1", op): pointer_payload(op)
       for op in ["down", "up", "move", "click", "double_click", "cancel", "wheel"]},
    **{("browser.v1", op): st.fixed_dictionaries({}, optional={"url": urls, "id": st.text(max_size=4),
                                                               "value": st.text(max_size=8), "key": keys,
                                                               "tab": st.integers(0, 3),
                                                               "x": st.integers(0, 900), "y": st.integers(0, 700)})
       for op in ["navigate", "back", "forward", "reload", "new_tab", "close_tab", "switch_tab", "click", "fill",
                  "submit", "key", "scroll"]},
}
OPERATIONS = sorted(PAYLOADS)


def payload_for(family, op):
    """A payload for (family, op): mostly a well-formed one, sometimes any value."""
    fitting = PAYLOADS.get((family, op), st.just({}))
    odd = st.one_of(small_json, deep_values(), huge_values(), st.sampled_from([None, [], "text", 5]))
    return weighted((6, fitting), (1, odd))


def envelopes(machines, forms=("object", "array")):
    machine = st.sampled_from(machines * 8 + ["nowhere", "", "M1"])
    known = st.sampled_from(OPERATIONS)
    unknown = st.tuples(st.sampled_from(FAMILIES + ["mystery.v1", "", "Terminal.v1"]),
                        st.sampled_from(["execute", "Click", "press", "", "scroll", "x" * 200]))
    parts = weighted((8, known), (1, unknown)).flatmap(
        lambda fo: st.tuples(st.just(fo[0]), st.just(fo[1]), machine, payload_for(*fo)))

    def shaped(part_and_form):
        (family, op, m, payload), form = part_and_form
        if form == "object":
            return {"family": family, "op": op, "machine": m, "payload": payload}
        if form == "array":
            return [family, op, m, payload]
        if form == "no-payload":
            return {"family": family, "op": op, "machine": m}
        if form == "short-array":
            return [family, op, m]
        if form == "missing-machine":
            return {"family": family, "op": op, "payload": payload}
        if form == "wrong-type":
            return {"family": 5, "op": op, "machine": m, "payload": payload}
        return [family, op, m, payload, "extra"]

    return st.tuples(parts, st.sampled_from(forms)).map(shaped)


MALFORMED = ("object", "array", "no-payload", "short-array", "missing-machine", "wrong-type", "long-array")


def batches(machines):
    well_formed = st.lists(envelopes(machines), min_size=1, max_size=6)
    return weighted(
        (8, well_formed),
        (1, st.lists(envelopes(machines, MALFORMED), max_size=3)),
        (1, st.sampled_from([{"family": "terminal.v1"}, "ls", 7, None, [[]], [None], [{}], []])),
    )




def configs(machines):
    """Mostly sessions that open, granted most families; now and then one
    the world must refuse."""
    granted = st.one_of(st.just(FAMILIES), st.lists(st.sampled_from(FAMILIES), min_size=1, unique=True))
    sound = st.fixed_dictionaries({
        "actor": st.sampled_from(["agent", "tester"]),
        "machines": st.one_of(st.just(machines), st.lists(st.sampled_from(machines), min_size=1, max_size=3)),
        "actions": granted,
        "observations": st.one_of(st.just(CHANNELS), st.lists(st.sampled_from(CHANNELS), unique=True)),
    }, optional={"action_budget": st.sampled_from([1, 3, 16, 64])})
    odd = st.fixed_dictionaries({
        "actor": st.sampled_from(["agent", " ", ""]),
        "machines": st.lists(st.sampled_from(machines + ["nowhere"]), max_size=3),
        "actions": st.lists(st.sampled_from(FAMILIES + ["pointer.v2"]), max_size=3, unique=True),
        "observations": st.lists(st.sampled_from(CHANNELS + ["pointer.v1"]), max_size=2, unique=True),
    }, optional={"action_budget": st.sampled_from([0, 1, 2**64])})
    return weighted((4, sound), (1, odd))


# ------------------------------------------------------------------ machine

BAD_INPUT = (ValueError, TypeError)


class WorldMachine(RuleBasedStateMachine):
    sessions = Bundle("sessions")

    @initialize(target=sessions, name=st.sampled_from(sorted(DEFINITIONS)), seed=st.integers(0, 3),
                metadata=weighted((3, st.just("keep")), (1, small_json),
                                  (1, st.builds(nested, st.integers(1, METADATA_DEPTH)))))
    def build(self, name, seed, metadata):
        import zephyrlattice
        self.zl = zephyrlattice
        self.definition = DEFINITIONS[name]
        if metadata != "keep":
            self.definition = {**self.definition, "metadata": metadata}
        self.seed = seed
        self.world = zephyrlattice.World(self.definition, seed)
        self.snapshots = []
        # One session granted everything, so that most steps reach the world.
        return self.world.environment({"actor": "agent", "machines": self.machines, "actions": FAMILIES,
                                       "observations": CHANNELS, "action_budget": 64}).id

    @property
    def machines(self):
        # Reset and restore can take back computers added since.
        return [c["id"] for c in self.world.definition()["computers"]]

    def same_world(self):
        return self.zl.World(self.definition, self.seed)

    def unchanged_by(self, call):
        """Runs a call that may refuse; a refusal must leave the world as it was."""
        before = self.world.state_hash(), self.world.export_snapshot()
        try:
            return call()
        except BAD_INPUT:
            assert (self.world.state_hash(), self.world.export_snapshot()) == before
            return None

    @rule(target=sessions, data=st.data())
    def open_session(self, data):
        config = data.draw(configs(self.machines))
        env = self.unchanged_by(lambda: self.world.environment(config))
        event("session opened" if env is not None else "session refused")
        return env.id if env is not None else "session-99"

    @rule(session=sessions, data=st.data())
    def step(self, session, data):
        batch = data.draw(batches(self.machines))
        before = self.world.snapshot()
        try:
            env = self.world.session(session)
        except BAD_INPUT:
            return
        result = self.unchanged_by(lambda: env.step(batch))
        if result is None:
            event("batch refused")
            return
        for outcome in result["outcomes"]:
            event("action succeeded" if outcome["success"] else f"action failed: {outcome['error']['code']}")
        # A fork of the state before the step, given the same batch, must
        # arrive at the same result and the same state.
        twin = self.world.fork(before)
        assert twin.session(session).step(batch) == result
        assert twin.state_hash() == self.world.state_hash()

    @rule(session=sessions, width=st.integers(1, 700), height=st.integers(1, 500))
    def look(self, session, width, height):
        try:
            env = self.world.session(session)
        except BAD_INPUT:
            return
        for call in (env.observe, lambda: env.scene(width, height), lambda: env.render(width, height)):
            self.unchanged_by(call)

    @rule()
    def take_snapshot(self):
        self.snapshots.append((self.world.snapshot(), self.world.state_hash(), self.world.export_snapshot()))

    @precondition(lambda self: self.snapshots)
    @rule(data=st.data())
    def restore(self, data):
        snapshot, hash_then, text_then = data.draw(st.sampled_from(self.snapshots))
        self.world.restore(snapshot)
        assert self.world.state_hash() == hash_then
        assert self.world.export_snapshot() == text_then

    @rule(seed=st.integers(0, 3))
    def reset(self, seed):
        self.world.reset(seed)

    @rule(data=st.data())
    def add_computer(self, data):
        number = len(self.machines) + 10
        computer = {"id": f"n{number}", "profile": self.definition["profiles"][0]["id"],
                    "address": f"10.9.0.{number}",
                    "user": data.draw(st.sampled_from(USERS)),
                    "initial_files": data.draw(st.dictionaries(paths, st.text(max_size=5), max_size=2)),
                    "packages": data.draw(st.lists(st.sampled_from(PACKAGES), max_size=2))}
        node = {"id": computer["id"], "address": computer["address"]}
        links = data.draw(st.lists(st.fixed_dictionaries({"from": st.just(computer["id"]),
                                                          "to": st.sampled_from(self.machines)}), max_size=1))
        self.unchanged_by(lambda: self.world.add_computer(computer, node, links))

    @precondition(lambda self: len(self.machines) > 1)
    @rule(data=st.data())
    def remove_computer(self, data):
        victim = data.draw(st.sampled_from(self.machines))
        self.world.remove_computer(victim)

    @invariant()
    def export_imports_into_the_same_state(self):
        if not hasattr(self, "world"):
            return
        text = self.world.export_snapshot()
        fresh = self.same_world()
        fresh.import_snapshot(text)
        assert fresh.state_hash() == self.world.state_hash()
        assert fresh.export_snapshot() == text


WorldMachine.TestCase.settings = settings(
    max_examples=EXAMPLES,
    stateful_step_count=20 if not LONG else 40,
    deadline=None,
    derandomize=not LONG,
    database=None,
    suppress_health_check=list(HealthCheck),
)
TestWorldProperties = WorldMachine.TestCase

# ------------------------------------------------ faults found by the search


def _env(world, families=("terminal.v1",)):
    return world.environment({"actor": "agent", "machines": ["m1"], "actions": list(families),
                              "observations": []})


@pytest.mark.parametrize("depth", [121, 125])
def test_export_with_a_deeply_nested_refused_payload_imports(zl, depth):
    # The journal holds the payload deeper inside the export than the batch
    # held it; the import must still take what the export wrote.
    world = zl.World(ONE_MACHINE)
    outcome = _env(world).step([{"family": "terminal.v1", "op": "execute", "machine": "m1",
                                 "payload": nested(depth)}])["outcomes"][0]
    assert outcome["error"] == {"code": "invalid", "message": "invalid action"}
    fresh = zl.World(ONE_MACHINE)
    fresh.import_snapshot(world.export_snapshot())
    assert fresh.state_hash() == world.state_hash()


@pytest.mark.parametrize("depth", [125, 126])
def test_export_with_deeply_nested_metadata_imports(zl, depth):
    definition = {**ONE_MACHINE, "metadata": nested(depth)}
    world = zl.World(definition)
    fresh = zl.World(definition)
    fresh.import_snapshot(world.export_snapshot())
    assert fresh.state_hash() == world.state_hash()


def _with_computer(**fields):
    return {**ONE_MACHINE, "computers": [{**ONE_MACHINE["computers"][0], **fields}]}


# A user names the folder of /home the machine works in, and a package the
# file of /usr/bin that runs it: each must be one plain folder or file name.
BAD_USERS = ["..", ".", "/", "a/..", "../x", "a\u0000b"]
BAD_PACKAGES = ["../../home/ada/notes.txt", "/etc/passwd", "..", "a/b"]


def _refused(call, text):
    with pytest.raises(ValueError) as error:
        call()
    assert str(error.value) == text


def _add(world, **fields):
    world.add_computer({"id": "m2", "profile": "p", "address": "10.0.0.3", "user": "bob", **fields},
                       {"id": "m2", "address": "10.0.0.3"}, [])


@pytest.mark.parametrize("user", BAD_USERS, ids=["dot-dot", "dot", "slash", "a-dot-dot", "dot-dot-x", "nul"])
def test_a_user_that_is_no_plain_name_is_refused(zl, user):
    _refused(lambda: zl.World(_with_computer(user=user)), "invalid: invalid computer user")
    world = zl.World(ONE_MACHINE)
    before = world.state_hash()
    _refused(lambda: _add(world, user=user), "invalid: invalid computer user")
    assert world.state_hash() == before


def test_a_user_longer_than_a_file_name_is_refused(zl):
    user = "u" * 256
    _refused(lambda: zl.World(_with_computer(user=user)), "invalid: invalid computer user")
    _refused(lambda: _add(zl.World(ONE_MACHINE), user=user), "invalid: invalid computer user")


@pytest.mark.parametrize("package", BAD_PACKAGES)
def test_a_package_name_that_is_no_plain_name_is_refused(zl, package):
    definition = _with_computer(initial_files={"/home/ada/notes.txt": "mine"}, packages=[package])
    _refused(lambda: zl.World(definition), "invalid: invalid package name")
    _refused(lambda: _add(zl.World(ONE_MACHINE), packages=[package]), "invalid: invalid package name")


@pytest.mark.parametrize("user", ["ada", "a b", "é", "a-b.c", "u" * 255], ids=["ada", "space", "accent", "dots",
                                                                             "255-bytes"])
def test_plain_user_names_survive_every_way_back(zl, user):
    # The counterpart of the refusals above: ordinary names keep working.
    definition = _with_computer(user=user)
    world = zl.World(definition)
    snapshot = world.snapshot()
    expected = world.state_hash()
    world.restore(snapshot)
    assert world.fork(snapshot).state_hash() == expected
    fresh = zl.World(definition)
    fresh.import_snapshot(world.export_snapshot())
    assert fresh.state_hash() == expected
