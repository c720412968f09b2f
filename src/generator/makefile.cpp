// The makefile writers: header and macro block, counts, the first rule,
// link, compile and library rules and the trailer, all through gen_write.
#include "generator/makefile.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "generator/file_list.h"
#include "generator/state.h"
#include "platform/dos/clock.h"
#include "platform/dos/file.h"

namespace {

// Turns the inventory, settings and counts in run_state into makefile text and sends it through
// gen_write to the output file. The writers' call order is the order of the makefile: the header's
// macros must go out before the rules that use them, and the first rule before the other rules. A
// record's disposition picks its rules, while exe_count and library_used decide which sections
// appear, so the counts must agree with the dispositions before writing starts. A failed write
// does not stop the writers; it stays noted in write_failed.
constexpr std::size_t BASE_SIZE = 512;

const char CREDIT_1[] = "BRAXOL: makefile generator for C sources";
const char CREDIT_2[] = "BRAXOL: dependencies taken from quoted #include lines";

// The base goes through gen_write_name because DOS allows '$' in file names: A$B.C comes out as
// A$$B.
void write_base(const FileNode *record)
{
    char base[BASE_SIZE];
    gen_base_name(record->name, base, sizeof base);
    gen_write_name(base);
}

// One continuation line per record of that disposition, in inventory order:
// its base name and suffix, the last line left without its end.
void write_members(std::int16_t disposition, const char *suffix)
{
    for (const FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
        if (p->disposition != disposition)
            continue;
        // The continuation goes before each member, so no backslash is left hanging after the last
        // one. When no record matches, nothing is written and the target stands alone on its line.
        gen_write("  \\\r\n");
        gen_write("\t");
        write_base(p);
        gen_write(suffix);
    }
}

// The text and count line ends in one write.
void write_line(const char *text, const char *eol, int count)
{
    // Text, line ends and terminator together must fit in these 128 bytes; callers pass short
    // fixed lines or a number line formatted into 64 bytes.
    char line[128];
    std::size_t used = std::strlen(text);
    std::memcpy(line, text, used + 1);
    for (int i = 0; i < count; ++i) {
        std::strcpy(line + used, eol);
        used += std::strlen(eol);
    }
    gen_write(line);
}

// The format must take exactly one int.
void write_number(const char *format, int value, const char *eol)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    write_line(text, eol, 1);
}

}  // namespace

void gen_write(const char *text)
{
    std::size_t len = std::strlen(text);
    // An empty text returns before the handle is looked at, so it cannot set write_failed, even
    // when no file is open.
    if (len == 0)
        return;
    // A short write counts as a failure just as a negative handle does. The flag is only set here,
    // not cleared, so a later success cannot hide an earlier loss.
    if (run_state.output_file < 0 || dos_write(run_state.output_file, text, len) != static_cast<long>(len))
        run_state.write_failed = true;
}

void gen_write_name(const char *text)
{
    char chunk[BASE_SIZE];
    std::size_t used = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        // One step may add two bytes, and the terminator needs one more, so the chunk goes out
        // once used reaches 510. At 509 a '$' still fits: the pair fills 509 and 510, and 511
        // takes the terminator.
        if (used + 2 >= sizeof chunk) {
            chunk[used] = '\0';
            gen_write(chunk);
            used = 0;
        }
        chunk[used++] = *p;
        if (*p == '$')
            chunk[used++] = '$';
    }
    chunk[used] = '\0';
    gen_write(chunk);
}

void gen_write_header() { gen_write_header_lines("TCC ", "\r\n"); }

void gen_write_header_lines(const char *compiler, const char *eol)
{
    const MakeSettings &s = run_state.settings;
    write_line("#-------------------> make file by BRAXOL", eol, 1);
    char date[64];
    dos_date_time(date, sizeof date);
    // A newline left in the date would end the comment line early. Without one, strcspn returns
    // the length and the terminator is merely written over itself.
    date[std::strcspn(date, "\n")] = '\0';
    gen_write("#-------------------> ");
    gen_write(date);
    write_line("", eol, 2);

    const struct {
        const char *label;
        const char *value;
    } macros[] = {
        {"COMPILER         = ", compiler},           {"LIBRARIAN_NAME   = ", s.librarian_name},
        {"PROJECT_LIBRARY  = ", s.project_library},  {"EXE_OPTIONS      = ", s.exe_options},
        {"OBJ_OPTIONS      = ", s.obj_options},      {"LIBRARIAN_SUFFIX = ", s.librarian_suffix},
        {"LIBRARIAN_PREFIX = ", s.librarian_prefix}, {"LINK_PREFIX      = ", s.link_prefix},
        {"LINK_SUFFIX      = ", s.link_suffix},
    };
    for (const auto &m : macros) {
        gen_write(m.label);
        // Values go out undoubled, since a setting may itself hold a macro reference such as
        // $(PROJECT_LIBRARY) that make has to expand.
        gen_write(m.value);
        gen_write(eol);
    }
    write_line("", eol, 2);
}

