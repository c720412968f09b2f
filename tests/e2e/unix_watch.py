#!/usr/bin/env python3
"""Files added to or removed from the directory of a `braxol --unix`
Makefile, under GNU make and BSD make (bmake): with nothing added or removed
make says nothing more; a new extra.c is named on standard error in one
line with the command that brings the Makefile up to date, and the build
goes on; a removed wordcnt.c is named before make's own error about it;
after a rerun that drops it, make clean leaves neither wordcnt nor
wordcnt.o.

    unix_watch.py BRAXOL

Exits 77 (skipped) when tmux, make, bmake or cc is not installed.
"""

import os
import shutil
import subprocess
import sys
import unittest

import braxol_tmux
from unix_make import ANSWERS, demo_files, snapshot

MAKES = ["make", "bmake"]
TAIL = " since this makefile was written; run braxol --unix to update it\n"
EXTRA_C = b'#include "mathops.h"\nlong twice(long x) { return add_all(&x, 1) * 2; }\n'
# make's own words when a rule's source is missing.
NO_RULE = {"make": "No rule to make target 'wordcnt.c'", "bmake": "don't know how to make wordcnt.c"}


class UnixWatch(unittest.TestCase):
    def braxol(self, files, answers):
        """braxol --unix on files, Enter on the panel and on each question in answers."""
        run = braxol_tmux.Run(files, args=["--unix"])
        self.addCleanup(run.close)
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        for name in answers:
            run.answer(f"INSTRUCTIONS FOR {name}", "Enter")
        run.answer("The MAKE rules", "Escape")
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.read("stderr"), "")
        return run

    def make(self, make, directory, *args, ok=True):
        """make's exit status, standard output and standard error."""
        env = {k: v for k, v in os.environ.items() if not k.startswith("MAKE")}
        done = subprocess.run([make, *args], cwd=directory, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=120)
        out, err = done.stdout.decode(), done.stderr.decode()
        if ok:
            self.assertEqual(done.returncode, 0, f"{make} {' '.join(args)}:\n{out}{err}")
        return done.returncode, out, err

    def test_nothing_changed_is_quiet_and_a_new_file_is_named_once(self):
        for make in MAKES:
            with self.subTest(make=make):
                d = self.braxol(demo_files(), ANSWERS).dir
                for args in ((), (), ("clean",), ("-n",)):
                    _, _, err = self.make(make, d, *args)
                    self.assertEqual(err, "", f"{make} {' '.join(args)}")
                with open(os.path.join(d, "extra.c"), "wb") as f:
                    f.write(EXTRA_C)
                _, out, err = self.make(make, d)
                self.assertEqual(err, "extra.c: new" + TAIL)
                self.assertIn("-o wordcnt ", out, "the build goes on")
                self.assertTrue(os.access(os.path.join(d, "calc"), os.X_OK))

    def test_a_removed_source_is_named_first_and_a_rerun_cleans_what_it_built(self):
        for make in MAKES:
            with self.subTest(make=make):
                d = self.braxol(demo_files(), ANSWERS).dir
                self.make(make, d)
                os.remove(os.path.join(d, "wordcnt.c"))
                status, _, err = self.make(make, d, ok=False)
                self.assertNotEqual(status, 0)
                self.assertTrue(err.startswith("wordcnt.c: gone" + TAIL), err)
                self.assertIn(NO_RULE[make], err)

                files = snapshot(d)
                rerun = self.braxol(files, [])  # every file left is one the record knows
                d = rerun.dir
                self.assertIn("\n# left \"wordcnt\"\n", rerun.output("Makefile").decode())
                _, _, err = self.make(make, d)
                self.assertEqual(err, "", "the new Makefile knows the directory")
                self.make(make, d, "clean")
                left = set(os.listdir(d))
                self.assertNotIn("wordcnt", left)
                self.assertNotIn("wordcnt.o", left)
                sources = {n for n in demo_files() if n != "wordcnt.c"}
                self.assertEqual(left, sources | {"Makefile", "Makefile.old", "compile_commands.json"})

                # What clean removed is forgotten by the next rerun.
                again = self.braxol(snapshot(d), [])
                self.assertNotIn("# left", again.output("Makefile").decode())


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: unix_watch.py BRAXOL")
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    for program in ("tmux", "cc", *MAKES):
        if shutil.which(program) is None:
            print(f"{program} is not installed: skipped")
            sys.exit(77)
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
