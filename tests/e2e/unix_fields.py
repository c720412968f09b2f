#!/usr/bin/env python3
"""`braxol --unix` takes settings longer than the panel's 40 slots: an OBJ
OPTIONS of 255 characters typed in full in tmux reaches the Makefile whole,
the 256th key rings the bell and changes nothing, and the cursor stays in the
field on the screen all the while, at 80x25 and at 80x24.

    unix_fields.py BRAXOL

Exits 77 (skipped) when tmux is not installed.
"""

import os
import shutil
import sys
import time
import unittest

import braxol_tmux

DEFAULT_OBJ = "-c -O2 -Wall"
FIELD_ROW = 6  # OBJ OPTIONS, on the panel's 80 x 25 screen
FIELD_LEFT, FIELD_RIGHT = 34, 73


def long_options():
    """DEFAULT_OBJ and then macros, 255 characters in all."""
    text = DEFAULT_OBJ
    n = 0
    while len(text) < 255:
        n += 1
        text += f" -DFLAG{n}=1"
    return text[:255]


class UnixFields(unittest.TestCase):
    def cursor(self, run):
        x, y = run.display("#{cursor_x} #{cursor_y}").split()
        return int(y), int(x)

    def bells(self, run):
        return run.pane_output().count(b"\x07")

    def check_size(self, height):
        run = braxol_tmux.Run({"a.c": b"int main(void) { return 0; }\n"}, height=height, args=["--unix"])
        self.addCleanup(run.close)
        run.wait_for("MAKE INFORMATION PANEL", "OBJ OPTIONS:                  " + DEFAULT_OBJ)
        run.send("Down", "End")
        wanted = long_options()
        rest = wanted[len(DEFAULT_OBJ):]
        for start in range(0, len(rest), 20):
            run.send("-l", rest[start:start + 20])
            time.sleep(0.05)
            # The screen follows the keys; the cursor is on one of the field's slots.
            deadline = time.monotonic() + 10
            while self.cursor(run) == (FIELD_ROW, FIELD_RIGHT + 1) and time.monotonic() < deadline:
                time.sleep(0.02)
            row, col = self.cursor(run)
            self.assertEqual(row, FIELD_ROW)
            self.assertTrue(FIELD_LEFT <= col <= FIELD_RIGHT, col)
        run.wait_for(wanted[-30:])
        before = self.bells(run)
        run.send("-l", "Z")
        deadline = time.monotonic() + 10
        while self.bells(run) == before and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(self.bells(run), before + 1, "the 256th key rings the bell once")
        self.assertNotIn("Z", run.screen().splitlines()[FIELD_ROW])
        run.send("Escape")
        run.answer("SELECT ONE", "Enter")
        run.answer("INSTRUCTIONS FOR", "Enter")  # a.c defines main: the program is highlighted
        # The message that names the makefile, then the viewer.
        deadline = time.monotonic() + 30
        while not os.path.exists(os.path.join(run.home, "status")) and time.monotonic() < deadline:
            run.send("Escape")
            time.sleep(0.3)
        self.assertEqual(run.finish(), 0)
        makefile = run.output("Makefile").decode()
        self.assertIn("\nOBJ_OPTIONS      = " + wanted + "\n", makefile)

    def test_255_characters_at_80x25(self):
        self.check_size(25)

    def test_255_characters_at_80x24(self):
        self.check_size(24)


if __name__ == "__main__":
    if not shutil.which("tmux"):
        print("tmux not installed")
        sys.exit(77)
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
