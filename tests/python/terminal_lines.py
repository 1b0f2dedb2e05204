"""What the terminal tests share: the intranet example world, a session
granted terminal.v1 on one machine, and one line run through a step."""

import json
import pathlib

INTRANET = json.loads((pathlib.Path(__file__).resolve().parents[2] / "examples" / "intranet_world.json")
                      .read_text())


def terminal_agent(machine="workstation"):
    return {"actor": "agent", "machines": [machine], "actions": ["terminal.v1"],
            "observations": ["semantic.v1"], "action_budget": 64}


AGENT = terminal_agent()


def run(env, line, machine="workstation"):
    """The line's (stdout, stderr, exit code); the step itself must succeed."""
    outcome = env.step([{"family": "terminal.v1", "op": "execute", "machine": machine,
                         "payload": {"command": line}}])["outcomes"][0]
    assert outcome["success"], outcome
    value = outcome["value"]
    return value["stdout"], value["stderr"], value["exit_code"]