void gen_write_counts() { gen_write_count_lines("\r\n"); }

void gen_write_count_lines(const char *eol)
{
    write_number("# NUMBER OF EXE FILES:  %5d", run_state.exe_count, eol);
    write_number("# NUMBER OF OBJ FILES:  %5d", run_state.obj_count, eol);
    write_line("", eol, 2);
}

void gen_write_object_list() { write_members(ProjectLibrary, ".OBJ"); }

// When no target is named, make builds the first one in the file. A single program needs nothing
// here because its link rule comes first anyway; several are gathered under COMPLETE; with none,
// the library becomes the target if it is used.
void gen_write_first_rule()
{
    if (run_state.exe_count == 0) {
        if (run_state.library_used != 1)
            return;
        gen_write("# MAKE rule for library only\r\n");
        gen_write("$(PROJECT_LIBRARY):  ");
        gen_write_object_list();
        gen_write("\r\n\r\n");
    } else if (run_state.exe_count >= 2) {
        gen_write("#  MAKE rule to force creation of multiple exe files\r\n");
        gen_write("COMPLETE:  ");
        write_members(ExeProgram, ".EXE");
        gen_write("\r\n\r\n\r\n");
    }
}

void gen_write_link_rules()
{
    bool library = run_state.library_used == 1;
    for (const FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
        if (p->disposition != ExeProgram)
            continue;
        // For FOO with a library this gives "FOO.EXE:  FOO.OBJ $(PROJECT_LIBRARY) " and the
        // command "$(LINK_PREFIX) FOO, FOO,, $(PROJECT_LIBRARY) $(LINK_SUFFIX) ". The first FOO is
        // the object, the second the program, and the map field between the two commas stays
        // empty.
        write_base(p);
        gen_write(".EXE:  ");
        write_base(p);
        gen_write(".OBJ");
        if (library)
            gen_write(" $(PROJECT_LIBRARY) ");
        gen_write("\r\n");
        gen_write("\t$(LINK_PREFIX) ");
        write_base(p);
        gen_write(", ");
        write_base(p);
        gen_write(library ? ",, $(PROJECT_LIBRARY) $(LINK_SUFFIX) \r\n" : ",,  $(LINK_SUFFIX) \r\n");
        gen_write("\r\n");
    }
}

// Only quoted includes become dependencies, so a change to an angle-bracket header alone does not
// trigger a rebuild.
void gen_write_dependencies(const FileNode *record)
{
    for (const FileNode *p = record->quoted_includes; p != nullptr; p = p->next) {
        gen_write("  \\\r\n");
        gen_write("\t");
        gen_write_name(p->name);
    }
}

void gen_write_compile_rules()
{
    const MakeSettings &s = run_state.settings;
    for (const FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
        if (p->disposition != ProjectLibrary && p->disposition != ExeProgram)
            continue;
        write_base(p);
        gen_write(".OBJ:  ");
        write_base(p);
        gen_write(".c");
        gen_write_dependencies(p);
        gen_write("\r\n");
        gen_write("\t$(COMPILER)  $(OBJ_OPTIONS) ");
        gen_write_name(p->name);
        gen_write("\r\n");
        // A library module is put into the library by its own compile rule, right after its object
        // is made. That is why the library rule lists objects but has no commands.
        if (p->disposition == ProjectLibrary) {
            gen_write("\t");
            gen_write(s.librarian_prefix);
            gen_write(" ");
            write_base(p);
            gen_write(" ");
            gen_write(s.librarian_suffix);
            gen_write("\r\n");
        }
        gen_write("\r\n");
    }
}

void gen_write_library_rule()
{
    // Without programs, gen_write_first_rule has already written this rule; writing it again would
    // repeat the target.
    if (run_state.library_used != 1 || run_state.exe_count == 0)
        return;
    gen_write("$(PROJECT_LIBRARY):  ");
    gen_write_object_list();
    gen_write("\r\n");
}

void gen_write_trailer() { gen_write_trailer_lines("\r\n"); }

void gen_write_trailer_lines(const char *eol)
{
    write_line("", eol, 3);
    write_line("#------------------> end of makefile by BRAXOL", eol, 2);
    for (const char *credit : {CREDIT_1, CREDIT_2}) {
        gen_write("#------------------> ");
        gen_write(credit);
        gen_write(eol);
    }
}

void gen_base_name(const char *name, char *base, std::size_t size)
{
    // With no room even for the terminator, base is left untouched.
    if (size == 0)
        return;
    const char *start = name;
    for (const char *p = name; *p != '\0'; ++p)
        if (*p == ':' || *p == '\\' || *p == '/')
            start = p + 1;
    // Searching from start ignores dots in directory names, so LIB.X\FOO gives FOO. Only the last
    // dot counts: A.B.C gives A.B.
    const char *dot = std::strrchr(start, '.');
    std::size_t len = dot != nullptr ? static_cast<std::size_t>(dot - start) : std::strlen(start);
    if (len >= size)
        len = size - 1;
    std::memcpy(base, start, len);
    base[len] = '\0';
}
