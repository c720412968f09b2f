#!/usr/bin/env python3
"""Two braxol --unix runs in one directory, in tmux as two users would start
them: the second ends at once with status 93 and its reason, and changes
nothing; the first goes on and writes the Makefile.

    unix_lock.py BRAXOL

Exits 77 (skipped) when tmux is not installed.
"""

import os
import shlex
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import braxol_tmux  # noqa: E402
from tmux_session import TmuxSession  # noqa: E402

SOURCES = {"main.c": b"int main(void) { return 0; }\n"}


class UnixLock(unittest.TestCase):
    def test_a_second_run_in_the_directory_ends_with_93_and_changes_nothing(self):
        first = braxol_tmux.Run(SOURCES, args=("--unix",))
        self.addCleanup(first.close)
        first.wait_for("MAKE INFORMATION PANEL")

        second = TmuxSession(prefix="braxol-second-")
        self.addCleanup(second.close)
        h = shlex.quote(second.home)
        second.start(f"{shlex.quote(braxol_tmux.BRAXOL)} --unix 2> {h}/stderr; echo $? > {h}/status.tmp; "
                     f"mv {h}/status.tmp {h}/status", cwd=first.dir)
        second.wait_for("Another braxol", "Press ESC")
        second.send("Escape")
        status = second.path("status")
        second.until(lambda: os.path.exists(status), "the second run to end")
        with open(status) as f:
            self.assertEqual(int(f.read()), 93)
        with open(second.path("stderr")) as f:
            self.assertIn("Another braxol --unix is working in this directory.", f.read())
        self.assertEqual(sorted(os.listdir(first.dir)), ["main.c"], "the second run changed nothing")

        first.answer("MAKE INFORMATION PANEL", "Escape")
        first.answer("SELECT ONE", "Enter")
        first.answer("INSTRUCTIONS FOR main.c", "Enter")
        first.answer("placed in file", "Escape")
        first.send("Escape")
        self.assertEqual(first.finish(), 0)
        self.assertIn(b"\nmain: main.o\n", first.output("Makefile"))


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: unix_lock.py BRAXOL")
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        sys.exit(77)
    unittest.main()


if __name__ == "__main__":
    main()
