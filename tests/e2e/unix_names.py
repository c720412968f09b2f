#!/usr/bin/env python3
"""`braxol --unix` in tmux on the files real projects hold, then GNU make and
BSD make (bmake), each with gcc and clang, on the Makefile it wrote: a tree
shaped like lz4's (a library .c that includes another .c, a header that
includes a .c under #if, a program) is asked about whole, each included .c
after a note naming its includer, answered with Enter as a user would, and
builds and links; names that hold '#', '%' and a
quote build under both makes and a touched header rebuilds its object; a
header with a blank in its name, which BSD make cannot read, is named in a
message; C++ sources are named as not built; no message shows a control
byte.

    unix_names.py BRAXOL

Exits 77 (skipped) when tmux, make, bmake, gcc or clang is not installed.
"""

import os
import re
import shutil
import subprocess
import sys
import time
import unittest

import braxol_tmux

MAKES = ("make", "bmake")
COMPILERS = ("gcc", "clang")

LZ4 = {
    "lz4.h": b"int LZ4_compress(int x);\n",
    "lz4.c": b'#include "lz4.h"\n'
             b"static int lz4_common(int x) { return x * 2; }\n"
             b"#ifndef LZ4_COMMONDEFS_ONLY\n"
             b"int LZ4_compress(int x) { return lz4_common(x) - 1; }\n"
             b"#endif\n",
    "lz4hc.h": b'#include "lz4.h"\nint LZ4_compressHC(int x);\n',
    "lz4hc.c": b'#include "lz4hc.h"\n#define LZ4_COMMONDEFS_ONLY\n#include "lz4.c"\n'
               b"int LZ4_compressHC(int x) { return lz4_common(x); }\n",
    "xxhash.h": b"#ifndef XXH_H\n#define XXH_H\nunsigned XXH32(unsigned x);\n"
                b"#if defined(XXH_INLINE_ALL)\n#include \"xxhash.c\"\n#endif\n#endif\n",
    "xxhash.c": b'#include "xxhash.h"\nunsigned XXH32(unsigned x) { return x ^ 5u; }\n',
    "lz4cli.c": b'#include <stdio.h>\n#include "lz4hc.h"\n#include "xxhash.h"\n'
                b'int main(void) { printf("%d %d %u\\n", LZ4_compress(1), LZ4_compressHC(2), XXH32(3)); '
                b"return 0; }\n",
}

# A frame, the backdrop and blanks: what a screen's text is read without.
NOT_TEXT = re.compile(r"[\s\u2500-\u259f]")


def squeezed(text):
    """text without blanks, frames and the backdrop, so that a message
    wrapped over several rows reads as one string."""
    return NOT_TEXT.sub("", text)


