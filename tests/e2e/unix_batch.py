#!/usr/bin/env python3
"""braxol --unix --batch with no terminal anywhere: a session of its own
(setsid, so no controlling terminal), standard input from /dev/null, TERM
unset, standard output and error files. A first run, a rerun with a new
file, a Makefile braxol did not write, and --batch without --unix.

    unix_batch.py BRAXOL
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

BRAXOL = None

MAIN = '#include "util.h"\nint main(void) { return util(); }\n'
UTIL = '#include "util.h"\nint util(void) { return 0; }\n'


def lay(tmp, files):
    for name, text in files.items():
        with open(os.path.join(tmp, name), "w") as f:
            f.write(text)


def read(tmp, name):
    with open(os.path.join(tmp, name), "rb") as f:
        return f.read()


def batch(tmp, *args):
    """Runs braxol in tmp: its status, standard output and standard error."""
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    with open(os.devnull) as nothing, tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run([BRAXOL, *args], cwd=tmp, env=env, stdin=nothing, stdout=out, stderr=err,
                                start_new_session=True, timeout=30).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read().decode(), err.read().decode()


class Batch(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="braxol-batch-")
        self.addCleanup(shutil.rmtree, self.tmp)
        lay(self.tmp, {"main.c": MAIN, "util.c": UTIL, "util.h": "int util(void);\n"})

    def test_first_run_then_a_rerun_with_a_new_file(self):
        status, out, err = batch(self.tmp, "--unix", "--batch")
        self.assertEqual((status, out, err),
                         (0, "new main.c: program\nnew util.c: library\nMakefile\n",
                          "The MAKE rules have been placed in file Makefile.\n"))
        first = read(self.tmp, "Makefile")
        self.assertTrue(first.startswith(b"# written by braxol --unix: format "), first[:80])
        for make in ("make", "bmake"):
            with self.subTest(make=make):
                r = subprocess.run([make], cwd=self.tmp, capture_output=True, timeout=120)
                self.assertEqual(r.returncode, 0, r.stdout.decode() + r.stderr.decode())
                self.assertEqual(subprocess.run(["./main"], cwd=self.tmp).returncode, 0)
                subprocess.run([make, "clean"], cwd=self.tmp, capture_output=True, timeout=60)

        lay(self.tmp, {"tool.c": "int main(void) { return 0; }\n"})
        status, out, err = batch(self.tmp, "--unix", "--batch")
        self.assertEqual((status, out, err),
                         (0, "new tool.c: program\nMakefile\n",
                          "The MAKE rules in Makefile have been updated; the old ones are in Makefile.old.\n"))
        self.assertEqual(read(self.tmp, "Makefile.old"), first)
        self.assertIn(b'# file program "tool.c"\n', read(self.tmp, "Makefile"))

    def test_a_foreign_makefile_is_left_alone(self):
        lay(self.tmp, {"Makefile": "all:\n\techo mine\n"})
        status, out, err = batch(self.tmp, "--unix", "--batch")
        self.assertEqual(status, 0, err)
        self.assertEqual(out.splitlines()[-1], "Makefile.1")
        self.assertEqual(read(self.tmp, "Makefile"), b"all:\n\techo mine\n")
        self.assertTrue(read(self.tmp, "Makefile.1").startswith(b"# written by braxol --unix: format "))
        self.assertEqual(err.count("\n"), 1, err)
        self.assertIn("left alone", err)

    def test_no_sources_and_a_batch_without_unix(self):
        for name in ("main.c", "util.c", "util.h"):
            os.remove(os.path.join(self.tmp, name))
        lay(self.tmp, {"notes.txt": "no sources\n"})
        self.assertEqual(batch(self.tmp, "--unix", "--batch"), (94, "", "No C files were found\n"))
        self.assertEqual(batch(self.tmp, "--batch"),
                         (2, "", "braxol: --batch works with --unix only; try 'braxol --help'\n"))
        self.assertEqual(os.listdir(self.tmp), ["notes.txt"])

    def test_a_signal_takes_the_unfinished_makefile_with_it(self):
        # Enough sources that the run is still reading them when its
        # temporary makefile is seen; a run that ends first is tried again.
        lay(self.tmp, {f"f{i:04}.c": f'#include "util.h"\nint f{i}(void) {{ return 0; }}\n' for i in range(3000)})
        env = {k: v for k, v in os.environ.items() if k != "TERM"}
        for _ in range(5):
            p = subprocess.Popen([BRAXOL, "--unix", "--batch"], cwd=self.tmp, env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            while p.poll() is None:
                if any(n.startswith(".braxol-") for n in os.listdir(self.tmp)):
                    p.send_signal(signal.SIGTERM)
                    break
            if p.wait(timeout=30) != 0:
                break
            for name in ("Makefile", "Makefile.old", "compile_commands.json"):
                if os.path.exists(os.path.join(self.tmp, name)):
                    os.remove(os.path.join(self.tmp, name))
        self.assertEqual(p.returncode, -signal.SIGTERM)
        self.assertEqual([n for n in os.listdir(self.tmp) if not n.endswith((".c", ".h"))], [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BRAXOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
