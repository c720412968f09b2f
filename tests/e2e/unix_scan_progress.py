#!/usr/bin/env python3
"""The braxol --unix scan has no pauses of its own: on a project of 300
sources and 75 headers in tmux, the first question comes within seconds of
the panel (the DOS format's 80 ms of animation a file would take 30 s), the
one "Scanning" pop-up says how far the scan is, and its frame is drawn as
often as on a project of three files.

    unix_scan_progress.py BRAXOL

Exits 77 (skipped) when tmux is not installed.
"""

import os
import shutil
import sys
import time
import unittest

import braxol_tmux
from scan_popup import progress_shown

CORNER = "\u250c".encode()  # the top-left corner of the pop-up's shadow frame


def project(sources):
    headers = max(1, sources // 4)
    files = {}
    for i in range(headers):
        files[f"h{i:03d}.h"] = b"int g%d(int);\n" % i
    for i in range(sources):
        files[f"s{i:03d}.c"] = b'#include "h%03d.h"\nint f%d(void) { return g%d(1); }\n' % (
            i % headers, i, i % headers)
    return files


class UnixScanProgress(unittest.TestCase):
    def scan(self, files):
        """The seconds from ACCEPT THIS to the first question, and the bytes
        written to the pane up to it."""
        run = braxol_tmux.Run(files, args=["--unix"])
        self.addCleanup(run.close)
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.wait_for("SELECT ONE")
        start = time.monotonic()
        run.send("Enter")  # ACCEPT THIS
        run.wait_for("INSTRUCTIONS FOR", timeout=60)
        took = time.monotonic() - start
        output = run.until(lambda: b"INSTRUCTIONS FOR" in (out := run.pane_output()) and out,
                           "the first question in the bytes written")
        return took, output[:output.index(b"INSTRUCTIONS FOR")]

    def test_many_files_scan_at_once_under_one_pop_up_saying_how_far(self):
        files = project(300)
        names = sorted(files)
        took, output = self.scan(files)
        self.assertLess(took, 5.0)
        shown = progress_shown(output, names)
        self.assertEqual(shown[:1], [(names[0], 1, len(names))])
        for name, k, n in shown:
            self.assertEqual((name, n), (names[k - 1], len(names)))

        _, few = self.scan(project(3))
        # A present may fall between two steps of an animation, never add one.
        self.assertLessEqual(output.count(CORNER), few.count(CORNER) + 2)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: unix_scan_progress.py BRAXOL")
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        sys.exit(77)
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
