"""The machine's shell as an agent types into it through terminal.v1: the
language, the commands that reach the world (HTTP to the intranet, sleep on
the world clock, sudo) and lines that must end in a refusal, never a hang,
with the world still exportable afterwards."""

import pytest

from conftest import needs_engine
from terminal_lines import AGENT, INTRANET, run

pytestmark = needs_engine


@pytest.fixture
def intranet(zl):
    world = zl.World(INTRANET, seed=7)
    return world, world.environment(AGENT)


LANGUAGE = [
    ("echo a'b'\"c\"", "abc\n", "", 0),
    ("x=5; echo $((x * 2 + 1)) ${x} ${y:-none}", "11 5 none\n", "", 0),
    ("false && echo no || echo yes", "yes\n", "", 0),
    ("for i in 1 2 3; do if test $i = 2; then continue; fi; echo $i; done", "1\n3\n", "", 0),
    ("n=0; while [ $n -lt 3 ]; do n=$((n+1)); done; echo $n", "3\n", "", 0),
    ("case report.txt in *.md) echo md;; *.txt) echo txt;; esac", "txt\n", "", 0),
    ("f() { echo $1 $#; return 4; }; f a b; echo $?", "a 2\n4\n", "", 0),
    ("echo {a,b}{1,2}", "a1 a2 b1 b2\n", "", 0),
    ("[[ abc == a* && 3 -gt 2 ]] && echo match", "match\n", "", 0),
    ("(cd /; pwd); echo $(echo nested)", "/\nnested\n", "", 0),
    ("echo one > f; echo two >> f; cat < f | cat", "one\ntwo\n", "", 0),
    ("cat <<EOF\nbody $HOME\nEOF", "body /home/ada\n", "", 0),
    ("exit 3; echo never", "", "", 3),
    ("echo 'open", "", "shell: unterminated quote\n", 2),
    ("| echo", "", "shell: unexpected operator\n", 2),
    ("nosuchtool", "", "nosuchtool: command not found: nosuchtool\n", 127),
]


@pytest.mark.parametrize("line,stdout,stderr,status", LANGUAGE)
def test_the_language_as_typed(intranet, line, stdout, stderr, status):
    _, env = intranet
    assert run(env, line) == (stdout, stderr, status)


def test_curl_and_wget_reach_the_intranet(intranet):
    world, env = intranet
    assert run(env, "curl http://intranet.office.test/hours.txt") == ("Mon-Fri 9-17\n", "", 0)
    assert run(env, "wget -s http://intranet.office.test/hours.txt")[0] == "Mon-Fri 9-17\n"
    out, err, status = run(env, "curl --fail http://intranet.office.test/missing")
    assert (out, err, status) == ("", "curl: HTTP 404\n", 1)
    # A 404 page is printed and succeeds without --fail.
    assert run(env, "curl http://intranet.office.test/missing") == ('{"error":"page not found"}', "", 0)
    assert run(env, "curl -o hours.txt http://intranet.office.test/hours.txt; cat hours.txt") == (
        "Mon-Fri 9-17\n", "", 0)
    kinds = [r["kind"] for r in world.trajectory()]
    assert kinds.count("http.submitted") >= 4


def test_sleep_moves_the_world_clock(intranet):
    world, env = intranet
    before = env.step([])["tick"]
    assert run(env, "sleep 1.5") == ("", "", 0)
    assert env.step([])["tick"] - before >= 1_500_000
    assert run(env, "sleep 1s") == ("", "invalid duration", 1)


def test_sudo_changes_the_user_for_one_command(intranet):
    _, env = intranet
    assert run(env, "sudo whoami; whoami") == ("root\nada\n", "", 0)
    assert run(env, "sudo -i whoami")[1:] == ("sudo: unsupported option `-i`\n", 2)


BAD_INPUT = [
    ("f() { f; }; f", "shell: execution nesting exceeds 32\n"),
    ("while true; do :; done", "shell: command budget exhausted after 10000 commands\n"),
    ("echo $(" * 40 + ")" * 40, "shell: substitution nesting exceeds 32\n"),
    ("echo " + "x" * 70000, "shell: command exceeds 64 KiB limit\n"),
]


@pytest.mark.parametrize("line,message", BAD_INPUT)
def test_runaway_lines_end_in_refusals_and_the_world_stays_exportable(zl, intranet, line, message):
    world, env = intranet
    _, err, status = run(env, line)
    assert err.endswith(message) and status == 2
    copy = zl.World(INTRANET, seed=7)
    copy.import_snapshot(world.export_snapshot())
    assert copy.state_hash() == world.state_hash()


def test_huge_heredoc_and_binary_input(zl, intranet):
    world, env = intranet
    body = "\n".join("line %d \x01\x7f\u00e9" % i for i in range(3000))
    out, err, status = run(env, "cat <<'END' > big\n" + body + "\nEND\ncat big | cat > copy")
    assert (err, status) == ("", 0)
    assert run(env, "cat copy")[0] == body + "\n"
    copy = zl.World(INTRANET, seed=7)
    copy.import_snapshot(world.export_snapshot())
    assert copy.state_hash() == world.state_hash()


@pytest.mark.parametrize("line", ["echo {1..10000}{1..10000}", "echo 'a\tb' | expand -t 99999999999"])
def test_lines_whose_output_would_not_fit_are_refused(intranet, line):
    _, env = intranet
    out, err, status = run(env, line)
    assert out == "" and "too large" in err and status in (1, 2)


def test_a_variable_doubled_in_a_loop_ends_the_line(intranet):
    _, env = intranet
    out, err, status = run(env, "x=a; while true; do x=$x$x; done; echo never")
    assert (out, err, status) == ("", "shell: expansion too large\n", 2)
