// Stand-ins for the screens: the backdrop, the option panel, the file
// question, the viewer and the two dialogs, without drawing anything.
#include <cstdint>
#include <cstring>

#include "generator/disposition.h"
#include "generator/inventory.h"
#include "generator/panel.h"
#include "generator/run.h"
#include "generator/standins.h"
#include "platform/dos/process.h"
#include "platform/dos/text.h"
#include "support/mem.h"

std::int16_t (*standin_answer)(const char *name) = nullptr;
void (*standin_say)(const char *text) = nullptr;

namespace {

constexpr std::size_t VIEW_LIMIT = 64000;

// Prints a markup text as the dialogs would show it: "@@" as '@', without
// carriage returns, ended by a line feed.
void say(const char *text)
{
    if (standin_say != nullptr) {
        standin_say(text);
        return;
    }
    char line[2];
    line[1] = '\0';
    std::size_t len = std::strlen(text);
    for (std::size_t i = 0; i < len; ++i) {
        if (text[i] == '\r')
            continue;
        if (text[i] == '@' && text[i + 1] == '@')
            ++i;
        line[0] = text[i];
        dos_cputs(line);
    }
    if (len == 0 || text[len - 1] != '\n')
        dos_cputs("\n");
}

bool is_word_byte(char c)
{
    return c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// Whether the C text defines a function main: the word main, '(' after it,
// and '{' after the closing ')'.
bool defines_main(const char *text)
{
    for (const char *p = std::strstr(text, "main"); p != nullptr; p = std::strstr(p + 1, "main")) {
        bool word_start = p == text || !is_word_byte(p[-1]);
        const char *q = p + 4;
        while (*q == ' ' || *q == '\t')
            ++q;
        if (!word_start || *q != '(')
            continue;
        const char *close = std::strchr(q, ')');
        if (close == nullptr)
            return false;
        q = close + 1;
        while (*q == ' ' || *q == '\t' || *q == '\n')
            ++q;
        if (*q == '{')
            return true;
    }
    return false;
}

// The text of the named file as a text stream gives it, at most VIEW_LIMIT
// bytes; null when it cannot be read.
char *load_text(const char *name)
{
    DosText *stream = dos_text_open(gen_disk_name(name));
    if (stream == nullptr)
        return nullptr;
    auto *text = static_cast<char *>(mem_alloc(VIEW_LIMIT + 1));
    std::size_t used = 0;
    if (text != nullptr) {
        for (int c; used < VIEW_LIMIT && (c = dos_text_getc(stream)) != DOS_TEXT_END;)
            text[used++] = c == 0 ? ' ' : static_cast<char>(c);
        text[used] = '\0';
    }
    dos_text_close(stream);
    return text;
}

std::int16_t default_answer(const char *name)
{
    std::size_t len = std::strlen(name);
    if (len < 2 || std::strcmp(name + len - 2, ".C") != 0)
        return Ignore;
    char *text = load_text(name);
    bool program = text != nullptr && defines_main(text);
    mem_free(text);
    return program ? ExeProgram : ProjectLibrary;
}

}  // namespace

void dlg_message(const char *text, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::uint8_t, BorderProc)
{
    say(text);
}

void dlg_status(const char *text, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::uint8_t, BorderProc)
{
    if (text != nullptr)
        say(text);
}

void gen_backdrop() {}

std::int16_t gen_option_panel(MakeSettings *) { return 0; }

void gen_start_screen() {}

void gen_clear_screen() {}

std::int16_t gen_ask_disposition(const char *name)
{
    for (;;) {
        std::int16_t answer = standin_answer != nullptr ? standin_answer(name) : default_answer(name);
        if (answer == ProjectLibrary || answer == ExeProgram || answer == Ignore)
            return answer;
        if (answer == View) {
            gen_view_file(name);
            gen_backdrop();
        } else if (answer != 0) {
            return Ignore;
        }
    }
}

void gen_view_file(const char *name)
{
    char *text = load_text(name);
    if (text == nullptr) {
        dlg_message("Unable to locate file", DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, 0x31, win_double_frame);
        return;
    }
    if (standin_say != nullptr)
        standin_say(text);
    else
        dos_cputs(text);
    mem_free(text);
}