class UnixNames(unittest.TestCase):
    def make(self, tool, directory, *args):
        """The output of tool (make or bmake) run with args; it must succeed."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("MAKE") and k not in ("CC", "CFLAGS", "CPPFLAGS", "LDFLAGS", "LDLIBS")}
        done = subprocess.run([tool, *args], cwd=directory, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=120)
        text = done.stdout.decode(errors="replace")
        self.assertEqual(done.returncode, 0, f"{tool} {' '.join(args)} failed:\n{text}")
        return text

    def start(self, files):
        run = braxol_tmux.Run(files, args=["--unix"])
        self.addCleanup(run.close)
        run.answer("MAKE INFORMATION PANEL", "Escape")
        run.answer("SELECT ONE", "Enter")
        return run

    def message(self, run, *parts):
        """Waits for a message box holding each of parts, checks that it
        shows no control byte, and leaves it."""
        wanted = [squeezed(p) for p in parts]
        run.until(lambda: "Press ESC" in run.screen() and all(w in squeezed(run.screen()) for w in wanted),
                  f"a message with {parts}")
        screen = run.screen()
        self.assertNotIn("\u266a", screen, "a carriage return drawn as a glyph")
        self.assertFalse(any(ord(c) < 0x20 and c != "\n" for c in screen), screen)
        run.send("Escape")
        return screen

    def finish(self, run):
        run.answer("make file by BRAXOL", "Escape")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.read("stderr"), "")

    def test_lz4_shaped_tree_builds_and_links(self):
        run = self.start(LZ4)
        # The headers are included and not asked; every .c is, on the answer
        # its main or its want of one gives, a .c that another file includes
        # after a note that names that file.
        for name, includer in (("lz4.c", "lz4hc.c"), ("lz4cli.c", None), ("lz4hc.c", None),
                               ("xxhash.c", "xxhash.h")):
            if includer is not None:
                self.message(run, f"{name} is included by {includer}: it is asked about so that it is built",
                             "for a unity build, answer IGNORE THIS FILE.")
            run.answer(f"INSTRUCTIONS FOR {name}", "Enter")
        self.message(run, "The MAKE rules have been placed in file Makefile.")
        self.finish(run)
        d = run.dir
        made = run.output("Makefile")
        self.assertIn(b"\n$(PROJECT_LIBRARY): lz4.o lz4hc.o xxhash.o\n", made)
        self.assertIn(b"\nlz4hc.o: lz4hc.c lz4.c lz4.h lz4hc.h\n", made)
        for tool in MAKES:
            for compiler in COMPILERS:
                with self.subTest(make=tool, cc=compiler):
                    self.make(tool, d, "clean")
                    out = self.make(tool, d, f"CC={compiler}")
                    self.assertIn("lz4cli", out)
                    done = subprocess.run([os.path.join(d, "lz4cli")], stdout=subprocess.PIPE, timeout=10)
                    self.assertEqual(done.stdout, b"1 4 6\n")
                    self.assertEqual(self.make(tool, d, f"CC={compiler}").count(compiler + " "), 0,
                                     "a second make builds nothing")

    def test_names_both_makes_read_and_one_they_do_not(self):
        files = {
            "a#b.c": b'#include <stdio.h>\n#include "d%.h"\n#include "extra defs.h"\n'
                     b'int main(void) { printf("%d %d\\n", D, E); return 0; }\n',
            "d%.h": b"#define D 1\n",
            "extra defs.h": b"#define E 2\n",
            "it's.c": b"int its;\n",
            "tool.cpp": b"int main() {}\n",
            "fast.cc": b"int fast;\n",
        }
        run = self.start(files)
        self.message(run, "extra defs.h has an unusable name", "BSD make cannot read a blank in a name")
        run.answer("INSTRUCTIONS FOR a#b.c", "Enter")
        run.answer("INSTRUCTIONS FOR it's.c", "Enter")
        self.message(run, "a#b.c: extra defs.h is left out of its dependencies",
                     "BSD make cannot read a blank in a name")
        screen = self.message(run, "The MAKE rules", "C++, not built: fast.cc, tool.cpp.")
        self.assertEqual(squeezed(screen).count("C++"), 1)
        self.finish(run)
        d = run.dir
        made = run.output("Makefile")
        self.assertIn(b"\na\\#b.o: a\\#b.c d%.h\n", made)
        for tool in MAKES:
            for compiler in COMPILERS:
                with self.subTest(make=tool, cc=compiler):
                    self.make(tool, d, "clean")
                    self.make(tool, d, f"CC={compiler}")
                    done = subprocess.run([os.path.join(d, "a#b")], stdout=subprocess.PIPE, timeout=10)
                    self.assertEqual(done.stdout, b"1 2\n")
                    self.assertTrue(os.path.exists(os.path.join(d, "it's.o")))
                    # BSD make compares whole seconds: the header is made newer by more.
                    later = time.time() + 5
                    os.utime(os.path.join(d, "d%.h"), (later, later))
                    rebuilt = self.make(tool, d, f"CC={compiler}")
                    self.assertIn("'a#b.o'", rebuilt)
                    self.assertNotIn("'it'\\''s.c'", rebuilt, "it's.o does not include the header")
                    self.make(tool, d, "clean")
                    os.utime(os.path.join(d, "d%.h"))
        self.assertEqual(sorted(os.listdir(d)), sorted([*files, "Makefile", "compile_commands.json"]))


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: unix_names.py BRAXOL")
    braxol_tmux.BRAXOL = os.path.abspath(sys.argv.pop(1))
    for tool in ("tmux", *MAKES, *COMPILERS):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: skipped")
            sys.exit(77)
    unittest.main()


if __name__ == "__main__":
    main()
