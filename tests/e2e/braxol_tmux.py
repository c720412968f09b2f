#!/usr/bin/env python3
"""BRAXOL itself in tmux, as a user runs it: the keys a user presses, the
screens the user sees (capture-pane), the makefile it leaves, the exit status,
what stays on standard error, and the terminal modes before and after.

    braxol_tmux.py BRAXOL

Exits 77 (skipped) when tmux is not installed.
"""

import os
import re
import shlex
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_session import TmuxSession, parse_cells  # noqa: E402

BRAXOL = None


class Run(TmuxSession):
    """BRAXOL started in a fresh directory, in a tmux server of its own."""

    def __init__(self, files, width=80, height=25, args=(), term="tmux-256color", locale="C.UTF-8",
                 in_screen=False):
        super().__init__(prefix="braxol-run-")
        self.dir = self.path("project")
        os.mkdir(self.dir)
        for name, data in files.items():
            if data is None:  # a directory
                os.mkdir(os.path.join(self.dir, name))
                continue
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)
        h = shlex.quote(self.home)
        script = (f"cd {shlex.quote(self.dir)} && stty -g > {h}/stty.before; "
                  f"{shlex.join([BRAXOL, *args])} 2> {h}/stderr; echo $? > {h}/status.tmp; "
                  f"stty -g > {h}/stty.after; mv {h}/status.tmp {h}/status")
        if in_screen:
            # GNU screen stays when BRAXOL ends.
            script += "; exec sleep 600"
        self.start(script, width, height, env={"LC_ALL": locale, "LANG": locale}, term=term, in_screen=in_screen)
        # Everything BRAXOL writes to the pane, byte for byte.
        self.record_output()

    def answer(self, wait_text, *keys):
        """Waits for wait_text (or each of a tuple of texts), then sends keys; the screen waited for."""
        shown = self.wait_for(*(wait_text if isinstance(wait_text, tuple) else (wait_text,)))
        self.send(*keys)
        return shown

    def finish(self, timeout=30):
        """The exit status, once the shell around BRAXOL has written it."""
        path = self.path("status")
        self.until(lambda: os.path.exists(path), "BRAXOL to end", timeout)
        return int(self.read("status"))

    def read(self, name, binary=False):
        with open(self.path(name), "rb" if binary else "r") as f:
            return f.read()

    def output(self, name):
        """A file of the project directory, as bytes."""
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()


WORKED_EXAMPLE = [
    "#-------------------> make file by BRAXOL",
    None,  # the date line
    "",
    "COMPILER         = TCC ",
    "LIBRARIAN_NAME   = LIB ",
    "PROJECT_LIBRARY  = PROJLIB.LIB",
    "EXE_OPTIONS      = -ml -f -N -G -w ",
    "OBJ_OPTIONS      = -c -ml  -f -N -G -w",
    "LIBRARIAN_SUFFIX = ,,;",
    "LIBRARIAN_PREFIX = $(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+",
    "LINK_PREFIX      = LINK /NOI /B /I D:C0L.OBJ ",
    "LINK_SUFFIX      = D:SCRN D:EMU D:MATHL D:CL",
    "",
    "",
    "# NUMBER OF EXE FILES:      1",
    "# NUMBER OF OBJ FILES:      1",
    "",
    "",
    "MAIN.EXE:  MAIN.OBJ $(PROJECT_LIBRARY) ",
    "\t$(LINK_PREFIX) MAIN, MAIN,, $(PROJECT_LIBRARY) $(LINK_SUFFIX) ",
    "",
    "MAIN.OBJ:  MAIN.c  \\",
    "\tUTIL.H",
    "\t$(COMPILER)  $(OBJ_OPTIONS) MAIN.C",
    "",
    "UTIL.OBJ:  UTIL.c  \\",
    "\tUTIL.H",
    "\t$(COMPILER)  $(OBJ_OPTIONS) UTIL.C",
    "\t$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+ UTIL ,,;",
    "",
    "$(PROJECT_LIBRARY):    \\",
    "\tUTIL.OBJ",
    "",
    "",
    "",
    "#------------------> end of makefile by BRAXOL",
    "",
    None,  # the two credit lines
    None,
]

