#!/usr/bin/env python3
"""The terminal front end in tmux, as a user sees it: glyphs and colours on
the screen (capture-pane), keys of several terminals arriving as PC codes,
terminal sizes, and the terminal modes given back on every way out.

    terminal_tmux.py PROBE

Exits 77 (skipped) when tmux is not installed.
"""

import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_session import TmuxSession, parse_cells  # noqa: E402

PROBE = None

CONTROL_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def cp437_glyph(byte):
    if byte < 0x20:
        return CONTROL_GLYPHS[byte]
    if byte == 0x7F:
        return "⌂"
    return bytes([byte]).decode("cp437")


class Tmux(TmuxSession):
    """The probe's tmux server: one window running command, and the probe's log."""

    def __init__(self, command, width=80, height=25, term="screen"):
        super().__init__(prefix="braxol-e2e-")
        self.start(command, width, height, term=term)

    def read(self, name):
        try:
            with open(self.path(name)) as f:
                return f.read()
        except FileNotFoundError:
            return None

    def log(self):
        return (self.read("log") or "").splitlines()

    def keys(self):
        return [line for line in self.log() if not line.startswith(("pid", "ready"))]

    def pid(self):
        return int(next(line for line in self.log() if line.startswith("pid")).split()[1])

    def wait_ready(self):
        self.until(lambda: "ready" in self.log(), "the probe to paint its screen")


class TmuxTest(unittest.TestCase):
    def start(self, command, **kw):
        t = Tmux(command, **kw)
        self.addCleanup(t.close)
        return t


