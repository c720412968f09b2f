// The generator run: the order of phases, the settings, the counters, the
// output file and the exit paths.
#include "generator/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dialog/message.h"
#include "dialog/place.h"
#include "generator/disposition.h"
#include "generator/makefile.h"
#include "generator/panel.h"
#include "platform/dos/file.h"
#include "support/mem.h"
#include "window/border.h"

const MakeSettings default_settings = {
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

// A run's state before its first phase: default settings, nothing found or open.
const RunState START_STATE = {
    .settings = default_settings,
    .scan_buffer = nullptr,
    .inventory = nullptr,
    .output_name = "",
    .output_file = -1,
    .exe_count = 0,
    .obj_count = 0,
    .library_used = 0,
    .write_failed = false,
};

}  // namespace

RunState run_state = START_STATE;

namespace {

constexpr std::uint8_t MESSAGE_ATTR = 0x17;
constexpr long MAX_OUTPUT_NUMBER = 99999;  // keeps output_name within 12 characters
constexpr std::size_t MESSAGE_LINE_SIZE = 1100;

// The failure being shown may have left errno at ENOMEM, which would keep
// the message's image from taking its text.
void show(const char *text)
{
    errno = 0;
    dlg_message(text, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, MESSAGE_ATTR, win_exploding_frame);
}

void scan_phase()
{
    FileNode *record = run_state.inventory;
    while (record != nullptr)
        record = gen_scan_file(record);
    mem_free(run_state.scan_buffer);
    run_state.scan_buffer = nullptr;
}

void question_phase()
{
    for (FileNode *p = run_state.inventory; p != nullptr; p = p->next)
        p->disposition = gen_ask_disposition(p);
}

void count_step()
{
    for (FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
        if (p->disposition == ProjectLibrary) {
            ++run_state.obj_count;
            run_state.library_used = 1;
        } else if (p->disposition == ExeProgram) {
            ++run_state.exe_count;
        }
    }
}

void write_rules()
{
    gen_write_counts();
    gen_write_first_rule();
    gen_write_link_rules();
    gen_write_compile_rules();
    gen_write_library_rule();
    gen_write_trailer();
    if (dos_close(run_state.output_file) != 0)
        run_state.write_failed = true;
    run_state.output_file = -1;
}

}  // namespace

void gen_reset_state()
{
    gen_free_list(run_state.inventory);
    mem_free(run_state.scan_buffer);
    if (run_state.output_file >= 0)
        dos_close(run_state.output_file);
    run_state = START_STATE;
}

void gen_run()
{
    gen_reset_state();
    gen_start_screen();
    gen_backdrop();
    gen_option_panel(&run_state.settings);
    gen_backdrop();
    run_state.inventory = gen_build_inventory();
    gen_open_output();
    gen_write_header();
    scan_phase();
    question_phase();
    count_step();
    write_rules();

    char message[80];
    if (run_state.write_failed) {
        gen_compose(message, sizeof message, "WRITE ERROR on %s\r\n", run_state.output_name);
        gen_fail(message, EXIT_WRITE_ERROR);
    }
    gen_compose(message, sizeof message, "The MAKE rules have been placed in file %s.", run_state.output_name);
    show(message);
    gen_view_file(run_state.output_name);
    gen_clear_screen();

    gen_free_list(run_state.inventory);
    run_state.inventory = nullptr;
}

void gen_open_output()
{
    char name[OUTPUT_NAME_SIZE];
    for (long n = 1; n <= MAX_OUTPUT_NUMBER; ++n) {
        std::snprintf(name, sizeof name, "TMP%ld.$$$", n);
        if (dos_name_exists(name))
            continue;
        int handle = dos_create_new(name);
        if (handle >= 0) {
            std::memcpy(run_state.output_name, name, sizeof name);
            run_state.output_file = handle;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    gen_abort("OPEN ERROR\n");
}

void gen_fail(const char *text, int status)
{
    show(text);
    gen_leave_line(text);
    dos_exit(status);
}

void gen_abort(const char *text)
{
    show(text);
    gen_leave_line(text);
    dos_abort();
}

void gen_leave_line(const char *text)
{
    char line[MESSAGE_LINE_SIZE];
    std::size_t n = 0;
    for (const char *p = text; *p != '\0' && n + 2 < sizeof line; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '@' && p[1] == '@')
            ++p;
        line[n++] = c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    }
    while (n > 0 && line[n - 1] == ' ')
        --n;
    line[n++] = '\n';
    line[n] = '\0';
    dos_eputs(line);
}

void gen_compose(char *out, std::size_t size, const char *format, const char *name)
{
    if (size == 0)
        return;
    std::size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < size)
            out[n++] = c;
    };
    for (const char *f = format; *f != '\0'; ++f) {
        if (f[0] == '%' && f[1] == 's') {
            for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != 0; ++p) {
                if (*p == '@') {
                    if (n + 2 < size) {
                        put('@');
                        put('@');
                    }
                } else {
                    put((*p < 0x20 || *p == 0x7F) ? '?' : static_cast<char>(*p));
                }
            }
            ++f;
        } else {
            put(*f);
        }
    }
    out[n] = '\0';
}
