#!/usr/bin/env python3
"""Checks that the modules under a source tree include each other in no circle.

A module is a file stem: foo.h and foo.cpp in one folder are one module, so a
circle means that some module, through its header or its source, reaches a
module that reaches it back. Only quoted includes of files that exist in the
tree count (looked up from the tree's top, as the build's include path does,
then beside the including file); system and generated headers are left out.

A few pairs of files are one object in two parts, each file's opening comment
says so, and they include each other on purpose; they are listed in DECLARED
by their stems, so that a pair that moves to another folder stays declared.
Every other circle is an error, reported with the includes that close it.

Usage: check_include_circles.py SRC_DIR      prints each circle, exits 1 if one is undeclared
       check_include_circles.py --self-test  checks the search and the report on a small tree
"""
import os
import re
import sys
import tempfile

# The circles on purpose, by the stems of their modules.
DECLARED = [
    {"window", "border"},  # a window and its border procedure (window/window.cpp, window/border.cpp)
    {"driver", "pc_driver"},  # the driver table and the PC driver that fills it (display/driver.cpp)
    {"file_list", "name_index"},  # the file lists and the inventory's index (generator/file_list.cpp)
]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]*)"')
SOURCES = (".cpp", ".h")


def module_of(rel):
    return os.path.splitext(rel)[0]


def include_graph(root):
    """{module: {included module: [(file, line), ...]}} over root's .cpp and .h files."""
    graph = {}
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            source = module_of(rel)
            edges = graph.setdefault(source, {})
            with open(full, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    header = m.group(1)
                    beside = os.path.normpath(os.path.join(os.path.dirname(rel), header)).replace(os.sep, "/")
                    if os.path.isfile(os.path.join(root, header)):
                        target = module_of(os.path.normpath(header).replace(os.sep, "/"))
                    elif os.path.isfile(os.path.join(root, beside)):
                        target = module_of(beside)
                    else:
                        continue
                    if target != source:
                        edges.setdefault(target, []).append((rel, number))
    return graph


def circles(graph):
    """The strongly connected parts of more than one module, each sorted, in order of their first module."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        # Tarjan's search without recursion: (module, its targets still to visit).
        work = [(start, iter(sorted(graph.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, targets = work[-1]
            advanced = False
            for target in targets:
                if target not in index:
                    index[target] = low[target] = counter
                    counter += 1
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(graph.get(target, {})))))
                    advanced = True
                    break
                if target in on_stack:
                    low[node] = min(low[node], index[target])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                part = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.append(member)
                    if member == node:
                        break
                if len(part) > 1:
                    found.append(sorted(part))
    return sorted(found)


def stems(part):
    return {m.rsplit("/", 1)[-1] for m in part}


def check(root, declared=None):
    """(problems, notes): each undeclared circle with the includes inside it; declared ones not found."""
    declared = DECLARED if declared is None else declared
    graph = include_graph(root)
    problems, seen = [], []
    for part in circles(graph):
        if stems(part) in declared:
            seen.append(stems(part))
            continue
        lines = [f"circle: {' '.join(part)}"]
        for source in part:
            for target in sorted(graph[source]):
                if target in part:
                    for rel, number in graph[source][target]:
                        lines.append(f"  {os.path.join(root, rel)}:{number}: {source} includes {target}")
        problems.append("\n".join(lines))
    notes = [f"declared circle not found: {' '.join(sorted(d))}" for d in declared if d not in seen]
    return problems, notes


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        tree = {
            # One object in two parts, declared: passes.
            "w/window.h": '#include "w/border.h"\n',
            "w/border.h": "",
            "w/border.cpp": '#include "w/border.h"\n#include "w/window.h"\n',
            # A module's source including its own header is no circle.
            "x/own.h": "",
            "x/own.cpp": '#include "x/own.h"\n#include <cstdio>\n#include "generated.h"\n',
            # Through a source: draw.cpp -> front.h, front.cpp -> draw.h.
            "t/draw.h": "",
            "t/draw.cpp": '#include "t/draw.h"\n#include "t/front.h"\n',
            "t/front.h": "",
            "t/front.cpp": '#include "t/front.h"\n  #  include "t/draw.h"\n',
            # Three modules in a ring, one include found beside the file.
            "r/a.h": '#include "r/b.h"\n',
            "r/b.h": '#include "r/c.h"\n',
            "r/c.h": '#include "a.h"\n// #include "r/b.h"\n',
            # A chain that comes back to nothing.
            "r/d.h": '#include "r/a.h"\n',
        }
        for rel, text in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        declared = [{"window", "border"}, {"gone", "away"}]
        problems, notes = check(root, declared)
        want = [
            f"circle: r/a r/b r/c\n  {root}/r/a.h:1: r/a includes r/b\n  {root}/r/b.h:1: r/b includes r/c\n"
            f"  {root}/r/c.h:1: r/c includes r/a",
            f"circle: t/draw t/front\n  {root}/t/draw.cpp:2: t/draw includes t/front\n"
            f"  {root}/t/front.cpp:2: t/front includes t/draw",
        ]
        if problems != want:
            failures.append("report")
            print("report: got\n" + "\n".join(problems) + "\nwanted\n" + "\n".join(want))
        if notes != ["declared circle not found: away gone"]:
            failures.append("notes")
            print("notes: got " + repr(notes))
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        print("usage: check_include_circles.py SRC_DIR | --self-test", file=sys.stderr)
        return 2
    problems, notes = check(argv[1])
    for p in problems:
        print(p)
    for n in notes:
        print(n)
    if problems:
        print(f"{len(problems)} circle(s) of includes not declared on purpose", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