class Screen(TmuxTest):
    def run_probe(self, mode, env, **kw):
        t = Tmux("true", **kw)
        self.addCleanup(t.close)
        t.respawn(f"exec env {env} {PROBE} {mode} {t.path('log')}")
        t.wait_ready()
        return t

    def test_every_code_page_437_byte_shows_its_glyph(self):
        t = self.run_probe("cells", "TERM=xterm-256color")
        rows = t.until(lambda: (s := t.rows())[17].startswith("CELLS") and s, "the cells")
        for r in range(16):
            expected = "".join(cp437_glyph(r * 16 + c) for c in range(16))
            self.assertEqual(rows[r][:16], expected, f"row {r}")

    def test_non_utf8_locale_keeps_frames_and_text(self):
        t = self.run_probe("cells", "TERM=xterm-256color LC_ALL=C LANG=C")
        t.until(lambda: t.rows()[17].startswith("CELLS"), "the cells")
        rows = parse_cells(t.rows(escapes=True))
        text = "".join(ch for row in rows[:16] for ch, _, _ in row[:16])
        self.assertTrue(all(" " <= ch <= "~" for ch in text), text)
        self.assertEqual(text[0x41:0x50], "ABCDEFGHIJKLMNO")
        self.assertEqual(text[0x80:0x83], "Cue", "accented letters as their base letters")
        line_drawing = {0xC4: "q", 0xCD: "q", 0xB3: "x", 0xBA: "x", 0xDA: "l", 0xC9: "l", 0xBF: "k", 0xBB: "k",
                        0xC0: "m", 0xD9: "j", 0xC5: "n", 0xC3: "t", 0xB4: "u", 0xC2: "w", 0xC1: "v", 0xB0: "a"}
        for byte, ch in line_drawing.items():
            self.assertEqual(rows[byte // 16][byte % 16][0::2], (ch, True), f"byte {byte:02X}")

    def colour_cells(self, term):
        t = self.run_probe("colours", f"TERM={term}")
        t.until(lambda: t.rows()[17].startswith("COLOURS"), "the colours")
        return parse_cells(t.rows(escapes=True))

    def test_colours_on_a_256_colour_terminal(self):
        rows = self.colour_cells("xterm-256color")
        for a in range(256):
            ch, (fg, bg, bold, blink, reverse), _ = rows[a // 16][(a % 16) * 5]
            with self.subTest(attr=f"{a:02X}"):
                self.assertEqual(ch, f"{a:02X}"[0])
                self.assertEqual(fg, PC_TO_ANSI[a & 7] + (a & 8))
                self.assertEqual(bg, PC_TO_ANSI[(a >> 4) & 7])
                self.assertEqual(blink, bool(a & 0x80))
                self.assertFalse(bold or reverse)

    def test_colours_on_an_8_colour_terminal(self):
        rows = self.colour_cells("xterm")
        for a in range(256):
            ch, (fg, bg, bold, blink, reverse), _ = rows[a // 16][(a % 16) * 5]
            base_fg, back = PC_TO_ANSI[a & 7], PC_TO_ANSI[(a >> 4) & 7]
            with self.subTest(attr=f"{a:02X}"):
                self.assertEqual(bg, back)
                self.assertEqual(blink, bool(a & 0x80))
                if base_fg != back:
                    self.assertEqual((ch, fg, bold), (f"{a:02X}"[0], base_fg, bool(a & 8)))
                elif a & 8:  # bright on its own colour: readable in the contrasting one
                    self.assertEqual((ch, fg, bold), (f"{a:02X}"[0], 0 if back == 7 else 7, False))
                else:  # equal colours show nothing but the background
                    self.assertEqual(ch, " ")

    def test_monochrome_shows_the_highlight(self):
        rows = self.colour_cells("xterm-mono")  # bold and reverse video, no blink
        cases = {0x07: (False, False, False), 0x0F: (True, False, False), 0x70: (False, False, True),
                 0x1F: (True, False, False), 0x74: (False, False, True), 0xF0: (False, False, True)}
        for a, (bold, blink, reverse) in cases.items():
            with self.subTest(attr=f"{a:02X}"):
                ch, looks, _ = rows[a // 16][(a % 16) * 5]
                self.assertEqual(ch, f"{a:02X}"[0])
                self.assertEqual(looks[2:], (bold, blink, reverse))

    def test_sizes_centre_or_cut(self):
        # Below 80x24 the last row holds a notice of the size needed instead.
        cases = [(100, 30, {(2, 10): "A", (2, 89): "B", (26, 10): "C", (26, 89): "D", (14, 40): "M"}, None),
                 (80, 24, {(0, 0): "A", (0, 79): "B", (12, 30): "M"}, None),
                 (70, 20, {(0, 0): "A", (12, 30): "M"}, "BRAXOL needs 80x24; this terminal is 70x20"),
                 (60, 14, {(0, 0): "A", (12, 30): "M"}, "BRAXOL needs 80x24; this terminal is 60x14")]
        for width, height, marks, notice in cases:
            with self.subTest(size=f"{width}x{height}"):
                t = self.run_probe("edges", "TERM=xterm-256color", width=width, height=height)
                # Every mark that fits, each in its place: the rows come in one by one.
                rows = t.until(lambda: (s := t.rows()) and all(s[r][c:c + 1] == m for (r, c), m in marks.items())
                              and s[height - 1].strip() == (notice or s[height - 1].strip()) and s,
                              f"the marks {marks} and the notice {notice!r}")
                shown = rows[:height - 1] if notice else rows[:height]
                text = "".join(shown).replace("MIDDLE", "")
                self.assertEqual(text.count("A") + text.count("B") + text.count("C") + text.count("D"),
                                 sum(1 for m in marks.values() if m != "M"), "only the part that fits")
                self.assertNotIn("BRAXOL needs", "".join(rows[:height - 1]))

    def test_resizing_repaints(self):
        t = self.run_probe("edges", "TERM=xterm-256color")
        t.until(lambda: t.rows()[0].startswith("A"), "the marks at 80x25")
        t.tmux("resize-window", "-t", "t", "-x", "100", "-y", "30")
        t.until(lambda: (s := t.rows())[2][10:11] == "A" and s[26][89:90] == "D", "the marks centred at 100x30")
        # Past the smallest size and back: the notice comes and goes at once.
        t.tmux("resize-window", "-t", "t", "-x", "60", "-y", "20")
        t.until(lambda: t.rows()[19].strip() == "BRAXOL needs 80x24; this terminal is 60x20", "the notice")
        t.tmux("resize-window", "-t", "t", "-x", "80", "-y", "25")
        t.until(lambda: (s := t.rows())[24].startswith("C") and "BRAXOL needs" not in "".join(s),
               "the notice gone at 80x25")

    def test_cursor_follows(self):
        t = self.run_probe("interactive", "TERM=xterm-256color")
        t.send("5")
        t.until(lambda: t.display("#{cursor_x},#{cursor_y},#{cursor_flag}") == "10,5,1", "the cursor at 5,10")
        t.send("0")
        t.until(lambda: t.display("#{cursor_flag}") == "0", "the cursor hidden")


# PC key codes (scan code high, character low) by the names failures show them by.
PC_KEYS = {
    "Esc": 0x011B, "Enter": 0x1C0D, "Backspace": 0x0E08, "Tab": 0x0F09, "Shift-Tab": 0x0F00,
    "Up": 0x4800, "Down": 0x5000, "Left": 0x4B00, "Right": 0x4D00, "Home": 0x4700, "End": 0x4F00,
    "PgUp": 0x4900, "PgDn": 0x5100, "Ins": 0x5200, "Del": 0x5300,
    "Ctrl-Left": 0x7300, "Ctrl-Right": 0x7400, "Ctrl-PgUp": 0x8400,
    "F1": 0x3B00, "F5": 0x3F00, "F10": 0x4400, "Shift-F1": 0x5400,
    "Ctrl-A": 0x1E01, "Ctrl-Q": 0x1011, "Ctrl-S": 0x1F13,
    # Printable keys: the US scan code with the character.
    "'a'": 0x1E61, "'x'": 0x2D78, "'Z'": 0x2C5A, "'1'": 0x0231, "'!'": 0x0221, "' '": 0x3920, "'~'": 0x297E,
    # Characters outside ASCII: code page 437 with no scan code.
    "e-acute": 0x0082, "full block": 0x00DB,
}
KEY_NAMES = {code: name for name, code in PC_KEYS.items()}


def pc_keys(*names):
    return [PC_KEYS[name] for name in names]


def shown_keys(codes):
    """Codes as their names, or in hex where they have none: one string a code,
    different for different codes, so lists of them compare as the codes do."""
    return [KEY_NAMES.get(code, f"{code:04X}") for code in codes]


def probe_line(name, shift):
    """The probe's log line for a key read: its code and the shift state, in hex."""
    return f"{PC_KEYS[name]:04X} {shift:02X}"


# Keys as tmux sends them for its own key names, then as other terminals send them.
NAMED_KEYS = [
    ("Up", "Up"), ("Down", "Down"), ("Left", "Left"), ("Right", "Right"), ("Home", "Home"), ("End", "End"),
    ("PPage", "PgUp"), ("NPage", "PgDn"), ("DC", "Del"), ("F1", "F1"), ("F10", "F10"), ("Enter", "Enter"),
    ("BSpace", "Backspace"), ("Tab", "Tab"), ("BTab", "Shift-Tab"), ("C-Left", "Ctrl-Left"),
    ("C-Right", "Ctrl-Right"), ("a", "'a'"), ("Z", "'Z'"), ("1", "'1'"), ("!", "'!'"), ("Space", "' '"),
    ("~", "'~'"), ("C-s", "Ctrl-S"), ("C-q", "Ctrl-Q"), ("C-a", "Ctrl-A"),
    # Alt with a key, as tmux sends it (Esc first): no key of the program is an Alt key, so Esc then the key.
    ("M-x", ("Esc", "'x'")), ("M-Enter", ("Esc", "Enter")), ("M-Escape", ("Esc", "Esc")),
]
SEQUENCES = [
    ("xterm application cursor keys", b"\x1bOA\x1bOB\x1bOD\x1bOC\x1bOH\x1bOF",
     pc_keys("Up", "Down", "Left", "Right", "Home", "End")),
    ("xterm normal cursor keys", b"\x1b[A\x1b[D\x1b[H\x1b[F", pc_keys("Up", "Left", "Home", "End")),
    ("xterm modifiers", b"\x1b[1;5D\x1b[1;5C\x1b[5;5~\x1b[1;2P",
     pc_keys("Ctrl-Left", "Ctrl-Right", "Ctrl-PgUp", "Shift-F1")),
    ("rxvt", b"\x1b[7~\x1b[8~\x1bOd\x1bOc\x1b[11~\x1b[2$",
     pc_keys("Home", "End", "Ctrl-Left", "Ctrl-Right", "F1", "Ins")),
    ("Linux console", b"\x1b[[A\x1b[[E\x1b[1~\x1b[4~", pc_keys("F1", "F5", "Home", "End")),
    ("PuTTY", b"\x1b[11~\x1b[1~\x1b[4~\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     pc_keys("F1", "Home", "End", "Ins", "Del", "PgUp", "PgDn")),
    ("UTF-8 text", "é█".encode(), pc_keys("e-acute", "full block")),
]


class Keys(TmuxTest):
    def start_keys(self, term):
        t = Tmux("true", term=term)
        self.addCleanup(t.close)
        command = (f"stty -g > {t.path('before')}; {PROBE} keys {t.path('log')}; echo $? > {t.path('status')}; "
                   f"stty -g > {t.path('after')}")
        t.respawn(command)
        t.wait_ready()
        return t

    def expect_codes(self, t, send, codes):
        base = len(t.keys())
        send()
        count = base + len(codes)
        got = t.until(lambda: len(k := t.keys()) >= count and k, f"{len(codes)} keys")[base:]
        got_codes = [int(line.split()[0], 16) for line in got]
        self.assertEqual(shown_keys(got_codes), shown_keys(codes))

    def test_every_key_arrives_as_its_pc_code(self):
        for term in ("screen", "tmux-256color"):
            with self.subTest(term=term):
                t = self.start_keys(term)
                for name, pc_name in NAMED_KEYS:
                    with self.subTest(key=name):
                        names = pc_name if isinstance(pc_name, tuple) else (pc_name,)
                        self.expect_codes(t, lambda: t.send(name), pc_keys(*names))
                for what, data, codes in SEQUENCES:
                    with self.subTest(sequences=what):
                        self.expect_codes(t, lambda: t.send_bytes(data), codes)
                t.send("Q")
                # The shell writes the modes after the status: the run is over once they are there.
                t.until(lambda: t.read("after"), "the probe to end")
                self.assertEqual(t.read("status").strip(), "0")
                self.assertEqual(t.read("before"), t.read("after"))

    def test_insert_flips_the_shift_state_as_it_arrives(self):
        t = self.start_keys("screen")
        t.send("IC")
        t.send("IC")
        got = t.until(lambda: len(k := t.keys()) >= 2 and k, "two Inserts")
        self.assertEqual(got[:2], [probe_line("Ins", 0x80), probe_line("Ins", 0x00)])

    def test_esc_alone_is_read_quickly_and_not_merged(self):
        # Esc alone is taken after its short delay, not after curses' default
        # second. The quickest of three presses counts, so that one slow turn
        # of a loaded machine does not decide it.
        t = self.start_keys("screen")
        times = []
        while len(times) < 3 and not any(s < 0.5 for s in times):
            t.send("Escape")
            start = time.monotonic()
            t.until(lambda: len(t.keys()) > len(times), "Esc")
            times.append(time.monotonic() - start)
        self.assertEqual(t.keys(), [probe_line("Esc", 0x00)] * len(times))
        self.assertLess(min(times), 0.5, f"Esc waited far longer than its delay: {times}")

        def esc_then_a():
            # The a goes once the Esc has been taken: typed together, the two
            # would be Alt-a, whatever the program did.
            count = len(t.keys())
            t.send("Escape")
            t.until(lambda: len(t.keys()) > count, "Esc")
            t.send("a")
        self.expect_codes(t, esc_then_a, pc_keys("Esc", "'a'"))


class WayOut(TmuxTest):
    """The terminal modes (stty -g) are the same after every way the program ends."""

    def run_ending(self, mode, trigger, status, shown=()):
        t = Tmux("true")
        self.addCleanup(t.close)
        command = (f"trap : INT; stty -g > {t.path('before')}; {PROBE} {mode} {t.path('log')}; "
                   f"echo $? > {t.path('status')}; stty -g > {t.path('after')}; exec sleep 60")
        t.respawn(command)
        t.wait_ready()
        trigger(t)
        t.until(lambda: t.read("after"), "the probe to end")
        statuses = status if isinstance(status, tuple) else (status,)
        self.assertIn(int(t.read("status")), statuses)
        self.assertEqual(t.read("before"), t.read("after"))
        # tmux may not have read the probe's last output yet when the shell is done.
        t.until(lambda: all(s in "\n".join(t.rows()) for s in shown) and t.display("#{alternate_on}") == "0",
               f"the alternate screen to end, showing {list(shown)}")

    def test_normal_end(self):
        self.run_ending("keys", lambda t: t.send("Q"), 0)

    def test_fatal_error(self):
        self.run_ending("fatal", lambda t: t.send("x"), 99,
                        shown=["held while the screen is up", "                      81."])

    def test_abort(self):
        self.run_ending("abort", lambda t: t.send("x"), 3, shown=["Abnormal program termination"])

    def test_error_status_with_its_reason(self):
        self.run_ending("status", lambda t: t.send("x"), 97, shown=["leaving with status 97"])

    def test_signals(self):
        cases = [("SIGTERM", lambda t: os.kill(t.pid(), 15), 143), ("SIGHUP", lambda t: os.kill(t.pid(), 1), 129),
                 ("SIGINT by Ctrl-C", lambda t: t.send("C-c"), 130),
                 ("SIGQUIT", lambda t: os.kill(t.pid(), 3), 131)]
        for name, trigger, status in cases:
            with self.subTest(signal=name):
                self.run_ending("keys", trigger, status)

    def test_crash(self):
        # The default action (139), or a sanitizer's report first (its status 1).
        self.run_ending("crash", lambda t: t.send("x"), (139, 1))

    def test_suspend_and_resume(self):
        t = Tmux("true")
        self.addCleanup(t.close)
        t.respawn("env PS1='$ ' bash --norc --noprofile -i")
        t.until(lambda: "$" in "".join(t.rows()), "the shell")
        t.send(f"stty -g > {t.path('before')}; {PROBE} interactive {t.path('log')}", "Enter")
        t.wait_ready()
        t.until(lambda: t.rows()[0].startswith("line 00"), "the probe's screen")
        t.send("C-z")
        t.until(lambda: "Stopped" in "".join(t.rows()), "the job to stop")
        t.send(f"stty -g > {t.path('suspended')}", "Enter")
        t.until(lambda: t.read("suspended"), "stty while suspended")
        self.assertEqual(t.read("suspended"), t.read("before"))
        t.send("clear; fg", "Enter")
        t.until(lambda: (s := t.rows())[0].startswith("line 00") and s[24].startswith("line 24"), "the repaint")
        t.send("q")
        t.until(lambda: "$" in t.rows()[-2] + t.rows()[-1] or "$" in "".join(t.rows()), "the shell again")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROBE = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        sys.exit(77)
    unittest.main(verbosity=2)