DATE_LINE = re.compile(rb"#-------------------> (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                       rb"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d\d \d\d:\d\d:\d\d \d{4}")
CREDIT_LINE = re.compile(rb"#------------------> .*BRAXOL.*")


class Braxol(unittest.TestCase):
    def start(self, files):
        run = Run(files)
        self.addCleanup(run.close)
        return run

    def assert_terminal_given_back(self, run):
        self.assertEqual(run.read("stty.before"), run.read("stty.after"))

    def test_worked_example_gives_that_makefile(self):
        run = self.start({
            "MAIN.C": b'#include "util.h"\r\n#include <stdio.h>\r\n\r\nint main(void) { return 0; }\r\n',
            "UTIL.C": b'#include "util.h"\r\nint util(void) { return 1; }\r\n',
            "UTIL.H": b"int util(void);\r\n",
        })
        run.answer(("MAKE INFORMATION PANEL", "EXE OPTIONS:                  -ml -f -N -G -w"), "Escape")
        run.answer("SELECT ONE", "Enter")
        run.answer(("INSTRUCTIONS FOR MAIN.C", "VIEW THIS FILE"), "Down", "Enter")
        run.answer("INSTRUCTIONS FOR UTIL.C", "Enter")
        run.answer("The MAKE rules", "Escape")
        run.answer(("make file by BRAXOL", "TMP1.$$$"), "Escape")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.read("stderr"), "")
        self.assert_terminal_given_back(run)

        data = run.output("TMP1.$$$")
        self.assertTrue(data.endswith(b"\r\n"))
        lines = data[:-2].split(b"\r\n")
        self.assertEqual(len(lines), len(WORKED_EXAMPLE), data)
        self.assertRegex(lines[1], DATE_LINE)
        for line in lines[-2:]:
            self.assertRegex(line, CREDIT_LINE)
        for i, (got, want) in enumerate(zip(lines, WORKED_EXAMPLE)):
            if want is not None:
                self.assertEqual(got, want.encode(), f"line {i + 1}")
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "every line ends in CR LF")

    def test_quit_ends_with_0_and_creates_nothing(self):
        run = self.start({"a.c": b"int main(void) { return 0; }\n"})
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("QUIT BRAXOL", "End", "Enter")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(sorted(os.listdir(run.dir)), ["a.c"])
        self.assertEqual(run.read("stderr"), "")
        self.assert_terminal_given_back(run)

    def test_directory_without_c_files_ends_with_94_and_says_why(self):
        run = self.start({"notes.txt": b"nothing here\n"})
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        run.answer(("No C files were", "Press ESC"), "Enter")  # Enter does not close the box
        time.sleep(0.2)
        self.assertIn("No C files were", run.screen())
        run.send("Escape")
        self.assertEqual(run.finish(), 94)
        self.assertEqual(run.read("stderr"), "No C files were found\n")
        self.assertEqual(sorted(os.listdir(run.dir)), ["notes.txt"])
        self.assert_terminal_given_back(run)

    def test_names_with_at_and_dollar_signs(self):
        run = self.start({
            "a@b.c": b'#include "x$(y).h"\nint main(void) { return 0; }\n',
            "x$y.c": b"int x;\n",
        })
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        run.answer("INSTRUCTIONS FOR A@B.C", "Down", "Enter")
        run.answer("INSTRUCTIONS FOR X$Y.C", "Enter")
        run.answer("The MAKE rules", "Escape")
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.read("stderr"), "")
        data = run.output("TMP1.$$$")
        self.assertIn(b"A@B.EXE:  A@B.OBJ $(PROJECT_LIBRARY) \r\n", data)
        self.assertIn(b"A@B.OBJ:  A@B.c  \\\r\n\tX$$(Y).H\r\n", data)
        self.assertIn(b"X$$Y.OBJ:  X$$Y.c\r\n\t$(COMPILER)  $(OBJ_OPTIONS) X$$Y.C\r\n", data)
        self.assertIn(b"-+ X$$Y ,,;\r\n", data)
        self.assert_terminal_given_back(run)

    def test_long_names_keep_every_item_and_press_esc_on_the_screen(self):
        # 255-byte names, at 80x25 and at 80x24, where the PC screen's bottom
        # row is not shown: shown cut with a tilde, used whole.
        program = "L" * 253 + ".c"
        too_large = "B" * 253 + ".h"
        items = ["COMPILE INTO THE PROJECT LIBRARY", "COMPILE INTO AN EXE FILE", "VIEW THIS FILE",
                 "IGNORE THIS FILE"]
        for height in (25, 24):
            with self.subTest(height=height):
                run = Run({program: b"int main(void) { return 0; }\n", too_large: b"x" * 70000}, height=height)
                self.addCleanup(run.close)
                run.answer("MAKE INFORMATION PANEL", "Escape")
                run.answer("SELECT ONE", "Enter")
                run.answer(("ignored", "Press ESC", "~"), "Escape")
                run.answer(("INSTRUCTIONS FOR", *items, "L~"), "Down", "Down", "Enter")
                run.answer(("int main", "L~"), "Escape")
                run.answer("INSTRUCTIONS FOR", "Down", "Enter")
                run.answer("The MAKE rules", "Escape")
                run.answer("make file by BRAXOL", "Escape")
                self.assertEqual(run.finish(), 0)
                self.assertEqual(run.read("stderr"), "")
                self.assertIn(("L" * 253 + ".EXE:  " + "L" * 253 + ".OBJ").encode(), run.output("TMP1.$$$"))
                self.assert_terminal_given_back(run)

    def test_long_directory_name_shows_open_error_with_press_esc(self):
        for height in (25, 24):
            with self.subTest(height=height):
                run = Run({"D" * 253 + ".c": None}, height=height)
                self.addCleanup(run.close)
                run.answer("MAKE INFORMATION PANEL", "Escape")
                run.answer("SELECT ONE", "Enter")
                run.answer(("OPEN ERROR", "Press ESC", "D~"), "Escape")
                self.assertEqual(run.finish(), 96)
                self.assertRegex(run.read("stderr"), r"^OPEN ERROR on D+~D+\.C\n$")
                self.assert_terminal_given_back(run)


