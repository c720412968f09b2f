// The makefile for make on Unix: its defaults, and its sections in order:
// braxol's first line, the shared header and macro block with LF ends, make's
// own variables, DEPFLAGS and the command records, the watch over the
// directory (unix_watch's), the counts, then all, install and uninstall, one
// rule per program (test programs among them) and per object, the archive,
// each target on its command's record and the .d files read back, the
// compile_commands.json target, clean (with what an earlier makefile left),
// check (unix_check's), .PHONY, the built-in rules
// cancelled, the shared closing lines and the record a rerun reads. The
// output itself is unix_output's, the first line and the record
// unix_rerun's, DEPFLAGS and the command records unix_track's,
// compile_commands.json unix_compdb's;
// the format's table at the end hands each of them its part of the run's
// UnixState (unix_state.h).
#include "generator/unix/makefile_unix.h"

#include <cstring>

#include "generator/file_list.h"
#include "generator/makefile_bytes.h"
#include "generator/output.h"
#include "generator/unix/unix_check.h"
#include "generator/unix/unix_compdb.h"
#include "generator/unix/unix_deps.h"
#include "generator/unix/unix_output.h"
#include "generator/unix/unix_rerun.h"
#include "generator/unix/unix_scan.h"
#include "generator/unix/unix_state.h"
#include "generator/unix/unix_targets.h"
#include "generator/unix/unix_track.h"
#include "generator/unix/unix_watch.h"

const MakeSettings unix_default_settings = {
    .exe_options = "",
    .obj_options = "-c -O2 -Wall",
    .link_prefix = "$(CC)",
    .link_suffix = "-lm",
    .librarian_name = "ar",
    .project_library = "libproject.a",
    .librarian_prefix = "$(LIBRARIAN_NAME) rcs $(PROJECT_LIBRARY)",
    .librarian_suffix = "",
};

namespace {

const char EOL[] = "\n";
// Bytes a shell takes literally outside quotes.
const char PLAIN[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/+-";

// A name in a command line after other text of its word: in single quotes
// unless the shell takes it as it is (a quote inside written '\''), each '$'
// doubled for make.
void write_shell_word(MakeOutput *output, const char *text)
{
    if (text[0] != '\0' && std::strspn(text, PLAIN) == std::strlen(text)) {
        gen_write_name(output, text);
        return;
    }
    char quoted[4 * UNIX_NAME_SIZE + 3];
    std::size_t used = 0;
    quoted[used++] = '\'';
    for (const char *p = text; *p != '\0' && used + 6 < sizeof quoted; ++p) {
        if (*p == '\'') {
            std::memcpy(quoted + used, "'\\''", 4);
            used += 4;
        } else {
            quoted[used++] = *p;
        }
    }
    quoted[used++] = '\'';
    quoted[used] = '\0';
    gen_write_name(output, quoted);
}

// A name as a word of a command line: quoted as write_shell_word does, and
// behind "./" when it starts with '-', so that no command takes it for an
// option.
void write_command_name(MakeOutput *output, const char *text)
{
    if (text[0] == '-')
        gen_write(output, "./");
    write_shell_word(output, text);
}

// write_each's choice of every compiled record, library member or program,
// and of every program, test programs among them.
constexpr std::int16_t ANY_COMPILED = -1;
constexpr std::int16_t ANY_PROGRAM = -2;

bool chosen(std::int16_t choice, std::int16_t disposition)
{
    return choice == ANY_COMPILED  ? gen_compiled(disposition)
           : choice == ANY_PROGRAM ? gen_linked(disposition)
                                   : disposition == choice;
}

// " name" for every record of that disposition (or ANY_COMPILED,
// ANY_PROGRAM), in inventory order, as make names or as command words.
void write_each(const MakeJob *job, MakeOutput *output, std::int16_t disposition, const char *suffix, bool command)
{
    char name[UNIX_NAME_SIZE];
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        if (!chosen(disposition, p->disposition))
            continue;
        gen_unix_target_name(p, suffix, name);
        gen_write(output, " ");
        if (command)
            write_command_name(output, name);
        else
            gen_unix_write_name(output, name);
    }
}

// A header make cannot name is left out (a message has named it); what it
// includes is not.
void write_prerequisite(const char *path, void *data)
{
    if (gen_unix_name_refusal(path, false) != nullptr)
        return;
    auto *output = static_cast<MakeOutput *>(data);
    gen_write(output, " ");
    gen_unix_write_name(output, path);
}

// Whether the compiler takes the file as C by its name alone: only ".c" does
// (".C" is C++ to gcc, ".h" a header to precompile).
bool named_as_c(const char *name)
{
    std::size_t len = std::strlen(name);
    return len > 2 && std::strcmp(name + len - 2, ".c") == 0;
}

// make's conventions: the shell, and where install puts the programs. CC is
// the macro block's; CFLAGS, CPPFLAGS, LDFLAGS and LDLIBS are never set
// here, so that make's command line and the environment both reach them.
const char CONVENTION_LINES[] =
    "SHELL            = /bin/sh\n"
    "prefix           = /usr/local\n"
    "exec_prefix      = $(prefix)\n"
    "bindir           = $(exec_prefix)/bin\n"
    "INSTALL          = install\n"
    "INSTALL_PROGRAM  = $(INSTALL)\n"
    "\n\n";

// braxol's first line, the lines both formats start with, and make's own.
void write_header(void *, const MakeSettings *settings, MakeOutput *output)
{
    gen_unix_write_first_line(output);
    gen_write_header_lines(output, settings, "CC", "cc", EOL);
    gen_write(output, CONVENTION_LINES);
    gen_unix_write_watch(output);
}

// The first target, all: every program, else the library, else nothing.
void write_all(const MakeJob *job, MakeOutput *output)
{
    gen_write(output, "all:");
    if (job->counts.exe_count > 0)
        write_each(job, output, ExeProgram, "", false);
    else if (job->counts.library_used)
        gen_write(output, " $(PROJECT_LIBRARY)");
    gen_write(output, "\n\n");
}

// install copies every program into $(DESTDIR)$(bindir), mode 755, and
// uninstall removes exactly those files; the library is the project's own.
void write_install(const MakeJob *job, MakeOutput *output)
{
    char program[UNIX_NAME_SIZE];
    gen_write(output, "install: all\n");
    if (job->counts.exe_count > 0)
        gen_write(output, "\tmkdir -p $(DESTDIR)$(bindir)\n");
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        if (p->disposition != ExeProgram)
            continue;
        gen_unix_target_name(p, "", program);
        gen_write(output, "\t$(INSTALL_PROGRAM) -m 755 ");
        write_command_name(output, program);
        gen_write(output, " $(DESTDIR)$(bindir)/");
        write_shell_word(output, program);
        gen_write(output, "\n");
    }
    gen_write(output, "\nuninstall:\n");
    if (job->counts.exe_count > 0) {
        gen_write(output, "\trm -f");
        for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
            if (p->disposition != ExeProgram)
                continue;
            gen_unix_target_name(p, "", program);
            gen_write(output, " $(DESTDIR)$(bindir)/");
            write_shell_word(output, program);
        }
        gen_write(output, "\n");
    }
    gen_write(output, "\n");
}

