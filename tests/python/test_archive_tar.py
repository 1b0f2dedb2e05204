"""tar, gzip, gunzip and zcat as an agent types them through terminal.v1:
archives made and unpacked on the machine, their exact messages, and the
world's hash staying the same when the same lines run twice."""

import copy

import pytest

from conftest import needs_engine
from terminal_lines import run as run_line, terminal_agent

pytestmark = needs_engine

WORLD = {
    "id": "archives",
    "profiles": [{"id": "p", "family": "ubuntu"}],
    "computers": [{"id": "m1", "profile": "p", "address": "10.0.0.2", "user": "ada",
                   "initial_files": {"/home/ada/proj/readme.md": "# proj\n",
                                     "/home/ada/proj/src/main.py": "print('hi')\n",
                                     "/home/ada/notes.txt": "remember the milk\n"}}],
}
AGENT = terminal_agent("m1")


def run(env, line):
    return run_line(env, line, "m1")


@pytest.fixture
def env(zl):
    world = zl.World(copy.deepcopy(WORLD), seed=3)
    return world.environment(AGENT)


def test_tar_round_trip_with_gzip(env):
    assert run(env, "tar -czvf p.tgz proj") == (
        "proj/\nproj/readme.md\nproj/src/\nproj/src/main.py\n", "", 0)
    assert run(env, "tar -tzf p.tgz") == ("proj/\nproj/readme.md\nproj/src/\nproj/src/main.py\n", "", 0)
    assert run(env, "mkdir out && tar -xzf p.tgz -C out --strip-components=1 && cat out/src/main.py") == (
        "print('hi')\n", "", 0)
    # Without z, gzip data this short reads as an empty archive.
    assert run(env, "tar -tvf p.tgz") == ("", "", 0)
    assert run(env, "tar -cf p.tar proj/src && tar -tvf p.tar") == (
        "drwxr-xr-x ada/ada  0 2026-09-17 09:00 proj/src/\n"
        "-rw-r--r-- ada/ada 12 2026-09-17 09:00 proj/src/main.py\n", "", 0)


@pytest.mark.parametrize("line,stderr,status", [
    ("tar xf p.tgz", "tar: exactly one of -c, -x or -t must be given\n", 2),
    ("tar -c proj", "tar: -f ARCHIVE is required: this world has no default tape device\n", 2),
    ("tar -cf a.tar", "tar: cowardly refusing to create an empty archive\n", 2),
    ("tar -cf a.tar missing", "tar: missing: Cannot stat: No such file or directory\n", 1),
    ("tar -tf missing.tar", "tar: missing.tar: Cannot open: No such file or directory\n", 1),
    ("tar -tzf notes.txt", "tar: notes.txt: not in gzip format\n", 1),
    ("gzip", "gzip: compressed data not written to stdout. This shell's stdout is text, "
             "so name an output file instead.\n", 2),
    ("zcat", "zcat: stdin: not in gzip format\n", 1),
    ("gunzip notes.txt", "gunzip: notes.txt: unknown suffix -- ignored\n", 2),
    ("gzip -x notes.txt", "gzip: invalid option -- 'x'\n", 2),
])
def test_messages_as_typed(env, line, stderr, status):
    assert run(env, line) == ("", stderr, status)


def test_gzip_gunzip_and_zcat(env):
    assert run(env, "gzip -v notes.txt; ls") == (
        "notes.txt.gz\nproj\n", "notes.txt:\t-166.7% -- replaced with notes.txt.gz\n", 0)
    assert run(env, "zcat notes.txt.gz") == ("remember the milk\n", "", 0)
    assert run(env, "gzip notes.txt.gz") == (
        "", "gzip: notes.txt.gz already has .gz suffix -- unchanged\n", 2)
    assert run(env, "gunzip -k notes.txt.gz && cat notes.txt") == ("remember the milk\n", "", 0)
    assert run(env, "gunzip notes.txt.gz") == ("", "gunzip: notes.txt already exists; not overwritten\n", 2)


def test_same_lines_same_world(zl):
    hashes = []
    for _ in range(2):
        world = zl.World(copy.deepcopy(WORLD), seed=3)
        env = world.environment(AGENT)
        run(env, "tar czf p.tgz proj && gzip -k notes.txt && tar xzf p.tgz -C copy")
        hashes.append(world.state_hash())
    assert hashes[0] == hashes[1]
