"""A small terminal of our own: replays the bytes a program wrote to its
pseudo-terminal and gives the characters of the screen, so that a run's
screens can be set beside those of another run.

It knows what curses sends under the terminal types of xterm, tmux, GNU
screen, urxvt and the Linux console: cursor addressing and relative moves,
erase in line and display, insert and delete of characters and lines, the
repeat of the last character (REP), SGR (parsed, not kept: only the
characters are compared), the alternate screen, a scrolling region, the DEC
line-drawing set, autowrap with the pending wrap of the last column, and
UTF-8 text. Whatever else it meets it does not guess at: each unknown
sequence or control is counted in `unknown`, and a caller treats a screen
replayed with unknown sequences as one it could not read.
"""

import collections
import re

# One token: a control sequence, an operating system command, a charset
# designation, another escape, a single control, or a run of text.
TOKEN = re.compile(rb"\x1b\[([0-?]*)([ -/]*)([@-~])"
                   rb"|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)"
                   rb"|\x1b([()*+])(.)"
                   rb"|\x1b([ -/]*[0-~])"
                   rb"|([\x00-\x1a\x1c-\x1f\x7f])"
                   rb"|([^\x00-\x1f\x7f]+)"
                   rb"|(\x1b)", re.S)
# What may be left at the end of a chunk, to finish with the next one.
UNFINISHED = re.compile(rb"\x1b(\[[0-?]*[ -/]*|\][^\x07\x1b]*|[()*+]|[ -/]*)?\Z")

# The DEC special graphics set (ESC ( 0, or SO after ESC ) 0).
DEC_GRAPHICS = str.maketrans(dict(zip(
    "`abcdefghijklmnopqrstuvwxyz{|}~",
    "◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·")))

SGR_SIMPLE = set(range(0, 11)) | set(range(21, 30)) | set(range(30, 38)) | {39} | set(range(40, 48)) | {49} \
    | {53, 55} | set(range(90, 98)) | set(range(100, 108))
IGNORED_MODES = {4: None, 34: None}                      # insert mode is kept apart, 34: cursor visibility
IGNORED_PRIVATE = {1, 12, 25, 1000, 1002, 1003, 1004, 1005, 1006, 1015, 2004}  # keys, cursor, mouse, paste


