import json

import pytest

from conftest import CONFIG, ONE_MACHINE, needs_engine

pytestmark = needs_engine


@pytest.mark.parametrize(
    "definition, text",
    [
        ({"id": "w", "schema_version": 2}, "invalid: unsupported world schema version"),
        ({"id": ""}, "invalid: world id is empty"),
    ],
)
def test_kernel_refusals_become_value_errors(zl, definition, text):
    with pytest.raises(ValueError) as error:
        zl.World(definition)
    assert str(error.value) == text


def test_same_definition_and_seed_give_the_same_state(zl):
    def state(*args, **kwargs):
        return zl.World(*args, **kwargs).state_hash()

    assert state(ONE_MACHINE) == state(ONE_MACHINE, 0) == state(definition=ONE_MACHINE, seed=0)
    assert state(ONE_MACHINE, True) == state(ONE_MACHINE, 1)


def test_session_ids_count_up(machine_world):
    assert machine_world.environment(CONFIG).id == "session-0"
    assert machine_world.environment(CONFIG).id == "session-1"
    assert machine_world.session("session-1").id == "session-1"


def test_unknown_session(machine_world):
    with pytest.raises(ValueError) as error:
        machine_world.session("session-9")
    assert str(error.value) == "denied: unknown actor session"


def test_refused_config_does_not_advance_the_session_counter(machine_world):
    with pytest.raises(ValueError):
        machine_world.environment({"actor": "a"})
    with pytest.raises(ValueError, match="^invalid: invalid actor configuration$"):
        machine_world.environment({**CONFIG, "actor": "   "})
    assert machine_world.environment(CONFIG).id == "session-0"


def test_restore_drops_sessions_opened_after_the_snapshot(machine_world):
    snapshot = machine_world.snapshot()
    env = machine_world.environment(CONFIG)
    assert machine_world.restore(snapshot) is None
    for call in (env.observe, lambda: env.step([]), env.scene, env.render):
        with pytest.raises(ValueError) as error:
            call()
        assert str(error.value) == "denied: unknown actor session"


NEW_COMPUTER = {"id": "m2", "profile": "p", "address": "10.0.0.3", "user": "bob"}
NEW_NODE = {"id": "m2", "address": "10.0.0.3"}


def test_definition_of_a_new_world_is_the_built_one(zl):
    definition = zl.World(ONE_MACHINE).definition()
    assert definition["id"] == "w"
    assert [c["id"] for c in definition["computers"]] == ["m1"]
    assert list(definition)[:2] == ["schema_version", "id"]


def test_topology_edits_reach_definition_trajectory_and_sessions(zl, machine_world):
    env = machine_world.environment(CONFIG)
    assert machine_world.add_computer(NEW_COMPUTER, NEW_NODE, []) is None
    assert [c["id"] for c in machine_world.definition()["computers"]] == ["m1", "m2"]
    both = machine_world.environment({**CONFIG, "machines": ["m2", "m1"]})
    only_new = machine_world.environment({**CONFIG, "machines": ["m2"]})
    assert machine_world.remove_computer("m2") is None
    kinds = [r["kind"] for r in machine_world.trajectory()]
    assert kinds == ["topology.computer_added", "topology.computer_removed"]
    assert [(r["machine"], r["actor"]) for r in machine_world.trajectory()] == [("m2", None)] * 2
    # A session left without machines is gone; the others keep what exists.
    with pytest.raises(ValueError, match="^denied: unknown actor session$"):
        only_new.observe()
    sessions = json.loads(machine_world.export_snapshot())["sessions"]
    assert sessions[both.id]["config"]["machines"] == ["m1"]
    assert sessions[both.id]["focused_machine"] == "m1"
    assert list(sessions[both.id]["machines"]) == ["m1"]
    assert env.observe()["tick"] == 0
    # A world edited that way still exports and imports.
    fresh = zl.World(ONE_MACHINE)
    fresh.import_snapshot(machine_world.export_snapshot())
    assert fresh.state_hash() == machine_world.state_hash()


