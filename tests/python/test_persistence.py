import json

import pytest

from conftest import CONFIG, ONE_MACHINE, needs_engine

pytestmark = needs_engine

TWO_MACHINES = {
    **ONE_MACHINE,
    "computers": ONE_MACHINE["computers"]
    + [{"id": "m2", "profile": "p", "address": "10.0.0.3", "user": "bob"}],
}

# A batch that changes the world: granted and refused actions are journalled.
BATCH = [
    {"family": "terminal.v1", "op": "run", "machine": "m1", "payload": {"line": "ls"}},
    ["http.v1", "get", "m1"],
    {"family": "terminal.v1", "op": "run", "machine": "elsewhere"},
]
GRANTED = {**CONFIG, "actions": ["terminal.v1"]}


def played(zl, definition=ONE_MACHINE, seed=0, batches=2):
    world = zl.World(definition, seed)
    env = world.environment(GRANTED)
    for _ in range(batches):
        env.step(BATCH)
    return world


def exported(world):
    return json.loads(world.export_snapshot())


def test_same_actions_give_the_same_hash(zl):
    first, second = played(zl), played(zl)
    assert first.state_hash() == second.state_hash()
    assert first.export_snapshot() == second.export_snapshot()
    assert first.state_hash() != zl.World(ONE_MACHINE).state_hash()
    assert played(zl, batches=1).state_hash() != first.state_hash()


def test_fork_carries_the_state_and_then_goes_its_own_way(zl):
    world = played(zl)
    before = world.state_hash()
    snapshot = world.snapshot()
    forked = world.fork(snapshot)
    assert forked.state_hash() == before
    assert forked.export_snapshot() == world.export_snapshot()
    forked.session("session-0").step(BATCH)
    assert world.state_hash() == before
    world.session("session-0").step([])
    assert forked.state_hash() != world.state_hash()
    # The snapshot itself never moved.
    assert world.fork(snapshot).state_hash() == before


def test_export_import_into_a_fresh_world(zl):
    world = played(zl)
    text = world.export_snapshot()
    fresh = zl.World(ONE_MACHINE)
    assert fresh.import_snapshot(text) is None
    assert fresh.state_hash() == world.state_hash()
    assert fresh.export_snapshot() == text
    assert fresh.trajectory() == world.trajectory()
    assert fresh.session("session-0").id == "session-0"
    # Both go on alike.
    for w in (world, fresh):
        w.session("session-0").step(BATCH)
    assert fresh.state_hash() == world.state_hash()


def test_export_of_a_new_world(zl):
    text = zl.World(ONE_MACHINE).export_snapshot()
    value = json.loads(text)
    assert list(value) == [
        "version", "kernel", "sessions", "next_session", "journal", "app_modules",
        "interface_modules", "verify_steps",
    ]
    assert list(value["kernel"]) == [
        "version", "engine", "definition", "baseline", "modules", "state", "external_pending",
    ]
    assert value["version"] == 1 and value["kernel"]["engine"] == "zephyrlattice/0.1.2"
    assert (value["sessions"], value["next_session"], value["journal"]) == ({}, 0, {"entries": []})
    assert (value["interface_modules"], value["verify_steps"]) == ({}, False)
    assert all(key.startswith(("app:", "service:")) for key in value["app_modules"])


def test_recorded_steps_form_a_chain(zl):
    entries = exported(played(zl))["journal"]["entries"]
    assert [e["index"] for e in entries] == [0, 1]
    assert entries[0]["previous_hash"] == ""
    assert entries[1]["previous_hash"] == entries[0]["hash"]
    step = entries[0]["value"]
    assert list(step) == ["session", "actions", "state_hash"]
    assert step["session"] == "session-0" and step["state_hash"] == ""
    # The batch as received, the array form written out in full.
    assert step["actions"][1] == {"family": "http.v1", "op": "get", "machine": "m1", "payload": None}


@pytest.mark.parametrize(
    "rewrite, changes",
    [
        (lambda s: {**s, "next_session": 7}, {"next_session": 7}),
        (lambda s: dict(reversed(list(s.items()))), {}),
        (lambda s: {**s, "extra": [1, {"x": None}]}, {}),
        (lambda s: list(s.values()), {}),
    ],
    ids=["edited-counter", "members-reordered", "extra-member", "array-form"],
)
def test_import_accepts_every_record_form(zl, rewrite, changes):
    value = exported(played(zl))
    fresh = zl.World(ONE_MACHINE)
    fresh.import_snapshot(json.dumps(rewrite(value)))
    assert exported(fresh) == {**value, **changes}


def tamper(path, new):
    def apply(value):
        target = value
        for key in path[:-1]:
            target = target[key]
        target[path[-1]] = new
        return value
    return apply


