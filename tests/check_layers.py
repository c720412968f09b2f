#!/usr/bin/env python3
"""Checks that every #include "layer/..." under a source tree points downward.

The layers, top to bottom: generator, dialog, window, image, display,
platform, support. A file may include its own layer and any layer below it,
with these limits inside platform:
  platform/dos       only from the generator;
  platform/pc        only from display, the front ends (platform/terminal,
                     platform/headless) and main.cpp;
  platform/terminal  only from main.cpp;
  platform/headless  from nothing in the tree (it is the tests' front end).
One header is open beyond its part's limits: platform/pc/keys.h, the PC key
codes, which every layer from platform up reads keys by.
The makefile formats each have a folder inside the generator
(generator/dos, generator/unix): a format folder may include the shared
generator and every layer below it as the generator may, but never another
format's folder; the shared generator (and everything above it) may include a
format folder only from the table of formats, generator/formats.cpp.
The command line (cli) is read by main.cpp alone and stands beside platform,
over support. main.cpp stands above every layer. A quoted include with a
folder that is not a layer's is an error as well, so that nothing slips past
as a relative path; one without a folder (a generated header) is not a
layer's and is left alone. An include in angle brackets whose first folder
is a layer's is checked as a quoted one (the tree is on the include path, so
it would find the same file); any other (<cstdio>, <sys/stat.h>) is left alone.

Usage: check_layers.py SRC_DIR     prints each bad edge as FILE:LINE, exits 1
       check_layers.py --self-test checks the rule and the report on a
                                   small tree of its own
"""
import os
import re
import sys
import tempfile

RANK = {"support": 0, "platform": 1, "cli": 1, "display": 2, "image": 3, "window": 4, "dialog": 5,
        "generator": 6, "main": 7}
PLATFORM = ("platform/dos", "platform/pc", "platform/terminal", "platform/headless")
# The makefile formats' folders, and the one file outside them that includes them.
FORMATS = ("generator/dos", "generator/unix")
FORMAT_TABLE = "generator/formats.cpp"
# Who besides the part itself may include each of these parts.
RESTRICTED = {
    "platform/dos": {"generator"},
    "platform/pc": {"display", "platform/terminal", "platform/headless", "main"},
    "platform/terminal": {"main"},
    "platform/headless": set(),
    "cli": {"main"},
}
# Headers that every layer from platform up may include, whatever their part.
OPEN_HEADERS = {"platform/pc/keys.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]*)"|<([^>]*)>)')


def part_of(path):
    """The layer (or part of platform) that a path relative to the tree names, or None."""
    pieces = path.split("/")
    if pieces == ["main.cpp"]:
        return "main"
    if len(pieces) >= 3 and pieces[0] == "platform":
        part = "platform/" + pieces[1]
        return part if part in PLATFORM else None
    if len(pieces) >= 3 and "/".join(pieces[:2]) in FORMATS:
        return "/".join(pieces[:2])
    if len(pieces) >= 2 and pieces[0] in RANK and pieces[0] not in ("platform", "main"):
        return pieces[0]
    return None


def rank(part):
    if part in FORMATS:
        return RANK["generator"]
    return RANK["platform"] if part.startswith("platform/") else RANK[part]


def allowed(source, target, header=None, including=None):
    """Whether part source may include target's header; including is the
    including file's path relative to the tree, for the table of formats."""
    if target in FORMATS:
        return source == target or including == FORMAT_TABLE
    if source in FORMATS:
        source = "generator"  # below its own folder, a format is the generator
    if header in OPEN_HEADERS:
        return rank(source) >= RANK["platform"]
    if source == target:
        return True
    if target in RESTRICTED:
        return source in RESTRICTED[target]
    return target != "main" and rank(target) < rank(source)


