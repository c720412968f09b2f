#!/usr/bin/env python3
"""The terminal front end seen byte by byte on a pseudo-terminal: what it
refuses to start on, the cursor shapes and the bell it sends, that a small
change costs a small output, and the terminal modes it leaves behind.

    terminal_pty.py PROBE
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_pty import PtyProgram  # noqa: E402

PROBE = None
ENV = {"TERM": "xterm-256color", "LC_ALL": "C.UTF-8"}
NO_TERMINAL = "BRAXOL needs an interactive terminal"


class NoTerminal(unittest.TestCase):
    """Without a usable terminal: one line on standard error, status 2, nothing else."""

    def run_without(self, stdin, stdout, env):
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "log")
            full_env = dict(os.environ, **env)
            for name, value in env.items():
                if value is None:
                    del full_env[name]
            r = subprocess.run([PROBE, "cells", log], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                               env=full_env, timeout=30)
            self.assertFalse(os.path.exists(log), "the program went on after the check")
        return r

    def check(self, r, reason):
        self.assertEqual(r.returncode, 2)
        lines = r.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(reason, lines[0])
        self.assertIn(NO_TERMINAL, lines[0])

    def test_standard_input_or_output_not_a_terminal(self):
        self.check(self.run_without(subprocess.DEVNULL, subprocess.PIPE, ENV),
                   "standard input is not a terminal")
        master, slave = os.openpty()
        try:
            self.check(self.run_without(slave, subprocess.PIPE, ENV), "standard output is not a terminal")
        finally:
            os.close(master)
            os.close(slave)

    def test_term_unset_dumb_or_unknown(self):
        cases = [({"TERM": None}, "TERM is not set"), ({"TERM": "dumb"}, "dumb"),
                 ({"TERM": "no-such-term-e2e"}, "no-such-term-e2e")]
        for env, reason in cases:
            with self.subTest(env=env):
                master, slave = os.openpty()
                try:
                    self.check(self.run_without(slave, slave, env), reason)
                finally:
                    os.close(master)
                    os.close(slave)


class Animation(unittest.TestCase):
    def test_clock_reads_alone_show_every_step(self):
        p = PtyProgram([PROBE, "animate"], env=ENV)
        try:
            self.assertIsNotNone(p.read_until(b"done"), "the animation never ended")
            output = bytes(p.output).decode("utf-8", "replace")
            shown = [step for step in range(24) if bytes([0xE0 + step]).decode("cp437") in output]
            self.assertGreaterEqual(len(shown), 20, shown)
        finally:
            p.close()


class EscDelay(unittest.TestCase):
    def esc_after(self, env):
        """How long Esc alone took to show, in seconds."""
        p = PtyProgram([PROBE, "keys"], env=dict(ENV, **env))
        try:
            self.assertIsNotNone(p.read_until(b"KEYS"))
            p.settle()
            start = time.monotonic()
            p.type(b"\x1b")
            self.assertIsNotNone(p.read_until(b"011B"), "Esc never arrived")
            return time.monotonic() - start
        finally:
            p.close()

    def test_escdelay_overrides_the_short_wait(self):
        # The quickest of three runs counts for the short wait, so that one
        # slow turn of a loaded machine does not decide it.
        times = []
        while len(times) < 3 and not any(s < 0.3 for s in times):
            times.append(self.esc_after({}))
        self.assertLess(min(times), 0.3, f"Esc alone took longer than 300 ms: {times}")
        self.assertGreaterEqual(self.esc_after({"ESCDELAY": "1000"}), 0.3, "ESCDELAY=1000 was not waited for")


class Bytes(unittest.TestCase):
    def setUp(self):
        self.p = PtyProgram([PROBE, "interactive"], env=ENV)
        self.assertIsNotNone(self.p.read_until(b"line 24 of the probe"), "the screen never came")
        self.p.settle()

    def tearDown(self):
        self.p.close()

    def press(self, key, answer):
        """All the program sent for key, which must hold answer."""
        self.p.type(key)
        sent = self.p.read_until(answer)
        self.assertIsNotNone(sent, f"no {answer!r} for {key!r}")
        return sent + self.p.settle()

    def test_a_changed_run_sends_only_the_change(self):
        sent = self.press(b"c", b"b" * 20)
        self.assertIn(b"b" * 20, sent)
        self.assertLess(len(sent), 120, sent)
        self.assertNotIn(b"line 00", sent)

    def test_a_scrolled_screen_costs_a_scroll_and_one_row(self):
        sent = self.press(b"s", b"new line 1")
        self.assertLess(len(sent), 200, sent)
        self.assertNotIn(b"line 05", sent)

    def test_cursor_shapes_and_bell(self):
        cases = [(b"1", b"\x1b[1 q"), (b"2", b"\x1b[5 q"), (b"5", b"\x1b[3 q"), (b"0", b"\x1b[?25l"),
                 (b"4", b"\x1b[5 q"), (b"3", b"\x1b[3 q"), (b"b", b"\x07")]
        for key, expected in cases:
            with self.subTest(key=key):
                self.press(key, expected)

    def test_stop_and_continue_repaint_and_resend_the_shape(self):
        self.press(b"2", b"\x1b[5 q")
        os.kill(self.p.process.pid, signal.SIGSTOP)
        os.kill(self.p.process.pid, signal.SIGCONT)
        self.assertIsNotNone(self.p.read_until((b"line 00", b"line 24", b"\x1b[5 q")),
                             "no repaint with the cursor shape after SIGCONT")

    def test_normal_end_resets_the_shape_and_the_modes(self):
        self.press(b"2", b"\x1b[5 q")
        self.p.type(b"q")
        self.assertEqual(self.p.wait(), 0)
        tail = bytes(self.p.output)
        self.assertIn(b"\x1b[2 q", tail)
        self.assertLess(tail.rindex(b"\x1b[2 q"), tail.rindex(b"\x1b[?1049l"), "Se comes before the screen ends")
        self.assertEqual(self.p.modes(), self.p.saved_modes)

    def test_normal_end_clears_in_default_colours_before_the_screen_ends(self):
        self.p.type(b"q")
        self.assertEqual(self.p.wait(), 0)
        tail = bytes(self.p.output)
        clear = tail.rindex(b"\x1b[H\x1b[2J")
        self.assertIn(b"\x1b[39;49m", tail[tail.rindex(b"line 24"):clear], "default colours before the clear")
        after = tail[clear + 7:]
        # Only mode changes follow (cursor, shape, keypad), then the end of the alternate screen: no text, no colour,
        # no cursor motion that would leave it at the bottom where that end is ignored.
        self.assertRegex(after, rb"^(?:\x1b\[[0-9;?]*[hlt]|\x1b\[[0-9]* q|\x1b[>=])*\x1b\[\?1049l\x1b\[23;0;0t$")


class CursorShapeWays(unittest.TestCase):
    """Where the terminfo entry has no Ss, DECSCUSR goes only to terminals known to honour it; every way out
    gives back the shape the terminal describes as its own (Se, else its family's), and sends none where the
    program never set one."""

    TMUX = {"TMUX": "/tmp/tmux-0/default,1,0"}
    STY = {"STY": "4242.pts-0.host"}
    # Environment, and the bytes that end the run after a shape was set (None: no DECSCUSR at all).
    FAMILIES = [({"TERM": "xterm-256color"}, b"\x1b[2 q"),  # its Se
                ({"TERM": "rxvt-unicode-256color"}, b"\x1b[2 q"),  # urxvt starts with a steady block
                ({"TERM": "screen-256color", **TMUX}, b"\x1b[0 q"),  # tmux's own default
                ({"TERM": "screen", **STY}, b"\x1b[2 q"),  # GNU screen passes it on: not 0, a blinking block
                ({"TERM": "screen"}, None), ({"TERM": "vt220"}, None)]

    def run_to_end(self, env, mode, shape_key, end):
        """The probe's whole output, and its status, for one way of ending."""
        full_env = dict(ENV, **env)
        for name in ("TMUX", "STY"):
            full_env.setdefault(name, "")
        p = PtyProgram([PROBE, mode], env=full_env)
        try:
            self.assertIsNotNone(p.read_until({"interactive": b"line 24 of the probe", "hidden": b"HIDDEN"}.get(mode, mode.encode())),
                                 "the screen never came")
            p.settle()
            if shape_key:
                p.type(shape_key)
                p.read_until(b"\x1b[5 q", limit_ms=3000)
                p.settle()
            end(p)
            status = p.wait()
            return bytes(p.output), status
        finally:
            p.close()

    def test_each_family_gets_its_own_shape_back(self):
        for env, reset in self.FAMILIES:
            with self.subTest(env=env):
                output, status = self.run_to_end(env, "interactive", b"2", lambda p: p.type(b"q"))
                self.assertEqual(status, 0)
                if reset is None:
                    self.assertNotRegex(output, rb"\x1b\[[0-9]* q")
                    continue
                self.assertIn(b"\x1b[5 q", output, "no DECSCUSR for the shape")
                self.assertGreater(output.rfind(reset), output.rindex(b"\x1b[5 q"), "the shape given back")
                self.assertLess(output.rindex(reset), output.rindex(b"\x1b[?1049l"), "before the screen ends")

    def test_every_way_out_gives_the_shape_back(self):
        ways = [("status", b"x", lambda p: p.type(b"x"), 97), ("fatal", b"x", lambda p: p.type(b"x"), 99),
                ("interactive", b"", lambda p: os.kill(p.process.pid, signal.SIGTERM), -signal.SIGTERM),
                ("interactive", b"", lambda p: os.kill(p.process.pid, signal.SIGHUP), -signal.SIGHUP)]
        for mode, _, end, status in ways:
            with self.subTest(mode=mode, status=status):
                # These modes wait with the cursor at the top left, an underline.
                output, got = self.run_to_end({"TERM": "rxvt-unicode-256color"}, mode, None, end)
                self.assertEqual(got, status)
                self.assertIn(b"\x1b[3 q", output)
                self.assertGreater(output.rfind(b"\x1b[2 q"), output.rindex(b"\x1b[3 q"), "the shape given back")

    def test_no_shape_set_none_given_back(self):
        for env in ({"TERM": "xterm-256color"}, {"TERM": "rxvt-unicode-256color"}):
            with self.subTest(env=env):
                output, status = self.run_to_end(env, "hidden", None, lambda p: p.type(b"q"))
                self.assertEqual(status, 0)
                self.assertNotRegex(output, rb"\x1b\[[0-9]* q")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