void write_link_rules(const MakeJob *job, MakeOutput *output)
{
    bool library = job->counts.library_used;
    char program[UNIX_NAME_SIZE];
    char object[UNIX_NAME_SIZE];
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        if (!gen_linked(p->disposition))
            continue;
        gen_unix_target_name(p, "", program);
        gen_unix_target_name(p, ".o", object);
        gen_unix_write_name(output, program);
        gen_write(output, ": ");
        gen_unix_write_name(output, object);
        gen_write(output, library ? " $(PROJECT_LIBRARY)\n" : "\n");
        gen_write(output, "\t$(LINK_PREFIX) $(EXE_OPTIONS) $(LDFLAGS) -o ");
        write_command_name(output, program);
        gen_write(output, " ");
        write_command_name(output, object);
        gen_write(output,
                  library ? " $(PROJECT_LIBRARY) $(LINK_SUFFIX) $(LDLIBS)\n\n" : " $(LINK_SUFFIX) $(LDLIBS)\n\n");
    }
}

// One rule per compiled file, its prerequisites from the scan's closure.
void write_compile_rules(UnixDeps *deps, const MakeJob *job, MakeOutput *output)
{
    char object[UNIX_NAME_SIZE];
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        if (!gen_compiled(p->disposition))
            continue;
        const char *source = gen_open_name(p);
        gen_unix_target_name(p, ".o", object);
        gen_unix_write_name(output, object);
        gen_write(output, ": ");
        gen_unix_write_name(output, source);
        unix_deps_each(deps, p->deps_index, write_prerequisite, output);
        gen_write(output, "\n\t$(CC) $(OBJ_OPTIONS) $(DEPFLAGS) $(CPPFLAGS) $(CFLAGS) -o ");
        write_command_name(output, object);
        gen_write(output, named_as_c(source) ? " " : " -x c ");
        write_command_name(output, source);
        gen_write(output, "\n\n");
    }
}

// The archive of exactly the library's members, made afresh.
void write_library_rule(const MakeJob *job, MakeOutput *output)
{
    if (!job->counts.library_used)
        return;
    gen_write(output, "$(PROJECT_LIBRARY):");
    write_each(job, output, ProjectLibrary, ".o", false);
    gen_write(output, "\n\trm -f $(PROJECT_LIBRARY)\n\t$(LIBRARIAN_PREFIX)");
    write_each(job, output, ProjectLibrary, ".o", true);
    gen_write(output, " $(LIBRARIAN_SUFFIX)\n\n");
}

