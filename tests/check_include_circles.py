#!/usr/bin/env python3
"""Checks that the modules under a source tree depend on each other in no circle.

A module is a file stem: foo.h and foo.cpp in one folder are one module. A
module depends on another when one of its files includes a header of the
other (quoted includes of files in the tree, looked up from the tree's top,
as the build's include path does, then beside the including file), and when
its header declares a function or an extern variable that the other's
source defines. A file without a partner of its own stem is part of the
module it belongs with: a source that only defines what another header
declares (border_titled.cpp for border.h) is part of that header's module,
and a header that no source of its stem defines (a shared state declared in
one file, defined in another) is part of the module that defines it. So a
header whose declarations are defined by a file above its includers closes
a circle as surely as an include that runs back up.

A few pairs of files are one object in two parts, each file's opening comment
says so, and they include each other on purpose; they are listed in DECLARED
by their stems, so that a pair that moves to another folder stays declared.
Every other circle is an error, reported with what closes it.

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
]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]*)"')
SOURCES = (".cpp", ".h")


def module_of(rel):
    return os.path.splitext(rel)[0]


# What a top-level statement is, as this tree's layout writes them: each at
# the start of a line, outside the files' unnamed namespaces.
NOT_A_NAME = re.compile(r"^(#|//|/\*|\*|}|namespace\b|using\b|struct\b|class\b|enum\b|union\b|typedef\b|"
                        r"template\b|static_assert\b|inline\b|constexpr\b)")
CALLED = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
EXTERN = re.compile(r"^extern\b[^;(]*?\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*;")
VARIABLE = re.compile(r"\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*(?:=|;|\{)")
ENDED = re.compile(r"[;{]\s*(?://.*)?$")


def statements(lines):
    """(line number, text) of each top-level statement, its continuation lines joined."""
    out, unnamed, i = [], 0, 0
    while i < len(lines):
        line = lines[i]
        if re.match(r"^namespace\s*\{", line):
            unnamed += 1
        elif unnamed and re.match(r"^}\s*//\s*namespace\s*$", line):
            unnamed -= 1
        elif line and not line[0].isspace() and not unnamed and not NOT_A_NAME.match(line):
            start, text = i, line
            while not ENDED.search(text) and i + 1 < len(lines) and lines[i + 1][:1].isspace():
                i += 1
                text += " " + lines[i].strip()
            if not ENDED.search(text) and i + 1 < len(lines) and lines[i + 1].startswith("{"):
                text += " {"
            out.append((start + 1, text))
        i += 1
    return out


def declared_names(lines):
    """The functions and extern variables a header declares."""
    names = set()
    for _, text in statements(lines):
        m = EXTERN.match(text)
        if m:
            names.add(m.group(1))
        elif text.rstrip().endswith(";") and "=" not in text.split("(")[0]:
            m = CALLED.search(text)
            if m:
                names.add(m.group(1))
    return names


def defined_names(lines):
    """(name, line number) of the functions and variables a source defines."""
    found = []
    for number, text in statements(lines):
        if text.startswith("extern"):
            continue
        head = text.split("{")[0].split("=")[0]
        m = CALLED.search(head)
        if m and "{" in text and text.index("{") > text.index("("):
            found.append((m.group(1), number))
        m = VARIABLE.search(text)
        if m and "(" not in text[:m.start()]:
            found.append((m.group(1), number))
    return found


def read_tree(root):
    """{relative path: lines} of root's .cpp and .h files."""
    files = {}
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(SOURCES):
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    files[rel] = f.read().split("\n")
    return files


def dependency_graph(root):
    """({module: {module it depends on: [why, ...]}}, {module: the module it is part of}, {module: why})."""
    files = read_tree(root)
    modules = {module_of(rel) for rel in files}
    has = {(module_of(rel), os.path.splitext(rel)[1]) for rel in files}
    part_of = {m: m for m in modules}

    def top(m):
        while part_of[m] != m:
            m = part_of[m]
        return m

    # What each header declares, and where each of those is defined.
    declarer = {}
    for rel, lines in files.items():
        if rel.endswith(".h"):
            for name in declared_names(lines):
                declarer.setdefault(name, module_of(rel))
    defined = []  # (header module, defining module, name, file, line)
    for rel, lines in files.items():
        if rel.endswith(".cpp"):
            for name, number in defined_names(lines):
                header = declarer.get(name)
                if header is not None and header != module_of(rel):
                    defined.append((header, module_of(rel), name, rel, number))
    edges_by_file = []  # (from module, to module, why)
    joined = {}  # module: why it is part of another
    for header, source, name, rel, number in defined:
        why = f"{os.path.join(root, rel)}:{number}: defines {name} of {header}.h"
        if (source, ".h") not in has:
            part, whole = source, header  # a source of the header's own
        elif (header, ".cpp") not in has:
            part, whole = header, source  # a header of the source's own
        else:
            edges_by_file.append((header, source, why))
            continue
        if top(part) != top(whole):
            joined.setdefault(part, why)
            joined.setdefault(top(part), why)
            part_of[top(part)] = top(whole)
    for rel, lines in files.items():
        source = module_of(rel)
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            header = m.group(1)
            beside = os.path.normpath(os.path.join(os.path.dirname(rel), header)).replace(os.sep, "/")
            for candidate in (os.path.normpath(header).replace(os.sep, "/"), beside):
                if candidate in files:
                    edges_by_file.append((source, module_of(candidate),
                                          f"{os.path.join(root, rel)}:{number}: includes {candidate}"))
                    break
    graph = {top(m): {} for m in modules}
    for source, target, why in edges_by_file:
        if top(source) != top(target):
            graph[top(source)].setdefault(top(target), []).append(why)
    return graph, {m: top(m) for m in modules}, joined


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


