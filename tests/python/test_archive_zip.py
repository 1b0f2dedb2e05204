"""zip, unzip and rsync as an agent types them through terminal.v1: archives
made on the machine list and extract again, directory trees copy and prune,
and refusals come back as messages with their status, never a crash."""

import pytest

from conftest import needs_engine
from terminal_lines import AGENT, INTRANET, run

pytestmark = needs_engine


@pytest.fixture
def env(zl):
    world = zl.World(INTRANET, seed=7)
    env = world.environment(AGENT)
    assert run(env, "mkdir -p proj/docs && echo hello > proj/docs/a.txt && echo hi > proj/b.txt")[2] == 0
    return env


def test_zip_then_unzip_round_trip(env):
    assert run(env, "zip -r proj.zip proj") == (
        "  adding: proj/ (stored 0%)\n"
        "  adding: proj/b.txt (stored 0%)\n"
        "  adding: proj/docs/ (stored 0%)\n"
        "  adding: proj/docs/a.txt (stored 0%)\n", "", 0)
    out, err, status = run(env, "unzip -l proj.zip")
    assert (err, status) == ("", 0)
    lines = out.splitlines()
    assert lines[0] == "Archive:  /home/ada/proj.zip"
    assert [line[:9] for line in lines[3:7]] == ["        0", "        3", "        0", "        6"]
    assert lines[-1] == "        9                     4 files"
    assert run(env, "unzip -d out proj.zip proj/docs/a.txt") == (
        "Archive:  /home/ada/proj.zip\n  extracting: proj/docs/a.txt\n", "", 0)
    assert run(env, "cat out/proj/docs/a.txt") == ("hello\n", "", 0)
    assert run(env, "unzip -d out proj.zip") == (
        "", "unzip: proj/docs/a.txt already exists; use -o to overwrite\n", 1)
    assert run(env, "unzip -oq -d out proj.zip; cat out/proj/b.txt") == ("hi\n", "", 0)


@pytest.mark.parametrize("line,stderr,status", [
    ("zip only.zip", "zip: ARCHIVE and at least one FILE are required\n", 2),
    ("zip -9 out.zip proj", "zip: invalid option -- '9'\nUsage: zip [OPTION]... [FILE]...\n", 2),
    ("zip out.zip proj nope", "zip: nope: No such file or directory\n", 1),
    ("unzip missing", "unzip: cannot find or open missing, missing.zip or missing.ZIP.\n", 1),
    ("unzip proj/b.txt", "unzip: proj/b.txt: cannot find the end-of-central-directory record\n", 1),
    ("rsync proj", "rsync: exactly one SRC and one DST are required\n", 2),
    ("rsync host:/x y", "rsync: host:/x: remote transfers are not simulated; "
                        "this world has no rsync daemon or ssh transport\n", 2),
    ("rsync gone y", 'rsync: link_stat "/home/ada/gone" failed: No such file or directory (2)\n', 1),
])
def test_refusals(env, line, stderr, status):
    assert run(env, line) == ("", stderr, status)


def test_rsync_copies_and_prunes_a_tree(env):
    assert run(env, "rsync -av proj/ mirror") == (
        "sending incremental file list\n"
        "b.txt\n"
        "docs/\n"
        "docs/a.txt\n"
        "\n"
        "sent 9 bytes  received 23 bytes  32.00 bytes/sec\n"
        "total size is 9  speedup is 0.28\n", "", 0)
    assert run(env, "rm proj/b.txt; rsync -a --delete proj/ mirror; ls mirror") == (
        "deleting b.txt\ndocs\n", "", 0)
