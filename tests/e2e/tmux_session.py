"""A program in a tmux server of the test's own, for every test that drives
one through tmux: the socket, the configuration, keys in, the screen out
(capture-pane, plain or with its attributes), the bytes the program wrote,
waits and the end, in one place.

    session = TmuxSession()
    session.start("exec some-program", width=80, height=25)
    session.wait_for("a text")
    session.send("Escape")
    session.close()
"""

import os
import shlex
import shutil
import subprocess
import tempfile
import time

# How long a wait lasts before it fails: long enough for a loaded machine,
# short enough that the test's own message comes before CTest's timeout.
WAIT_S = 30


class TmuxSession:
    """One tmux server on a socket of its own, with a scratch directory (its
    HOME, where its configuration lives) and one window "t" of one pane."""

    serial = 0

    def __init__(self, prefix="braxol-tmux-"):
        TmuxSession.serial += 1
        self.socket = f"braxol-{os.getpid()}-{TmuxSession.serial}"
        self.home = tempfile.mkdtemp(prefix=prefix)
        self.env = None
        self.output_path = None

    def path(self, name):
        return os.path.join(self.home, name)

    def start(self, command, width=80, height=25, env=None, cwd=None, term="tmux-256color", escape_time=0,
              in_screen=False):
        """Starts the server with command (a shell command line) in its pane.

        The pane's environment is this process's outside any tmux or GNU
        screen, in C.UTF-8 with HOME the scratch directory, plus env. The
        pane stays when its program ends (remain-on-exit); escape_time None
        keeps tmux's own delay for Esc. With in_screen the command runs in GNU
        screen in the pane, as it starts for a user: TERM=screen inside, no
        alternate screen; with autodetach off it ends with the tmux server
        instead of living on detached.
        """
        conf = self.path("tmux.conf")
        with open(conf, "w") as f:
            f.write(f"set -g default-terminal {term}\nset -g default-shell /bin/sh\n"
                    "set -g status off\nset -g remain-on-exit on\n")
            if escape_time is not None:
                f.write(f"set -g escape-time {escape_time}\n")
        self.env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", HOME=self.home)
        for name in ("TMUX", "STY"):
            self.env.pop(name, None)
        self.env.update(env or {})
        if in_screen:
            screens = self.path("screens")
            os.mkdir(screens, 0o700)
            self.env["SCREENDIR"] = screens
            rc = self.path("screenrc")
            with open(rc, "w") as f:
                f.write("startup_message off\naltscreen off\nterm screen\nautodetach off\n")
            command = f"exec screen -c {shlex.quote(rc)} sh -c {shlex.quote(command)}"
        where = ["-c", cwd] if cwd else []
        self.tmux("-f", conf, "new-session", "-d", "-x", str(width), "-y", str(height), "-s", "t", *where, command)

    def respawn(self, command):
        """Ends the pane's program and starts command in its place."""
        self.tmux("respawn-pane", "-k", "-t", "t", command)

    def record_output(self):
        """From now on, everything the pane's program writes to tmux goes to a
        file, byte for byte (pane_output)."""
        self.output_path = self.path("pane.out")
        self.tmux("pipe-pane", "-o", "-t", "t", f"cat >> {shlex.quote(self.output_path)}")

    def pane_output(self):
        """What the pane's program has written since record_output, as far as
        it has reached the file: tmux and cat may lag behind the program."""
        if self.output_path is None:
            return b""
        try:
            with open(self.output_path, "rb") as f:
                return f.read()
        except FileNotFoundError:  # nothing written yet
            return b""

    def client_command(self):
        """The command line of a tmux client attached to the session."""
        return ["tmux", "-u", "-L", self.socket, "attach", "-t", "t"]

    def tmux(self, *args):
        """A tmux command on this server; its standard output."""
        return subprocess.run(["tmux", "-u", "-L", self.socket, *args], env=self.env, check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30).stdout.decode()

    def send(self, *keys):
        """Keys by tmux's names (Enter, Escape, C-z, ...) or as text."""
        self.tmux("send-keys", "-t", "t", *keys)

    def send_bytes(self, data):
        self.tmux("send-keys", "-t", "t", "-H", *[f"{b:02x}" for b in data])

    def screen(self, escapes=False):
        """The pane as text, trailing spaces dropped; with escapes, with the
        attributes as SGR sequences and shift out and in around line-drawing
        characters (parse_cells reads it)."""
        return self.tmux("capture-pane", "-p", "-t", "t", *(["-e"] if escapes else []))

    def rows(self, escapes=False):
        """The pane's rows, each in full, trailing spaces kept."""
        return self.tmux("capture-pane", "-p", "-N", "-t", "t", *(["-e"] if escapes else [])).split("\n")

    def display(self, fmt):
        """A tmux format of the pane: #{cursor_x}, #{alternate_on}, ..."""
        return self.tmux("display-message", "-p", "-t", "t", fmt).strip()

    def until(self, condition, what, timeout=WAIT_S):
        """condition's first true value, polled; fails saying what it waited for, with the screen."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() >= deadline:
                raise AssertionError(f"timed out waiting for {what}; the screen:\n{self.screen()}")
            time.sleep(0.02)

    def wait_for(self, *texts, timeout=WAIT_S):
        """The screen once it shows every one of texts: a screen comes in
        pieces, so all that is looked for must be waited for."""
        def shown():
            screen = self.screen()
            return screen if all(t in screen for t in texts) else None
        return self.until(shown, f"{texts!r} on the screen", timeout)

    def close(self):
        """Ends the server and what runs in it, and removes the scratch directory."""
        if self.env is not None:
            subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.home, ignore_errors=True)


def parse_cells(lines):
    """capture-pane -e output as rows of (character, (fg, bg, bold, blink, reverse), line drawing)."""
    state = {"fg": None, "bg": None, "bold": False, "blink": False, "reverse": False, "acs": False}

    def apply(params):
        values = [int(p) if p else 0 for p in params.split(";")] if params else [0]
        i = 0
        while i < len(values):
            v = values[i]
            if v == 0:
                state.update(fg=None, bg=None, bold=False, blink=False, reverse=False)
            elif v in (1, 5, 7, 22, 25, 27):
                state[{1: "bold", 5: "blink", 7: "reverse", 22: "bold", 25: "blink", 27: "reverse"}[v]] = v < 20
            elif 30 <= v <= 37 or v == 39:
                state["fg"] = v - 30 if v != 39 else None
            elif 40 <= v <= 47 or v == 49:
                state["bg"] = v - 40 if v != 49 else None
            elif 90 <= v <= 97:
                state["fg"] = v - 90 + 8
            elif 100 <= v <= 107:
                state["bg"] = v - 100 + 8
            elif v in (38, 48) and i + 2 < len(values) and values[i + 1] == 5:
                state["fg" if v == 38 else "bg"] = values[i + 2]
                i += 2
            i += 1

    rows = []
    for line in lines:
        row = []
        i = 0
        while i < len(line):
            if line.startswith("\x1b[", i):
                end = i + 2
                while end < len(line) and not line[end].isalpha():
                    end += 1
                if line[end] == "m":
                    apply(line[i + 2:end])
                i = end + 1
            elif line[i] in "\x0e\x0f":  # shift out and in: the line-drawing set
                state["acs"] = line[i] == "\x0e"
                i += 1
            else:
                looks = (state["fg"], state["bg"], state["bold"], state["blink"], state["reverse"])
                row.append((line[i], looks, state["acs"]))
                i += 1
        rows.append(row)
    return rows
