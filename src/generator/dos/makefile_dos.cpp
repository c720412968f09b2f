// The DOS makefile: its defaults and output name, and its sections in order:
// header and macro block, counts, the first rule, link, compile and library
// rules and the trailer.
#include "generator/dos/makefile_dos.h"

#include <cstring>

#include "generator/dos/include_scan.h"
#include "generator/file_list.h"
#include "generator/makefile_bytes.h"
#include "generator/output.h"
#include "generator/panel.h"

// Turns an inventory whose files have their dispositions into makefile text for the DOS tools. The
// run works through gen_dos_format, whose entries are mostly thin adapters that drop the unused
// state argument and call the shared generator procedures. The format's own work hangs off
// write_rules: its sections walk job->inventory separately and pick records by disposition, so
// names keep inventory order throughout. The counts in the job decide which sections appear, so
// they must agree with those dispositions. The rules name macros such as $(LINK_PREFIX), which is
// why the header goes out before them.
const MakeSettings dos_default_settings = {
    .exe_options = "-ml -f -N -G -w ",
    .obj_options = "-c -ml  -f -N -G -w",
    .link_prefix = "LINK /NOI /B /I D:C0L.OBJ ",
    .link_suffix = "D:SCRN D:EMU D:MATHL D:CL",
    .librarian_name = "LIB ",
    .project_library = "PROJLIB.LIB",
    .librarian_prefix = "$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+",
    .librarian_suffix = ",,;",
};

namespace {

constexpr std::size_t BASE_SIZE = 512;
// Handed to the shared line writers so that their lines end like the literals written here.
const char EOL[] = "\r\n";

// The format keeps no state of its own: its procedures are handed none.

// The scan buffer is taken before the search, so that a want of memory ends
// the run before any file is looked at.
void before_search(void *) { gen_scan_take_buffer(); }

// The series stops where the name would pass the output name's 12 characters.
void open_output(void *, MakeOutput *output) { gen_create_numbered(output, "TMP", ".$$$", 99999); }

void write_header(void *, const MakeSettings *settings, MakeOutput *output)
{
    gen_write_header_lines(output, settings, "COMPILER", "TCC ", EOL);
}

// The list returned may start at another record, since the scan takes included files out; the
// caller must go on with the returned head.
FileNode *scan(void *, FileNode *inventory, const MakeSettings *settings)
{
    return gen_scan_inventory(inventory, settings);
}

// Every disposition can be written.
void check_dispositions(void *, const MakeSettings *, const MakeOutput *, FileNode *) {}

void close_output(void *, MakeOutput *output) { gen_close_output(output); }

void place_output(void *, MakeOutput *output, char *message, std::size_t size)
{
    gen_output_in_place(output, message, size);
}

// Names are shown upper-cased, as the makefile writes them.
const char *shown_name(const FileNode *record) { return record->name; }

// A record named MAIN.C is written as MAIN, so each caller adds the suffix it needs.
void write_base(MakeOutput *output, const FileNode *record)
{
    char base[BASE_SIZE];
    gen_base_name(record->name, base, sizeof base);
    gen_write_name(output, base);
}

// One continuation line per record of that disposition, in inventory order:
// its base name and suffix, the last line left without its end.
void write_members(const MakeJob *job, MakeOutput *output, std::int16_t disposition, const char *suffix)
{
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        if (p->disposition != disposition)
            continue;
        // The continuation goes before each name, not after it, so the last member needs no
        // special case and an empty selection writes nothing.
        gen_write(output, "  \\\r\n");
        gen_write(output, "\t");
        write_base(output, p);
        gen_write(output, suffix);
    }
}

void write_object_list(const MakeJob *job, MakeOutput *output) { write_members(job, output, ProjectLibrary, ".OBJ"); }

void write_first_rule(const MakeJob *job, MakeOutput *output)
{
    // Make builds the first target by default, so this choice sets what a plain run makes. With
    // exactly one program nothing is written: its link rule comes next and serves as the default.
    if (job->counts.exe_count == 0) {
        if (!job->counts.library_used)
            return;
        gen_write(output, "# MAKE rule for library only\r\n");
        gen_write(output, "$(PROJECT_LIBRARY):  ");
        // The rule has no command of its own; each object's compile rule also puts the object into
        // the library.
        write_object_list(job, output);
        gen_write(output, "\r\n\r\n");
    } else if (job->counts.exe_count >= 2) {
        gen_write(output, "#  MAKE rule to force creation of multiple exe files\r\n");
        gen_write(output, "COMPLETE:  ");
        write_members(job, output, ExeProgram, ".EXE");
        gen_write(output, "\r\n\r\n\r\n");
    }
}

