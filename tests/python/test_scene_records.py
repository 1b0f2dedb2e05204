"""The sealed scene as an agent reads it: odd revisions that repeat for the
same screen, and the screen records (window exposure, text rows placed in
their buffers) that are filled in before the seal."""

import json
import pathlib

import pytest

from conftest import needs_engine

pytestmark = needs_engine

OFFICE = json.loads((pathlib.Path(__file__).resolve().parents[2] / "examples" / "office_world.json")
                    .read_text())
AGENT = {"actor": "agent", "machines": ["workstation"],
         "actions": ["keyboard.v1", "pointer.v1", "application.v1"],
         "observations": ["semantic.v1"], "action_budget": 16}


def launch(env, kind, **payload):
    outcome = env.step([{"family": "application.v1", "op": "launch", "machine": "workstation",
                         "payload": {"kind": kind, **payload}}])["outcomes"][0]
    assert outcome["success"], outcome


def build_desktop(zl):
    """A terminal with an editor window over it, on a desktop."""
    definition = json.loads(json.dumps(OFFICE))
    definition["metadata"]["desktop_themes"] = {"workstation": "ubuntu"}
    env = zl.World(definition, seed=3).environment(AGENT)
    launch(env, "terminal")
    launch(env, "editor", argument="/home/ada/notes/todo.txt")
    return env


@pytest.fixture
def desktop(zl):
    return build_desktop(zl)


def test_revisions_are_odd_and_repeat_for_the_same_screen(zl, desktop):
    env = desktop
    scene = env.scene(800, 600)
    assert scene["revision"] % 2 == 1
    assert scene["digest"] == scene["revision"]
    assert scene["nodes"] and all(node["revision"] % 2 == 1 for node in scene["nodes"])
    assert env.scene(800, 600) == scene
    assert build_desktop(zl).scene(800, 600) == scene  # a second world built the same way
    assert env.scene(801, 600)["revision"] != scene["revision"]


def test_windows_and_buffers_are_filled_in(desktop):
    env = desktop
    scene = env.scene(1024, 768)
    below, above = scene["windows"]
    assert below["occluded_by"] == [above["id"]] and "occluded_by" not in above
    assert above["exposed"] == above["bounds"]
    # The uncovered part of the lower window lies inside it and outside the upper one.
    part, frame, cover = below["exposed"], below["bounds"], above["bounds"]
    assert frame["x"] <= part["x"] and part["x"] + part["width"] <= frame["x"] + frame["width"]
    assert frame["y"] <= part["y"] and part["y"] + part["height"] <= frame["y"] + frame["height"]
    assert (part["x"] + part["width"] <= cover["x"] or part["y"] + part["height"] <= cover["y"]
            or cover["x"] + cover["width"] <= part["x"] or cover["y"] + cover["height"] <= part["y"])

    editor = next(b for b in scene["buffers"] if b["kind"] == "editor")
    assert editor["lines"] == ["water the plants", "send the quarterly report", ""]
    rows = [node for node in scene["nodes"] if node.get("line", {}).get("pane") == editor["handle"]]
    assert [row["line"]["logical"] for row in rows] == [0, 1, 2]
    for row in rows:
        line = editor["lines"][row["line"]["logical"]]
        assert line[row["line"]["offset"]:].startswith(row["primitive"]["text"])
        assert row["window"] == editor["window"]
