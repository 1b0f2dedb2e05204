"""Records replay.json from the module on PYTHONPATH.

    PYTHONPATH=<build>/python python3 tests/python/golden/record.py

Run it only with a module whose output is known to be right: the test holds
every later build to what this writes.
"""

import json
import pathlib
import sys

import zephyrlattice

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from replay import play  # noqa: E402

if __name__ == "__main__":
    record = play(zephyrlattice)
    again = play(zephyrlattice)
    if record != again:
        sys.exit("two plays of the script differ: the module is not deterministic")
    path = pathlib.Path(__file__).resolve().parent / "replay.json"
    path.write_text(json.dumps(record, indent=1) + "\n")
    print(f"{path}: {len(record['steps'])} operations, {len(record['final'])} worlds")
