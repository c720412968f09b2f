// The makefile writers for make on Unix, beside the DOS ones: the same header,
// macro block and counts with LF ends, then all, one rule per program and per
// object, the archive, clean and .PHONY.
#include "generator/makefile_unix.h"

#include <cstring>

#include "generator/closure.h"
#include "generator/file_list.h"
#include "generator/makefile.h"
#include "generator/state.h"
#include "generator/unix_targets.h"

const MakeSettings unix_default_settings = {
    .exe_options = "",
    .obj_options = "-c -O2 -Wall",
    .link_prefix = "$(COMPILER)",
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

// A name in a command line: in single quotes unless the shell takes it as it
// is (a quote inside written '\''), each '$' doubled for make, and behind
// "./" when it starts with '-', so that no command takes it for an option.
void write_command_name(const char *text)
{
    if (text[0] == '-')
        gen_write("./");
    if (text[0] != '\0' && std::strspn(text, PLAIN) == std::strlen(text)) {
        gen_write_name(text);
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
    gen_write_name(quoted);
}

// " name" for every record of that disposition (0: every record with a
// role), in inventory order, as make names or as command words.
void write_each(std::int16_t disposition, const char *suffix, bool command)
{
    char name[UNIX_NAME_SIZE];
    for (const FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
        if (disposition == 0 ? !gen_unix_has_role(p) : p->disposition != disposition)
            continue;
        gen_unix_target_name(p, suffix, name);
        gen_write(" ");
        if (command)
            write_command_name(name);
        else
            gen_write_name(name);
    }
}

// A header make cannot name is left out; what it includes is not.
void write_prerequisite(const char *path, void *)
{
    if (gen_unix_unusable_name(path))
        return;
    gen_write(" ");
    gen_write_name(path);
}

// Whether the compiler takes the file as C by its name alone: only ".c" does
// (".C" is C++ to gcc, ".h" a header to precompile).
bool named_as_c(const char *name)
{
    std::size_t len = std::strlen(name);
    return len > 2 && std::strcmp(name + len - 2, ".c") == 0;
}

}  // namespace

void gen_unix_write_header() { gen_write_header_lines("cc", EOL); }

void gen_unix_write_counts() { gen_write_count_lines(EOL); }

void gen_unix_write_first_rule()
{
    gen_write("all:");
    if (run_state.exe_count > 0)
        write_each(ExeProgram, "", false);
    else if (run_state.library_used == 1)
        gen_write(" $(PROJECT_LIBRARY)");
    gen_write("\n\n");
}

void gen_unix_write_link_rules()
{
    bool library = run_state.library_used == 1;
    char program[UNIX_NAME_SIZE];
    char object[UNIX_NAME_SIZE];
    for (const FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
        if (p->disposition != ExeProgram)
            continue;
        gen_unix_target_name(p, "", program);
        gen_unix_target_name(p, ".o", object);
        gen_write_name(program);
        gen_write(": ");
        gen_write_name(object);
        gen_write(library ? " $(PROJECT_LIBRARY)\n" : "\n");
        gen_write("\t$(LINK_PREFIX) $(EXE_OPTIONS) -o ");
        write_command_name(program);
        gen_write(" ");
        write_command_name(object);
        gen_write(library ? " $(PROJECT_LIBRARY) $(LINK_SUFFIX)\n\n" : " $(LINK_SUFFIX)\n\n");
    }
}

void gen_unix_write_compile_rules()
{
    char object[UNIX_NAME_SIZE];
    for (const FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
        if (!gen_unix_has_role(p))
            continue;
        const char *source = gen_open_name(p);
        gen_unix_target_name(p, ".o", object);
        gen_write_name(object);
        gen_write(": ");
        gen_write_name(source);
        gen_closure(source, write_prerequisite, nullptr);
        gen_write("\n\t$(COMPILER) $(OBJ_OPTIONS) -o ");
        write_command_name(object);
        gen_write(named_as_c(source) ? " " : " -x c ");
        write_command_name(source);
        gen_write("\n\n");
    }
    gen_closure_reset();
}

void gen_unix_write_library_rule()
{
    if (run_state.library_used != 1)
        return;
    gen_write("$(PROJECT_LIBRARY):");
    write_each(ProjectLibrary, ".o", false);
    gen_write("\n\trm -f $(PROJECT_LIBRARY)\n\t$(LIBRARIAN_PREFIX)");
    write_each(ProjectLibrary, ".o", true);
    gen_write(" $(LIBRARIAN_SUFFIX)\n\n");
}

void gen_unix_write_trailer()
{
    gen_write("clean:\n");
    if (run_state.exe_count > 0 || run_state.library_used == 1) {
        gen_write("\trm -f");
        write_each(ExeProgram, "", true);
        write_each(0, ".o", true);
        gen_write(run_state.library_used == 1 ? " $(PROJECT_LIBRARY)\n" : "\n");
    }
    gen_write("\n.PHONY: all clean\n");
    gen_write_trailer_lines(EOL);
}

void gen_unix_write_command_name(const char *text) { write_command_name(text); }
