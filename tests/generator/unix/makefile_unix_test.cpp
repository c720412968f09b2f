// The makefile for make on Unix, byte for byte on small directories: the
// panel's defaults in the macro block, the rules for each mix of
// dispositions, headers compiled, names holding '$' or shell signs, and the
// output name.
#include "generator/unix/makefile_unix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "../gen_fixture.h"
#include "unix_fixture.h"

namespace {

// Runs the generator's Unix format on small directories and compares the makefile and the messages
// with literal text. Each test lays its source files, queues every key the dialogs will take, runs
// the generator, then reads back the result. The queue has to match the dialogs one for one: the
// panel, messages on skipped files, the questions, messages on refused targets, the end. The table
// test joins each case's body to a shared header and trailer, so a change to a panel default or a
// fixed rule shows up in every case. Generator state and recorded screens outlive a run, so the
// tests that run it in a loop reset both each time.
class UnixMakefile : public GenDir {
protected:
    void SetUp() override
    {
        // Chosen before the base class sets up, so that its setup already finds the Unix format in
        // place.
        format = &gen_unix_format;
        GenDir::SetUp();
    }
};

// The expected text up to DEPFLAGS, the same for every case whatever the answers were. The date
// line is a literal, so the comparison holds only while the compared text carries this same stamp.
// EXE_OPTIONS and LIBRARIAN_SUFFIX are empty by default and keep the blank after the equals sign.
const char UNIX_HEADER[] =
    "#-------------------> make file by BRAXOL\n"
    "#-------------------> Tue Mar 01 10:04:05 1988\n"
    "\n"
    "CC               = cc\n"
    "LIBRARIAN_NAME   = ar\n"
    "PROJECT_LIBRARY  = libproject.a\n"
    "EXE_OPTIONS      = \n"
    "OBJ_OPTIONS      = -c -O2 -Wall\n"
    "LIBRARIAN_SUFFIX = \n"
    "LIBRARIAN_PREFIX = $(LIBRARIAN_NAME) rcs $(PROJECT_LIBRARY)\n"
    "LINK_PREFIX      = $(CC)\n"
    "LINK_SUFFIX      = -lm\n"
    "\n"
    "\n"
    "SHELL            = /bin/sh\n"
    "prefix           = /usr/local\n"
    "exec_prefix      = $(prefix)\n"
    "bindir           = $(exec_prefix)/bin\n"
    "INSTALL          = install\n"
    "INSTALL_PROGRAM  = $(INSTALL)\n"
    "\n"
    "\n"
    "# DEPFLAGS has each compile write its object's .d, the headers it read, for make\n"
    "# to read back; set it empty (make DEPFLAGS=) for a compiler without -MMD -MP.\n"
    "DEPFLAGS         = -MMD -MP\n";

// The command records' assignments after the variables, each only where a
// rule depends on it.
#define RECORDS                                                                                                        \
    "\n# Each command's words as the shell splits them, in a hidden record that is\n"                                  \
    "# rewritten only when they change; what the command makes depends on it, and\n"                                   \
    "# is .PHONY, made again, in the make that rewrote it.\n"
// The != assignment runs the shell whenever make reads the makefile, and the word echoed becomes
// the target of a later rule. Unchanged words give ".braxol.unchanged: a.o b.o", which forces
// nothing; changed words give ".PHONY: a.o b.o", so both are compiled again in this same make. On
// the first run cmp finds no old record and fails, which counts as a change. File names are not
// among the words, so one record serves every object.
#define COMPILE_RECORD                                                                                                 \
    "BRAXOL_COMPILE   != printf '%s\\n' $(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) "                       \
    ">.braxol.compile.new; if cmp -s .braxol.compile.new .braxol.compile; then rm -f "                                 \
    ".braxol.compile.new; echo .braxol.unchanged; else mv -f .braxol.compile.new .braxol.compile; "                    \
    "echo .PHONY; fi\n"
// Holds the link command's words apart from the compile's, so a new LDFLAGS relinks the programs
// and leaves the objects alone. LINK_PREFIX expands to $(CC), so a new compiler changes this
// record and the compile record both.
#define LINK_RECORD                                                                                                    \
    "BRAXOL_LINK      != printf '%s\\n' $(LINK_PREFIX) $(EXE_OPTIONS) $(LDFLAGS) $(LINK_SUFFIX) $(LDLIBS) "            \
    ">.braxol.link.new; if cmp -s .braxol.link.new .braxol.link; then rm -f .braxol.link.new; echo "                   \
    ".braxol.unchanged; else mv -f .braxol.link.new .braxol.link; echo .PHONY; fi\n"
// LIBRARIAN_PREFIX contains $(PROJECT_LIBRARY), so a new library name changes this record too.
// Where programs link the library, the bodies list them after it in the $(BRAXOL_ARCHIVE) rule, so
// a changed archive command relinks them as well.
#define ARCHIVE_RECORD                                                                                                 \
    "BRAXOL_ARCHIVE   != printf '%s\\n' $(LIBRARIAN_PREFIX) $(LIBRARIAN_SUFFIX) >.braxol.archive.new; "                \
    "if cmp -s .braxol.archive.new .braxol.archive; then rm -f .braxol.archive.new; echo "                             \
    ".braxol.unchanged; else mv -f .braxol.archive.new .braxol.archive; echo .PHONY; fi\n"

// The expected end of the makefile when there are no test programs: check then needs only all. The
// empty .SUFFIXES clears the suffix rules, and the pattern lines without a command cancel GNU
// make's built-in rules that fetch a file from RCS or SCCS.
const char UNIX_TRAILER[] =
    "\n"
    "check: all\n"
    "\n"
    ".PHONY: all install uninstall check clean compile_commands.json\n"
    "\n"
    ".SUFFIXES:\n"
    "%: %,v\n"
    "%: RCS/%,v\n"
    "%: RCS/%\n"
    "%: s.%\n"
    "%: SCCS/s.%\n"
    "\n\n\n"
    "#------------------> end of makefile by BRAXOL\n"
    "\n"
    "#------------------> BRAXOL: makefile generator for C sources\n"
    "#------------------> BRAXOL: dependencies taken from quoted #include lines\n";

// The three answers the table uses: into the library, a program of its own, or left out of the
// makefile.
constexpr std::int16_t LIB = ProjectLibrary;
constexpr std::int16_t EXE = ExeProgram;
constexpr std::int16_t IGN = Ignore;

// One directory and all that a run on it must produce. A new case has to keep answers, skipped and
// refused in step with files, because their sizes decide which keys are queued. The files may be
// listed in any order: questions and messages are expected by name without regard to case, as in
// define.c, GNUmakefile.c, install.c, Makefile.c.
struct UnixCase {
    const char *what;
    // Name and content. A name may hold a directory, as inc(1)/w.h does, and the content matters
    // only for its #include lines here.
    std::vector<std::pair<std::string, std::string>> files;
    // One for each question, not for each file. A file that another one includes gets no question:
    // "library only" lays m.c, m.h and n.c but has two answers, for m.c and n.c.
    std::vector<std::int16_t> answers;  // in question order
    // Begins with the command records, each put in only where a rule uses it: "library only" has
    // no LINK_RECORD, and "nothing chosen" has not even the RECORDS comment. A clean with nothing
    // to remove is expected without a command.
    const char *body;                   // from the counts to clean's command
    // Each costs one Esc before the first question, and the file it names is never asked about.
    // Headers come before sources: e f.h and g$.h precede a$b.c.
    std::vector<std::string> skipped;   // the search's messages, before the questions
    // Each costs one Esc after the last answer. A refused target was answered like the others but
    // gets no rule and is not counted: nine EXE answers with eight refusals leave "NUMBER OF EXE
    // FILES: 1". Other messages here only drop a header from a file's dependencies and leave its
    // rule in place.
    std::vector<std::string> refused;   // the messages after the questions
};

// clang-format off
const UnixCase CASES[] = {
    {"programs only, dependencies through a header",
     {{"a.c", "#include \"x.h\"\n#include <stdio.h>\n"}, {"b.c", "int main(void) { return 0; }\n"},
      {"x.h", "#include \"y.h\"\n#include \"zlib.h\"\n"}, {"y.h", ""}},
     {EXE, EXE},  // x.h and y.h, which a.c includes, are not asked
     RECORDS COMPILE_RECORD LINK_RECORD "\n\n"
     "# NUMBER OF EXE FILES:      2\n# NUMBER OF OBJ FILES:      0\n\n\n"
     "all: a b\n\n"
     "install: all\n\tmkdir -p $(DESTDIR)$(bindir)\n"
     "\t$(INSTALL_PROGRAM) -m 755 a $(DESTDIR)$(bindir)/a\n"
     "\t$(INSTALL_PROGRAM) -m 755 b $(DESTDIR)$(bindir)/b\n"
     "\nuninstall:\n\trm -f $(DESTDIR)$(bindir)/a $(DESTDIR)$(bindir)/b\n\n"
     "a: a.o\n\t$(LINK_PREFIX) $(EXE_OPTIONS) $(LDFLAGS) -o a a.o $(LINK_SUFFIX) $(LDLIBS)\n\n"
     "b: b.o\n\t$(LINK_PREFIX) $(EXE_OPTIONS) $(LDFLAGS) -o b b.o $(LINK_SUFFIX) $(LDLIBS)\n\n"
     "a.o: a.c x.h y.h\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o a.o a.c\n\n"
     "b.o: b.c\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o b.o b.c\n\n"
     "a.o b.o: .braxol.compile\n$(BRAXOL_COMPILE): a.o b.o\na b: .braxol.link\n$(BRAXOL_LINK): a b\n\nBRAXOL_DEPS      != for d in 'a.d' 'b.d'; do [ ! -f \"$$d\" ] || sed -e 's/[^ ]*\\\\ [^ ]*//g' <\"$$d\"; done >.braxol.deps; echo .braxol.deps\n-include $(BRAXOL_DEPS)\n\n"
     "clean:\n\trm -f a b a.o b.o a.d b.d .braxol.deps .braxol.compile .braxol.link\n", {}, {}},
    {"library only",
     {{"m.c", "#include \"m.h\"\n"}, {"m.h", ""}, {"n.c", ""}},
     {LIB, LIB},
     RECORDS COMPILE_RECORD ARCHIVE_RECORD "\n\n"
     "# NUMBER OF EXE FILES:      0\n# NUMBER OF OBJ FILES:      2\n\n\n"
     "all: $(PROJECT_LIBRARY)\n\n"
     "install: all\n\nuninstall:\n\n"
     "m.o: m.c m.h\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o m.o m.c\n\n"
     "n.o: n.c\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o n.o n.c\n\n"
     "$(PROJECT_LIBRARY): m.o n.o\n\trm -f $(PROJECT_LIBRARY)\n\t$(LIBRARIAN_PREFIX) m.o n.o $(LIBRARIAN_SUFFIX)\n\n"
     "m.o n.o: .braxol.compile\n$(BRAXOL_COMPILE): m.o n.o\n"
     "$(PROJECT_LIBRARY): .braxol.archive\n$(BRAXOL_ARCHIVE): $(PROJECT_LIBRARY)\n\nBRAXOL_DEPS      != for d in 'm.d' 'n.d'; do [ ! -f \"$$d\" ] || sed -e 's/[^ ]*\\\\ [^ ]*//g' <\"$$d\"; done >.braxol.deps; echo .braxol.deps\n-include $(BRAXOL_DEPS)\n\n"
     "clean:\n\trm -f m.o n.o m.d n.d $(PROJECT_LIBRARY) .braxol.deps .braxol.compile .braxol.archive\n", {}, {}},
    {"programs and library members, names as on disk",
     {{"Main.c", "#include \"util.h\"\n"}, {"util.c", "#include \"util.h\"\n"}, {"util.h", ""}, {"zz.c", ""}},
     {EXE, LIB, IGN},
     RECORDS COMPILE_RECORD LINK_RECORD ARCHIVE_RECORD "\n\n"
     "# NUMBER OF EXE FILES:      1\n# NUMBER OF OBJ FILES:      1\n\n\n"
     "all: Main\n\n"
     "install: all\n\tmkdir -p $(DESTDIR)$(bindir)\n"
     "\t$(INSTALL_PROGRAM) -m 755 Main $(DESTDIR)$(bindir)/Main\n"
     "\nuninstall:\n\trm -f $(DESTDIR)$(bindir)/Main\n\n"
     "Main: Main.o $(PROJECT_LIBRARY)\n"
     "\t$(LINK_PREFIX) $(EXE_OPTIONS) $(LDFLAGS) -o Main Main.o $(PROJECT_LIBRARY) $(LINK_SUFFIX) $(LDLIBS)\n\n"
     "Main.o: Main.c util.h\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o Main.o Main.c\n\n"
     "util.o: util.c util.h\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o util.o util.c\n\n"
     "$(PROJECT_LIBRARY): util.o\n\trm -f $(PROJECT_LIBRARY)\n\t$(LIBRARIAN_PREFIX) util.o $(LIBRARIAN_SUFFIX)\n\n"
     "Main.o util.o: .braxol.compile\n$(BRAXOL_COMPILE): Main.o util.o\nMain: .braxol.link\n$(BRAXOL_LINK): Main\n"
     "$(PROJECT_LIBRARY): .braxol.archive\n$(BRAXOL_ARCHIVE): $(PROJECT_LIBRARY) Main\n\nBRAXOL_DEPS      != for d in 'Main.d' 'util.d'; do [ ! -f \"$$d\" ] || sed -e 's/[^ ]*\\\\ [^ ]*//g' <\"$$d\"; done >.braxol.deps; echo .braxol.deps\n-include $(BRAXOL_DEPS)\n\n"
     "clean:\n\trm -f Main Main.o util.o Main.d util.d $(PROJECT_LIBRARY) .braxol.deps .braxol.compile .braxol.link .braxol.archive\n", {}, {}},
    {"nothing chosen",
     {{"a.c", ""}, {"b.h", ""}},
     {IGN, IGN},
     "\n\n"
     "# NUMBER OF EXE FILES:      0\n# NUMBER OF OBJ FILES:      0\n\n\n"
     "all:\n\n"
     "install: all\n\nuninstall:\n\n"
     "clean:\n", {}, {}},
    {"a header and an upper-case .C, when built, are compiled as C",
     {{"TOOL.C", "#include \"x.h\"\n"}, {"x.h", "#include \"x.h\"\n#include \"w.h\"\n"}, {"w.h", ""}, {"y.h", ""}},
     {EXE, LIB},  // x.h and w.h, which TOOL.C includes, are not asked
     RECORDS COMPILE_RECORD LINK_RECORD ARCHIVE_RECORD "\n\n"
     "# NUMBER OF EXE FILES:      1\n# NUMBER OF OBJ FILES:      1\n\n\n"
     "all: TOOL\n\n"
     "install: all\n\tmkdir -p $(DESTDIR)$(bindir)\n"
     "\t$(INSTALL_PROGRAM) -m 755 TOOL $(DESTDIR)$(bindir)/TOOL\n"
     "\nuninstall:\n\trm -f $(DESTDIR)$(bindir)/TOOL\n\n"
     "TOOL: TOOL.o $(PROJECT_LIBRARY)\n"
     "\t$(LINK_PREFIX) $(EXE_OPTIONS) $(LDFLAGS) -o TOOL TOOL.o $(PROJECT_LIBRARY) $(LINK_SUFFIX) $(LDLIBS)\n\n"
     "TOOL.o: TOOL.C w.h x.h\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o TOOL.o -x c TOOL.C\n\n"
     "y.o: y.h\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o y.o -x c y.h\n\n"
     "$(PROJECT_LIBRARY): y.o\n\trm -f $(PROJECT_LIBRARY)\n\t$(LIBRARIAN_PREFIX) y.o $(LIBRARIAN_SUFFIX)\n\n"
     "TOOL.o y.o: .braxol.compile\n$(BRAXOL_COMPILE): TOOL.o y.o\nTOOL: .braxol.link\n$(BRAXOL_LINK): TOOL\n"
     "$(PROJECT_LIBRARY): .braxol.archive\n$(BRAXOL_ARCHIVE): $(PROJECT_LIBRARY) TOOL\n\nBRAXOL_DEPS      != for d in 'TOOL.d' 'y.d'; do [ ! -f \"$$d\" ] || sed -e 's/[^ ]*\\\\ [^ ]*//g' <\"$$d\"; done >.braxol.deps; echo .braxol.deps\n-include $(BRAXOL_DEPS)\n\n"
     "clean:\n\trm -f TOOL TOOL.o y.o TOOL.d y.d $(PROJECT_LIBRARY) .braxol.deps .braxol.compile .braxol.link .braxol.archive\n", {}, {}},
    {"names each make reads alike are written so; '$', blanks and a '%' in a target are refused",
     {{"a#b.c", "#include \"d%.h\"\n#include \"e f.h\"\n#include \"g$.h\"\n"}, {"d%.h", ""}, {"e f.h", ""},
      {"g$.h", ""}, {"it's.c", ""}, {"a$b.c", ""}, {"p%q.c", ""}, {"r%s.h", ""}},
     {EXE, LIB, EXE},  // a#b.c, it's.c, r%s.h
     RECORDS COMPILE_RECORD LINK_RECORD ARCHIVE_RECORD "\n\n"
     "# NUMBER OF EXE FILES:      1\n# NUMBER OF OBJ FILES:      1\n\n\n"
     "all: a\\#b\n\n"
     "install: all\n\tmkdir -p $(DESTDIR)$(bindir)\n"
     "\t$(INSTALL_PROGRAM) -m 755 'a#b' $(DESTDIR)$(bindir)/'a#b'\n"
     "\nuninstall:\n\trm -f $(DESTDIR)$(bindir)/'a#b'\n\n"
     "a\\#b: a\\#b.o $(PROJECT_LIBRARY)\n"
     "\t$(LINK_PREFIX) $(EXE_OPTIONS) $(LDFLAGS) -o 'a#b' 'a#b.o' $(PROJECT_LIBRARY) $(LINK_SUFFIX) $(LDLIBS)\n\n"
     "a\\#b.o: a\\#b.c d%.h\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o 'a#b.o' 'a#b.c'\n\n"
     "it's.o: it's.c\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o 'it'\\''s.o' 'it'\\''s.c'\n\n"
     "$(PROJECT_LIBRARY): it's.o\n\trm -f $(PROJECT_LIBRARY)\n"
     "\t$(LIBRARIAN_PREFIX) 'it'\\''s.o' $(LIBRARIAN_SUFFIX)\n\n"
     "a\\#b.o it's.o: .braxol.compile\n$(BRAXOL_COMPILE): a\\#b.o it's.o\na\\#b: .braxol.link\n$(BRAXOL_LINK): a\\#b\n"
     "$(PROJECT_LIBRARY): .braxol.archive\n$(BRAXOL_ARCHIVE): $(PROJECT_LIBRARY) a\\#b\n\nBRAXOL_DEPS      != for d in 'a\\#b.d' 'it'\\''s.d'; do [ ! -f \"$$d\" ] || sed -e 's/[^ ]*\\\\ [^ ]*//g' <\"$$d\"; done >.braxol.deps; echo .braxol.deps\n-include $(BRAXOL_DEPS)\n\n"
     "clean:\n\trm -f 'a#b' 'a#b.o' 'it'\\''s.o' 'a#b.d' 'it'\\''s.d' $(PROJECT_LIBRARY) .braxol.deps .braxol.compile .braxol.link .braxol.archive\n",
     {"e f.h has an unusable name (BSD make cannot read a blank in a name), ignored",
      "g$.h has an unusable name (BSD make cannot read a $ in a name), ignored",
      "a$b.c has an unusable name (BSD make cannot read a $ in a name), ignored",
      "p%q.c has an unusable name (GNU make reads a target with % as a pattern), ignored"},
     {"r%s.h: its target cannot be written (GNU make reads a target with % as a pattern), ignored",
      "a#b.c: e f.h is left out of its dependencies (BSD make cannot read a blank in a name)",
      "a#b.c: g$.h is left out of its dependencies (BSD make cannot read a $ in a name)"}},
    {"a name with a leading '-' is never taken as an option in a command",
     {{"-rf.c", ""}, {"-x'.c", ""}},
     {EXE, LIB},
     RECORDS COMPILE_RECORD LINK_RECORD ARCHIVE_RECORD "\n\n"
     "# NUMBER OF EXE FILES:      1\n# NUMBER OF OBJ FILES:      1\n\n\n"
     "all: -rf\n\n"
     "install: all\n\tmkdir -p $(DESTDIR)$(bindir)\n"
     "\t$(INSTALL_PROGRAM) -m 755 ./-rf $(DESTDIR)$(bindir)/-rf\n"
     "\nuninstall:\n\trm -f $(DESTDIR)$(bindir)/-rf\n\n"
     "-rf: -rf.o $(PROJECT_LIBRARY)\n"
     "\t$(LINK_PREFIX) $(EXE_OPTIONS) $(LDFLAGS) -o ./-rf ./-rf.o $(PROJECT_LIBRARY) $(LINK_SUFFIX) $(LDLIBS)\n\n"
     "-rf.o: -rf.c\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o ./-rf.o ./-rf.c\n\n"
     "-x'.o: -x'.c\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o ./'-x'\\''.o' ./'-x'\\''.c'\n\n"
     "$(PROJECT_LIBRARY): -x'.o\n\trm -f $(PROJECT_LIBRARY)\n"
     "\t$(LIBRARIAN_PREFIX) ./'-x'\\''.o' $(LIBRARIAN_SUFFIX)\n\n"
     "-rf.o -x'.o: .braxol.compile\n$(BRAXOL_COMPILE): -rf.o -x'.o\n-rf: .braxol.link\n$(BRAXOL_LINK): -rf\n"
     "$(PROJECT_LIBRARY): .braxol.archive\n$(BRAXOL_ARCHIVE): $(PROJECT_LIBRARY) -rf\n\nBRAXOL_DEPS      != for d in '-rf.d' '-x'\\''.d'; do [ ! -f \"$$d\" ] || sed -e 's/[^ ]*\\\\ [^ ]*//g' <\"$$d\"; done >.braxol.deps; echo .braxol.deps\n-include $(BRAXOL_DEPS)\n\n"
     "clean:\n\trm -f ./-rf ./-rf.o ./'-x'\\''.o' ./-rf.d ./'-x'\\''.d' $(PROJECT_LIBRARY) .braxol.deps .braxol.compile .braxol.link .braxol.archive\n", {}, {}},
    {"programs named as the makefile's own targets or as the files make reads",
     {{"all.c", ""}, {"clean.c", ""}, {"compile_commands.json.c", ""}, {"define.c", ""}, {"GNUmakefile.c", ""},
      {"install.c", ""}, {"Makefile.c", ""}, {"ok.c", ""}, {"uninstall.c", ""}},
     {EXE, EXE, EXE, EXE, EXE, EXE, EXE, EXE, EXE},
     RECORDS COMPILE_RECORD LINK_RECORD "\n\n"
     "# NUMBER OF EXE FILES:      1\n# NUMBER OF OBJ FILES:      0\n\n\n"
     "all: ok\n\n"
     "install: all\n\tmkdir -p $(DESTDIR)$(bindir)\n"
     "\t$(INSTALL_PROGRAM) -m 755 ok $(DESTDIR)$(bindir)/ok\n"
     "\nuninstall:\n\trm -f $(DESTDIR)$(bindir)/ok\n\n"
     "ok: ok.o\n\t$(LINK_PREFIX) $(EXE_OPTIONS) $(LDFLAGS) -o ok ok.o $(LINK_SUFFIX) $(LDLIBS)\n\n"
     "ok.o: ok.c\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o ok.o ok.c\n\n"
     "ok.o: .braxol.compile\n$(BRAXOL_COMPILE): ok.o\nok: .braxol.link\n$(BRAXOL_LINK): ok\n\nBRAXOL_DEPS      != for d in 'ok.d'; do [ ! -f \"$$d\" ] || sed -e 's/[^ ]*\\\\ [^ ]*//g' <\"$$d\"; done >.braxol.deps; echo .braxol.deps\n-include $(BRAXOL_DEPS)\n\n"
     "clean:\n\trm -f ok ok.o ok.d .braxol.deps .braxol.compile .braxol.link\n",
     {},
     {"all.c: target all is taken, ignored", "clean.c: target clean is taken, ignored",
      "compile_commands.js on.c: target compile_commands.js on is taken, ignored",  // wrapped in the box
      "define.c: target define is taken, ignored", "GNUmakefile.c: target GNUmakefile is taken, ignored",
      "install.c: target install is taken, ignored", "Makefile.c: target Makefile is taken, ignored",
      "uninstall.c: target uninstall is taken, ignored"}},
    {"a target that another file's rule makes already, or that names a header",
     {{"libproject.a.c", ""}, {"x.c", ""}, {"x.h", ""}, {"x.o.c", ""}, {"y.h.c", ""}},
     {EXE, LIB, EXE, EXE, EXE},
     RECORDS COMPILE_RECORD ARCHIVE_RECORD "\n\n"
     "# NUMBER OF EXE FILES:      0\n# NUMBER OF OBJ FILES:      1\n\n\n"
     "all: $(PROJECT_LIBRARY)\n\n"
     "install: all\n\nuninstall:\n\n"
     "x.o: x.c\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o x.o x.c\n\n"
     "$(PROJECT_LIBRARY): x.o\n\trm -f $(PROJECT_LIBRARY)\n\t$(LIBRARIAN_PREFIX) x.o $(LIBRARIAN_SUFFIX)\n\n"
     "x.o: .braxol.compile\n$(BRAXOL_COMPILE): x.o\n"
     "$(PROJECT_LIBRARY): .braxol.archive\n$(BRAXOL_ARCHIVE): $(PROJECT_LIBRARY)\n\nBRAXOL_DEPS      != for d in 'x.d'; do [ ! -f \"$$d\" ] || sed -e 's/[^ ]*\\\\ [^ ]*//g' <\"$$d\"; done >.braxol.deps; echo .braxol.deps\n-include $(BRAXOL_DEPS)\n\n"
     "clean:\n\trm -f x.o x.d $(PROJECT_LIBRARY) .braxol.deps .braxol.compile .braxol.archive\n",
     {},
     {"libproject.a.c: target libproject.a is taken, ignored", "x.h: target x.o is taken, ignored",
      "x.o.c: target x.o is taken, ignored", "y.h.c: target y.h is taken, ignored"}},
    {"names make reads as wildcards, archive members, operators or special targets",
     {{"a*b.c", ""}, {"m(x).c", ""}, {"b\\s.c", ""}, {"a!b.c", ""}, {"a{b.c", ""}, {"a|b.c", ""}, {"a&.c", ""},
      {"~x.c", ""}, {".POSIX.c", ""}, {"ok.c", "#include \"inc(1)/w.h\"\n#include \"~t.h\"\n"},
      {"inc(1)/w.h", "#include \"../inc/v.h\"\n"}, {"inc/v.h", ""}, {"~t.h", ""}},
     {EXE},
     RECORDS COMPILE_RECORD LINK_RECORD "\n\n"
     "# NUMBER OF EXE FILES:      1\n# NUMBER OF OBJ FILES:      0\n\n\n"
     "all: ok\n\n"
     "install: all\n\tmkdir -p $(DESTDIR)$(bindir)\n"
     "\t$(INSTALL_PROGRAM) -m 755 ok $(DESTDIR)$(bindir)/ok\n"
     "\nuninstall:\n\trm -f $(DESTDIR)$(bindir)/ok\n\n"
     "ok: ok.o\n\t$(LINK_PREFIX) $(EXE_OPTIONS) $(LDFLAGS) -o ok ok.o $(LINK_SUFFIX) $(LDLIBS)\n\n"
     "ok.o: ok.c inc/v.h\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o ok.o ok.c\n\n"
     "ok.o: .braxol.compile\n$(BRAXOL_COMPILE): ok.o\nok: .braxol.link\n$(BRAXOL_LINK): ok\n\nBRAXOL_DEPS      != for d in 'ok.d'; do [ ! -f \"$$d\" ] || sed -e 's/[^ ]*\\\\ [^ ]*//g' <\"$$d\"; done >.braxol.deps; echo .braxol.deps\n-include $(BRAXOL_DEPS)\n\n"
     "clean:\n\trm -f ok ok.o ok.d .braxol.deps .braxol.compile .braxol.link\n",
     {"~t.h has an unusable name (GNU make reads a leading ~ as a home directory), ignored",
      ".POSIX.c has an unusable name (make reads a target starting with . as a special one), ignored",
      "a!b.c has an unusable name (make reads ! | & as operators), ignored",
      "a&.c has an unusable name (make reads ! | & as operators), ignored",
      "a*b.c has an unusable name (make reads * ? [ ] { } as wildcards), ignored",
      "a{b.c has an unusable name (make reads * ? [ ] { } as wildcards), ignored",
      "a|b.c has an unusable name (make reads ! | & as operators), ignored",
      "b\\s.c has an unusable name (make reads \\ as an escape), ignored",
      "m(x).c has an unusable name (make reads ( ) as an archive member), ignored",
      "~x.c has an unusable name (GNU make reads a leading ~ as a home directory), ignored"},
     {"ok.c: inc(1)/w.h is left out of its dependencies (make reads ( ) as an archive member)",
      "ok.c: ~t.h is left out of its dependencies (GNU make reads a leading ~ as a home directory)"}},
};
// clang-format on

TEST_F(UnixMakefile, ByteForByte)
{
    // Every case runs in a directory of its own, so a makefile or record left by one case cannot
    // change the output name or the answers of the next.
    for (const UnixCase &c : CASES) {
        SCOPED_TRACE(c.what);
        // An array and not a pointer to a literal, because mkdtemp writes the chosen letters over
        // the X's in place. The path is relative, so the directory is made inside the current one
        // and ".." leads back.
        char dir[] = "case_XXXXXX";
        // ASSERT and not EXPECT: if the directory is not made or entered, the rest of the case
        // would write its files and makefile into the wrong place.
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        // The cases share one process, so what the last run left in the generator's globals has to
        // go before the next starts.
        gen_reset_state(format);
        // Drops the screens recorded for the case before, so that the messages checked below are
        // this case's alone.
        tap.shots.clear();
        lay(c.files);
        // The count form in parentheses repeats Esc once for each skipped message, and adds
        // nothing when there are none. For the case with a#b.c the whole script is the panel, four
        // Escs, three answers, three Escs and the end.
        Keys script = ACCEPT_PANEL + Keys(c.skipped.size(), KEY_ESC);
        // Answers go in as one run of keys, so one too many or too few shifts every key after it
        // into the wrong dialog.
        for (std::int16_t a : c.answers)
            script = script + answer_keys_from_any(a);
        keys(script + Keys(c.refused.size(), KEY_ESC) + FINISH);
        gen_run(format);
        // Keys left over mean that fewer dialogs came up than the case foresaw, such as a file
        // that was not asked about or a message that was not shown.
        EXPECT_EQ(headless_keys_left(), 0) << "one answer for each question";
        // What is compared is the text the two helpers return, not the whole file: UNIX_TRAILER's
        // .PHONY names compile_commands.json, yet no rule for it is expected here.
        EXPECT_EQ(unix_without_compdb(unix_rules(file_bytes("Makefile"))),
                  std::string(UNIX_HEADER) + c.body + UNIX_TRAILER);
        std::vector<std::string> shown = messages_shown();
        // The order is part of the check: skipped files first, then refused ones, then the closing
        // message. Lists are compared whole, so a message too many fails as surely as a missing
        // one.
        std::vector<std::string> wanted = c.skipped;
        wanted.insert(wanted.end(), c.refused.begin(), c.refused.end());
        // The plain name can be expected because no case lays a file called Makefile; Makefile.c
        // and GNUmakefile.c are sources and do not count as one.
        wanted.push_back("The MAKE rules have been placed in file Makefile.");
        EXPECT_EQ(shown, wanted);
        // Back to the parent, or the next case's directory would be made inside this one.
        ASSERT_EQ(chdir(".."), 0);
    }
}

// A setting typed into the panel must replace the default in the written macro, here EXE_OPTIONS,
// which is empty in UNIX_HEADER.
TEST_F(UnixMakefile, EditedSettingsGoIntoTheMacroBlock)
{
    put_file("a.c", "");
    // The letters come before ACCEPT_PANEL, so they go into the field the panel opens on. That
    // field is empty by default, so no End key or blank is needed first.
    keys(Keys{'-', 'g'} + ACCEPT_PANEL + answer_keys_from_any(EXE) + FINISH);
    gen_run(format);
    // The newlines at both ends pin the whole line: "-g" with anything before or after it would
    // not match.
    EXPECT_NE(file_bytes("Makefile").find("\nEXE_OPTIONS      = -g\n"), std::string::npos) << file_bytes("Makefile");
}

// The closure behind the rules: the OBJ OPTIONS' -I directory is searched as
// cc searches it, and a header that only included headers include (Lua's
// luaconf.h) is asked nothing, as every file that another file includes.
TEST_F(UnixMakefile, IncludeDirectoriesAndHeadersIncludedOnlyByHeaders)
{
    ASSERT_EQ(mkdir("include", 0777), 0);
    // Blanks after the '#' here, and the tab before it in lbaselib.c, are legal C, and both lines
    // must still be read as includes.
    put_file("include/util.h", "#  include \"inner.h\"\n");
    put_file("include/inner.h", "");
    // The angle brackets matter: util.h is not beside lapi.c and is found only through the -I
    // directory, while <stdio.h> in the first table case, found in no such directory, adds no
    // dependency.
    put_file("lapi.c", "#include \"lua.h\"\n#include <util.h>\n");
    put_file("lbaselib.c", "\t#include \"lauxlib.h\"\n");
    put_file("lauxlib.h", "#include \"lua.h\"\n");
    put_file("lua.h", "#include \"luaconf.h\"\n");
    put_file("luaconf.h", "");
    // Down moves to the OBJ OPTIONS field and End goes past its default. The blank keeps the words
    // apart: the field becomes "-c -O2 -Wall -Iinclude", where without it the last word would be
    // "-Wall-Iinclude".
    Keys flags = {KEY_DOWN, KEY_END, ' ', '-', 'I', 'i', 'n', 'c', 'l', 'u', 'd', 'e'};
    keys(flags + ACCEPT_PANEL + AS_LIBRARY + AS_LIBRARY + FINISH);
    gen_run(format);
    EXPECT_EQ(headless_keys_left(), 0) << "two questions: lapi.c and lbaselib.c";
    std::string made = file_bytes("Makefile");
    // The source comes first and then the whole closure by name, not in the order of inclusion:
    // util.h brings inner.h, and lua.h brings luaconf.h. Headers found through -I keep their
    // directory, so make can find them from here.
    EXPECT_NE(made.find("\nlapi.o: lapi.c include/inner.h include/util.h lua.h luaconf.h\n"), std::string::npos)
        << made;
    // Three steps deep: lauxlib.h includes lua.h, which includes luaconf.h. The include directory
    // adds nothing, since this source reaches no header in it.
    EXPECT_NE(made.find("\nlbaselib.o: lbaselib.c lauxlib.h lua.h luaconf.h\n"), std::string::npos) << made;
}

// An include that leads to no readable file (here a loop of links, which
// the directory's list leaves out) is one cc would not find: the run goes on.
TEST_F(UnixMakefile, AnIncludeThatCannotBeReadIsLeftOut)
{
    // The #if 0 keeps this a source that cc compiles although loop.h cannot be opened.
    put_file("a.c", "#if 0\n#include \"loop.h\"\n#endif\nint main(void) { return 0; }\n");
    // The link names itself, so the entry exists but opening it fails; this differs from a header
    // that is simply absent.
    ASSERT_EQ(symlink("loop.h", "loop.h"), 0);
    // No Esc is queued, so the script allows for the one question on a.c and no message about
    // loop.h.
    keys(ACCEPT_PANEL + answer_keys_from_any(ExeProgram) + FINISH);
    gen_run(format);
    std::string made = file_bytes("Makefile");
    // The newline straight after a.c shows that loop.h is no prerequisite; listed there, it would
    // stop make for want of a way to make it.
    EXPECT_NE(made.find("\na.o: a.c\n"), std::string::npos) << made;
}

// One file under a name that make reads by itself is enough to move the output to the first free
// numbered name, even when "Makefile" is free: with only "makefile" present the output is
// Makefile.1, since a new Makefile beside it would make it unclear which one make reads.
TEST_F(UnixMakefile, OutputNameLeavesTheNamesMakeReadsAlone)
{
    const struct {
        const char *what;
        // Files already in the directory before the run. The numbered ones are passed over in
        // turn: with Makefile.1 and Makefile.2 taken, the output is Makefile.3.
        std::vector<const char *> present;
        const char *output;
    } cases[] = {
        {"none present", {}, "Makefile"},
        {"Makefile", {"Makefile"}, "Makefile.1"},
        {"makefile", {"makefile"}, "Makefile.1"},
        {"GNUmakefile", {"GNUmakefile"}, "Makefile.1"},
        {"BSDmakefile", {"BSDmakefile"}, "Makefile.1"},
        {"numbered ones too", {"makefile", "Makefile.1", "Makefile.2"}, "Makefile.3"},
        {"the first in make's order is named", {"Makefile", "GNUmakefile"}, "Makefile.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        char dir[] = "case_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        gen_reset_state(format);
        tap.shots.clear();
        put_file("a.c", "");
        // The content is nothing the generator writes, so these stand for a user's own makefiles:
        // no settings can come from them and they must not be replaced.
        for (const char *name : c.present)
            put_file(name, "mine");
        run_answering({Ignore}, {}, format);
        // Read before the next turn of the loop, where gen_reset_state clears the state this name
        // belongs to.
        EXPECT_STREQ(run_state.output.name, c.output);
        // Checks every file laid, numbered ones included, so that neither the chosen name nor a
        // passed-over one was written to.
        for (const char *name : c.present)
            EXPECT_EQ(file_bytes(name), "mine") << name;
        std::string output = c.output;
        std::string wanted = "The MAKE rules have been placed in file " + output + ".";
        // With a foreign makefile present, plain make would read that one, so the message must
        // name it and give the -f command for the new file. An empty directory gets the short
        // message.
        if (!c.present.empty()) {
            // Asked only when something is present, and each such case has at least one name that
            // make reads; std::string below needs a pointer that is not null. The numbered output
            // just written is not such a name, so asking after the run is no different.
            const char *read = gen_unix_makefile_here();
            wanted = std::string(read) +
                     " is not from braxol --unix and is left alone. Started from the built-in settings. "
                     "The MAKE rules are in " +
                     output + ": run make -f " + output;
        }
        EXPECT_EQ(messages_shown(), std::vector<std::string>{wanted});
        ASSERT_EQ(chdir(".."), 0);
    }
}

// Both links lead to files that do not exist. A test that follows links would take the two names
// for free, and opening one to write would create the file it points to, perhaps in another
// directory.
TEST_F(UnixMakefile, NeverWritesThroughALink)
{
    put_file("a.c", "");
    ASSERT_EQ(symlink("target", "Makefile.1"), 0);
    ASSERT_EQ(symlink("elsewhere", "makefile"), 0);
    run_answering({Ignore}, {}, format);
    // The link "makefile" counts as present, which rules out the plain name, and the link
    // Makefile.1 counts as taken, which leaves Makefile.2.
    EXPECT_STREQ(run_state.output.name, "Makefile.2");
    // Had the run written through either link, the file at its other end would now exist.
    EXPECT_FALSE(exists("target"));
    EXPECT_FALSE(exists("elsewhere"));
}

// The format passed to the run decides the output, not the one the fixture set: the DOS format
// writes TMP1.$$$ and leaves Makefile unmade, though the sources are the same.
TEST_F(UnixMakefile, WithoutTheOptionTheDosFormatIsWritten)
{
    put_file("a.c", "");
    run_answering({ExeProgram}, {}, &gen_dos_format);
    EXPECT_FALSE(exists("Makefile"));
    // Only the start of the file is compared. The - 1 leaves out the literal's closing null, which
    // the file does not hold, and sizeof gives the length only as long as MAKEFILE_HEADER is an
    // array or a literal, not a pointer.
    EXPECT_EQ(file_bytes("TMP1.$$$").compare(0, sizeof MAKEFILE_HEADER - 1, MAKEFILE_HEADER), 0);
}

}  // namespace