def swap_entries(value):
    entries = value["journal"]["entries"]
    entries[0], entries[1] = entries[1], entries[0]
    return value


def other_world_text(zl):
    return zl.World({**ONE_MACHINE, "id": "other"}).export_snapshot()


def session_without_state(value):
    value["sessions"]["session-0"]["machines"] = {}
    return value


JOURNAL = "invalid: invalid action journal"


@pytest.mark.parametrize(
    "make_text, text",
    [
        (lambda zl, v: "", "serialization: EOF while parsing a value at line 1 column 0"),
        (lambda zl, v: "{", "serialization: EOF while parsing an object at line 1 column 1"),
        # The positions of the rest are the end of the text the case makes.
        (lambda zl, v: json.dumps(v) + " x", "serialization: trailing characters at line 1 column {end}"),
        (lambda zl, v: json.dumps({k: x for k, x in v.items() if k != "verify_steps"}),
         "serialization: missing field `verify_steps` at line 1 column {end}"),
        (lambda zl, v: json.dumps(list(v.values())[:7]),
         "serialization: invalid length 7, expected struct Snapshot with 8 elements at line 1 column {end}"),
        (lambda zl, v: json.dumps(tamper(["version"], 2)(v)), "invalid: unsupported environment snapshot"),
        (lambda zl, v: json.dumps(tamper(["app_modules", "service:imaginary"], 1)(v)),
         "invalid: application module versions differ"),
        (lambda zl, v: json.dumps(tamper(["interface_modules", "action:x.v1"], 1)(v)),
         "invalid: interface module versions differ"),
        (lambda zl, v: json.dumps(session_without_state(v)), "invalid: invalid actor snapshot"),
        (lambda zl, v: json.dumps(tamper(["journal", "entries", 0, "value", "actions", 0, "payload"], 1)(v)), JOURNAL),
        (lambda zl, v: json.dumps(tamper(["journal", "entries", 1, "value", "state_hash"], "0")(v)), JOURNAL),
        (lambda zl, v: json.dumps(tamper(["journal", "entries", 0, "index"], 1)(v)), JOURNAL),
        (lambda zl, v: json.dumps(tamper(["journal", "entries", 0, "previous_hash"], "0" * 64)(v)), JOURNAL),
        (lambda zl, v: json.dumps(swap_entries(v)), JOURNAL),
        (lambda zl, v: other_world_text(zl), "invalid: checkpoint belongs to a different world definition"),
    ],
    ids=[
        "empty", "unclosed", "trailing", "missing-member", "short-array", "version", "app-modules",
        "interface-modules", "session-without-machines", "payload-edited", "state-hash-edited",
        "index-shifted", "first-previous-hash", "entries-swapped", "other-world",
    ],
)
def test_refused_import_leaves_the_world_unchanged(zl, make_text, text):
    world = played(zl)
    world.session("session-0").step([])
    before = world.state_hash(), world.export_snapshot()
    refused = make_text(zl, exported(world))
    with pytest.raises(ValueError) as error:
        world.import_snapshot(refused)
    assert str(error.value) == text.format(end=len(refused))
    assert (world.state_hash(), world.export_snapshot()) == before


@pytest.mark.parametrize(
    "call, text",
    [
        (lambda zl, w: w.environment({**CONFIG, "machines": ["m1", "nowhere"]}), "invalid: unknown granted machine"),
        (lambda zl, w: w.environment({**CONFIG, "actions": ["pointer.v2"]}), "invalid: unknown action family"),
        (lambda zl, w: w.environment({**CONFIG, "observations": ["pointer.v1"]}), "invalid: unknown observation channel"),
        (lambda zl, w: w.environment({**CONFIG, "action_budget": 0}), "invalid: invalid actor configuration"),
        (lambda zl, w: w.restore(zl.World({**ONE_MACHINE, "id": "x"}).snapshot()),
         "invalid: checkpoint belongs to a different world definition"),
        (lambda zl, w: w.fork(zl.World({**ONE_MACHINE, "id": "x"}).snapshot()),
         "invalid: checkpoint belongs to a different world definition"),
        (lambda zl, w: w.remove_computer("nowhere"), None),
    ],
    ids=["unknown-machine", "unknown-family", "unknown-channel", "zero-budget",
         "restore-other-world", "fork-other-world", "remove-unknown-computer"],
)
def test_refusal_leaves_the_world_unchanged(zl, call, text):
    world = played(zl)
    before = world.state_hash(), world.export_snapshot()
    with pytest.raises(ValueError) as error:
        call(zl, world)
    if text is not None:
        assert str(error.value) == text
    assert (world.state_hash(), world.export_snapshot()) == before


