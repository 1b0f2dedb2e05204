import json

import pytest

from conftest import ONE_MACHINE, needs_engine

pytestmark = needs_engine

TWO_MACHINES = {
    **ONE_MACHINE,
    "computers": ONE_MACHINE["computers"]
    + [{"id": "m2", "profile": "p", "address": "10.0.0.3", "user": "bob"}],
}

AGENT = {
    "actor": "agent",
    "machines": ["m1", "m2"],
    "actions": ["terminal.v1", "filesystem.v1", "http.v1"],
    "observations": ["terminal.v1", "filesystem.v1"],
    "action_budget": 16,
}

NOT_GRANTED = {
    "machine": {"code": "denied", "message": "the session was not granted this machine",
                "reason": "machine_not_granted"},
    "family": {"code": "denied", "message": "the session was not granted this action family",
               "reason": "action_family_not_granted"},
}


@pytest.fixture
def agent(zl):
    world = zl.World(TWO_MACHINES)
    return world, world.environment(AGENT)


def test_mixed_batch_on_two_machines(agent):
    world, env = agent
    result = env.step([
        {"family": "terminal.v1", "op": "execute", "machine": "m1", "payload": {"command": "echo hi"}},
        {"family": "filesystem.v1", "op": "write", "machine": "m2",
         "payload": {"path": "/home/bob/n.txt", "content": "note"}},
        ["filesystem.v1", "read", "m2", {"path": "/home/bob/n.txt"}],
        {"family": "http.v1", "op": "request", "machine": "m1",
         "payload": {"method": "GET", "url": "http://10.0.0.3/", "headers": {}, "body": []}},
        {"family": "keyboard.v1", "op": "type", "machine": "m1", "payload": {"text": "x"}},
        {"family": "terminal.v1", "op": "execute", "machine": "m9", "payload": {"command": "ls"}},
    ])
    assert list(result) == ["observation", "outcomes", "tick", "pending"]
    outcomes = result["outcomes"]
    assert [o["index"] for o in outcomes] == list(range(6))
    assert [o["success"] for o in outcomes[:3]] == [True, True, True]

    ran = outcomes[0]
    assert list(ran) == ["index", "success", "value", "error", "effect"]
    assert ran["value"]["stdout"] == "hi\n" and ran["error"] is None
    assert ran["effect"]["changed"] == ["terminal"]
    assert list(ran["effect"]) == ["changed", "state"]
    assert isinstance(ran["effect"]["state"], int) and ran["effect"]["state"] % 2 == 1
    assert outcomes[1]["value"] is None and outcomes[1]["effect"]["changed"] == []
    assert outcomes[2]["value"]["content"] == "note"

    # The request has no host to answer it: a failed outcome, and the batch goes on.
    assert outcomes[3]["success"] is False and outcomes[3]["value"] is None
    assert outcomes[3]["error"] == {"code": "action_failed", "message": "action failed"}
    assert outcomes[4]["error"] == NOT_GRANTED["family"] and "effect" not in outcomes[4]
    assert outcomes[5]["error"] == NOT_GRANTED["machine"] and "effect" not in outcomes[5]

    observation = result["observation"]
    assert list(observation) == ["tick", "channels"]
    assert list(observation["channels"]) == ["filesystem.v1", "terminal.v1"]
    assert observation["channels"]["terminal.v1"]["m1"] == ran["value"]
    assert observation["channels"]["terminal.v1"]["m2"] is None
    assert result["tick"] == observation["tick"] == env.observe()["tick"]
    assert isinstance(result["pending"], int)

    records = [r for r in world.trajectory() if r["kind"] == "agent.action"]
    assert [r["data"]["success"] for r in records] == [True, True, True, False, False, False]
    assert records[5]["machine"] == "m9" and records[5]["actor"] == "agent"
    assert records[0]["data"] == {
        "action": {"family": "terminal.v1", "machine": "m1", "op": "execute",
                   "payload": {"command": "echo hi"}},
        "session": env.id, "success": True}


def test_batch_over_budget_is_refused_whole(zl):
    world = zl.World(TWO_MACHINES)
    env = world.environment({**AGENT, "action_budget": 2})
    before = world.trajectory(), world.state_hash()
    action = ["terminal.v1", "execute", "m1", {"command": "echo x"}]
    with pytest.raises(ValueError, match=r"^denied: action batch exceeds budget$"):
        env.step([action] * 3)
    assert (world.trajectory(), world.state_hash()) == before
    assert len(env.step([action] * 2)["outcomes"]) == 2
    assert len(env.step([action] * 2)["outcomes"]) == 2


def test_unknown_session(zl):
    world = zl.World(TWO_MACHINES)
    snapshot = world.snapshot()
    env = world.environment(AGENT)
    world.restore(snapshot)
    for call in (lambda: env.step([]), env.observe):
        with pytest.raises(ValueError, match=r"^denied: unknown actor session$"):
            call()


