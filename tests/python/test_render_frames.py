"""Frames kept between render calls: each one repaints only what changed on
screen, so after any run of desktop actions the kept frame must hold exactly
the pixels a fresh renderer draws from scratch."""

import hashlib

from conftest import needs_engine
from golden.replay import OFFICE, OFFICE_AGENT, W, app, key, pointer, typed

pytestmark = needs_engine

ACTIONS = [
    app("launch", W, kind="terminal"),
    typed(W, "ls /home/ada"),
    key(W, "Enter"),
    app("launch", W, kind="editor", argument="/home/ada/notes/todo.txt"),
    typed(W, "new line\n"),
    pointer("down", W, x=400, y=45),
    pointer("move", W, x=450, y=90),
    pointer("up", W, x=450, y=90),
    app("focus", W, window=1),
    app("maximize", W),
    app("minimize", W),
    app("launch", W, kind="files"),
    app("close", W, window=2),
]


def digest(frame):
    return frame["width"], frame["height"], hashlib.sha256(frame["rgba"]).hexdigest()


def test_kept_frame_matches_a_fresh_render_after_every_action(zl):
    world = zl.World(OFFICE)
    env = world.environment(OFFICE_AGENT)
    kept = digest(env.render(640, 400))
    seen = {kept}
    for action in ACTIONS:
        env.step([action])
        kept = digest(env.render(640, 400))
        # A fork starts with no render cache: its first frame is drawn whole.
        fresh = world.fork(world.snapshot()).session(env.id).render(640, 400)
        assert kept == digest(fresh), action
        seen.add(kept)
    assert len(seen) > 3  # the actions did change the picture