def check(root):
    """Every bad include under root, as 'file:line: message' strings, in path order."""
    problems = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            source = part_of(rel)
            with open(full, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                header = m.group(1) if m.group(1) is not None else m.group(2)
                if "/" not in header or (m.group(2) is not None and header.split("/")[0] not in RANK):
                    continue
                where = f"{os.path.join(root, rel)}:{number}"
                target = part_of(header)
                if source is None:
                    problems.append(f"{where}: {rel} lies in no layer")
                    break
                if target is None:
                    problems.append(f'{where}: "{header}" is not in a layer\'s folder')
                elif not allowed(source, target, header, rel):
                    problems.append(f'{where}: {source} may not include {target} ("{header}")')
    return problems


def self_test():
    cases = [  # source, target, allowed
        ("generator", "dialog", True), ("generator", "support", True), ("dialog", "generator", False),
        ("window", "image", True), ("image", "window", False), ("display", "image", False),
        ("support", "display", False), ("support", "platform/pc", False),
        ("generator", "platform/dos", True), ("dialog", "platform/dos", False), ("main", "platform/dos", False),
        ("display", "platform/pc", True), ("platform/terminal", "platform/pc", True),
        ("platform/headless", "platform/pc", True), ("main", "platform/pc", True), ("image", "platform/pc", False),
        ("platform/dos", "platform/pc", False), ("main", "platform/terminal", True),
        ("generator", "platform/terminal", False), ("main", "platform/headless", False),
        ("platform/headless", "display", False), ("platform/dos", "support", True), ("main", "generator", True),
        ("generator", "main", False), ("main", "cli", True), ("generator", "cli", False),
        ("cli", "support", True), ("cli", "generator", False), ("platform/terminal", "cli", False),
        ("generator/unix", "generator", True), ("generator/dos", "generator", True),
        ("generator/unix", "generator/unix", True), ("generator/unix", "generator/dos", False),
        ("generator/dos", "generator/unix", False), ("generator/unix", "platform/dos", True),
        ("generator/dos", "dialog", True), ("generator/unix", "main", False), ("generator/dos", "cli", False),
        ("dialog", "generator/dos", False), ("generator", "generator/unix", False), ("main", "generator/unix", False),
    ]
    # Cases that depend on the including file: only the table of formats reaches into their folders.
    file_cases = [  # source, target, including file, allowed
        ("generator", "generator/dos", "generator/formats.cpp", True),
        ("generator", "generator/unix", "generator/formats.cpp", True),
        ("generator", "generator/unix", "generator/formats.h", False),
        ("generator", "generator/dos", "generator/run.cpp", False),
        ("main", "generator/dos", "main.cpp", False),
    ]
    failures = [c for c in cases if allowed(c[0], c[1]) != c[2]]
    failures += [(s, t, e) for s, t, f, e in file_cases if allowed(s, t, None, f) != e]
    for source, target, expected in failures:
        print(f"rule: {source} -> {target} should be {'allowed' if expected else 'refused'}")

    with tempfile.TemporaryDirectory() as root:
        tree = {
            "main.cpp": '#include "generator/run.h"\n#include "platform/terminal/terminal.h"\n',
            "platform/headless/headless.cpp": '#include "platform/headless/headless.h"\n\n'
                                              '  #  include "display/driver.h"\n',
            "dialog/menu.cpp": '#include <cstdio>\n#include "window/window.h"\n// #include "generator/run.h"\n'
                               '#include "generator/run.h"\n',
            "image/text.cpp": '#include "../window/window.h"\n#include "generated.h"\n#include <sys/stat.h>\n'
                              '#include <window/window.h>\n',
            "window/edit.h": '#include "platform/pc/keys.h"\n#include "platform/pc/pc.h"\n',
            "support/mem.cpp": '#include "platform/pc/keys.h"\n',
            "generator/formats.cpp": '#include "generator/dos/makefile_dos.h"\n#include "generator/unix/x.h"\n',
            "generator/run.cpp": '#include "generator/format.h"\n#include "generator/unix/makefile_unix.h"\n',
            "generator/unix/rules.cpp": '#include "generator/messages.h"\n#include "platform/dos/file.h"\n'
                                        '#include "generator/unix/x.h"\n#include "generator/dos/scan.h"\n',
            "generator/dos/scan.cpp": '#include "dialog/status.h"\n#include "generator/formats.h"\n',
        }
        for rel, text in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        got = check(root)
        want = [
            f'{root}/dialog/menu.cpp:4: dialog may not include generator ("generator/run.h")',
            f'{root}/generator/run.cpp:2: generator may not include generator/unix ("generator/unix/makefile_unix.h")',
            f'{root}/generator/unix/rules.cpp:4: generator/unix may not include generator/dos ("generator/dos/scan.h")',
            f'{root}/image/text.cpp:1: "../window/window.h" is not in a layer\'s folder',
            f'{root}/image/text.cpp:4: image may not include window ("window/window.h")',
            f'{root}/platform/headless/headless.cpp:3: platform/headless may not include display ("display/driver.h")',
            f'{root}/support/mem.cpp:1: support may not include platform/pc ("platform/pc/keys.h")',
            f'{root}/window/edit.h:2: window may not include platform/pc ("platform/pc/pc.h")',
        ]
        if got != want:
            failures.append("report")
            print("report: got\n  " + "\n  ".join(got) + "\nwanted\n  " + "\n  ".join(want))
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print("usage: check_layers.py SRC_DIR | --self-test", file=sys.stderr)
        return 2
    problems = check(argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the layer order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
