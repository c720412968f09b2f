#!/usr/bin/env python3
"""Test programs of a `braxol --unix` Makefile, under GNU make and BSD make
(bmake), with gcc and clang: the question offers COMPILE INTO A TEST PROGRAM
before IGNORE THIS FILE and starts on it for a file named as a test that
defines main; make builds no test and install installs none; make check (also
with -j) builds them, runs each in the order of its name with its name
printed, and when one exits non-zero names it, runs none after it and ends
non-zero; make clean removes them.

    unix_check.py BRAXOL

Exits 77 (skipped) when tmux, make, bmake, gcc or clang is not installed.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import braxol_tmux
from tmux_session import parse_cells

MAKES = ("make", "bmake")
COMPILERS = ("gcc", "clang")
TESTS = ["flaky_test", "test_add", "zz-test"]  # in the order check runs them

ITEMS = ["COMPILE INTO THE PROJECT LIBRARY", "COMPILE INTO AN EXE FILE", "VIEW THIS FILE",
         "COMPILE INTO A TEST PROGRAM", "IGNORE THIS FILE"]

FILES = {
    "util.c": b"int add(int a, int b) { return a + b; }\n",
    "main.c": b'#include <stdio.h>\nint add(int, int);\nint main(void) { printf("%d\\n", add(2, 3)); return 0; }\n',
    # Fails while a file named fail is in the directory it runs from.
    "flaky_test.c": b'#include <stdio.h>\n#include <unistd.h>\n'
                    b'int main(void) { if (access("fail", F_OK) == 0) { puts("told to fail"); return 3; }\n'
                    b'  puts("flaky passed"); return 0; }\n',
    "test_add.c": b'#include <stdio.h>\nint add(int, int);\n'
                  b'int main(void) { puts("add passed"); return add(2, 2) == 4 ? 0 : 1; }\n',
    # Leaves a mark, to show that it ran.
    "zz-test.c": b'#include <stdio.h>\nint main(void) { FILE *f = fopen("zz.ran", "w"); return f ? 0 : 1; }\n',
}


def highlighted(run):
    """The item lit on the question shown."""
    rows = parse_cells(run.screen(escapes=True).split("\n"))
    looks = {}
    for row in rows:
        text = "".join(c for c, _, _ in row)
        for item in ITEMS:
            at = text.find(item)
            if at >= 0:
                looks[item] = row[at][1]
    lit = [item for item in looks if list(looks.values()).count(looks[item]) == 1]
    return lit[0] if len(looks) == len(ITEMS) and len(lit) == 1 else None


class UnixCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        run = braxol_tmux.Run(FILES, args=["--unix"])
        try:
            run.answer("MAKE INFORMATION PANEL", "Escape")
            run.answer("SELECT ONE", "Enter")
            cls.started = {}
            for name in sorted(FILES):
                run.wait_for(f"INSTRUCTIONS FOR {name}", *ITEMS)
                cls.started[name] = run.until(lambda: highlighted(run), f"the lit item for {name}")
                run.send("Enter")
            run.answer("The MAKE rules", "Escape")
            run.answer("make file by BRAXOL", "Escape")
            assert run.finish() == 0, "braxol --unix"
            cls.makefile = run.output("Makefile")
        finally:
            run.close()

    def project(self):
        """A fresh copy of the sources with braxol's Makefile."""
        d = tempfile.mkdtemp(prefix="braxol-check-")
        self.addCleanup(shutil.rmtree, d, True)
        for name, data in dict(FILES, Makefile=self.makefile).items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
        return d

    def make(self, tool, d, *args):
        """tool's status, standard output and standard error in d, in an
        environment free of make's own variables and the flag variables."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("MAKE") and k not in ("CC", "CFLAGS", "CPPFLAGS", "LDFLAGS", "LDLIBS")}
        done = subprocess.run([tool, *args], cwd=d, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=120)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def ran(self, out):
        """The tests check named, in order: the lines that are a test's name."""
        return [line for line in out.splitlines() if line in TESTS]

    def test_the_question_starts_on_the_guess(self):
        self.assertEqual(self.started, {
            "flaky_test.c": "COMPILE INTO A TEST PROGRAM", "main.c": "COMPILE INTO AN EXE FILE",
            "test_add.c": "COMPILE INTO A TEST PROGRAM", "util.c": "COMPILE INTO THE PROJECT LIBRARY",
            "zz-test.c": "COMPILE INTO A TEST PROGRAM"})
        for name in ("flaky_test.c", "test_add.c", "zz-test.c"):
            self.assertIn(f'# file test "{name}"\n'.encode(), self.makefile)

    def test_check_passes_then_stops_at_the_first_failure(self):
        for tool in MAKES:
            for cc in COMPILERS:
                with self.subTest(make=tool, cc=cc):
                    d = self.project()
                    before = sorted(os.listdir(d))
                    status, out, err = self.make(tool, d, f"CC={cc}")
                    self.assertEqual(status, 0, out + err)
                    self.assertTrue(os.path.exists(os.path.join(d, "main")))
                    for test in TESTS:
                        self.assertFalse(os.path.exists(os.path.join(d, test)), f"all built {test}")
                    # prefix, not DESTDIR, which Debian's bmake also adds to CFLAGS.
                    dest = os.path.join(d, "dest")
                    status, out, err = self.make(tool, d, f"CC={cc}", f"prefix={dest}", "install")
                    self.assertEqual(status, 0, out + err)
                    self.assertEqual(os.listdir(os.path.join(dest, "bin")), ["main"])
                    shutil.rmtree(dest)

                    status, out, err = self.make(tool, d, f"CC={cc}", "check")
                    self.assertEqual((status, err), (0, ""), out)
                    self.assertEqual(self.ran(out), TESTS, out)
                    self.assertLess(out.index("flaky_test\nflaky passed\n"), out.index("test_add\nadd passed\n"))
                    self.assertTrue(os.path.exists(os.path.join(d, "zz.ran")))
                    os.remove(os.path.join(d, "zz.ran"))
                    status, out, err = self.make(tool, d, "-j4", f"CC={cc}", "check")
                    self.assertEqual((status, self.ran(out)), (0, TESTS), out + err)
                    os.remove(os.path.join(d, "zz.ran"))

                    open(os.path.join(d, "fail"), "w").close()
                    status, out, err = self.make(tool, d, f"CC={cc}", "check")
                    self.assertNotEqual(status, 0, out + err)
                    self.assertEqual(self.ran(out), ["flaky_test"], out)
                    self.assertIn("told to fail", out)
                    self.assertIn("flaky_test failed (status 3)\n", err)
                    self.assertFalse(os.path.exists(os.path.join(d, "zz.ran")), "a test after the failure ran")
                    os.remove(os.path.join(d, "fail"))

                    status, out, err = self.make(tool, d, "clean")
                    self.assertEqual(status, 0, out + err)
                    self.assertEqual(sorted(os.listdir(d)), before)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: unix_check.py BRAXOL")
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    for tool in ("tmux", *MAKES, *COMPILERS, "ar"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: skipped")
            sys.exit(77)
    unittest.main()


if __name__ == "__main__":
    main()