def plain_cells(rows):
    """The cells of parsed rows that show a colour, bold, blink or reverse video."""
    return [(r, c, ch) for r, row in enumerate(rows) for c, (ch, looks, _) in enumerate(row)
            if looks != (None, None, False, False, False)]


class InTerminals(unittest.TestCase):
    """What the terminal matrix found: cursor shape where terminfo says nothing, GNU screen without the
    alternate screen, and the scroll arrows without UTF-8."""

    def start(self, files, **kw):
        run = Run(files, **kw)
        self.addCleanup(run.close)
        return run

    def until(self, condition, timeout=30):
        """Polls condition until it holds or timeout passes; its last value.
        For what comes after the end, or in pieces: the check that follows
        says what was wrong."""
        deadline = time.monotonic() + timeout
        value = condition()
        while not value and time.monotonic() < deadline:
            time.sleep(0.05)
            value = condition()
        return value

    def test_insert_shapes_the_cursor_in_tmux_whatever_term_says(self):
        # screen-256color has no Ss; tmux is known by $TMUX, and honours DECSCUSR.
        run = self.start({"a.c": b"int main(void) { return 0; }\n"}, term="screen-256color")
        run.wait_for("MAKE INFORMATION PANEL")
        time.sleep(0.2)
        seen = len(run.pane_output())
        run.send("IC")
        self.assertTrue(self.until(lambda: b"\x1b[5 q" in run.pane_output()[seen:]),
                        "no DECSCUSR for the insert cursor")
        run.send("Escape")
        run.answer("QUIT BRAXOL", "End", "Enter")
        self.assertEqual(run.finish(), 0)
        # What BRAXOL wrote last reaches pane.out through tmux and cat, maybe after the end.
        self.until(lambda: (out := run.pane_output()).rfind(b"\x1b[0 q") > out.rindex(b"\x1b[5 q"), timeout=10)
        out = run.pane_output()
        self.assertGreater(out.rfind(b"\x1b[0 q"), out.rindex(b"\x1b[5 q"), "the user's own shape comes back")

    @unittest.skipIf(shutil.which("screen") is None, "GNU screen is not installed")
    def test_gnu_screen_without_alternate_screen_is_left_clean(self):
        run = self.start({"a.c": b"int main(void) { return 0; }\n"}, in_screen=True)
        run.wait_for("MAKE INFORMATION PANEL")
        self.assertTrue(plain_cells(parse_cells(run.rows(escapes=True))), "the panel is in colour")
        run.send("Escape")
        run.answer("QUIT BRAXOL", "End", "Enter")
        self.assertEqual(run.finish(), 0)

        def cursor():
            return run.display("#{cursor_x},#{cursor_y}")
        # GNU screen redraws after BRAXOL has ended, and tmux shows it later still.
        self.until(lambda: not plain_cells(parse_cells(run.rows(escapes=True)))
                   and run.screen().strip() == "" and cursor() == "0,0")
        self.assertFalse(plain_cells(parse_cells(run.rows(escapes=True))),
                         "coloured cells stayed behind:\n" + run.screen(escapes=True))
        self.assertEqual(run.screen().strip(), "")
        self.assertEqual(cursor(), "0,0")

    def test_scroll_arrows_without_utf8_are_caret_and_v(self):
        source = b"".join(b"int line%d;\n" % i for i in range(100))
        run = self.start({"big.c": source}, locale="C")
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        run.answer("INSTRUCTIONS FOR BIG.C", "Down", "Down", "Enter")
        for keys, last_line, row, arrow in ((), "line18;", 22, "v"), (("NPage",), "line37;", 4, "^"):
            if keys:
                run.send(*keys)
            run.wait_for(last_line)
            with self.subTest(arrow=arrow):
                # The arrow may come after the text in the same update.
                self.until(lambda: self.arrow_at(run, row) == (arrow, False), timeout=10)
                self.assertEqual(self.arrow_at(run, row), (arrow, False), run.screen())

    def arrow_at(self, run, row):
        """The character in the scroll bar's column of row, and whether it is in the line-drawing set."""
        ch, _, line_drawing = parse_cells(run.rows(escapes=True))[row][4]
        return ch, line_drawing


def main():
    global BRAXOL
    if len(sys.argv) < 2:
        sys.exit("usage: braxol_tmux.py BRAXOL")
    BRAXOL = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        sys.exit(77)
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
