// The per-file question "INSTRUCTIONS FOR", whose VIEW answer shows the file.
#include "generator/disposition.h"

#include <cstdio>

#include "dialog/menu.h"
#include "dialog/place.h"
#include "generator/file_list.h"
#include "generator/messages.h"
#include "generator/panel.h"
#include "generator/state.h"
#include "generator/view_file.h"
#include "window/border.h"

namespace {

constexpr std::int16_t MENU_ROW = 15;
constexpr std::int16_t MENU_WIDTH = 40;
constexpr std::uint8_t MENU_ATTR = 0x74;

const char *const DISPOSITION_ITEMS[] = {
    " COMPILE INTO THE PROJECT LIBRARY ",
    " COMPILE INTO AN EXE FILE         ",
    " VIEW THIS FILE                   ",
    " IGNORE THIS FILE                 ",
    nullptr,
};

}  // namespace

std::int16_t gen_ask_disposition(const FileNode *record, std::int16_t first)
{
    // The frame writes its title as it stands, so the name needs no escaping;
    // a long one is cut, to keep the question's items on the screen.
    char shown[GEN_SHOWN_NAME_SIZE];
    char title[sizeof "INSTRUCTIONS FOR " + GEN_SHOWN_NAME_MAX];
    std::snprintf(title, sizeof title, "INSTRUCTIONS FOR %s", gen_shown_name(record->name, shown));
    for (;;) {
        // The items stand in the order of the dispositions' numbers.
        std::int16_t answer = dlg_menu_from(first, title, DISPOSITION_ITEMS, MENU_ROW, DLG_AUTO, DLG_AUTO, MENU_WIDTH,
                                            MENU_ATTR, 0, win_titled_frame);
        if (answer == View) {
            gen_view_file_as(gen_open_name(record), record->name);
            gen_backdrop();
        } else if (answer == ProjectLibrary || answer == ExeProgram || answer == Ignore) {
            return answer;
        }
    }
}
