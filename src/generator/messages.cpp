// The generator's message box, the error exits through it and the composing
// of message texts.
#include "generator/messages.h"

#include <cstring>

#include "dialog/message.h"
#include "dialog/no_memory.h"
#include "dialog/place.h"
#include "dialog/status.h"
#include "display/driver.h"
#include "generator/interaction.h"
#include "generator/state.h"
#include "window/border.h"

static_assert(GEN_MESSAGE_FIT == DLG_AUTO);

namespace {

// The count leaves out the terminating null, so copies of the tail take one byte more.
constexpr std::size_t SHOWN_TAIL = 7;  // ".C" and a few bytes before it

// The run's interaction; the screens before a run has chosen one.
const GenInteraction *interaction() { return run_state.interaction; }

void show_failure(const char *text)
{
    if (interaction() != nullptr)
        interaction()->failure(text);
    else
        gen_screen_failure(text);
}

}  // namespace

void gen_message(const char *text, std::int16_t width)
{
    if (interaction() != nullptr)
        interaction()->message(text, width);
    else
        gen_screen_message(text, width);
}

void gen_status(const char *text) { gen_status_sized(text, 0); }

void gen_status_sized(const char *text, std::int16_t width)
{
    if (interaction() != nullptr)
        interaction()->status(text, width);
    else
        gen_screen_status(text, width);
}

void gen_status_text(const char *text)
{
    if (interaction() != nullptr)
        interaction()->status_text(text);
    else
        gen_screen_status_text(text);
}

void gen_screen_message(const char *text, std::int16_t width)
{
    dlg_message(text, DLG_AUTO, DLG_AUTO, DLG_AUTO, width, GEN_MESSAGE_ATTR, win_exploding_frame);
}

void gen_screen_failure(const char *text)
{
    // A failure box that cannot be built leaves its line and status all the
    // same, not the no-memory exit.
    dlg_set_no_memory_proc(nullptr);
    gen_screen_message(text, GEN_MESSAGE_FIT);
}

void gen_screen_status(const char *text, std::int16_t width)
{
    // A width asked for: one line of it, for texts that change in place.
    if (width > 0)
        dlg_status(text, DLG_AUTO, DLG_AUTO, 1, width, GEN_MESSAGE_ATTR, win_exploding_frame);
    else
        dlg_status(text, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, GEN_MESSAGE_ATTR, win_exploding_frame);
    // The screen reaches the terminal when the program reads the keyboard or
    // the clock; the exploding frame's last clock read comes before the text
    // is drawn, and the work the pop-up names reads neither. A key-ready poll
    // shows the pop-up whole now (a key typed ahead stays queued).
    if (text != nullptr)
        drv_key_ready();
}

void gen_screen_status_text(const char *text)
{
    // Nothing is drawn when memory runs out: the old text stays up.
    if (dlg_status_text(text) != 0)
        drv_key_ready();
}

void gen_fail(const char *text, int status)
{
    show_failure(text);
    gen_leave_on_stderr(text);
    dos_exit(status);
}

void gen_abort(const char *text)
{
    show_failure(text);
    gen_leave_on_stderr(text);
    dos_abort();
}

void gen_no_memory()
{
    dlg_set_no_memory_proc(nullptr);
    gen_leave_on_stderr(GEN_NO_MEMORY_LINE);
    dos_abort();
}

const char *gen_shown_name(const char *name, char (&out)[GEN_SHOWN_NAME_SIZE])
{
    std::size_t length = std::strlen(name);
    if (length <= GEN_SHOWN_NAME_MAX)
        return name;
    // That is 40 - 1 - 7 = 32 bytes of the start. A 50-byte name gives bytes 0 to 31, the mark and
    // bytes 43 to 49, which with the null fill the 41 bytes of out exactly.
    std::size_t head = GEN_SHOWN_NAME_MAX - 1 - SHOWN_TAIL;
    std::memcpy(out, name, head);
    out[head] = DLG_CUT_MARK;
    std::memcpy(out + head + 1, name + length - SHOWN_TAIL, SHOWN_TAIL + 1);
    return out;
}

void gen_leave_on_stderr(const char *text)
{
    char line[GEN_MESSAGE_SIZE];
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

// The format's own '@' bytes are copied as they are, so a format may hold markup while the name
// cannot add any.
void gen_compose(char *out, std::size_t size, const char *format, const char *name)
{
    if (size == 0)
        return;
    char shown[GEN_SHOWN_NAME_SIZE];
    name = gen_shown_name(name, shown);
    std::size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < size)
            out[n++] = c;
    };
    for (const char *f = format; *f != '\0'; ++f) {
        if (f[0] == '%' && f[1] == 's') {
            for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != 0; ++p) {
                if (*p == '@') {
                    // The pair goes in whole or not at all, since half of it at the cut would read
                    // as the start of markup.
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
