"""The machine's git as an agent types it through terminal.v1: a local
repository's life, a clone and a fetch over the simulated network from a
site that publishes a repository record, the refusals, and commits that come
out the same in two runs of the same world."""

import copy
import hashlib
import json
import re

import pytest

from conftest import needs_engine
from terminal_lines import AGENT, INTRANET, run

pytestmark = needs_engine

API = "/api/git/repos/team/proj"


def commit(parents, files, message, tick=5):
    """A published commit: its identifier and its identity text."""
    text = json.dumps({"parents": parents, "files": files, "message": message, "author": "bob",
                       "tick": tick}, separators=(",", ":"), ensure_ascii=False)
    return hashlib.sha256(text.encode()).hexdigest(), text


def published(refs, commits):
    objects = ",".join(f'"{cid}":{text}' for cid, text in commits)
    refs_text = ",".join(f'"{name}":"{cid}"' for name, cid in refs)
    return f'{{"refs":{{{refs_text}}},"objects":{{{objects}}}}}'.encode()


C1 = commit([], {"README.md": "hello\n", "src/app.py": "print(1)\n"}, "first")
C2 = commit([C1[0]], {"README.md": "hello again\n", "src/app.py": "print(1)\n"}, "second")


def world_with(body):
    definition = copy.deepcopy(INTRANET)
    assets = definition["services"][0]["initial_state"]["assets"]
    assets[API] = {"content_type": "application/json", "bytes": list(body)}
    return definition


@pytest.fixture
def env(zl):
    world = zl.World(world_with(published([("refs/heads/main", C1[0])], [C1])), seed=7)
    return world.environment(AGENT)


def test_a_local_repository_from_init_to_reset(env):
    # The working directory carries over from one line to the next.
    assert run(env, "mkdir w && cd w && git init") == (
        "Initialized repository in /home/ada/w/.git\n", "", 0)
    assert run(env, "printf 'x\\n' > a.txt && git status") == (
        "On branch main\n A a.txt\n", "", 0)
    out, err, status = run(env, "git add a.txt && git commit -m first")
    assert (err, status) == ("", 0) and re.fullmatch(r"\[main [0-9a-f]{8}\] first\n", out)
    assert run(env, "printf 'y\\n' > a.txt && git diff") == (
        "--- a/a.txt\n+++ b/a.txt\n-x\n+y\n", "", 0)
    assert run(env, "git commit -am second && git log | grep -c '^commit '")[0].endswith("\n2\n")
    assert run(env, "git branch topic && git branch") == ("* main\n  topic\n", "", 0)
    assert run(env, "cd /home/ada && git -C w reset --hard HEAD~1 && cat w/a.txt") == ("x\n", "", 0)
    assert run(env, "pwd") == ("/home/ada\n", "", 0)


REFUSALS = [
    ("git status", "git: not a git repository\n", 1),
    ("git -x", "git: unknown option: -x\nusage: git [-C <path>] <command> [<args>]\n", 2),
    ("git -C", "git: -C requires path\n", 1),
    ("git init r >/dev/null && git -C r merge dev", "git: unsupported command: merge\n", 2),
    ("git init r >/dev/null && git -C r commit -m empty", "git: nothing to commit\n", 1),
]


@pytest.mark.parametrize("line,stderr,status", REFUSALS)
def test_refusals(env, line, stderr, status):
    assert run(env, line) == ("", stderr, status)


def test_clone_and_pull_over_the_network(zl):
    world = zl.World(world_with(published([("refs/heads/main", C1[0])], [C1])), seed=7)
    env = world.environment(AGENT)
    url = "http://intranet.office.test/team/proj.git"
    assert run(env, f"git clone {url}") == ("Cloned into proj\n", "", 0)
    assert run(env, "cat proj/src/app.py && git -C proj status && git -C proj remote") == (
        f"print(1)\nOn branch main\norigin\t{url}\n", "", 0)
    # The site answers the push with a refusal, which reaches the user as its status.
    stdout, stderr, status = run(env, "git -C proj push")
    assert (stdout, status) == ("", 1) and re.fullmatch(r"git: remote HTTP 4\d\d\n", stderr), stderr
    assert run(env, f"git clone {url}") == ("", "git: destination exists\n", 1)


def test_fetch_and_fast_forward_from_a_newer_record(zl):
    world = zl.World(world_with(published([("refs/heads/main", C2[0])], [C1, C2])), seed=7)
    env = world.environment(AGENT)
    assert run(env, "mkdir p && cd p && git init >/dev/null && "
                    "git remote add origin http://intranet.office.test/team/proj && git pull") == (
        "Fetched remote\n", "", 0)
    assert run(env, "cat README.md && git -C /home/ada/p log | head -1") == (
        f"hello again\ncommit {C2[0]}\n", "", 0)


def test_commits_are_the_same_in_two_runs_of_a_world(zl):
    def session():
        world = zl.World(world_with(published([], [])), seed=7)
        env = world.environment(AGENT)
        run(env, "git init r && echo hi > r/a && git -C r add a")
        return run(env, "git -C r commit -m one && git -C r log")[0], world.state_hash()

    assert session() == session()
