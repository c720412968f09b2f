#!/usr/bin/env python3
"""The "Scanning" pop-up reaches the terminal: BRAXOL on a copy of the
bundled demo in tmux, both formats, the panel accepted, and the bytes it
wrote to the pane up to the first question hold the DOS scan's pop-up text
for every file it reads, in the order it reads them, and the Unix scan's one
pop-up saying how far it is.

    scan_popup.py BRAXOL

Exits 77 (skipped) when tmux is not installed.
"""

import os
import re
import shutil
import sys
import unittest

import braxol_tmux

DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "demo")
FIRST_QUESTION = b"INSTRUCTIONS FOR"


def demo_sources():
    """The demo's C files and headers (a makefile a run there left aside), by name."""
    return sorted(n for n in os.listdir(DEMO) if n.lower().endswith((".c", ".h")))


def demo_files():
    files = {}
    for name in demo_sources():
        with open(os.path.join(DEMO, name), "rb") as f:
            files[name] = f.read()
    return files


def popups_shown(output, names):
    """Which of names the bytes show in a "Scanning NAME" text, in the order
    shown; the terminal may be told to move the cursor over a cell that
    already holds the right character."""
    move = rb"(?:\x1b\[[0-9;]*[A-Za-z])*"
    pattern = rb"Scanning" + move + rb" ?" + move + \
        rb"(" + b"|".join(re.escape(n.encode()) for n in sorted(names, key=len, reverse=True)) + rb")"
    return [m.group(1).decode() for m in re.finditer(pattern, output)]


def progress_shown(output, names):
    """The "Scanning NAME (k of n)" texts the bytes show, as (NAME, k, n), in
    the order shown; cursor moves are passed over."""
    plain = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", output)
    pattern = rb"Scanning ?(" + b"|".join(re.escape(n.encode()) for n in sorted(names, key=len, reverse=True)) + \
        rb") ?\((\d+) ?of ?(\d+)\)"
    return [(m.group(1).decode(), int(m.group(2)), int(m.group(3))) for m in re.finditer(pattern, plain)]


class ScanPopup(unittest.TestCase):
    def scan_output(self, args):
        """What BRAXOL wrote to the terminal from its start to the first question."""
        run = braxol_tmux.Run(demo_files(), args=args)
        self.addCleanup(run.close)
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")  # ACCEPT THIS
        run.wait_for("INSTRUCTIONS FOR")
        # tmux and cat pass the bytes on after the screen has them.
        output = run.until(lambda: FIRST_QUESTION in (out := run.pane_output()) and out,
                           "the first question in the bytes written")
        return output[:output.index(FIRST_QUESTION)]

    def test_dos_scan_shows_each_file_read_in_upper_case(self):
        # The scan reads each file not yet named by one read before it: CALC.C
        # comes first and names every header, so the five C files.
        read = ["CALC.C", "MATHOPS.C", "REPORT.C", "STRUTIL.C", "WORDCNT.C"]
        names = [n.upper() for n in demo_sources()]
        self.assertEqual(popups_shown(self.scan_output([]), names), read)

    def test_unix_scan_shows_how_far_it_is_as_named_on_disk(self):
        # The Unix scan reads every C file and header of the directory under
        # one pop-up, whose text changes in place at most every tenth of a
        # second: the first file is shown whole, and each later text shown
        # names the file of its count.
        read = demo_sources()
        shown = progress_shown(self.scan_output(["--unix"]), read)
        self.assertEqual(shown[:1], [(read[0], 1, len(read))])
        for name, k, n in shown:
            self.assertEqual((name, n), (read[k - 1], len(read)))
        self.assertEqual([k for _, k, _ in shown], sorted({k for _, k, _ in shown}))


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: scan_popup.py BRAXOL")
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        sys.exit(77)
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
