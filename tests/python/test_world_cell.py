import gc

import pytest

from conftest import CONFIG, ONE_MACHINE, POISONED, needs_engine, needs_test_hooks


def poison(zl, target):
    with pytest.raises(BaseException) as error:
        zl._fail_inside_lock(target)
    return error.value


@needs_test_hooks
def test_fatal_failure_raises_a_base_exception(zl, world, capfd):
    error = poison(zl, world)
    assert type(error).__bases__ == (BaseException,)
    assert not isinstance(error, Exception)
    assert str(error) == "deliberate failure inside the world lock"
    assert "deliberate failure inside the world lock" in capfd.readouterr().err


@needs_test_hooks
@pytest.mark.parametrize(
    "call",
    [
        lambda w, s: w.snapshot(),
        lambda w, s: w.restore(s),
        lambda w, s: w.fork(s),
        lambda w, s: w.reset(),
        lambda w, s: w.export_snapshot(),
        lambda w, s: w.import_snapshot("{}"),
        lambda w, s: w.state_hash(),
        lambda w, s: w.trajectory(),
        lambda w, s: w.definition(),
        lambda w, s: w.inspect(),
        lambda w, s: w.session("session-0"),
        lambda w, s: w.environment({"actor": "a", "machines": ["m"], "actions": [], "observations": []}),
        lambda w, s: w.remove_computer("m"),
    ],
)
def test_poisoned_world_refuses_every_call(zl, world, call):
    snapshot = world.snapshot()  # taken before the failure, still intact
    poison(zl, world)
    with pytest.raises(RuntimeError) as error:
        call(world, snapshot)
    assert str(error.value) == POISONED


@needs_test_hooks
def test_poisoning_is_for_good_and_per_world(zl, world):
    other = zl.World({"id": "w"})
    poison(zl, world)
    for _ in range(2):
        with pytest.raises(RuntimeError):
            world.snapshot()
    # A later fatal failure is refused as poisoned, not run again.
    with pytest.raises(RuntimeError):
        zl._fail_inside_lock(world)
    assert isinstance(other.snapshot(), zl.Snapshot)
    assert isinstance(zl.World({"id": "w"}).snapshot(), zl.Snapshot)


@needs_test_hooks
def test_arguments_are_checked_before_the_poisoned_lock(zl, world):
    poison(zl, world)
    with pytest.raises(TypeError):
        world.reset(None)
    with pytest.raises(ValueError) as error:
        world.environment({})
    assert str(error.value) == "missing field `actor` at line 1 column 2"


@needs_test_hooks
@needs_engine
def test_environment_of_poisoned_world(zl, machine_world):
    env = machine_world.environment(CONFIG)
    poison(zl, env)
    assert env.id == "session-0"
    for call in (env.observe, lambda: env.step([]), env.scene, env.render, machine_world.snapshot):
        with pytest.raises(RuntimeError) as error:
            call()
        assert str(error.value) == POISONED


@needs_test_hooks
@needs_engine
def test_fork_is_independent_of_a_poisoned_original(zl, machine_world):
    forked = machine_world.fork(machine_world.snapshot())
    poison(zl, forked)
    assert len(machine_world.state_hash()) == 64
    with pytest.raises(RuntimeError):
        forked.state_hash()


@needs_engine
def test_environment_keeps_its_world_alive(zl):
    world = zl.World(ONE_MACHINE)
    env = world.environment(CONFIG)
    del world
    gc.collect()
    assert env.id == "session-0"
    assert set(env.observe()) == {"tick", "channels"}
    assert set(env.step([])) == {"observation", "outcomes", "tick", "pending"}


@needs_engine
def test_environment_id_is_read_only(env):
    with pytest.raises(AttributeError):
        env.id = "session-9"
    with pytest.raises(AttributeError):
        env.extra = 1
