// The per-file question "INSTRUCTIONS FOR", whose VIEW answer shows the file.
#include "generator/disposition.h"

#include <cstdio>

#include "dialog/menu.h"
#include "dialog/place.h"
#include "generator/file_list.h"
#include "generator/format.h"
#include "generator/messages.h"
#include "generator/panel.h"
#include "generator/state.h"
#include "generator/view_file.h"
#include "window/border.h"

namespace {

constexpr std::int16_t MENU_ROW = 15;
constexpr std::int16_t MENU_WIDTH = 40;
constexpr std::uint8_t MENU_ATTR = 0x74;

// Each answer's item, as wide as the others.
const struct {
    std::int16_t answer;
    const char *item;
} ITEMS[] = {
    {ProjectLibrary, " COMPILE INTO THE PROJECT LIBRARY "}, {ExeProgram, " COMPILE INTO AN EXE FILE         "},
    {View, " VIEW THIS FILE                   "},           {Ignore, " IGNORE THIS FILE                 "},
    {TestProgram, " COMPILE INTO A TEST PROGRAM      "},
};

// Used when the format has no list of its own. The 0 ends the list, and TestProgram is absent, so
// it is offered just where a format lists it.
const std::int16_t FOUR_ANSWERS[] = {ProjectLibrary, ExeProgram, View, Ignore, 0};

constexpr std::size_t MOST_ANSWERS = sizeof ITEMS / sizeof ITEMS[0];

// Searches by value, so the order of ITEMS does not matter; the menu's order comes from the
// answers list.
const char *item_of(std::int16_t answer)
{
    for (const auto &i : ITEMS)
        if (i.answer == answer)
            return i.item;
    return nullptr;
}

}  // namespace

std::int16_t gen_ask_disposition(const FileNode *record, const MakeFormat *format, std::int16_t first)
{
    // The frame writes its title as it stands, so the name needs no escaping;
    // a long one is cut, to keep the question's items on the screen.
    const char *name = format->shown_name(record);
    char shown[GEN_SHOWN_NAME_SIZE];
    // The sizeof counts the literal's NUL, so 17 characters of text, the longest shown name and
    // the terminator fit.
    char title[sizeof "INSTRUCTIONS FOR " + GEN_SHOWN_NAME_MAX];
    std::snprintf(title, sizeof title, "INSTRUCTIONS FOR %s", gen_shown_name(name, shown));
    const std::int16_t *answers = format->question_answers != nullptr ? format->question_answers : FOUR_ANSWERS;
    // One slot more than there are answers, for the closing null.
    const char *items[MOST_ANSWERS + 1];
    std::int16_t count = 0;
    std::int16_t first_item = 0;
    for (; answers[count] != 0 && static_cast<std::size_t>(count) < MOST_ANSWERS; ++count) {
        items[count] = item_of(answers[count]);
        // Item numbers start at 1, leaving 0 for "not offered": with FOUR_ANSWERS, a first of View
        // gives 3.
        if (answers[count] == first)
            first_item = static_cast<std::int16_t>(count + 1);
    }
    items[count] = nullptr;
    for (;;) {
        std::int16_t chosen = dlg_menu_from(title, items, first_item, MENU_ROW, DLG_AUTO, DLG_AUTO, MENU_WIDTH,
                                            MENU_ATTR, 0, win_titled_frame);
        // Turns the item number back into an answer: with FOUR_ANSWERS, 2 gives ExeProgram. A
        // number outside 1 to count becomes 0, which matches neither branch below, so the question
        // is asked again.
        std::int16_t answer = chosen >= 1 && chosen <= count ? answers[chosen - 1] : 0;
        if (answer == View) {
            // The file is opened by its open name but titled with the uncut shown name.
            gen_view_file_as(gen_open_name(record), name);
            gen_backdrop();
        } else if (answer != 0) {
            return answer;
        }
    }
}