class Terminal:
    def __init__(self, rows=25, columns=80):
        self.rows, self.columns = rows, columns
        self.main = self._blank_grid()
        self.alternate = self._blank_grid()
        self.grid = self.main
        self.row = self.col = 0
        self.pending_wrap = False
        self.top, self.bottom = 0, rows - 1
        self.insert = False
        self.autowrap = True
        self.charsets = ["B", "B"]
        self.shifted = 0
        self.saved = (0, 0, ["B", "B"], 0)
        self.unknown = collections.Counter()
        self.tail = b""
        self.last = None  # the last character written, for REP
        self.seen = None  # with a set a row: every state of each row the cursor left

    def _blank_grid(self):
        return [[" "] * self.columns for _ in range(self.rows)]

    def screen(self):
        """The screen's rows as strings."""
        return ["".join(row) for row in self.grid]

    # Input.

    def feed(self, data):
        data = self.tail + data
        cut = UNFINISHED.search(data)
        end = cut.start() if cut else len(data)
        # A UTF-8 character cut in two waits for its other bytes.
        for back in range(1, 4):
            if end - back < 0 or data[end - back] < 0x80:
                break
            lead = data[end - back]
            if lead >= 0xC0:
                if back < (2 if lead < 0xE0 else 3 if lead < 0xF0 else 4):
                    end -= back
                break
        self.tail = data[end:]
        for m in TOKEN.finditer(data, 0, end):
            csi_params, csi_inter, csi_final, designator, charset, esc, control, text, lone = m.groups()
            if text is not None:
                self._text(text)
            elif csi_final is not None:
                self._csi(csi_params.decode(), csi_inter.decode(), csi_final.decode(), m.group(0))
            elif control is not None:
                self._control(control[0], m.group(0))
            elif designator is not None:
                self.charsets[b"()*+".index(designator)] = charset.decode("latin-1")
                if charset not in b"0AB":
                    self.unknown[repr(m.group(0))] += 1
            elif esc is not None:
                self._escape(esc.decode("latin-1"), m.group(0))
            elif lone is not None:
                self.unknown[repr(data[m.start():m.start() + 2])] += 1
            # an operating system command (a title) changes nothing on the screen

    def _text(self, raw):
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            self.unknown["text that is not UTF-8"] += 1
            text = raw.decode("utf-8", "replace")
        if self.charsets[self.shifted] == "0":
            text = text.translate(DEC_GRAPHICS)
        self._write(text)

    def _write(self, text):
        if text:
            self.last = text[-1]
        while text:
            if self.pending_wrap:
                self.pending_wrap = False
                if self.autowrap:
                    self.col = 0
                    self._line_feed()
            row = self.grid[self.row]
            n = min(len(text), self.columns - self.col)
            if self.insert:
                row[self.col:self.col] = text[:n]
                del row[self.columns:]
            else:
                row[self.col:self.col + n] = text[:n]
            self.col += n
            text = text[n:]
            if self.col >= self.columns:
                self.col = self.columns - 1
                self.pending_wrap = True
                if not self.autowrap:
                    text = ""

    # Moves.

    def _line_feed(self):
        if self.seen is not None:
            self.seen[self.row].add("".join(self.grid[self.row]))
        if self.row == self.bottom:
            self._scroll_up(1)
        elif self.row < self.rows - 1:
            self.row += 1

    def _scroll_up(self, n):
        for _ in range(min(n, self.bottom - self.top + 1)):
            del self.grid[self.top]
            self.grid.insert(self.bottom, [" "] * self.columns)

    def _scroll_down(self, n):
        for _ in range(min(n, self.bottom - self.top + 1)):
            del self.grid[self.bottom]
            self.grid.insert(self.top, [" "] * self.columns)

    def _move(self, row, col):
        if self.seen is not None:
            self.seen[self.row].add("".join(self.grid[self.row]))
        self.row = max(0, min(self.rows - 1, row))
        self.col = max(0, min(self.columns - 1, col))
        self.pending_wrap = False

    def _control(self, code, raw):
        if code == 0x0D:
            self._move(self.row, 0)
        elif code in (0x0A, 0x0B, 0x0C):
            self.pending_wrap = False
            self._line_feed()
        elif code == 0x08:
            self._move(self.row, self.col - 1)
        elif code == 0x09:
            self._move(self.row, (self.col // 8 + 1) * 8)
        elif code == 0x0E:
            self.shifted = 1
        elif code == 0x0F:
            self.shifted = 0
        elif code in (0x00, 0x07, 0x18, 0x1A):
            pass  # nothing, the bell, the end of a sequence that was not sent
        else:
            self.unknown[repr(raw)] += 1

    def _escape(self, final, raw):
        if final == "7":
            self.saved = (self.row, self.col, list(self.charsets), self.shifted)
        elif final == "8":
            row, col, charsets, self.shifted = self.saved
            self.charsets = list(charsets)
            self._move(row, col)
        elif final == "M":
            self.pending_wrap = False
            if self.row == self.top:
                self._scroll_down(1)
            elif self.row > 0:
                self.row -= 1
        elif final == "D":
            self.pending_wrap = False
            self._line_feed()
        elif final == "E":
            self._move(self.row, 0)
            self._line_feed()
        elif final in "=>":
            pass  # keypad modes
        else:
            self.unknown[repr(raw)] += 1

    def _csi(self, params, inter, final, raw):
        private = params[:1] if params[:1] in ("?", ">", "=", "<") else ""
        try:
            values = [int(p.split(":")[0]) if p.split(":")[0] else None for p in params[len(private):].split(";")]
        except ValueError:
            self.unknown[repr(raw)] += 1
            return
        first = values[0] if values[0] is not None else 1
        if inter:
            if inter == " " and final == "q":
                return  # cursor shape
            self.unknown[repr(raw)] += 1
            return
        if private:
            if private == "?" and final in "hl":
                for mode in values:
                    self._private_mode(mode, final == "h", raw)
            elif private == "?" and final == "c":
                pass  # the Linux console's cursor shape
            else:
                self.unknown[repr(raw)] += 1
            return
        if final in "Hf":
            col = values[1] if len(values) > 1 and values[1] else 1
            self._move(first - 1, col - 1)
        elif final == "A":
            self._move(max(self.top if self.row >= self.top else 0, self.row - first), self.col)
        elif final in "Be":
            self._move(min(self.bottom if self.row <= self.bottom else self.rows - 1, self.row + first), self.col)
        elif final in "Ca":
            self._move(self.row, self.col + first)
        elif final == "D":
            self._move(self.row, self.col - first)
        elif final == "E":
            self._move(self.row + first, 0)
        elif final == "F":
            self._move(self.row - first, 0)
        elif final in "G`":
            self._move(self.row, first - 1)
        elif final == "d":
            self._move(first - 1, self.col)
        elif final == "J":
            self._erase_display(values[0] or 0, raw)
        elif final == "K":
            self._erase_line(values[0] or 0, raw)
        elif final == "@":
            row = self.grid[self.row]
            row[self.col:self.col] = [" "] * first
            del row[self.columns:]
        elif final == "P":
            row = self.grid[self.row]
            del row[self.col:self.col + first]
            row.extend([" "] * (self.columns - len(row)))
        elif final == "X":
            row = self.grid[self.row]
            n = min(first, self.columns - self.col)
            row[self.col:self.col + n] = [" "] * n
        elif final in "LM":
            if self.top <= self.row <= self.bottom:
                top = self.top
                self.top = self.row
                (self._scroll_down if final == "L" else self._scroll_up)(first)
                self.top = top
            self._move(self.row, 0)
        elif final == "b":
            if self.last is None:
                self.unknown[repr(raw)] += 1
            else:
                self._write(self.last * first)
        elif final == "S":
            self._scroll_up(first)
        elif final == "T":
            self._scroll_down(first)
        elif final == "r":
            top = (values[0] or 1) - 1
            bottom = (values[1] if len(values) > 1 and values[1] else self.rows) - 1
            if 0 <= top < bottom < self.rows:
                self.top, self.bottom = top, bottom
            self._move(0, 0)
        elif final == "m":
            self._sgr(values, raw)
        elif final in "hl":
            for mode in values:
                if mode == 4:
                    self.insert = final == "h"
                elif mode not in IGNORED_MODES:
                    self.unknown[repr(raw)] += 1
        elif final == "s":
            self._escape("7", raw)
        elif final == "u":
            self._escape("8", raw)
        elif final in "ct":
            pass  # device attributes, window operations: nothing on the screen
        else:
            self.unknown[repr(raw)] += 1

    def _private_mode(self, mode, on, raw):
        if mode == 7:
            self.autowrap = on
        elif mode in (47, 1047, 1049):
            if mode == 1049 and on:
                self._escape("7", raw)
            if on and self.grid is not self.alternate:
                self.grid = self.alternate
                if mode != 47:
                    self.alternate[:] = self._blank_grid()
            elif not on and self.grid is self.alternate:
                self.grid = self.main
            if mode == 1049 and not on:
                self._escape("8", raw)
        elif mode == 1048:
            self._escape("7" if on else "8", raw)
        elif mode not in IGNORED_PRIVATE:
            self.unknown[repr(raw)] += 1

    def _sgr(self, values, raw):
        i = 0
        while i < len(values):
            v = values[i] or 0
            if v in (38, 48, 58):
                kind = values[i + 1] if i + 1 < len(values) else None
                if kind == 5:
                    i += 2
                elif kind == 2:
                    i += 4
                else:
                    self.unknown[repr(raw)] += 1
                    return
            elif v not in SGR_SIMPLE:
                self.unknown[repr(raw)] += 1
                return
            i += 1

    def _erase_line(self, how, raw):
        row = self.grid[self.row]
        if how == 0:
            row[self.col:] = [" "] * (self.columns - self.col)
        elif how == 1:
            row[:self.col + 1] = [" "] * (self.col + 1)
        elif how == 2:
            row[:] = [" "] * self.columns
        else:
            self.unknown[repr(raw)] += 1

    def _erase_display(self, how, raw):
        if how == 0:
            self._erase_line(0, raw)
            for r in range(self.row + 1, self.rows):
                self.grid[r] = [" "] * self.columns
        elif how == 1:
            self._erase_line(1, raw)
            for r in range(self.row):
                self.grid[r] = [" "] * self.columns
        elif how in (2, 3):
            self.grid[:] = self._blank_grid()
        else:
            self.unknown[repr(raw)] += 1


DATED = re.compile(r"(#-+> ).*")
CHECKSUM = re.compile(r"crc32 [0-9a-f]{8}")


def comparable(row):
    """The row with what the clock changes masked, as the viewer shows a
    makefile: the digits of its dated comment lines and the checksum of a
    Unix one, which the date changes."""
    row = CHECKSUM.sub("crc32 00000000", row)
    return DATED.sub(lambda m: m.group(1) + re.sub(r"\d", "0", m.group(0)[len(m.group(1)):]), row)


# What a glyph stands for: a frame, a shade or an arrow, whichever of the
# glyphs for it a terminal's character set gave (the C locale draws frames
# with single lines and arrows as letters).
SHAPES = {**{c: "─" for c in range(0x2500, 0x2580)}, **{c: "░" for c in range(0x2591, 0x2594)},
          **{ord(a): b for a, b in zip("▼▲►◄↓↑→←", "v^><v^><")}}


def shaped(screen):
    return [row.translate(SHAPES) for row in screen]


def replay(output, marks, rows=25, columns=80, every_row=False):
    """The screen once each of marks bytes of output had come (marks in
    order), the unknown sequences met in all of the output, and with
    every_row, for each row the set of what it showed whenever the cursor
    left it (else None)."""
    terminal = Terminal(rows, columns)
    if every_row:
        terminal.seen = [set() for _ in range(rows)]
    screens = []
    fed = 0
    for mark in marks:
        terminal.feed(output[fed:mark])
        fed = mark
        screens.append([comparable(row) for row in terminal.screen()])
    terminal.feed(output[fed:])
    if terminal.tail:
        terminal.unknown[f"unfinished {terminal.tail[:12]!r}"] += 1
    seen = None
    if every_row:
        seen = [{comparable(row) for row in states} | {screen[r] for screen in screens}
                for r, states in enumerate(terminal.seen)]
    return screens, terminal.unknown, seen
