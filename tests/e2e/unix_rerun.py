#!/usr/bin/env python3
"""Reruns of `braxol --unix` in tmux, then make and cc: a second run on the
demo starts from the first run's settings and answers, asks only about a
new source, keeps the first Makefile as Makefile.old and builds the new
source in; an unchanged rerun takes Esc, Enter, Esc, Esc and writes the
same rules; --ask-all asks every file again; a Makefile from
elsewhere and one edited by hand are never written over (Makefile.1 and the
message with make -f); QUIT, SIGTERM during the questions and a full disk
on a rerun leave the old Makefile byte for byte and no temporary file.

    unix_rerun.py BRAXOL

Exits 77 (skipped) when tmux, make or cc is not installed.
"""

import os
import re
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

import braxol_tmux
from unix_make import ANSWERS, demo_files, snapshot

EXTRA_C = b'#include "mathops.h"\nlong twice(long x) { return add_all(&x, 1) * 2; }\n'


def box_text(screen):
    """The words of the message box on the screen, its lines joined."""
    lines = re.findall(r"│([^│║]*)║", screen)
    return " ".join(" ".join(lines).split())


def temporary_files(directory):
    return [n for n in os.listdir(directory) if n.startswith(".braxol-")]


def rules(makefile):
    """A Makefile without its first line (the checksum), its date line and the
    checksum of compile_commands.json (which names the directory, new for
    each run here)."""
    lines = makefile.split(b"\n")[1:]
    return [line for line in lines if not (line.startswith(b"#-------------------> ") and b"BRAXOL" not in line)
            and b"braxol wrote it with crc32 " not in line]


