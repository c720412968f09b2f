// The makefile's own tracking of what changes after braxol wrote it.
//
// Headers: each compile runs with DEPFLAGS (-MMD -MP), so the compiler
// writes beside the object a .d file of the headers it read, each also as a
// target of its own (a header deleted later stops no make); the makefile
// reads those back with -include, which GNU make and BSD make both take
// and which passes over a .d not written yet. The closure's lists stay in
// the rules, so the first build and a compiler without -MMD are right too.
//
// Commands: while make reads the makefile, a shell assignment (!=, which GNU
// make 4.0 and BSD make both take) prints each command's words as the shell
// splits them, from the same text the rule runs, into a temporary file, and
// renames that over the record only when the two differ: the record's time
// is that of its command's last change. What the command makes depends on
// the record, which also catches up a later make when this one stopped
// early. In the make that rewrote the record the assignment gives .PHONY,
// so that a line ".PHONY: x.o y.o" makes the command's targets phony and
// they are made again even when their time falls in the record's second
// (BSD make compares whole seconds); otherwise it gives .braxol.unchanged,
// a target nothing asks for.
#include "generator/unix/unix_track.h"

#include <cstring>
#include <initializer_list>

#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/makefile_bytes.h"
#include "generator/state.h"
#include "generator/unix/unix_check.h"
#include "generator/unix/unix_targets.h"
#include "generator/unix/unix_watch.h"

namespace {

// What an assignment gives when its command changed, and when it did not.
const char CHANGED[] = ".PHONY";
const char UNCHANGED[] = ".braxol.unchanged";
const char DEPS_FILE[] = ".braxol.deps";  // the compilers' lists as make reads them

struct Tracked {
    const char *record;
    const char *variable;  // CHANGED in the make that rewrote the record, else UNCHANGED
    const char *command;   // the command's words as its rule writes them
};

const Tracked COMPILE = {UNIX_COMPILE_RECORD, "BRAXOL_COMPILE",
                         "$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS)"};
const Tracked LINK = {UNIX_LINK_RECORD, "BRAXOL_LINK",
                      "$(LINK_PREFIX) $(EXE_OPTIONS) $(LDFLAGS) $(LINK_SUFFIX) $(LDLIBS)"};
const Tracked ARCHIVE = {UNIX_ARCHIVE_RECORD, "BRAXOL_ARCHIVE", "$(LIBRARIAN_PREFIX) $(LIBRARIAN_SUFFIX)"};

// Whether some file is linked into a program, a test program or not.
bool links(const MakeJob *job) { return job->counts.exe_count > 0 || gen_unix_has_tests(job); }

bool compiles(const MakeJob *job) { return links(job) || job->counts.library_used; }

// The records the job's rules depend on, in the order they are written.
template <typename Each> void each_record(const MakeJob *job, Each each)
{
    if (compiles(job))
        each(COMPILE);
    if (links(job))
        each(LINK);
    if (job->counts.library_used)
        each(ARCHIVE);
}

// NAME = ..., the name in the macro block's column.
void write_assignment_name(MakeOutput *output, const char *name, const char *operation)
{
    gen_write(output, name);
    for (std::size_t len = std::strlen(name); len < 17; ++len)
        gen_write(output, " ");
    gen_write(output, operation);
}

void write_assignment(MakeOutput *output, const Tracked &tracked)
{
    const char *r = tracked.record;
    write_assignment_name(output, tracked.variable, "!= printf '%s\\n' ");
    gen_write(output, tracked.command);
    for (const char *text : {" >", r, ".new; if cmp -s ", r, ".new ", r, "; then rm -f ", r, ".new; echo ", UNCHANGED,
                             "; else mv -f ", r, ".new ", r, "; echo ", CHANGED, "; fi\n"})
        gen_write(output, text);
}

// The make name of every compiled file's target with suffix, or of every
// program (test programs among them) when suffix is null, a blank between
// each two.
void write_names(const MakeJob *job, MakeOutput *output, const char *suffix)
{
    char name[UNIX_NAME_SIZE];
    const char *between = "";
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        if (suffix != nullptr ? !gen_compiled(p->disposition) : !gen_linked(p->disposition))
            continue;
        gen_unix_target_name(p, suffix != nullptr ? suffix : "", name);
        gen_write(output, between);
        gen_unix_write_name(output, name);
        between = " ";
    }
}

}  // namespace

void gen_unix_track_write_variables(const MakeJob *job, MakeOutput *output)
{
    gen_write(output,
              "# DEPFLAGS has each compile write its object's .d, the headers it read, for make\n"
              "# to read back; set it empty (make DEPFLAGS=) for a compiler without -MMD -MP.\n");
    write_assignment_name(output, "DEPFLAGS", "= -MMD -MP\n");
    if (compiles(job))
        gen_write(output,
                  "\n# Each command's words as the shell splits them, in a hidden record that is\n"
                  "# rewritten only when they change; what the command makes depends on it, and\n"
                  "# is .PHONY, made again, in the make that rewrote it.\n");
    each_record(job, [output](const Tracked &tracked) { write_assignment(output, tracked); });
    gen_write(output, "\n\n");
}

void gen_unix_track_write_rules(const MakeJob *job, MakeOutput *output)
{
    if (!compiles(job))
        return;
    each_record(job, [job, output](const Tracked &tracked) {
        auto made = [job, output, &tracked] {
            if (&tracked == &ARCHIVE)
                gen_write(output, "$(PROJECT_LIBRARY)");
            else
                write_names(job, output, &tracked == &COMPILE ? ".o" : nullptr);
        };
        made();
        for (const char *text : {": ", tracked.record, "\n$(", tracked.variable, "): "})
            gen_write(output, text);
        made();
        // The programs the library goes into are made again with it: BSD
        // make without -j would remake only the first of them.
        if (&tracked == &ARCHIVE && links(job)) {
            gen_write(output, " ");
            write_names(job, output, nullptr);
        }
        gen_write(output, "\n");
    });
    // cc writes a blank in a name as "\ ", which BSD make cannot read: the
    // lists are read back through one file with such names taken out (the
    // message about each such header was given when the closure found it).
    gen_write(output, "\nBRAXOL_DEPS      != for d in");
    char name[UNIX_NAME_SIZE];
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        if (!gen_compiled(p->disposition))
            continue;
        gen_unix_target_name(p, ".d", name);
        gen_write(output, " ");
        gen_unix_write_assigned_word(output, name);
    }
    for (const char *text : {"; do [ ! -f \"$$d\" ] || sed -e 's/[^ ]*\\\\ [^ ]*//g' <\"$$d\"; done >", DEPS_FILE,
                             "; echo ", DEPS_FILE, "\n-include $(BRAXOL_DEPS)\n\n"})
        gen_write(output, text);
}

void gen_unix_track_write_records(const MakeJob *job, MakeOutput *output)
{
    if (compiles(job)) {
        gen_write(output, " ");
        gen_write(output, DEPS_FILE);
    }
    each_record(job, [output](const Tracked &tracked) {
        gen_write(output, " ");
        gen_write(output, tracked.record);
    });
}
