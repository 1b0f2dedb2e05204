#!/usr/bin/env python3
"""Checks that the build states the architecture.

Every library is a folder named in CMakeLists.txt by `zl_library(<name> [DIR
<folder>] DEPS ...)`. A library's sources may include headers of its own
folder and of the libraries it declares directly; every library it declares
must be included by it; the declared graph has no cycles. Test suites may
include anything their library reaches, plus what TEST_DEPS adds. Exits 1
with one line per breach; `--suggest` prints each library's real include
edges instead.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CALL = re.compile(r"zl_library\(\s*(\w+)(.*?)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def libraries():
    text = (ROOT / "CMakeLists.txt").read_text()
    libs = {}
    for name, rest in CALL.findall(text):
        if name == "name":  # the function's own definition
            continue
        words = rest.split()
        folder = f"src/{name}"
        deps, test_deps, mode = [], [], None
        for w in words:
            if w in ("DIR", "DEPS", "TEST_DEPS", "SUBDIRS"):
                mode = w
                continue
            if mode == "DIR":
                folder = w.replace("${CMAKE_CURRENT_SOURCE_DIR}/", "")
            elif mode == "DEPS" and w.startswith("zl_"):
                deps.append(w[3:])
            elif mode == "TEST_DEPS" and w.startswith("zl_"):
                test_deps.append(w[3:])
        libs[name] = {"folder": folder.rstrip("/"), "deps": deps, "test_deps": test_deps}
    return libs


def owner_of(path, folders):
    # The library whose folder is the longest prefix of the path.
    best = None
    for name, folder in folders.items():
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(folders[best]):
                best = name
    return best


def closure(name, libs, seen=None):
    seen = set() if seen is None else seen
    for d in libs.get(name, {}).get("deps", []):
        if d not in seen:
            seen.add(d)
            closure(d, libs, seen)
    return seen


def main():
    suggest = "--suggest" in sys.argv[1:]
    libs = libraries()
    folders = {n: l["folder"] for n, l in libs.items()}
    # Header paths are written from src/ (or the root for services/).
    def lib_of_include(inc):
        for base in ("src/", ""):
            cand = base + inc
            if (ROOT / cand).exists():
                return owner_of(str(pathlib.Path(cand).parent), folders) if owner_of(cand, folders) is None else owner_of(cand, folders)
        return None

    problems = []
    for name, lib in libs.items():
        folder = ROOT / lib["folder"]
        used = set()
        for f in sorted(folder.rglob("*")):
            if f.suffix not in (".cpp", ".hpp") or not f.is_file():
                continue
            rel = str(f.relative_to(ROOT))
            own = owner_of(rel, folders)
            in_tests = "/tests/" in rel[len(lib["folder"]):] + "/"
            if own != name:
                continue  # a nested library's file
            for inc in INCLUDE.findall(f.read_text(errors="replace")):
                target = lib_of_include(inc)
                if target is None or target == name:
                    continue
                if in_tests or "/tests/" in rel:
                    allowed = closure(name, libs) | set(lib["test_deps"])
                    for t in lib["test_deps"]:
                        allowed |= closure(t, libs)
                    if target not in allowed and not inc.startswith("tests/"):
                        problems.append(f"{rel}: test includes {inc} of {target}, which it does not link")
                    continue
                used.add(target)
                if target not in lib["deps"]:
                    problems.append(f"{rel}: includes {inc} of library {target}, not declared by {name}")
        if suggest:
            print(name, " ".join("zl_" + d for d in sorted(used)))
        for d in lib["deps"]:
            if d not in used and d in libs:
                problems.append(f"{name}: declares {d} but includes none of its headers")

    # The declared graph must be acyclic.
    state = {}
    def visit(n, path):
        state[n] = 1
        for d in libs.get(n, {}).get("deps", []):
            if state.get(d) == 1:
                problems.append("cycle: " + " -> ".join(path + [n, d]))
            elif d in libs and state.get(d) is None:
                visit(d, path + [n])
        state[n] = 2
    for n in libs:
        if n not in state:
            visit(n, [])

    if suggest:
        return 0
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
