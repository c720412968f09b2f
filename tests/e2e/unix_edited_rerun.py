#!/usr/bin/env python3
"""Reruns of `braxol --unix` in tmux beside a Makefile edited by hand (one
comment line added): the first starts from the record the Makefile keeps,
asks nothing and writes Makefile.1, which GNU make and bmake build from; the
next starts from Makefile.1 and replaces it, Makefile.1.old kept, with no
Makefile.2. The edited Makefile stays byte for byte throughout.

    unix_edited_rerun.py BRAXOL

Exits 77 (skipped) when tmux, make, bmake or cc is not installed.
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

import braxol_tmux
from unix_make import ANSWERS, demo_files, snapshot

EXTRA_C = b'#include "mathops.h"\nlong twice(long x) { return add_all(&x, 1) * 2; }\n'
LEFT_ALONE = "Makefile is edited by hand and is left alone."


def box_text(screen):
    """The words of the message box on the screen, its lines joined."""
    lines = re.findall(r"│([^│║]*)║", screen)
    return " ".join(" ".join(lines).split())


class UnixEditedRerun(unittest.TestCase):
    def start(self, files):
        run = braxol_tmux.Run(files, args=["--unix"])
        self.addCleanup(run.close)
        return run

    def make(self, make, directory, *args):
        done = subprocess.run([make, *args], cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=120, env={k: v for k, v in os.environ.items() if not k.startswith("MAKE")})
        self.assertEqual(done.returncode, 0, done.stdout.decode())

    def first_run(self):
        """The demo answered as README says, OBJ OPTIONS edited."""
        run = self.start(demo_files())
        run.answer("MAKE INFORMATION PANEL", "Down", "End")
        run.send("-l", " -DEDITED=1")
        run.answer("-DEDITED=1", "Escape")
        run.answer("SELECT ONE", "Enter")
        for name in ANSWERS:
            run.answer(f"INSTRUCTIONS FOR {name}", "Enter")
        run.answer("The MAKE rules", "Escape")
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)
        return run

    def rerun(self, files, asked=()):
        run = self.start(files)
        run.answer(("MAKE INFORMATION PANEL", "-c -O2 -Wall -DEDITED=1"), "Escape")
        run.answer("SELECT ONE", "Enter")
        for name in asked:
            run.answer(f"INSTRUCTIONS FOR {name}", "Enter")
        if "compile_commands.json" in files:  # the first run's, which no makefile of braxol's vouches for now
            run.answer("compile_commands.json is not the one", "Escape")
        shown = run.answer(("run", "make -f Makefile.1"), "Escape")
        self.assertNotIn("INSTRUCTIONS FOR", shown)
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.read("stderr"), "")
        return run, box_text(shown)

    def test_an_edited_makefile_lends_its_record_then_makefile_1_is_replaced(self):
        files = snapshot(self.first_run().dir)
        files["Makefile"] = files["Makefile"].replace(b"\n\n", b"\n\n# built on the CI box too\n", 1)
        edited = files["Makefile"]

        run, message = self.rerun(files)
        self.assertEqual(message, LEFT_ALONE + " Started from the record kept in Makefile. The MAKE rules are in"
                         " Makefile.1: run make -f Makefile.1 Press ESC")
        self.assertEqual(run.output("Makefile"), edited)
        one = run.output("Makefile.1")
        self.assertIn(b"\nOBJ_OPTIONS      = -c -O2 -Wall -DEDITED=1\n", one)
        for make in ("make", "bmake"):
            with self.subTest(make=make):
                self.make(make, run.dir, "-f", "Makefile.1")
                self.assertTrue(os.access(os.path.join(run.dir, "calc"), os.X_OK))
                self.make(make, run.dir, "-f", "Makefile.1", "clean")

        files = snapshot(run.dir)
        files["extra.c"] = EXTRA_C
        run, message = self.rerun(files, asked=["extra.c"])
        self.assertEqual(message, LEFT_ALONE + " Started from the record of Makefile.1, which is updated: run make"
                         " -f Makefile.1 Press ESC")
        self.assertEqual(run.output("Makefile"), edited)
        self.assertEqual(run.output("Makefile.1.old"), one)
        self.assertNotIn("Makefile.2", os.listdir(run.dir))
        self.assertRegex(run.output("Makefile.1").decode(), r"\n\$\(PROJECT_LIBRARY\): extra\.o ")


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: unix_edited_rerun.py BRAXOL")
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    for tool in ("tmux", "make", "bmake", "cc", "ar"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: skipped")
            sys.exit(77)
    unittest.main()


if __name__ == "__main__":
    main()
