#!/usr/bin/env python3
"""README's three screens against BRAXOL itself. The pictures kept beside this
script (panel.txt, select_one.txt, question.txt) must stand in README.md
verbatim, each as a code block of its own, and each must be what tmux shows
at its point of a run on the bundled demo project, so that README and the
program cannot drift apart.

    readme_screens.py BRAXOL

Rows are compared with their trailing blanks dropped (capture-pane drops them
too). The README check runs everywhere; the run is skipped without tmux.
"""

import os
import shutil
import sys
import time
import unittest

import braxol_tmux

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DEMO = os.path.join(ROOT, "examples", "demo")

# Each picture, the screen row its first line is on, and whether it is a
# whole screen (the rows below it are blank) or a part of one (only its own
# rows are compared).
PICTURES = {
    "panel.txt": (0, True),
    "select_one.txt": (13, False),
    "question.txt": (0, True),
}
ROWS = 25


def picture(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return f.read()


def expected_rows(name):
    """The rows the picture expects, by screen row."""
    first, whole = PICTURES[name]
    lines = picture(name).rstrip("\n").split("\n")
    rows = {first + i: line.rstrip() for i, line in enumerate(lines)}
    if whole:
        for r in range(first + len(lines), ROWS):
            rows[r] = ""
    return rows


def differences(name, screen):
    """The rows of screen (capture-pane text) that differ from the picture."""
    shown = [line.rstrip() for line in screen.split("\n")]
    shown += [""] * (ROWS - len(shown))
    return [r for r, want in expected_rows(name).items() if shown[r] != want]


def both_screens(name, screen):
    want = expected_rows(name)
    wrong = set(differences(name, screen))
    shown = screen.split("\n")
    out = [f"{name} differs from the screen (rows marked >)", "Expected:"]
    for r in sorted(want):
        out.append(f"{'>' if r in wrong else ' '}{r:3}|{want[r]}")
    out.append("Actual:")
    for r, line in enumerate(shown[:ROWS]):
        out.append(f"{'>' if r in wrong else ' '}{r:3}|{line.rstrip()}")
    return "\n".join(out)


class ReadmeScreens(unittest.TestCase):
    def test_readme_shows_each_picture_verbatim(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        for name in PICTURES:
            with self.subTest(name):
                self.assertTrue("\n```\n" + picture(name) + "```\n" in readme,
                                f"README.md does not show tests/e2e/{name} verbatim as a code block")

    def wait_for_picture(self, run, name, timeout=15):
        deadline = time.monotonic() + timeout
        screen = run.screen()
        while differences(name, screen) and time.monotonic() < deadline:
            time.sleep(0.05)
            screen = run.screen()
        if differences(name, screen):
            self.fail(both_screens(name, screen))

    @unittest.skipIf(shutil.which("tmux") is None, "tmux is not installed")
    def test_the_program_shows_the_pictures(self):
        files = {}
        for entry in sorted(os.listdir(DEMO)):
            with open(os.path.join(DEMO, entry), "rb") as f:
                files[entry] = f.read()
        run = braxol_tmux.Run(files)
        self.addCleanup(run.close)
        self.wait_for_picture(run, "panel.txt")
        run.send("Escape")
        self.wait_for_picture(run, "select_one.txt")
        run.send("Enter")  # ACCEPT THIS
        self.wait_for_picture(run, "question.txt")


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: readme_screens.py BRAXOL")
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