def test_over_budget_batch_leaves_no_trace(zl):
    world = played(zl)
    env = world.environment({**GRANTED, "action_budget": 2})
    before = world.state_hash(), world.export_snapshot(), world.trajectory()
    with pytest.raises(ValueError, match="^denied: action batch exceeds budget$"):
        env.step(BATCH)
    assert (world.state_hash(), world.export_snapshot(), world.trajectory()) == before
    assert len(env.step(BATCH[:2])["outcomes"]) == 2  # exactly the budget runs


def test_restore_brings_back_sessions_counter_and_journal(zl):
    world = played(zl)
    snapshot, before = world.snapshot(), world.export_snapshot()
    world.environment(CONFIG).step([])
    world.reset()
    assert world.restore(snapshot) is None
    assert world.export_snapshot() == before
    assert world.environment(CONFIG).id == "session-1"


def test_reset_keeps_sessions_and_empties_the_journal(zl):
    world = played(zl, seed=3)
    world.environment(CONFIG)
    world.reset()
    value = exported(world)
    assert value["journal"] == {"entries": []}
    assert list(value["sessions"]) == ["session-0", "session-1"]
    assert world.trajectory() == []
    assert world.session("session-1").id == "session-1"
    assert world.environment(CONFIG).id == "session-2"
    # The kernel is the one a build with seed 0 gives.
    fresh = zl.World(ONE_MACHINE)
    assert value["kernel"]["state"] == exported(fresh)["kernel"]["state"]


def test_reset_with_the_build_seed_gives_the_built_state(zl):
    world = zl.World(ONE_MACHINE, 5)
    world.environment(GRANTED).step(BATCH)
    world.reset(5)
    fresh = zl.World(ONE_MACHINE, 5)
    fresh.environment(GRANTED)
    assert world.state_hash() == fresh.state_hash()


def test_step_outcomes_and_agent_action_records(zl):
    world = zl.World(ONE_MACHINE)
    result = world.environment(GRANTED).step(BATCH)
    assert list(result) == ["observation", "outcomes", "tick", "pending"]
    outcomes = result["outcomes"]
    assert [o["index"] for o in outcomes] == [0, 1, 2]
    assert not any(o["success"] for o in outcomes)
    assert outcomes[1]["error"] == {
        "code": "denied", "message": "the session was not granted this action family",
        "reason": "action_family_not_granted"}
    assert outcomes[2]["error"]["reason"] == "machine_not_granted"
    assert "effect" not in outcomes[1] and "effect" not in outcomes[2]
    records = world.trajectory()
    assert [r["kind"] for r in records] == ["agent.action"] * 3
    assert list(records[0]) == ["sequence", "tick", "kind", "machine", "actor", "data"]
    assert records[2]["machine"] == "elsewhere" and records[2]["actor"] == "agent"
    assert records[1]["data"] == {
        "action": {"family": "http.v1", "machine": "m1", "op": "get", "payload": None},
        "session": "session-0", "success": False}


def test_hash_covers_sessions_and_counter(zl):
    world = zl.World(ONE_MACHINE)
    empty = world.state_hash()
    assert len(empty) == 64 and set(empty) <= set("0123456789abcdef")
    world.environment(CONFIG)
    assert world.state_hash() != empty
    assert world.state_hash() == world.state_hash()
    snapshot = world.snapshot()
    assert world.state_hash() == world.fork(snapshot).state_hash()


def test_verified_steps_carry_the_state_hash(zl):
    world = played(zl, batches=1)
    value = exported(world)
    world.import_snapshot(json.dumps({**value, "verify_steps": True}))
    world.session("session-0").step(BATCH)
    entries = exported(world)["journal"]["entries"]
    assert entries[0]["value"]["state_hash"] == ""
    assert entries[1]["value"]["state_hash"] == world.state_hash()
    # The flag travels with snapshots and forks.
    assert exported(world.fork(world.snapshot()))["verify_steps"] is True


def imported_with(zl, world, edit):
    """The world after importing its own export with `edit` applied."""
    value = exported(world)
    edit(value)
    world.import_snapshot(json.dumps(value))
    return world


def test_restore_drops_sessions_opened_after_the_snapshot(zl):
    world = played(zl)
    snapshot = world.snapshot()
    later = world.environment(CONFIG)
    world.restore(snapshot)
    for call in (lambda: later.step([]), lambda: later.observe()):
        with pytest.raises(ValueError, match="^denied: unknown actor session$"):
            call()
    assert world.session("session-0").step([])["outcomes"] == []
    # The counter came back too: the number is handed out again.
    assert world.environment(CONFIG).id == "session-1"


