// The per-file question "INSTRUCTIONS FOR" and the viewer's front end: a file
// read as DOS text, its tabs expanded, handed to the text viewer.
#include "generator/disposition.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dialog/menu.h"
#include "dialog/message.h"
#include "dialog/place.h"
#include "dialog/status.h"
#include "dialog/viewer.h"
#include "generator/inventory.h"
#include "generator/panel.h"
#include "generator/run.h"
#include "platform/dos/text.h"
#include "support/mem.h"
#include "window/border.h"

namespace {

constexpr std::int16_t MENU_ROW = 15;
constexpr std::int16_t MENU_WIDTH = 40;
constexpr std::uint8_t MENU_ATTR = 0x74;
constexpr std::uint8_t NOTE_ATTR = 0x31;
constexpr std::int16_t VIEW_HEIGHT = 19;
constexpr std::int16_t VIEW_WIDTH = 70;
constexpr std::uint8_t VIEW_ATTR = 0x13;
constexpr std::int16_t VIEW_HELP_CONTEXT = 6;

const char *const DISPOSITION_ITEMS[] = {
    " COMPILE INTO THE PROJECT LIBRARY ",
    " COMPILE INTO AN EXE FILE         ",
    " VIEW THIS FILE                   ",
    " IGNORE THIS FILE                 ",
    nullptr,
};

// A failed open or allocation may have left errno at ENOMEM, which would
// keep the images from taking the message's text.
void note(const char *text)
{
    errno = 0;
    dlg_message(text, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, NOTE_ATTR, win_double_frame);
}

// Shows the file opened as open_name under title.
void view(const char *open_name, const char *title)
{
    DosText *stream = dos_text_open(open_name);
    if (stream == nullptr) {
        note("Unable to locate file");
        return;
    }
    auto *buffer = static_cast<char *>(mem_alloc(VIEW_BUFFER_SIZE));
    if (buffer == nullptr) {
        note("No memory");
        dos_text_close(stream);
        return;
    }
    dlg_status("Just a moment", DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, NOTE_ATTR, win_double_frame);

    std::size_t stored = 0;
    int column = 0;
    for (int c; (c = dos_text_getc(stream)) != DOS_TEXT_END;) {
        if (stored >= VIEW_LIMIT)
            break;
        if (c == '\t') {
            int blanks = TAB_WIDTH - column % TAB_WIDTH;
            std::memset(buffer + stored, ' ', static_cast<std::size_t>(blanks));
            stored += static_cast<std::size_t>(blanks);
            column += blanks;
        } else {
            buffer[stored++] = static_cast<char>(c);
            column = c == '\n' ? 0 : column + 1;
        }
    }
    buffer[stored] = '\0';

    dlg_status(nullptr, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, NOTE_ATTR, win_double_frame);
    dlg_view_text(title, buffer, DLG_AUTO, DLG_AUTO, VIEW_HEIGHT, VIEW_WIDTH, VIEW_ATTR, VIEW_HELP_CONTEXT,
                  win_titled_frame);
    mem_free(buffer);
    dos_text_close(stream);
}

}  // namespace

std::int16_t gen_ask_disposition(const FileNode *record)
{
    // The frame writes its title as it stands, so the name needs no escaping.
    char title[sizeof "INSTRUCTIONS FOR " + MAX_INCLUDE_NAME];
    std::snprintf(title, sizeof title, "INSTRUCTIONS FOR %s", record->name);
    for (;;) {
        std::int16_t answer = dlg_menu(title, DISPOSITION_ITEMS, MENU_ROW, DLG_AUTO, DLG_AUTO, MENU_WIDTH,
                                       MENU_ATTR, 0, win_titled_frame);
        if (answer == View) {
            view(gen_open_name(record), record->name);
            gen_backdrop();
        } else if (answer == ProjectLibrary || answer == ExeProgram || answer == Ignore) {
            return answer;
        }
    }
}

void gen_view_file(const char *name) { view(gen_disk_name(name), name); }
