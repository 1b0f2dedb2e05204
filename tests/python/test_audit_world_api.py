import pytest

from conftest import ONE_MACHINE, needs_engine

pytestmark = needs_engine

DESKTOP = {
    **ONE_MACHINE,
    "computers": [{**ONE_MACHINE["computers"][0], "installed_apps": ["terminal", "files"]}],
}
VISUAL = {
    "actor": "agent",
    "machines": ["m1"],
    "actions": ["application.v1", "terminal.v1", "keyboard.v1"],
    "observations": ["pixels.v1", "semantic.v1"],
}


@pytest.fixture
def desktop(zl):
    world = zl.World(DESKTOP)
    return world, world.environment(VISUAL)


def test_effect_writes_optional_keys_only_when_set(desktop):
    _, env = desktop
    opened = env.step([["application.v1", "launch", "m1", {"kind": "terminal"}]])["outcomes"][0]
    assert list(opened) == ["index", "success", "value", "error", "effect"]
    assert list(opened["effect"]) == ["changed", "windows_opened", "focused_window", "state"]
    assert opened["effect"]["windows_opened"] == [opened["effect"]["focused_window"]]
    typed = env.step([["keyboard.v1", "type", "m1", {"text": "ab"}]])["outcomes"][0]
    assert list(typed["effect"]) == ["changed", "focused_window", "state"]


def test_kept_frame_matches_a_full_render_after_each_change(desktop):
    # A fork starts without render caches, so its first render is a full
    # one: the repainted frame of the original must equal it pixel for pixel.
    world, env = desktop
    size = (320, 240)
    env.render(*size)
    for batch in (
        [["application.v1", "launch", "m1", {"kind": "terminal"}]],
        [["application.v1", "launch", "m1", {"kind": "files"}]],
        [["application.v1", "launch", "m1", {"kind": "terminal"}]],
        [["keyboard.v1", "type", "m1", {"text": "hello"}]],
        [],
    ):
        env.step(batch)
        kept = env.render(*size)
        fresh = world.fork(world.snapshot()).session(env.id).render(*size)
        assert kept == fresh


def test_each_session_keeps_its_own_frame(zl):
    # Sessions on one world see different desktops; rendering them in turn,
    # before and after a restore, must give each its own picture every time.
    world = zl.World({**DESKTOP, "metadata": {"desktop_themes": {"m1": "Ubuntu 22.04"}}})
    env = world.environment(VISUAL)
    other = world.environment(VISUAL)
    size = (320, 240)
    snapshot = world.snapshot()
    plain = env.render(*size)
    assert other.render(*size) == plain
    env.step([["application.v1", "launch", "m1", {"kind": "terminal"}]])
    changed = env.render(*size)
    assert changed != plain
    hashed, exported = world.state_hash(), world.export_snapshot()
    for _ in range(2):
        assert other.render(*size) == plain
        assert env.render(*size) == changed
    # Rendering is no part of the world.
    assert (world.state_hash(), world.export_snapshot()) == (hashed, exported)
    world.restore(snapshot)
    assert env.render(*size) == plain
    assert world.fork(world.snapshot()).session(env.id).render(*size) == plain


def test_payload_integers_reach_the_session_by_their_range(desktop):
    world, env = desktop
    env.step([["terminal.v1", "nothing", "m1", {"big": 2**70, "top": 2**63, "low": -(2**63)}]])
    payload = [r for r in world.trajectory() if r["kind"] == "agent.action"][-1]["data"]["action"]["payload"]
    assert payload == {"big": float(2**70), "top": 2**63, "low": -(2**63)}
    assert isinstance(payload["big"], float) and isinstance(payload["top"], int)