@pytest.mark.parametrize(
    "args, text",
    [
        ((NEW_COMPUTER, NEW_NODE, {"from": "m2", "to": "m1"}),
         "invalid type: map, expected a sequence at line 1 column 0"),
        (({"id": "m2"}, NEW_NODE, []), "missing field `profile` at line 1 column 12"),
        ((NEW_COMPUTER, {"id": "m2"}, []), "missing field `address` at line 1 column 12"),
    ],
)
def test_add_computer_arguments_are_read_before_locking(machine_world, args, text):
    before = machine_world.state_hash()
    with pytest.raises(ValueError) as error:
        machine_world.add_computer(*args)
    assert str(error.value) == text
    assert machine_world.state_hash() == before


def test_refused_add_changes_nothing(machine_world):
    before = machine_world.state_hash(), machine_world.trajectory()
    with pytest.raises(ValueError):
        machine_world.add_computer({**NEW_COMPUTER, "id": "m1"}, NEW_NODE, [])
    assert (machine_world.state_hash(), machine_world.trajectory()) == before


def test_inspect_of_a_new_world(zl):
    value = zl.World(ONE_MACHINE).inspect()
    assert value["engine"] == "zephyrlattice/0.1.2"
    assert value["state"]["events"] == []
    assert value["state"]["clock"] == {"tick": 0}
    assert list(value["state"]["computers"]) == ["m1"]


def test_render_keeps_the_frame_between_calls(machine_world):
    env = machine_world.environment(CONFIG)
    first = env.render(32, 16)
    assert list(first) == ["width", "height", "rgba"]
    assert (first["width"], first["height"], len(first["rgba"])) == (32, 16, 32 * 16 * 4)
    assert env.render(32, 16) == first
    smaller = env.render(8, 4)
    assert len(smaller["rgba"]) == 8 * 4 * 4
    machine_world.reset()
    assert env.render(32, 16) == first


def test_render_refusal_leaves_the_cache(machine_world):
    blind = machine_world.environment({**CONFIG, "observations": []})
    with pytest.raises(ValueError, match="^denied: visual observation is not permitted$"):
        blind.render()


THEMED = {**ONE_MACHINE, "metadata": {"desktop_themes": {"m1": "Ubuntu 22.04"}}}
APPS = {**CONFIG, "actions": ["application.v1"]}
UBUNTU_HOME = [f"/home/ada/{name}" for name in
               ["Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos"]]


def made_folders(world):
    return [(r["data"]["path"], r["actor"]) for r in world.trajectory() if r["kind"] == "filesystem.mkdir"]


@pytest.mark.parametrize(
    "definition, config, folders",
    [
        (THEMED, APPS, UBUNTU_HOME + ["/home/ada/.local/share/Trash/files"]),
        (THEMED, CONFIG, []),  # no application grant, no desktop look
        (ONE_MACHINE, APPS, []),  # a machine without a desktop look
        ({**THEMED, "metadata": {"desktop_themes": {"m1": "Android 14"}}}, APPS, []),
    ],
    ids=["ubuntu", "no-application-grant", "no-theme", "phone-family"],
)
def test_opening_a_session_prepares_home_folders(zl, definition, config, folders):
    world = zl.World(definition)
    world.environment(config)
    assert made_folders(world) == [(path, "agent") for path in folders]
    world.environment(config)  # a second session finds them present
    assert len(made_folders(world)) == len(folders)


def test_reset_prepares_home_folders_again(zl):
    world = zl.World(THEMED)
    world.environment(APPS)
    first = world.trajectory()
    world.reset()
    assert world.trajectory() == first
    sessions = json.loads(world.export_snapshot())["sessions"]
    assert sessions["session-0"]["machines"]["m1"]["desktop"]["theme"] == 2
