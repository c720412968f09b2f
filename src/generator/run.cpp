// The generator run: the order of its phases and the counting step between
// the question and the rules.
#include "generator/run.h"

#include <cstdio>
#include <cstring>

#include "dialog/no_memory.h"
#include "generator/dir_search.h"
#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/interactions.h"
#include "generator/messages.h"
#include "generator/state.h"
#include "platform/dos/file.h"
#include "platform/dos/process.h"
#include "support/mem.h"

namespace {

// Carries one generator run from the settings to the finished makefile, keeping the file list,
// counts and output in run_state and reaching the format's own work through MakeFormat. The order
// matters: the panel comes before the header that uses the settings, the scan before the
// questions, and the counts are taken from the answers before the rules need them. The scan buffer
// is given back as soon as the scan is over.
void scan_phase(const MakeFormat *format)
{
    run_state.inventory = format->scan(run_state.format_state, run_state.inventory, &run_state.settings);
    mem_free(run_state.scan_buffer);
    run_state.scan_buffer = nullptr;
}

// Asks about each file in name order, except one that keeps the answer an
// earlier run gave it (unless ask_all): that one is asked nothing, and no
// note before its question shows either.
void question_phase(const MakeFormat *format, bool ask_all)
{
    void *state = run_state.format_state;
    for (FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
        // Zero stands for no remembered answer; with ask_all the format is not even consulted for
        // one.
        std::int16_t kept = ask_all ? 0 : format->remembered_answer(state, p);
        p->disposition = kept != 0 ? kept : run_state.interaction->question(p, format, format->first_answer(state, p));
    }
}

// Adds to the counts without clearing them, relying on the reset at the start of the run; a second
// call would double them. Three library members and two programs add 3 to obj_count and 2 to
// exe_count and set library_used.
void count_step()
{
    MakeCounts &counts = run_state.counts;
    for (const FileNode *p = run_state.inventory; p != nullptr; p = p->next) {
        if (p->disposition == ProjectLibrary) {
            ++counts.obj_count;
            counts.library_used = true;
        } else if (p->disposition == ExeProgram) {
            ++counts.exe_count;
        }
    }
}

void write_rules(const MakeFormat *format)
{
    const MakeJob job = {&run_state.settings, run_state.inventory, run_state.counts};
    format->write_rules(run_state.format_state, &job, &run_state.output);
    // Closed before gen_run reads output.failed, since a failed close counts as a write error too,
    // as in gen_close_output.
    format->close_output(run_state.format_state, &run_state.output);
}

void release_format_state()
{
    if (run_state.format != nullptr)
        run_state.format->release(run_state.format_state);
    run_state.format = nullptr;
    run_state.format_state = nullptr;
}

}  // namespace

// The state of the earlier run is released through that run's format, not the one passed in. All
// releases come before run_start_state is assigned, which overwrites the pointers; the defaults
// are copied after it, or they would be overwritten as well.
void gen_reset_state(const MakeFormat *format)
{
    gen_free_list(run_state.inventory);
    mem_free(run_state.scan_buffer);
    if (run_state.output.file >= 0)
        dos_close(run_state.output.file);
    release_format_state();
    run_state = run_start_state;
    run_state.settings = *format->defaults;
}

void gen_run(const MakeFormat *format, bool from_defaults, bool ask_all, const GenInteraction *interaction)
{
    // A screen the run cannot build ends it (status 3) instead of leaving
    // the user before a blank or half-drawn one.
    dlg_set_no_memory_proc(gen_no_memory);
    gen_reset_state(format);
    run_state.interaction = interaction != nullptr ? interaction : &gen_screen_interaction;
    const GenInteraction &shown = *run_state.interaction;
    shown.start();
    shown.backdrop();
    void *state = format->start();
    run_state.format = format;
    run_state.format_state = state;
    format->recall(state, &run_state.settings, from_defaults);
    shown.panel(&run_state.settings, format->setting_length);
    shown.backdrop();
    run_state.inventory = gen_build_inventory(format);
    format->open_output(state, &run_state.output);
    format->write_header(state, &run_state.settings, &run_state.output);
    scan_phase(format);
    question_phase(format, ask_all);
    format->check_dispositions(state, &run_state.settings, &run_state.output, run_state.inventory);
    count_step();
    write_rules(format);

    char message[GEN_MESSAGE_SIZE];
    if (run_state.output.failed) {
        gen_compose(message, sizeof message, "WRITE ERROR on %s", run_state.output.name);
        std::size_t used = std::strlen(message);
        // The text goes on where gen_compose stopped: with a name of 8 bytes, 15 + 8 = 23 are used
        // and 1077 of the 1100 remain.
        std::snprintf(message + used, sizeof message - used, "%s", format->message_end);
        gen_fail(message, EXIT_WRITE_ERROR);
    }
    format->place_output(state, &run_state.output, message, sizeof message);
    gen_message(message);
    shown.view(run_state.output.name);
    shown.clear();

    // The pointer is cleared after the list is freed, so that the next gen_reset_state does not
    // free it again.
    gen_free_list(run_state.inventory);
    run_state.inventory = nullptr;
    release_format_state();
}

void gen_exit_cleanup() { dos_exit_cleanup(); }

void gen_guard_without_terminal() { dos_clean_up_on_ending_signals(); }
