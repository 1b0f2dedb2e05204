import pytest

import zephyrlattice


def _engine_linked():
    # Worlds can be built before the engine layers are linked into the module;
    # every engine operation then answers "unavailable".
    try:
        zephyrlattice.World({"id": "probe"}).state_hash()
    except ValueError as error:
        return not str(error).startswith("unavailable:")
    return True


ENGINE = _engine_linked()
needs_engine = pytest.mark.skipif(not ENGINE, reason="engine layers not linked into the module")
needs_test_hooks = pytest.mark.skipif(
    not hasattr(zephyrlattice, "_fail_inside_lock"), reason="module built without test hooks"
)

POISONED = (
    "the simulation panicked during an earlier call and this world can no longer be used; "
    "build a new World, or restore one from an exported snapshot"
)

# One machine on a local network, enough to open sessions on.
ONE_MACHINE = {
    "id": "w",
    "profiles": [{"id": "p", "family": "ubuntu"}],
    "computers": [{"id": "m1", "profile": "p", "address": "10.0.0.2", "user": "ada"}],
}

CONFIG = {"actor": "agent", "machines": ["m1"], "actions": [], "observations": ["semantic.v1"]}


@pytest.fixture
def zl():
    return zephyrlattice


@pytest.fixture
def world():
    return zephyrlattice.World({"id": "w"})


@pytest.fixture
def machine_world():
    return zephyrlattice.World(ONE_MACHINE)


@pytest.fixture
def env(machine_world):
    return machine_world.environment(CONFIG)