class UnixRerun(unittest.TestCase):
    def start(self, files, braxol=None, args=("--unix",)):
        saved = braxol_tmux.BRAXOL
        if braxol is not None:
            braxol_tmux.BRAXOL = braxol
        try:
            run = braxol_tmux.Run(files, args=list(args))
        finally:
            braxol_tmux.BRAXOL = saved
        self.addCleanup(run.close)
        return run

    def wrapper(self, *lines):
        """A script that runs braxol after the shell lines given (exec keeps its pid)."""
        home = tempfile.mkdtemp(prefix="braxol-wrap-")
        self.addCleanup(shutil.rmtree, home, True)
        path = os.path.join(home, "braxol")
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + "".join(line + "\n" for line in lines) +
                    f'exec {shlex.quote(braxol_tmux.BRAXOL)} "$@"\n')
        os.chmod(path, stat.S_IRWXU)
        return path, home

    def make(self, directory, *args):
        done = subprocess.run(["make", *args], cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=120, env={k: v for k, v in os.environ.items() if not k.startswith("MAKE")})
        self.assertEqual(done.returncode, 0, done.stdout.decode())
        return done.stdout.decode()

    def first_run(self, files=None):
        """The demo answered as README says, OBJ OPTIONS and LINK COMMAND SUFFIX edited."""
        run = self.start(files if files is not None else demo_files())
        run.answer("MAKE INFORMATION PANEL", "Down", "End")
        run.send("-l", " -DRERUN=1")
        run.send("Down", "Down", "End")
        run.send("-l", " -lc")
        run.answer("-lm -lc", "Escape")
        run.answer("SELECT ONE", "Enter")
        for name in ANSWERS:  # each starts on its first answer, as README says
            run.answer(f"INSTRUCTIONS FOR {name}", "Enter")
        run.answer("The MAKE rules", "Escape")
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)
        return run

    def project_after(self, run, extra=None):
        """The files of run's directory, as a new run's starting files."""
        files = snapshot(run.dir)
        files.update(extra or {})
        return files

    def test_rerun_starts_from_the_last_run_and_keeps_its_makefile(self):
        first = self.first_run()
        files = self.project_after(first, {"extra.c": EXTRA_C})
        old = files["Makefile"]

        run = self.start(files)
        shown = run.answer(("MAKE INFORMATION PANEL", "-c -O2 -Wall -DRERUN=1"), "Escape")
        self.assertIn("-lm -lc", shown)
        run.answer("SELECT ONE", "Enter")
        # The new source alone is asked; the others keep their answers.
        run.answer("INSTRUCTIONS FOR extra.c", "Enter")
        run.answer(("The MAKE rules", "Makefile.old"), "Escape")
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.read("stderr"), "")

        d = run.dir
        self.assertEqual(run.output("Makefile.old"), old)
        self.assertNotIn("Makefile.1", os.listdir(d))
        self.assertEqual(temporary_files(d), [])
        new = run.output("Makefile").decode()
        self.assertIn("\nall: calc wordcnt\n", new)
        self.assertIn("\nOBJ_OPTIONS      = -c -O2 -Wall -DRERUN=1\n", new)
        self.assertIn("\nLINK_SUFFIX      = -lm -lc\n", new)
        self.assertRegex(new, r"\n\$\(PROJECT_LIBRARY\): extra\.o mathops\.o report\.o strutil\.o\n")
        built = self.make(d)
        self.assertRegex(built, r"-DRERUN=1 -MMD -MP +-o extra\.o extra\.c")
        members = subprocess.run(["ar", "t", "libproject.a"], cwd=d, stdout=subprocess.PIPE, check=True)
        self.assertIn(b"extra.o", members.stdout.split())

    def test_an_unchanged_rerun_takes_four_keys_and_writes_the_same_rules(self):
        first = self.first_run()
        files = self.project_after(first)
        run = self.start(files)
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        # No question: the final message comes next, then the viewer.
        shown = run.answer("The MAKE rules", "Escape")
        self.assertNotIn("INSTRUCTIONS FOR", shown)
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.read("stderr"), "")
        self.assertEqual(rules(run.output("Makefile")), rules(files["Makefile"]))
        self.assertEqual(temporary_files(run.dir), [])

    def test_ask_all_asks_every_file_again(self):
        first = self.first_run()
        files = self.project_after(first, {"extra.c": EXTRA_C})
        run = self.start(files, args=("--unix", "--ask-all"))
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        for name in ["calc.c", "extra.c", "mathops.c", "report.c", "strutil.c", "wordcnt.c"]:
            run.answer(f"INSTRUCTIONS FOR {name}", "Enter")
        run.answer(("The MAKE rules", "Makefile.old"), "Escape")
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)
        new = run.output("Makefile").decode()
        self.assertIn("\nall: calc wordcnt\n", new)
        self.assertRegex(new, r"\n\$\(PROJECT_LIBRARY\): extra\.o mathops\.o report\.o strutil\.o\n")

    def assert_left_alone(self, files, reason, compdb_left=False):
        run = self.start(files)
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        for name in ANSWERS:  # each starts on its first answer, as README says
            run.answer(f"INSTRUCTIONS FOR {name}", "Enter")
        if compdb_left:  # the first run's, which no makefile of braxol's vouches for now
            shown = run.answer("compile_commands.json is not the one", "Escape")
            self.assertIn("compile_commands.json is not the one braxol wrote and is left alone", box_text(shown))
        shown = run.answer(("Makefile.1: run", "make -f Makefile.1"), "Escape")
        self.assertEqual(box_text(shown), reason + " Started from the built-in settings. The MAKE rules are in"
                         " Makefile.1: run make -f Makefile.1 Press ESC")
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.output("Makefile"), files["Makefile"])
        self.assertNotIn("Makefile.old", os.listdir(run.dir))
        self.assertEqual(temporary_files(run.dir), [])
        if compdb_left:
            self.assertEqual(run.output("compile_commands.json"), files["compile_commands.json"])
        self.make(run.dir, "-f", "Makefile.1")
        self.assertTrue(os.access(os.path.join(run.dir, "calc"), os.X_OK))

    def test_a_makefile_from_elsewhere_is_never_written_over(self):
        files = demo_files()
        files["Makefile"] = b"all:\n\t@echo the project's own\n"
        self.assert_left_alone(files, "Makefile is not from braxol --unix and is left alone.")

    def test_a_makefile_edited_by_hand_is_never_written_over(self):
        first = self.first_run()
        files = self.project_after(first)
        # In the macro block and in the record alike: no record to trust.
        files["Makefile"] = files["Makefile"].replace(b"-DRERUN=1", b"-DRERUN=2")
        self.assert_left_alone(files, "Makefile is edited by hand and is left alone.", True)

    def rerun_files(self):
        first = self.first_run()
        return self.project_after(first, {"extra.c": EXTRA_C})

    def assert_old_kept(self, run, files):
        self.assertEqual(run.output("Makefile"), files["Makefile"])
        self.assertEqual(temporary_files(run.dir), [])
        left = set(os.listdir(run.dir)) - set(files)
        self.assertEqual(left, set(), "nothing new in the directory")

    def test_quit_on_a_rerun_leaves_the_old_makefile(self):
        files = self.rerun_files()
        run = self.start(files)
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("QUIT BRAXOL", "End", "Enter")
        self.assertEqual(run.finish(), 0)
        self.assert_old_kept(run, files)

    def test_sigterm_during_the_questions_leaves_the_old_makefile(self):
        files = self.rerun_files()
        braxol, home = self.wrapper('echo $$ > "$0.pid"')
        run = self.start(files, braxol)
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        run.wait_for("INSTRUCTIONS FOR extra.c")
        self.assertEqual(len(temporary_files(run.dir)), 1, "the new makefile is under its temporary name")
        with open(braxol + ".pid") as f:
            os.kill(int(f.read()), signal.SIGTERM)
        self.assertEqual(run.finish(), 128 + signal.SIGTERM)
        self.assert_old_kept(run, files)
        self.assertEqual(run.read("stty.before"), run.read("stty.after"))

    def test_a_full_disk_on_a_rerun_leaves_the_old_makefile(self):
        files = self.rerun_files()
        # Files may grow to 2 KiB: the new makefile's write fails as on a
        # full disk (EFBIG), and the signal that comes with it does not end
        # the run.
        braxol, _ = self.wrapper("ulimit -f 2")
        run = self.start(files, braxol)
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        run.answer("INSTRUCTIONS FOR extra.c", "Enter")
        run.answer(("WRITE ERROR on", "Makefile"), "Escape")
        self.assertEqual(run.finish(), 95)
        self.assertEqual(run.read("stderr"), "WRITE ERROR on Makefile: it is left as it was (File too large).\n")
        self.assert_old_kept(run, files)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: unix_rerun.py BRAXOL")
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    for tool in ("tmux", "make", "cc", "ar"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: skipped")
            sys.exit(77)
    unittest.main()


if __name__ == "__main__":
    main()
