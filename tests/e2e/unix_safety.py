#!/usr/bin/env python3
"""What a --unix rerun must never do, tried from outside as a person would
meet it, with braxol --unix --batch (no terminal needed):

- run rules the user was never shown: a Makefile whose record carries a
  setting with a line feed, its checksum made to fit, is not read back;
- leave a moment without a Makefile: SIGKILL injected (strace) at each call
  that renames, links or removes an entry, in turn; each time Makefile is
  the old file or the whole new one, Makefile.old whole or absent, and the
  next run starts from a record.

    unix_safety.py BRAXOL

Exits 77 (skipped) when strace is not installed.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zlib

BRAXOL = None

MAIN = "int main(void) { return 0; }\n"
UTIL = "int util(void) { return 0; }\n"


def run(tmp, *command):
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    # LeakSanitizer (in the test build) cannot run under strace's ptrace and
    # would end the traced run with 1; leaks are checked by the other tests.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    with open(os.devnull) as nothing:
        done = subprocess.run(list(command), cwd=tmp, env=env, stdin=nothing, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True, timeout=60)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def batch(tmp, *prefix):
    return run(tmp, *prefix, BRAXOL, "--unix", "--batch")


def read(tmp, name):
    with open(os.path.join(tmp, name), "rb") as f:
        return f.read()


def with_checksum(text):
    """A makefile's bytes with its first line's checksum made to fit the rest."""
    first, rest = text.split(b"\n", 1)
    at = first.index(b"crc32 ") + len(b"crc32 ")
    return first[:at] + b"%08x" % zlib.crc32(rest) + first[at + 8:] + b"\n" + rest


class Safety(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="braxol-safety-")
        self.addCleanup(shutil.rmtree, self.tmp)
        for name, text in {"main.c": MAIN, "util.c": UTIL}.items():
            with open(os.path.join(self.tmp, name), "w") as f:
                f.write(text)
        status, _, err = batch(self.tmp)
        self.assertEqual(status, 0, err)

    def test_a_forged_record_cannot_add_rules(self):
        made = read(self.tmp, "Makefile")
        forged = made.replace(b'# setting OBJ_OPTIONS "-c -O2 -Wall"',
                              b'# setting OBJ_OPTIONS "-c -O2\\x0Aall: pwn\\x0Apwn:\\x0A\\x09touch CANARY"')
        self.assertNotEqual(forged, made)
        with open(os.path.join(self.tmp, "Makefile"), "wb") as f:
            f.write(with_checksum(forged))
        status, out, err = batch(self.tmp)
        self.assertEqual(status, 0, err)
        self.assertIn("Makefile.1", out)
        for name in ("Makefile.1", "compile_commands.json"):
            self.assertNotIn(b"pwn", read(self.tmp, name), name)
        self.assertIn(b"\nOBJ_OPTIONS      = -c -O2 -Wall\n", read(self.tmp, "Makefile.1"), "the built-in settings")
        done = subprocess.run(["make", "-f", "Makefile.1"], cwd=self.tmp, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout.decode())
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "CANARY")))

    @unittest.skipIf(os.geteuid() == 0, "root may write in any directory")
    def test_a_directory_without_write_permission_says_so(self):
        os.chmod(self.tmp, 0o555)
        self.addCleanup(os.chmod, self.tmp, 0o755)
        status, _, err = batch(self.tmp)
        self.assertEqual(status, 3)
        self.assertIn("OPEN ERROR: no file can be made in this directory (Permission denied)", err)

    def test_a_kill_at_any_step_of_the_replacement_leaves_a_whole_makefile(self):
        first = read(self.tmp, "Makefile")
        with open(os.path.join(self.tmp, "extra.c"), "w") as f:
            f.write(UTIL.replace("util", "extra"))
        killed = 0
        # strace counts each system call apart: the kill is tried at the nth
        # call of one kind at a time.
        for calls in ("rename,renameat,renameat2", "link,linkat", "unlink,unlinkat"):
            for n in range(1, 10):
                snapshot = tempfile.mkdtemp(prefix="braxol-kill-")
                self.addCleanup(shutil.rmtree, snapshot)
                shutil.copytree(self.tmp, snapshot, dirs_exist_ok=True)
                inject = f"inject={calls}:signal=SIGKILL:when={n}"
                status, _, _ = batch(snapshot, "strace", "-f", "-qq", "-o", "/dev/null", "-e", inject)
                with self.subTest(calls=calls, n=n):
                    makefile = read(snapshot, "Makefile")
                    self.assertTrue(makefile == first or b"\nextra.o: extra.c" in makefile, makefile[-300:])
                    self.assertIn(b"\n# end", makefile[-40:], "whole")
                    if os.path.exists(os.path.join(snapshot, "Makefile.old")):
                        self.assertEqual(read(snapshot, "Makefile.old"), first)
                    # The next run starts from a record: main.c and util.c are not new to it.
                    again, after, err = batch(snapshot)
                    self.assertEqual(again, 0, err)
                    self.assertNotIn("new main.c", after)
                    self.assertNotIn("new util.c", after)
                if status == 0:
                    break  # the run got past every call of that kind
                self.assertIn(status, (-9, 128 + 9), "killed by the injected SIGKILL")
                killed += 1
        # At least the two renames (compile_commands.json's, the Makefile's)
        # and the link that keeps the old one.
        self.assertGreaterEqual(killed, 3)


def main():
    global BRAXOL
    if len(sys.argv) < 2:
        sys.exit("usage: unix_safety.py BRAXOL")
    BRAXOL = os.path.abspath(sys.argv.pop(1))
    for tool in ("strace", "make"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: skipped")
            sys.exit(77)
    unittest.main()


if __name__ == "__main__":
    main()
