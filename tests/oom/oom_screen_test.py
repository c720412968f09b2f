#!/usr/bin/env python3
"""The sweep's terminal (oom_screen) and its screen check (oom_sweep's
screen_problem), on output made up here: what the replayed screen shows, what
it reports as unknown, and which differences from a run without failure are
bad."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oom_screen  # noqa: E402
import oom_sweep  # noqa: E402

ROWS, COLUMNS = 6, 12


def replay(chunks, rows, columns):
    """The screen after each chunk."""
    marks = [sum(map(len, chunks[:i + 1])) for i in range(len(chunks))]
    return oom_screen.replay(b"".join(chunks), marks, rows, columns)[:2]


def shown(*chunks):
    screens, unknown = replay(chunks, ROWS, COLUMNS)
    return screens[-1], unknown


class Emulation(unittest.TestCase):
    # (what is written, {row: what the row shows}); rows not named are blank.
    CASES = [
        ("cursor addressing", b"\x1b[2;3Hab\x1b[HZ", {0: "Z", 1: "  ab"}),
        ("relative moves", b"a\x1b[3Cb\x1b[2Bc\x1b[1Ad\x1b[4De\x08f", {0: "a   b", 1: "   f  d", 2: "     c"}),
        ("column and row absolute", b"\x1b[4Gx\x1b[3dy\x1b[Gz", {0: "   x", 2: "z   y"}),
        ("erase to the end, the start, the whole line", b"abcdef\x1b[3G\x1b[K\r\nabcdef\x1b[3G\x1b[1K\r\nab\x1b[2K",
         {0: "ab", 1: "   def"}),
        ("erase below", b"aaaa\r\nbbbb\r\ncccc\x1b[2;3H\x1b[J", {0: "aaaa", 1: "bb"}),
        ("control characters", b"a\tb\x07\x18\x00\rc", {0: "c       b"}),
        ("the last column waits to wrap", b"abcdefghijkl\r\nx", {0: "abcdefghijkl", 1: "x"}),
        ("a thirteenth character wraps", b"abcdefghijklm", {0: "abcdefghijkl", 1: "m"}),
        ("the bottom right cell by insert", b"\x1b[6;11HZ\x08\x1b[1@Y", {5: "          YZ"}),
        ("insert and delete characters", b"abcdef\x1b[2G\x1b[2P\x1b[4G\x1b[4h12\x1b[4l", {0: "ade12f"}),
        ("scrolling region", b"\x1b[Htop\x1b[2;3r\x1b[2;1Hone\r\ntwo\n\rthree\x1b[r",
         {0: "top", 1: "two", 2: "three"}),
        ("insert and delete lines", b"a\r\nb\r\nc\x1b[2;1H\x1b[L\x1b[3;1H\x1b[2M", {0: "a"}),
        ("the alternate screen keeps the main one", b"main\x1b[?1049halt\x1b[?1049l!", {0: "main!"}),
        ("the DEC line set", b"\x1b(0lqk\x1b(B\x1b)0\x0exj\x0fx", {0: "┌─┐│┘x"}),
        ("the last character repeated", "a═\x1b[3b".encode(), {0: "a════"}),
        ("UTF-8 text", "╔═╗░▼".encode(), {0: "╔═╗░▼"}),
        ("SGR changes no character", b"\x1b[1;5;31;44m\x1b[38;5;208m\x1b[48;2;1;2;3mA\x1b[m\x1b[39;49mB",
         {0: "AB"}),
        ("modes that show nothing", b"\x1b[?25l\x1b[?1h\x1b=\x1b>\x1b[34h\x1b[2 q\x1b]0;title\x07ok", {0: "ok"}),
    ]

    def test_cases(self):
        for name, data, rows in self.CASES:
            with self.subTest(name):
                screen, unknown = shown(data)
                self.assertEqual(dict(unknown), {})
                self.assertEqual(screen, [rows.get(r, "").ljust(COLUMNS) for r in range(ROWS)])

    def test_split_sequences_wait_for_the_rest(self):
        data = "\x1b[3;4H║\x1b[1;1Hé".encode()
        for cut in range(1, len(data)):
            with self.subTest(cut=cut):
                screen, unknown = shown(data[:cut], data[cut:])
                self.assertEqual((screen[0][0], screen[2][3], dict(unknown)), ("é", "║", {}))

    def test_unknown_sequences_are_reported(self):
        for data in (b"\x1b[6n", b"\x1b[?6h", b"\x1b[60m", b"\x1bZ", b"\x05", b"\x1b[3", b"\xff", b"\x1b(K",
                     b"\x1b\x01"):
            with self.subTest(data=data):
                self.assertTrue(shown(data)[1])


WIDE = 14


def screens(*frames):
    """One screen per key from the writes before it."""
    return replay(frames, ROWS, WIDE)[0]


BACKDROP = "\x1b[H" + "".join(f"\x1b[{r};1H" + "░" * WIDE for r in range(2, ROWS + 1))
PANEL = BACKDROP + "\x1b[2;2H┌──────┐\x1b[3;2H│ NAME │\x1b[4;2H└──────┘"
VIEWER = BACKDROP + "\x1b[2;1H╔══════════╗\x1b[3;1H║ text     ║\x1b[4;1H╚══════════╝"
FAILURE = "\x1b[3;2H┌──────────┐\x1b[4;2H│OPEN ERROR│\x1b[5;2H└──────────┘"
NAMED = BACKDROP + "\x1b[3;4H╔═════╗\x1b[4;4H║ TMP ║\x1b[5;4H╚═════╝"
CLEAN = screens(PANEL.encode(), VIEWER.encode(), NAMED.encode())


class ScreenCheck(unittest.TestCase):
    # (what the failing run wrote before each key, bad or not; None: no remark)
    CASES = [
        ("the same screens", (PANEL, VIEWER), None),
        ("ended early", (PANEL,), None),
        ("a failure box over an earlier step", (PANEL, PANEL + FAILURE), None),
        ("a failure box over the backdrop", (BACKDROP + FAILURE,), None),
        ("a failure box over a wider dialog", (BACKDROP + "\x1b[4;1H┌────────────╖\x1b[5;1H│Scanning A.C║"
                                                "\x1b[6;1H╘════════════╝" + FAILURE,), None),
        ("a failure box beside a broken dialog", (BACKDROP + "\x1b[4;1H┌────────────╖\x1b[5;1H│Scanning A.C║"
                                                   "\x1b[6;1H╘═════════════" + FAILURE,), True),
        ("other glyphs for the frames", (PANEL.replace("─", "-").replace("│", "|").replace("┌", "+"), VIEWER), True),
        ("single lines for double ones", (PANEL, VIEWER.replace("═", "─").replace("║", "│").replace("░", "▒")), False),
        ("a frame missing", (PANEL.replace("└──────┘", "        "), VIEWER), True),
        ("text run together", (PANEL.replace("\x1b[3;2H", ""), VIEWER), True),
        ("a failure box that is not whole", (PANEL, PANEL + FAILURE.replace("└", " ")), True),
        ("a failure box and text out of place", (PANEL, PANEL + FAILURE + "\x1b[6;1Hstray"), True),
        ("an unknown sequence", (PANEL + "\x1b[?6h", VIEWER), True),
    ]

    def test_cases(self):
        for name, writes, bad in self.CASES:
            with self.subTest(name):
                chunks = [w.encode() for w in writes]
                got, unknown = replay(chunks, ROWS, WIDE)
                problem = oom_sweep.screen_problem({"screens": got, "unknown": unknown}, {"screens": CLEAN})
                self.assertEqual(problem if problem is None else problem[2], bad, problem)

    def test_the_masked_clock(self):
        dated = [b"#------> Sat Dec 26 00:42:37 2026", b"crc32 41c87785 of"]
        later = [b"#------> Sat Dec 26 00:43:01 2026", b"crc32 a5c4a1b0 of"]
        self.assertEqual(replay([b"\r\n".join(dated)], 3, 40)[0], replay([b"\r\n".join(later)], 3, 40)[0])


if __name__ == "__main__":
    unittest.main()
