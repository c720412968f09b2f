"""Runs a program on a pseudo-terminal of our own, as the terminal would: we
see every byte it writes and type the bytes a user's keys send."""

import fcntl
import os
import select
import signal
import struct
import subprocess
import termios
import time

# The system calls a program can wait for a key in, by machine (the numbers
# of /proc/PID/syscall): poll, whose timeout is its third argument, and
# ppoll, whose timeout is a pointer there (null: no timeout). The newer
# machines have no poll; 32-bit ones have a ppoll with 64-bit times as well.
KEY_WAIT_CALLS = {
    "x86_64": ({7}, {271}),
    "i386": ({168}, {309, 414}),
    "i686": ({168}, {309, 414}),
    "aarch64": (set(), {73}),
    "riscv64": (set(), {73}),
    "armv7l": ({168}, {336, 414}),
}.get(os.uname().machine)


def waits_for_key(pid):
    """True while the process sleeps in poll or ppoll with no timeout, as the
    terminal front end does only when it waits for a key: whatever it had to
    send for the last one is written by then. None where that cannot be seen:
    /proc does not show it (some sandboxes hide it), or the machine is not in
    KEY_WAIT_CALLS."""
    if KEY_WAIT_CALLS is None:
        return None
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return None
    if len(fields) < 4 or not fields[0].isdigit():
        return False  # "running", or not in a system call
    polls, ppolls = KEY_WAIT_CALLS
    call, timeout = int(fields[0]), int(fields[3], 16)
    return (call in polls and timeout & 0xFFFFFFFF == 0xFFFFFFFF) or (call in ppolls and timeout == 0)


class PtyProgram:
    def __init__(self, args, env=None, rows=25, columns=80):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.saved_modes = termios.tcgetattr(slave)
        self.slave_name = os.ttyname(slave)
        full_env = dict(os.environ)
        full_env.pop("TMUX", None)
        full_env.update(env or {})
        self.process = subprocess.Popen(
            args, stdin=slave, stdout=slave, stderr=slave, env=full_env,
            start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.output = bytearray()

    def read_for(self, quiet_ms=150, limit_ms=5000):
        """Collects output until none has come for quiet_ms; returns what came."""
        got = bytearray()
        start = time.monotonic()
        last = start
        while True:
            now = time.monotonic()
            if (now - last) * 1000 >= quiet_ms or (now - start) * 1000 >= limit_ms:
                break
            ready, _, _ = select.select([self.master], [], [], 0.01)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    break
                if not data:
                    break
                got += data
                last = time.monotonic()
        self.output += got
        return bytes(got)

    def read_until(self, needle, limit_ms=20000):
        """Collects output until it holds needle (or each of a tuple of
        them); returns it, or None."""
        needles = needle if isinstance(needle, tuple) else (needle,)
        got = bytearray()
        deadline = time.monotonic() + limit_ms / 1000
        while not all(n in got for n in needles) and time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], 0.01)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    break
                if not data:
                    break
                got += data
        self.output += got
        return bytes(got) if all(n in got for n in needles) else None

    def waits_for_key(self):
        """waits_for_key of the program."""
        return waits_for_key(self.process.pid)

    def settle(self, limit_s=20):
        """Collects output until the program waits for a key and all it wrote
        has come; returns what came. Call it once the program has taken the
        last key typed (its answer has been seen), or it may find the
        program still waiting from before."""
        got = bytearray()
        deadline = time.monotonic() + limit_s
        while time.monotonic() < deadline:
            waiting = self.waits_for_key()
            if waiting is None:  # a quiet spell has to do
                return bytes(got + self.read_for())
            if waiting:
                # The kernel may still hold the last of it: read until a
                # short quiet, which no longer depends on the program.
                got += self.read_for(quiet_ms=50)
                if self.waits_for_key():
                    return bytes(got)
            else:
                got += self.read_for(quiet_ms=10, limit_ms=10)
        raise AssertionError(f"the program never came to wait for a key; it sent: {bytes(got)!r}")

    def type(self, data):
        os.write(self.master, data)

    def modes(self):
        fd = os.open(self.slave_name, os.O_RDWR | os.O_NOCTTY)
        try:
            return termios.tcgetattr(fd)
        finally:
            os.close(fd)

    def wait(self, timeout=30):
        """The exit status (negative: the signal that ended it); drains output meanwhile."""
        deadline = time.monotonic() + timeout
        while self.process.poll() is None and time.monotonic() < deadline:
            self.read_for(quiet_ms=20, limit_ms=50)
        if self.process.poll() is None:
            self.process.kill()
        self.read_for(quiet_ms=20, limit_ms=200)
        return self.process.wait()

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        os.close(self.master)


def cpu_seconds(pid):
    """User plus system time the process has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
