#!/usr/bin/env python3
"""The real program's command line with no terminal at all: standard input
and output are pipes and TERM is unset, so anything that reached for the
terminal would end with the no-terminal error instead.

    command_line.py BRAXOL VERSION
"""

import os
import subprocess
import sys
import tempfile
import unittest

BRAXOL = None
VERSION = None


def run(*args):
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "main.c"), "w") as f:
            f.write("int main(void) { return 0; }\n")
        env = {k: v for k, v in os.environ.items() if k != "TERM"}
        r = subprocess.run([BRAXOL, *args], cwd=tmp, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=10)
        left = sorted(os.listdir(tmp))
    return r.returncode, r.stdout.decode(), r.stderr.decode(), left


class CommandLine(unittest.TestCase):
    def test_help_and_version(self):
        for args in (["--help"], ["-h"]):
            status, out, err, left = run(*args)
            self.assertEqual((status, err, left), (0, "", ["main.c"]), args)
            self.assertTrue(out.startswith("Usage: braxol [OPTION]...\n"), out)
            self.assertIn("--version", out)
        for args in (["--version"], ["-V"]):
            self.assertEqual(run(*args), (0, f"braxol {VERSION}\n", "", ["main.c"]), args)

    def test_errors_are_one_line_and_status_2(self):
        cases = [(["--frobnicate"], "braxol: unknown option '--frobnicate'; try 'braxol --help'"),
                 (["."], "braxol: takes no directory or file arguments (got '.'); "
                         "run it in the directory that holds the sources"),
                 (["--", "-h"], "braxol: takes no directory or file arguments (got '-h'); "
                                "run it in the directory that holds the sources")]
        for args, line in cases:
            with self.subTest(args=args):
                self.assertEqual(run(*args), (2, "", line + "\n", ["main.c"]))

    def test_no_options_still_needs_a_terminal(self):
        status, out, err, left = run()
        self.assertEqual((status, out, left), (2, "", ["main.c"]))
        self.assertIn("BRAXOL needs an interactive terminal", err)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    BRAXOL = os.path.abspath(sys.argv.pop(1))
    VERSION = sys.argv.pop(1)
    unittest.main(verbosity=2)
