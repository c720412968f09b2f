// The screen interaction, which shows the run's screens on the emulated PC,
// and the batch interaction, which shows nothing and leaves its account on
// the standard streams.
#include "generator/interactions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "generator/disposition.h"
#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/messages.h"
#include "generator/panel.h"
#include "generator/state.h"
#include "generator/view_file.h"
#include "support/grow.h"

namespace {

void screen_panel(MakeSettings *settings, std::int16_t setting_length) { gen_option_panel(settings, setting_length); }

void nothing() {}
void no_panel(MakeSettings *, std::int16_t) {}
void no_text(const char *) {}
void no_status(const char *, std::int16_t) {}

// The first answer as it stands; none (or VIEW, which is never kept) is the
// question's first item, as Enter on it would give.
std::int16_t batch_question(const FileNode *, const MakeFormat *, std::int16_t first)
{
    if (first > 0 && first != View)
        return first;
    return ProjectLibrary;
}

void batch_message(const char *text, std::int16_t) { gen_leave_on_stderr(text); }

const char *answer_word(std::int16_t disposition)
{
    switch (disposition) {
    case ProjectLibrary: return "library";
    case ExeProgram: return "program";
    case TestProgram: return "test";
    case Ignore: return "ignored";
    default: return "other";
    }
}

void add_recorded(void *context, const char *name)
{
    if (!static_cast<Grow<const char *> *>(context)->push(name))
        gen_abort("MALLOC ERROR\n");
}

// A file the run asked about, as standard output's account names it.
struct Decided {
    const char *name;
    std::int16_t disposition;
};

// Standard output's account, in name order: each file decided without an
// answer of the record and each file of the record the run did not meet,
// then the makefile's name.
void batch_view(const char *name)
{
    Grow<const char *> recorded;
    run_state.format->recorded_names(run_state.format_state, add_recorded, &recorded);
    Grow<Decided> decided;
    for (const FileNode *p = run_state.inventory; p != nullptr; p = p->next)
        if (!decided.push({gen_open_name(p), p->disposition}))
            gen_abort("MALLOC ERROR\n");
    std::sort(decided.data, decided.data + decided.size,
              [](const Decided &a, const Decided &b) { return std::strcmp(a.name, b.name) < 0; });

    std::size_t r = 0;
    std::size_t d = 0;
    while (r < recorded.size || d < decided.size) {
        int order = r == recorded.size ? 1 : d == decided.size ? -1 : std::strcmp(recorded[r], decided[d].name);
        if (order < 0)
            std::printf("gone %s\n", recorded[r]);
        else if (order > 0)
            std::printf("new %s: %s\n", decided[d].name, answer_word(decided[d].disposition));
        r += order <= 0 ? 1 : 0;
        d += order >= 0 ? 1 : 0;
    }
    recorded.release();
    decided.release();
    std::printf("%s\n", name);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        gen_fail("WRITE ERROR on standard output", EXIT_WRITE_ERROR);
}

}  // namespace

const GenInteraction gen_screen_interaction = {
    .start = gen_start_screen,
    .backdrop = gen_backdrop,
    .panel = screen_panel,
    .question = gen_ask_disposition,
    .message = gen_screen_message,
    .failure = gen_screen_failure,
    .status = gen_screen_status,
    .status_text = gen_screen_status_text,
    .view = gen_view_file,
    .clear = gen_clear_screen,
};

const GenInteraction gen_batch_interaction = {
    .start = nothing,
    .backdrop = nothing,
    .panel = no_panel,
    .question = batch_question,
    .message = batch_message,
    .failure = no_text,
    .status = no_status,
    .status_text = no_text,
    .view = batch_view,
    .clear = nothing,
};
