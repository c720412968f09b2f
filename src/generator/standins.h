// Stand-ins for the dialogs, until the window and dialog layers take over:
// the placement constant, the border procedure type and the two dialogs.
#pragma once
#include <cstdint>

struct Window;
using BorderProc = std::int16_t (*)(struct Window *, std::int16_t, std::int16_t, const char *);

// Placeholders for the border procedures the generator passes.
constexpr BorderProc win_exploding_frame = nullptr;
constexpr BorderProc win_double_frame = nullptr;

constexpr std::int16_t DLG_AUTO = -1;

// Shows text (markup, "@@" is one '@') and, in the real dialog, waits for Esc.
void dlg_message(const char *text, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                 std::uint8_t attr, BorderProc proc);
// Shows text in the status pop-up, or removes the pop-up when text is null.
void dlg_status(const char *text, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                std::uint8_t attr, BorderProc proc);

// Hooks for tests and tools. With standin_answer set, it answers every
// question; otherwise a .C file that defines main() is a program, any other
// .C file a library member and a .H file ignored. With standin_say set,
// messages, status texts and views go to it instead of standard output.
extern std::int16_t (*standin_answer)(const char *name);
extern void (*standin_say)(const char *text);