// clean removes every target, and what an earlier makefile built that this
// one does not (left); check comes after it.
void write_clean(const MakeJob *job, const Grow<char> *left, MakeOutput *output)
{
    gen_write(output, "clean:\n");
    if (job->counts.exe_count > 0 || job->counts.library_used || left->size > 0 || gen_unix_has_tests(job)) {
        gen_write(output, "\trm -f");
        write_each(job, output, ANY_PROGRAM, "", true);
        write_each(job, output, ANY_COMPILED, ".o", true);
        write_each(job, output, ANY_COMPILED, ".d", true);
        for (std::size_t at = 0; at < left->size; at += std::strlen(left->data + at) + 1) {
            gen_write(output, " ");
            write_command_name(output, left->data + at);
        }
        if (job->counts.library_used)
            gen_write(output, " $(PROJECT_LIBRARY)");
        gen_unix_track_write_records(job, output);
        gen_write(output, "\n");
    }
    gen_unix_write_check(job, output, write_shell_word);
    gen_write(output, "\n.PHONY: all install uninstall check clean compile_commands.json\n");
}

// No rule of make's own ever runs, since every rule is written out: no
// suffixes, and GNU make's version-control rules cancelled (they would run
// get on an SCCS/s.x.h newer than x.h). They come last, so that BSD make,
// which takes "%" for a plain target, does not take it for the first one.
void write_no_builtin_rules(MakeOutput *output)
{
    gen_write(output,
              "\n.SUFFIXES:\n"
              "%: %,v\n"
              "%: RCS/%,v\n"
              "%: RCS/%\n"
              "%: s.%\n"
              "%: SCCS/s.%\n");
}

UnixState *unix_state(void *state) { return static_cast<UnixState *>(state); }

void write_rules(void *state, const MakeJob *job, MakeOutput *output)
{
    UnixState *unix = unix_state(state);
    gen_unix_track_write_variables(job, output);
    gen_write_count_lines(output, &job->counts, EOL);
    write_all(job, output);
    write_install(job, output);
    write_link_rules(job, output);
    write_compile_rules(unix->deps, job, output);
    // The closure is needed no longer.
    unix_deps_free(unix->deps);
    unix->deps = nullptr;
    write_library_rule(job, output);
    gen_unix_track_write_rules(job, output);
    gen_unix_write_compdb_target(&unix->compdb, job, output, write_command_name);
    Grow<char> left;
    gen_unix_find_left(&unix->recall, job, &left);
    write_clean(job, &left, output);
    write_no_builtin_rules(output);
    gen_write_trailer_lines(output, EOL);
    gen_unix_write_record(job, &left, output);
    left.release();
}

// The table's procedures: each hands the format's modules the part of the
// state they work on.
void *start() { return gen_unix_start(); }

void release(void *state) { gen_unix_release(unix_state(state)); }

void recall(void *state, MakeSettings *settings, bool from_defaults)
{
    gen_unix_recall(&unix_state(state)->recall, settings, from_defaults);
}

std::int16_t first_answer(void *state, const FileNode *record)
{
    gen_unix_note_included(unix_state(state)->deps, record);
    return gen_unix_first_answer(&unix_state(state)->recall, record);
}

std::int16_t remembered_answer(void *state, const FileNode *record)
{
    return gen_unix_remembered_answer(&unix_state(state)->recall, record);
}

void open_output(void *state, MakeOutput *output) { gen_unix_open_output(unix_state(state), output); }

FileNode *scan(void *state, FileNode *inventory, const MakeSettings *settings)
{
    return gen_unix_scan(unix_state(state), inventory, settings);
}

void check_dispositions(void *state, const MakeSettings *settings, const MakeOutput *output, FileNode *inventory)
{
    gen_unix_check_dispositions(settings, output, inventory, unix_state(state)->deps);
}

void close_output(void *, MakeOutput *output) { gen_unix_close_output(output); }

void place_output(void *state, MakeOutput *output, char *message, std::size_t size)
{
    UnixState *unix = unix_state(state);
    gen_unix_place_compdb(&unix->compdb);
    gen_unix_place_output(unix, output, message, size);
    gen_unix_tell_compdb(&unix->compdb);
}

void recorded_names(void *state, void (*each)(void *context, const char *name), void *context)
{
    const UnixRecall &recall = unix_state(state)->recall;
    for (std::size_t i = 0; i < recall.answers.size; ++i)
        each(context, recall.names.data + recall.answers[i].name_at);
}

}  // namespace

const MakeFormat gen_unix_format = {
    .name = "unix",
    .defaults = &unix_default_settings,
    .setting_length = UNIX_SETTING_LENGTH,
    .start = start,
    .release = release,
    .recall = recall,
    .first_answer = first_answer,
    .remembered_answer = remembered_answer,
    .unusable_name = gen_unix_unusable_source,
    .message_end = "",
    .before_search = gen_nothing_before_search,
    .open_output = open_output,
    .write_header = write_header,
    .scan = scan,
    .check_dispositions = check_dispositions,
    .write_rules = write_rules,
    .largest_source = static_cast<long>(UNIX_DEPS_FILE_MAX),
    .shown_name = gen_open_name,
    .close_output = close_output,
    .place_output = place_output,
    .question_answers = UNIX_QUESTION_ANSWERS,
    .recorded_names = recorded_names,
};

void gen_unix_write_command_name(MakeOutput *output, const char *text) { write_command_name(output, text); }