def shown(module, part_of):
    """A module with the files of other stems that are part of it: "t/term_guard(+t/term_signals)"."""
    others = sorted(m for m, top in part_of.items() if top == module and m != module)
    return module + (f"(+{'+'.join(others)})" if others else "")


def check(root, declared=None):
    """(problems, notes): each undeclared circle with what closes it; declared ones not found."""
    declared = DECLARED if declared is None else declared
    graph, part_of, joined = dependency_graph(root)
    problems, seen = [], []
    for part in circles(graph):
        if stems(part) in declared:
            seen.append(stems(part))
            continue
        lines = ["circle: " + " ".join(shown(m, part_of) for m in part)]
        lines += [f"  {m} is part of {part_of[m]}: {joined[m]}" for m in sorted(joined) if part_of[m] in part]
        for source in part:
            for target in sorted(graph[source]):
                if target in part:
                    lines += [f"  {source} -> {target}: {why}" for why in graph[source][target]]
        problems.append("\n".join(lines))
    notes = [f"declared circle not found: {' '.join(sorted(d))}" for d in declared if d not in seen]
    return problems, notes


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        tree = {
            # One object in two parts, declared: passes, with a source of the border's own.
            "w/window.h": '#include "w/border.h"\n',
            "w/border.h": "int border_titled(int message);\n",
            "w/border.cpp": '#include "w/border.h"\n#include "w/window.h"\n',
            "w/border_titled.cpp": '#include "w/border.h"\n\nint border_titled(int message)\n{\n    return 0;\n}\n',
            # A source including its own header, a second source of that header: no circle.
            "x/guard.h": "void guard_begin();\nvoid guard_signals(int fd);\n",
            "x/guard.cpp": '#include "x/guard.h"\n#include <cstdio>\n#include "generated.h"\nvoid guard_begin() {}\n',
            "x/signals.cpp": '#include "x/guard.h"\n\nvoid guard_signals(int fd) { (void)fd; }\n',
            # A function of an unnamed namespace that shares a header's name defines nothing of it.
            "x/other.h": "",
            "x/other.cpp": '#include "x/other.h"\n#include "x/guard.h"\nnamespace {\n\nvoid guard_begin() {}\n\n'
                           '}  // namespace\n',
            # Through sources: draw.cpp -> front.h, front.cpp -> draw.h.
            "t/draw.h": "",
            "t/draw.cpp": '#include "t/draw.h"\n#include "t/front.h"\n',
            "t/front.h": "",
            "t/front.cpp": '#include "t/front.h"\n  #  include "t/draw.h"\n#include "t/draw.h"\n',
            # A state header without a source, defined by the file above its user: part of that file.
            "s/state.h": "struct State {\n    int life;\n};\nextern State state;\nlong state_now(int unit,\n"
                         "                 int scale);\n",
            "s/use.h": "",
            "s/use.cpp": '#include "s/use.h"\n#include "s/state.h"\n',
            "s/life.h": "",
            "s/life.cpp": '#include "s/life.h"\n#include "s/use.h"\n#include "s/state.h"\n\nState state;\n\n'
                          "long state_now(int unit, int scale)\n{\n    return unit * scale;\n}\n",
            # A header with a source of its own, one function defined elsewhere: depends on that place.
            "u/api.h": "void api_run();\n",
            "u/api.cpp": '#include "u/api.h"\n',
            "u/impl.h": "",
            "u/impl.cpp": '#include "u/impl.h"\n#include "u/api.h"\nvoid api_run() {}\n',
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
            f"circle: r/a r/b r/c\n  r/a -> r/b: {root}/r/a.h:1: includes r/b.h\n"
            f"  r/b -> r/c: {root}/r/b.h:1: includes r/c.h\n  r/c -> r/a: {root}/r/c.h:1: includes r/a.h",
            f"circle: s/life(+s/state) s/use\n"
            f"  s/state is part of s/life: {root}/s/life.cpp:5: defines state of s/state.h\n"
            f"  s/life -> s/use: {root}/s/life.cpp:2: includes s/use.h\n"
            f"  s/use -> s/life: {root}/s/use.cpp:2: includes s/state.h",
            f"circle: t/draw t/front\n  t/draw -> t/front: {root}/t/draw.cpp:2: includes t/front.h\n"
            f"  t/front -> t/draw: {root}/t/front.cpp:2: includes t/draw.h\n"
            f"  t/front -> t/draw: {root}/t/front.cpp:3: includes t/draw.h",
            f"circle: u/api u/impl\n  u/api -> u/impl: {root}/u/impl.cpp:3: defines api_run of u/api.h\n"
            f"  u/impl -> u/api: {root}/u/impl.cpp:2: includes u/api.h",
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
        print(f"{len(problems)} circle(s) not declared on purpose", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
