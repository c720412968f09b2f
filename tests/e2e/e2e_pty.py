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

    def read_until(self, needle, limit_ms=5000):
        """Collects output until it holds needle; returns it, or None."""
        got = bytearray()
        deadline = time.monotonic() + limit_ms / 1000
        while needle not in got and time.monotonic() < deadline:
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
        return bytes(got) if needle in got else None

    def type(self, data):
        os.write(self.master, data)

    def modes(self):
        fd = os.open(self.slave_name, os.O_RDWR | os.O_NOCTTY)
        try:
            return termios.tcgetattr(fd)
        finally:
            os.close(fd)

    def wait(self, timeout=5):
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
