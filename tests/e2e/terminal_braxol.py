#!/usr/bin/env python3
"""BRAXOL's terminal front end as people meet it: Esc then Enter typed
quickly under tmux (its default escape-time) and GNU screen, the cursor shape
inside GNU screen, Ctrl-Z and fg in tmux and in GNU screen, and terminals too
small for the screen.

    terminal_braxol.py BRAXOL

Exits 77 (skipped) when tmux or GNU screen is not installed.
"""

import os
import re
import shlex
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_pty import PtyProgram  # noqa: E402
from tmux_session import TmuxSession  # noqa: E402

BRAXOL = None
PROJECT = {"A.C": b"int main(void) { return 0; }\r\n"}
NOTICE = "BRAXOL needs 80x24; this terminal is {}x{}"


class Session(TmuxSession):
    """A tmux server of its own (tmux's default escape-time unless told),
    one pane running a shell, or GNU screen with a shell in it, in a fresh
    project directory."""

    def __init__(self, width=80, height=25, in_screen=False, escape_time=None, term="tmux-256color"):
        super().__init__(prefix="braxol-term-")
        self.dir = self.path("project")
        os.mkdir(self.dir)
        for name, data in PROJECT.items():
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)
        # In GNU screen, not inside tmux for the program: only screen's own
        # STY says where it runs.
        shell = f"exec env {'-u TMUX ' if in_screen else ''}PS1='$ ' bash --norc --noprofile -i"
        self.start(shell, width, height, env={"PS1": "$ "}, cwd=self.dir, term=term, escape_time=escape_time,
                   in_screen=in_screen)
        # Everything the pane's program writes to tmux, byte for byte.
        self.record_output()
        self.wait_for("$")

    def start_braxol(self):
        self.send(shlex.quote(BRAXOL), "Enter")
        self.wait_for("MAKE INFORMATION PANEL", "Hit <ESC>")
        time.sleep(0.1)

    def status(self):
        """BRAXOL's exit status, once it has ended and the shell is back."""
        self.send("echo status=$((1000 + $?))", "Enter")
        match = self.until(lambda: re.search(r"status=1(\d\d\d)", self.screen()), "the status")
        return int(match.group(1))

    def quit_braxol(self):
        """QUIT BRAXOL from the panel; the exit status."""
        self.send("Escape")
        self.wait_for("QUIT BRAXOL")
        self.send("End", "Enter")
        self.until(lambda: "$" in [line.rstrip() for line in self.screen().split("\n")], "the prompt")
        return self.status()


class TerminalTest(unittest.TestCase):
    def session(self, **kw):
        s = Session(**kw)
        self.addCleanup(s.close)
        return s

    def expect_first_question(self, s):
        """Esc left the panel's form and Enter took ACCEPT THIS: the scan ran and the first question is up."""
        s.wait_for("INSTRUCTIONS FOR A.C")
        s.send("Escape")


class EscThenEnter(TerminalTest):
    """Esc then Enter, the panel's everyday way out, typed quickly: the
    multiplexer sends them as one Alt-Enter sequence, which is taken as the
    two keys."""

    def test_tmux_alt_enter(self):
        s = self.session()
        self.assertEqual(s.tmux("show-options", "-s", "-v", "escape-time").strip(), "500")
        s.start_braxol()
        s.send("M-Enter")
        self.expect_first_question(s)

    def test_tmux_client_typing_esc_then_enter(self):
        s = self.session()
        s.start_braxol()
        client = PtyProgram(s.client_command(),
                            env=dict(s.env, TERM="xterm-256color"))
        self.addCleanup(client.close)
        s.until(lambda: s.tmux("list-clients").strip(), "the client to attach")
        client.read_for(quiet_ms=300)
        client.type(b"\x1b")
        time.sleep(0.1)
        client.type(b"\r")
        client.read_for(quiet_ms=100)
        self.expect_first_question(s)

    def test_gnu_screen(self):
        for keys in (["M-Enter"], ["Escape", "Enter"]):
            with self.subTest(keys=keys):
                s = self.session(in_screen=True)
                s.start_braxol()
                for key in keys:
                    s.send(key)
                    time.sleep(0.1)
                self.expect_first_question(s)


class Cursor(TerminalTest):
    def test_gnu_screen_with_term_screen_gets_the_insert_shape_and_its_own_back(self):
        s = self.session(in_screen=True)
        s.start_braxol()
        seen = len(s.pane_output())
        s.send("IC")
        s.until(lambda: b"\x1b[5 q" in s.pane_output()[seen:], "DECSCUSR for the insert cursor through screen")
        self.assertEqual(s.quit_braxol(), 0)
        s.until(lambda: (out := s.pane_output()).rfind(b"\x1b[2 q") > out.rindex(b"\x1b[5 q"),
                "the terminal's own shape given back")


class Suspend(TerminalTest):
    """Ctrl-Z gives the terminal back as the end does (the panel no longer on
    display, the shell's Stopped line on a clear screen); fg repaints."""

    def check(self, s):
        s.start_braxol()
        s.send("C-z")
        shown = s.wait_for("Stopped")
        self.assertNotIn("MAKE INFORMATION PANEL", shown)
        s.send("fg", "Enter")
        s.wait_for("MAKE INFORMATION PANEL", "Hit <ESC>", "LIBRARIAN NAME:")
        self.assertEqual(s.quit_braxol(), 0)
        self.assertNotIn("MAKE INFORMATION PANEL", s.screen())

    def test_tmux(self):
        self.check(self.session())

    def test_gnu_screen(self):
        self.check(self.session(in_screen=True))


class SmallTerminal(TerminalTest):
    def test_notice_below_80x24_and_live_resizes(self):
        s = self.session(width=60, height=20)
        s.start_braxol()
        s.until(lambda: s.screen().split("\n")[19].strip() == NOTICE.format(60, 20), "the notice on the last row")
        s.send("Escape")
        s.wait_for("SELECT ONE")
        self.assertNotIn("QUIT BRAXOL", s.screen(), "below the edge at 60x20")
        for width, height in ((80, 25), (60, 20), (80, 24), (100, 30)):
            with self.subTest(size=f"{width}x{height}"):
                s.tmux("resize-window", "-t", "t", "-x", str(width), "-y", str(height))
                if width < 80 or height < 24:
                    s.until(lambda: s.screen().split("\n")[height - 1].strip() == NOTICE.format(width, height),
                            "the notice")
                else:
                    shown = s.wait_for("QUIT BRAXOL", "ACCEPT THIS")
                    self.assertNotIn("BRAXOL needs", shown)
        s.send("End", "Enter")
        self.assertEqual(s.status(), 0)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BRAXOL = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None or shutil.which("screen") is None:
        print("tmux or GNU screen is not installed: skipped")
        sys.exit(77)
    unittest.main(verbosity=2)