void write_link_rules(const MakeJob *job, MakeOutput *output)
{
    bool library = job->counts.library_used;
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        if (p->disposition != ExeProgram)
            continue;
        write_base(output, p);
        gen_write(output, ".EXE:  ");
        write_base(output, p);
        gen_write(output, ".OBJ");
        // As a prerequisite, the library is brought up to date before the link, and a change in it
        // relinks the program.
        if (library)
            gen_write(output, " $(PROJECT_LIBRARY) ");
        gen_write(output, "\r\n");
        gen_write(output, "\t$(LINK_PREFIX) ");
        write_base(output, p);
        gen_write(output, ", ");
        write_base(output, p);
        // For APP.C with a library the command reads "$(LINK_PREFIX) APP, APP,, $(PROJECT_LIBRARY)
        // $(LINK_SUFFIX)": objects, program, an empty map field, then libraries. The commas fix
        // the positions, so the empty field must stay.
        gen_write(output, library ? ",, $(PROJECT_LIBRARY) $(LINK_SUFFIX) \r\n" : ",,  $(LINK_SUFFIX) \r\n");
        gen_write(output, "\r\n");
    }
}

void write_dependencies(MakeOutput *output, const FileNode *record)
{
    // Only quoted includes become prerequisites; a change in an angle-bracket header does not
    // trigger a recompile.
    for (const FileNode *p = record->quoted_includes; p != nullptr; p = p->next) {
        gen_write(output, "  \\\r\n");
        gen_write(output, "\t");
        gen_write_name(output, p->name);
    }
}

void write_compile_rules(const MakeJob *job, MakeOutput *output)
{
    const MakeSettings &s = *job->settings;
    for (const FileNode *p = job->inventory; p != nullptr; p = p->next) {
        if (!gen_compiled(p->disposition))
            continue;
        write_base(output, p);
        gen_write(output, ".OBJ:  ");
        write_base(output, p);
        gen_write(output, ".c");
        write_dependencies(output, p);
        gen_write(output, "\r\n");
        gen_write(output, "\t$(COMPILER)  $(OBJ_OPTIONS) ");
        gen_write_name(output, p->name);
        gen_write(output, "\r\n");
        // Library members get a second command in the same rule, so every recompile also updates
        // the library. With the defaults, FOO.C gives "$(LIBRARIAN_NAME)  $(PROJECT_LIBRARY) -+
        // FOO ,,;", where -+ replaces the module.
        if (p->disposition == ProjectLibrary) {
            gen_write(output, "\t");
            gen_write(output, s.librarian_prefix);
            gen_write(output, " ");
            write_base(output, p);
            gen_write(output, " ");
            gen_write(output, s.librarian_suffix);
            gen_write(output, "\r\n");
        }
        gen_write(output, "\r\n");
    }
}

void write_library_rule(const MakeJob *job, MakeOutput *output)
{
    // Without a program, write_first_rule has already written this rule, and a second would repeat
    // the target.
    if (!job->counts.library_used || job->counts.exe_count == 0)
        return;
    gen_write(output, "$(PROJECT_LIBRARY):  ");
    write_object_list(job, output);
    gen_write(output, "\r\n");
}

void write_rules(void *, const MakeJob *job, MakeOutput *output)
{
    gen_write_count_lines(output, &job->counts, EOL);
    // Must precede the link rules, or the first program would become the default target instead of
    // COMPLETE.
    write_first_rule(job, output);
    write_link_rules(job, output);
    write_compile_rules(job, output);
    write_library_rule(job, output);
    gen_write_trailer_lines(output, EOL);
}

// The name rule both formats share, with no reason given.
const char *unusable_name(const char *name) { return gen_unusable_name(name) ? "" : nullptr; }

}  // namespace

// The state handed to each procedure is null, as gen_no_state returns it. No answers are
// remembered, so each file is asked, and question_answers stays null, which offers the four common
// answers.
const MakeFormat gen_dos_format = {
    .name = "dos",
    .defaults = &dos_default_settings,
    .setting_length = PANEL_SLOTS,
    .start = gen_no_state,
    .release = gen_release_nothing,
    .recall = gen_recall_nothing,
    .first_answer = gen_first_item,
    .remembered_answer = gen_remember_nothing,
    .unusable_name = unusable_name,
    .message_end = "\r\n",
    .before_search = before_search,
    .open_output = open_output,
    .write_header = write_header,
    .scan = scan,
    .check_dispositions = check_dispositions,
    .write_rules = write_rules,
    .largest_source = MAX_SOURCE_SIZE,
    .shown_name = shown_name,
    .close_output = close_output,
    .place_output = place_output,
    .recorded_names = gen_no_recorded_names,
};

void gen_base_name(const char *name, char *base, std::size_t size)
{
    // There is no room even for the NUL, and size - 1 below would wrap around.
    if (size == 0)
        return;
    const char *start = name;
    for (const char *p = name; *p != '\0'; ++p)
        if (*p == ':' || *p == '\\' || *p == '/')
            start = p + 1;
    // Searched from start, so a dot in a directory name does not count: C:\A.B\MAIN gives MAIN.
    // Only the last extension goes: X.OLD.C gives X.OLD.
    const char *dot = std::strrchr(start, '.');
    std::size_t len = dot != nullptr ? static_cast<std::size_t>(dot - start) : std::strlen(start);
    // Leaves one byte for the NUL: with a size of 512, at most 511 bytes are copied.
    if (len >= size)
        len = size - 1;
    std::memcpy(base, start, len);
    base[len] = '\0';
}
