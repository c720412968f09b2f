#!/usr/bin/env python3
"""compile_commands.json from `braxol --unix` in tmux, read by clangd and
written again by make: on a tree whose headers are in include/, with
-Iinclude typed into OBJ OPTIONS on the panel, `clangd --check` finds every
header of each source with no error; python's json.tool reads the file;
`make compile_commands.json` writes the very same bytes under GNU make and
bmake, and with CC=clang CFLAGS=-std=c99 holds those in every entry. Names
JSON must escape (a quote, bytes that are not UTF-8, a leading '-') come out
of make's awk as they do of braxol.

    unix_compdb.py BRAXOL

Exits 77 (skipped) when tmux, make, bmake, cc, clang or clangd is not installed.
"""

import json
import os
import shutil
import subprocess
import sys
import unittest

import braxol_tmux

TREE = {
    "include": None,
    "include/util.h": b'#include "inner.h"\nint util(void);\n',
    "include/inner.h": b"#define INNER 1\n",
    "main.c": b'#include <stdio.h>\n#include "util.h"\n'
              b'int main(void) { printf("%d\\n", util() + INNER); return 0; }\n',
    "util.c": b'#include "util.h"\nint util(void) { return INNER; }\n',
}
MAKES = ("make", "bmake")
# braxol takes CPPFLAGS and CFLAGS from its environment, as make does.
FLAGS_SET = "CFLAGS" in os.environ or "CPPFLAGS" in os.environ


def clean_env(**extra):
    """The environment without make's own variables and the flags."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("MAKE") and k not in ("CC", "CFLAGS", "CPPFLAGS")}
    env.update(extra)
    return env


class UnixCompdb(unittest.TestCase):
    def braxol(self, files, answers, typed=None):
        """A run answered Enter on each question (its first answer), typed
        added to OBJ OPTIONS; the project's directory."""
        run = braxol_tmux.Run(files, args=["--unix"])
        self.addCleanup(run.close)
        run.wait_for("MAKE INFORMATION PANEL", "OBJ OPTIONS:                  -c -O2 -Wall ")
        if typed:
            run.send("Down", "End")
            run.send("-l", typed)
            run.wait_for("-c -O2 -Wall" + typed)
        run.send("Escape")
        run.answer("SELECT ONE", "Enter")
        for name in answers:
            run.answer(f"INSTRUCTIONS FOR {name}", "Enter")
        run.answer(("The MAKE rules", "Makefile."), "Escape")
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.read("stderr"), "")
        return run.dir

    def make(self, make, directory, *args, env=None):
        done = subprocess.run([make, *args], cwd=directory, env=env or clean_env(), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=60)
        self.assertEqual(done.returncode, 0, f"{make} {' '.join(args)}:\n{done.stdout.decode()}")
        return done.stdout.decode()

    def read(self, directory):
        with open(os.path.join(directory, "compile_commands.json"), "rb") as f:
            return f.read()

    def assert_json_tool_reads(self, directory):
        done = subprocess.run([sys.executable, "-m", "json.tool", "compile_commands.json"], cwd=directory,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(done.returncode, 0, done.stdout.decode())

    def written_again(self, make, directory, *args):
        """The file as make compile_commands.json writes it, with no
        temporary file left."""
        self.make(make, directory, "compile_commands.json", *args)
        self.assertEqual([n for n in os.listdir(directory) if n.startswith(".compile_commands")], [])
        return self.read(directory)

    def test_clangd_finds_every_header_and_make_writes_it_again(self):
        d = self.braxol(TREE, ["main.c", "util.c"], typed=" -Iinclude")
        written = self.read(d)
        self.assert_json_tool_reads(d)
        entries = json.loads(written)
        real = os.path.realpath(d)
        self.assertEqual([(e["directory"], e["file"], e["output"]) for e in entries],
                         [(real, "main.c", "main.o"), (real, "util.c", "util.o")])
        if not FLAGS_SET:
            self.assertEqual(entries[0]["arguments"], ["cc", "-c", "-O2", "-Wall", "-Iinclude", "-o", "main.o",
                                                       "main.c"])

        for source in ("main.c", "util.c"):
            done = subprocess.run(["clangd", f"--check={source}"], cwd=d, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=120)
            log = done.stdout.decode(errors="replace")
            self.assertEqual(done.returncode, 0, log)
            self.assertIn(f"Loaded compilation database from {real}/compile_commands.json", log)
            self.assertRegex(log, r"Compile command from CDB is: .* -Iinclude .*" + source)
            self.assertIn("All checks completed, 0 errors", log)
            self.assertNotIn("E[", log)

        for make in MAKES:
            with self.subTest(make=make):
                if not FLAGS_SET:
                    # bmake has CFLAGS of its own (-g) unless told otherwise.
                    self.assertEqual(self.written_again(make, d, "CFLAGS="), written)
                again = self.written_again(make, d, "CC=clang", "CFLAGS=-std=c99")
                self.assert_json_tool_reads(d)
                for entry in json.loads(again):
                    self.assertEqual(entry["arguments"][0], "clang", entry)
                    self.assertIn("-std=c99", entry["arguments"], entry)
                    self.assertIn("-Iinclude", entry["arguments"], entry)
                self.assertNotIn("compile_commands.json", self.make(make, d, "-n"), "make does not rebuild it")
                self.make(make, d, "clean")
                self.assertTrue(os.path.exists(os.path.join(d, "compile_commands.json")), "clean leaves it")

    def test_names_json_escapes_come_out_of_make_as_out_of_braxol(self):
        # "\udcff" is the byte 0xff in a file name.
        files = {"-x.c": b"", "it's.c": b"", "q\"\udcff.c": b"int main(void) { return 0; }\n"}
        d = self.braxol(files, ["-x.c", "it's.c", 'q"'])
        written = self.read(d)
        self.assert_json_tool_reads(d)
        names = [e["file"] for e in json.loads(written)]
        self.assertEqual(names, list(files))
        self.assertIn(b'"./-x.c"', written)
        self.assertIn(b'"q\\"\\udcff.c"', written)
        for make in MAKES:
            with self.subTest(make=make):
                if not FLAGS_SET:
                    self.assertEqual(self.written_again(make, d, "CFLAGS="), written)


if __name__ == "__main__":
    missing = [t for t in ("tmux", "make", "bmake", "cc", "clang", "clangd") if not shutil.which(t)]
    if missing:
        print(" ".join(missing), "not installed")
        sys.exit(77)
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