def test_reset_focuses_the_first_machine_and_keeps_the_grants(zl):
    world = zl.World(TWO_MACHINES)
    world.environment({**GRANTED, "machines": ["m2", "m1"], "action_budget": 9})

    def focus_m1(value):
        value["sessions"]["session-0"]["focused_machine"] = "m1"

    imported_with(zl, world, focus_m1)
    before = exported(world)["sessions"]["session-0"]
    world.reset(4)
    after = exported(world)["sessions"]["session-0"]
    assert after["focused_machine"] == "m2"
    assert after["config"] == before["config"]
    assert list(after["machines"]) == ["m1", "m2"]


def test_remove_computer_prunes_the_sessions(zl):
    world = zl.World(TWO_MACHINES)
    world.environment({**CONFIG, "machines": ["m1", "m2"]})
    world.environment({**CONFIG, "machines": ["m2"]})

    def focus_m2(value):
        value["sessions"]["session-0"]["focused_machine"] = "m2"

    imported_with(zl, world, focus_m2)
    snapshot = world.snapshot()
    world.remove_computer("m2")
    sessions = exported(world)["sessions"]
    assert list(sessions) == ["session-0"]
    assert sessions["session-0"]["config"]["machines"] == ["m1"]
    assert list(sessions["session-0"]["machines"]) == ["m1"]
    assert sessions["session-0"]["focused_machine"] == "m1"
    with pytest.raises(ValueError, match="^denied: unknown actor session$"):
        world.session("session-1")
    # The snapshot still holds both sessions and both computers.
    world.restore(snapshot)
    assert world.session("session-1").id == "session-1"
    assert world.environment(CONFIG).id == "session-2"


# Payload values whose text must read back exactly for the journal chain to
# verify after an import.
AWKWARD_PAYLOADS = [
    {"f": [0.1, 1e-7, 1e300, -0.0, 2.5e-308, 123456789.125]},
    {"i": [18446744073709551615, -9223372036854775808, 0, -1]},
    {"s": "\u0000\u001f\"\\/\u007f\u00e9\u2028\U0001f600", "\u00e9": None, "": [[], {}]},
    {"deep": [[[[{"a": [True, False, None]}]]]]},
]


@pytest.mark.parametrize("payload", AWKWARD_PAYLOADS, ids=["floats", "integers", "texts", "nested"])
def test_recorded_payloads_survive_export_and_import(zl, payload):
    world = zl.World(ONE_MACHINE)
    world.environment(GRANTED).step(
        [{"family": "terminal.v1", "op": "run", "machine": "m1", "payload": payload}])
    text = world.export_snapshot()
    fresh = zl.World(ONE_MACHINE)
    fresh.import_snapshot(text)
    assert fresh.export_snapshot() == text
    assert fresh.state_hash() == world.state_hash()


def machine_state(value):
    return value["sessions"]["session-0"]["machines"]["m1"]


def set_machine(key, new):
    def apply(value):
        machine_state(value)[key] = new
        return value
    return apply


def set_desktop(key, new):
    def apply(value):
        machine_state(value)["desktop"][key] = new
        return value
    return apply


@pytest.mark.parametrize(
    "edit, text",
    [
        (set_machine("browser", {"tabs": [], "active": 0}), "invalid: invalid browser checkpoint"),
        (set_machine("browser_windows", {"7": {"tabs": [{}], "active": 0}}),
         "invalid: invalid background browser checkpoint"),
        (set_desktop("stacking", [3]), "invalid: invalid window stacking"),
        (set_desktop("focused", 3), "invalid: invalid window focus"),
        (set_desktop("pointer_capture", {"window": 3, "operation": "drag"}),
         "invalid: invalid pointer capture"),
    ],
    ids=["browser-without-tabs", "parked-browser-without-window", "stacking", "focus", "capture"],
)
def test_import_checks_what_sessions_hold(zl, edit, text):
    world = played(zl)
    before = world.export_snapshot()
    with pytest.raises(ValueError) as error:
        world.import_snapshot(json.dumps(edit(exported(world))))
    assert str(error.value) == text
    assert world.export_snapshot() == before


def test_a_machine_granted_twice_survives_restore_fork_and_import(zl):
    # Opening accepts the repeat and keeps one machine session for it; every
    # way back must accept what opening produced.
    world = zl.World(TWO_MACHINES)
    world.environment({**GRANTED, "machines": ["m1", "m2", "m1"]})
    snapshot = world.snapshot()
    text = world.export_snapshot()
    expected = world.state_hash()
    world.restore(snapshot)
    assert world.state_hash() == expected
    assert world.fork(snapshot).state_hash() == expected
    fresh = zl.World(TWO_MACHINES)
    fresh.import_snapshot(text)
    assert fresh.state_hash() == expected