@pytest.mark.parametrize("batch, message", [
    ({"family": "terminal.v1", "op": "execute", "machine": "m1"},
     "invalid type: map, expected a sequence at line 1 column 0"),
    ([{"family": "terminal.v1", "op": "execute"}], "missing field `machine` at line 1 column 43"),
    ([{"family": 1, "op": "execute", "machine": "m1"}],
     "invalid type: integer `1`, expected a string at line 1 column 13"),
    ([["terminal.v1", "execute"]],
     "invalid length 2, expected struct ActionEnvelope with 4 elements at line 1 column 27"),
    ([["terminal.v1", "execute", "m1", None, 5]], "trailing characters at line 1 column 41"),
])
def test_malformed_batches_run_nothing(agent, batch, message):
    world, env = agent
    before = world.trajectory(), world.state_hash()
    with pytest.raises(ValueError) as error:
        env.step(batch)
    assert str(error.value) == message
    assert (world.trajectory(), world.state_hash()) == before


INVALID = {"code": "invalid", "message": "invalid action"}
UNSUPPORTED = {"code": "invalid", "message": "this action family does not support that operation",
               "reason": "unsupported_operation"}


@pytest.mark.parametrize("action, error", [
    (["terminal.v1", "execute", "m1"], INVALID),
    (["terminal.v1", "execute", "m1", {"command": 5}], INVALID),
    (["terminal.v1", "execute", "m1", [1, 2]], INVALID),
    (["filesystem.v1", "write", "m1", {"content": "x"}], INVALID),
    (["terminal.v1", "teleport", "m1", {}], UNSUPPORTED),
    (["filesystem.v1", "", "m1", {}], UNSUPPORTED),
    (["mystery.v9", "execute", "m1", {}], NOT_GRANTED["family"]),
])
def test_malformed_envelopes_become_outcomes(agent, action, error):
    _, env = agent
    ok = ["terminal.v1", "execute", "m1", {"command": "echo after"}]
    outcomes = env.step([action, ok])["outcomes"]
    assert outcomes[0]["success"] is False and outcomes[0]["value"] is None
    assert outcomes[0]["error"] == error
    assert outcomes[1]["success"] is True


def test_huge_payload_is_an_outcome(agent):
    _, env = agent
    huge = {"path": "/home/ada/big.txt", "content": "x" * 4_000_000, "extra": list(range(10000))}
    written, read = env.step([["filesystem.v1", "write", "m1", huge],
                              ["filesystem.v1", "read", "m1", {"path": "/home/ada/big.txt"}]])["outcomes"]
    # A file write leaves the desktop as it was: the read after it reports the same state.
    assert written == {"index": 0, "success": True, "value": None, "error": None,
                       "effect": {"changed": [], "state": read["effect"]["state"]}}
    assert read["success"] is True and read["value"]["content"] == huge["content"]


def test_steps_are_deterministic_and_survive_fork_and_export(zl):
    def play():
        world = zl.World(TWO_MACHINES)
        env = world.environment(AGENT)
        env.step([["terminal.v1", "execute", "m1", {"command": "echo one"}],
                  ["filesystem.v1", "write", "m2", {"path": "/tmp/a", "content": "a"}]])
        return world
    first, second = play(), play()
    assert first.state_hash() == second.state_hash()
    assert first.trajectory() == second.trajectory()
    assert first.fork(first.snapshot()).state_hash() == first.state_hash()
    fresh = zl.World(TWO_MACHINES)
    fresh.import_snapshot(first.export_snapshot())
    assert fresh.state_hash() == first.state_hash()
    assert json.loads(first.export_snapshot())["journal"]["entries"][0]["index"] == 0


def test_binary_file_shown_by_the_shell_keeps_the_world_exportable(zl):
    # The shell shows file bytes as text; ill-formed UTF-8 must arrive as
    # U+FFFD and never break results, journals or exports.
    definition = {
        "id": "w",
        "profiles": [{"id": "p", "family": "ubuntu"}],
        "computers": [{"id": "m1", "profile": "p", "address": "10.0.0.2", "user": "ada",
                       "initial_binary_files": {"/tmp/blob": "/wBB"}}],
    }
    world = zl.World(definition)
    env = world.environment({"actor": "a", "machines": ["m1"], "actions": ["terminal.v1"],
                             "observations": ["terminal.v1"]})
    result = env.step([{"family": "terminal.v1", "op": "execute", "machine": "m1",
                        "payload": {"command": "cat /tmp/blob"}}])
    outcome = result["outcomes"][0]
    assert outcome["success"], outcome
    assert outcome["value"]["stdout"] == "\ufffd\x00A"
    env.observe()
    text = world.export_snapshot()
    fresh = zl.World(definition)
    fresh.import_snapshot(text)
    assert fresh.state_hash() == world.state_hash()
    assert any(r["kind"] == "terminal.output" for r in world.trajectory())
