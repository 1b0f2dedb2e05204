"""Emoji in a window's text are painted in colour from the emoji face, and a
renderer with a warm glyph cache draws the same pixels as a fresh one."""

import hashlib

from conftest import needs_engine
from golden.replay import OFFICE, OFFICE_AGENT, W, app, typed

pytestmark = needs_engine


def warm_pixels(frame):
    """Saturated yellow and orange pixels: the faces of the emoji typed
    below have them, plain text and the editor's chrome do not."""
    rgba = frame["rgba"]
    return sum(1 for r, g, b in zip(rgba[0::4], rgba[1::4], rgba[2::4])
               if r > 200 and 120 < g < 230 and b < 90)


def test_typed_emoji_are_painted_in_colour(zl):
    world = zl.World(OFFICE)
    env = world.environment(OFFICE_AGENT)
    env.step([app("launch", W, kind="editor", argument="/home/ada/notes/todo.txt")])
    assert warm_pixels(env.render(640, 400)) == 0

    env.step([typed(W, "\U0001F600\U0001F525")])  # grinning face, fire
    frame = env.render(640, 400)
    assert warm_pixels(frame) > 50

    fresh = world.fork(world.snapshot()).session(env.id).render(640, 400)
    assert hashlib.sha256(frame["rgba"]).digest() == hashlib.sha256(fresh["rgba"]).digest()
