"""awk as an agent types it into a machine's terminal: programs over piped
input and files, its streams reaching the file system and other commands,
its errors as the terminal shows them, and runaway programs that end with a
message while the world stays exportable and repeatable."""

import pytest

from conftest import needs_engine
from terminal_lines import AGENT, INTRANET, run

pytestmark = needs_engine


@pytest.fixture
def intranet(zl):
    world = zl.World(INTRANET, seed=7)
    return world, world.environment(AGENT)


LINES = [
    ("printf 'b 2\\na 1\\nb 3\\n' | awk '{s[$1] += $2} END {for (k in s) print k, s[k]}'",
     "a 1\nb 5\n", "", 0),
    ("printf 'x:1\\ny:2\\n' | awk -F: -v OFS=- '$2 > 1 {$1 = toupper($1); print}'", "Y-2\n", "", 0),
    ("echo 'banana split' | awk '{n = gsub(/a/, \"A\"); printf \"%d %s|%5.2f\\n\", n, $1, 3.14159}'",
     "3 bAnAnA| 3.14\n", "", 0),
    ("awk 'BEGIN { print \"a\" > \"out.txt\"; print \"b\" | \"cat\" } END { }' && cat out.txt",
     "b\na\n", "", 0),
    ("awk 'BEGIN { \"echo hi\" | getline v; print v, NR; exit 3 }'; echo $?", "hi 1\n3\n", "", 0),
    ("awk 'BEGIN { print 1 / 0 }'", "", "awk: division by zero\n", 2),
    ("awk '{ print $1'", "", "awk: unexpected end of program, missing `}`\n", 2),
    ("awk -V", "", "awk: invalid option -- 'V'\n"
     "Usage: awk [-F fs] [-v var=value] ['prog' | -f progfile] [file ...]\n", 2),
    ("awk '{ print }' missing.txt", "", "awk: missing.txt: No such file or directory\n", 1),
]


@pytest.mark.parametrize("line,stdout,stderr,status", LINES)
def test_awk_as_typed(intranet, line, stdout, stderr, status):
    _, env = intranet
    assert run(env, line) == (stdout, stderr, status)


@pytest.mark.parametrize("program,message", [
    ("BEGIN { while (1) x++ }", "awk: program exceeded 2000000 evaluation steps\n"),
    ("function f(n) { return f(n + 1) } BEGIN { f(1) }", "awk: function call nesting exceeds 256\n"),
    ("BEGIN { s = \"ab\"; while (1) s = s s }", "awk: text exceeds 67108864 bytes\n"),
])
def test_runaway_programs_end_with_their_message(zl, intranet, program, message):
    world, env = intranet
    assert run(env, "awk '" + program + "'") == ("", message, 2)
    copy = zl.World(INTRANET, seed=7)
    copy.import_snapshot(world.export_snapshot())
    assert copy.state_hash() == world.state_hash()


def test_random_numbers_repeat_with_the_world(zl):
    def draw():
        world = zl.World(INTRANET, seed=7)
        env = world.environment(AGENT)
        return run(env, "awk 'BEGIN { print rand(), rand() }'")

    first = draw()
    assert first == draw() and first[2] == 0
