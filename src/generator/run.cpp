// The generator run: the order of its phases and the counting step between
// the question and the rules.
#include "generator/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dialog/no_memory.h"
#include "generator/dir_search.h"
#include "generator/disposition.h"
#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/include_scan.h"
#include "generator/panel.h"
#include "generator/state.h"
#include "generator/view_file.h"
#include "platform/dos/file.h"
#include "support/mem.h"

namespace {

// Holds the final message and the write error with any output name.
constexpr std::size_t FINAL_MESSAGE_SIZE = 80;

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
    gen_format->write_counts();
    gen_format->write_first_rule();
    gen_format->write_link_rules();
    gen_format->write_compile_rules();
    gen_format->write_library_rule();
    gen_format->write_trailer();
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
    run_state = run_start_state;
    run_state.settings = *gen_format->defaults;
}

void gen_run()
{
    // A screen the run cannot build ends it (status 3) instead of leaving
    // the user before a blank or half-drawn one.
    dlg_set_no_memory_proc(gen_no_memory);
    gen_reset_state();
    gen_start_screen();
    gen_backdrop();
    gen_option_panel(&run_state.settings);
    gen_backdrop();
    run_state.inventory = gen_build_inventory();
    gen_format->open_output();
    gen_format->write_header();
    scan_phase();
    question_phase();
    if (gen_format->check_roles != nullptr)
        gen_format->check_roles();
    count_step();
    write_rules();

    char message[FINAL_MESSAGE_SIZE];
    if (run_state.write_failed) {
        gen_compose(message, sizeof message, "WRITE ERROR on %s\r\n", run_state.output_name);
        gen_fail(message, EXIT_WRITE_ERROR);
    }
    gen_compose(message, sizeof message, "The MAKE rules have been placed in file %s.", run_state.output_name);
    gen_message(message);
    gen_view_file(run_state.output_name);
    gen_clear_screen();

    gen_free_list(run_state.inventory);
    run_state.inventory = nullptr;
}
