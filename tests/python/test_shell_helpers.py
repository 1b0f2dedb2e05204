"""Small decisions several commands share, as an agent meets them at the
terminal: which option words count, which first word of pkill is a signal,
how env and cat treat their input, and what tr's delete mode keeps."""

import pytest

from conftest import needs_engine
from terminal_lines import run, terminal_agent

pytestmark = needs_engine

MACHINE = {
    "id": "w",
    "profiles": [{"id": "p", "family": "ubuntu"}],
    "computers": [{"id": "m1", "profile": "p", "address": "10.0.0.2", "user": "ada"}],
}
AGENT = terminal_agent("m1")

PKILL_USAGE = "Usage: pkill [OPTION]... [FILE]...\n"

LINES = [
    # cat copies unchanged unless a formatting letter is given; -u is none.
    ("printf 'a\\tb\\n' > f; cat -u f; cat -T f", "a\tb\na^Ib\n", "", 0),
    # Values are printed as they are, "=" and all.
    ("export K='a=b'; printenv | grep '^K='", "K=a=b\n", "", 0),
    # An empty set deletes nothing; its complement deletes everything.
    ("echo hello | tr -d ''", "hello\n", "", 0),
    ("echo hello | tr -d -c ''", "", "", 0),
    ("echo hello | tr -d -c lo", "llo", "", 0),
    # Mixed case or letters with digits are no signal: the word stays an argument.
    ("pkill -Kill web", "", "pkill: invalid option -- 'K'\n" + PKILL_USAGE, 2),
    ("pkill -9a web", "", "pkill: invalid option -- '9'\n" + PKILL_USAGE, 2),
    ("pkill -KILL web", "", "", 1),
]


@pytest.mark.parametrize("line,stdout,stderr,status", LINES)
def test_shared_decisions_at_the_terminal(zl, line, stdout, stderr, status):
    env = zl.World(MACHINE, seed=3).environment(AGENT)
    assert run(env, line, "m1") == (stdout, stderr, status)
