"""Replays a fixed script over the example office world and a one-machine
world and holds every state hash, step result, export, trajectory, scene and
frame to the recorded digests in golden/replay.json (regenerate with
golden/record.py, only from a module whose output is trusted)."""

import json
import pathlib

import pytest

from conftest import needs_engine
from golden.replay import SCRIPT, play

pytestmark = needs_engine

RECORDED = json.loads((pathlib.Path(__file__).resolve().parent / "golden" / "replay.json").read_text())


@pytest.fixture(scope="module")
def replayed():
    import zephyrlattice
    return play(zephyrlattice)


def test_every_operation_gives_the_recorded_state(replayed):
    assert len(RECORDED["steps"]) == len(SCRIPT), "the script changed: record the fixture again"
    for index, (got, want) in enumerate(zip(replayed["steps"], RECORDED["steps"])):
        assert got == want, f"operation {index} {SCRIPT[index][:2]} diverged"


@pytest.mark.parametrize("world", sorted(RECORDED["final"]))
def test_final_views_match_byte_for_byte(replayed, world):
    assert replayed["final"][world] == RECORDED["final"][world]
