// The file viewer's front end: a file read as DOS text, its tabs expanded,
// handed to the text viewer under the file's name.
#include "generator/view_file.h"

#include <cstdint>
#include <cstring>

#include "dialog/message.h"
#include "dialog/place.h"
#include "dialog/status.h"
#include "dialog/viewer.h"
#include "generator/file_list.h"
#include "generator/messages.h"
#include "platform/dos/text.h"
#include "support/mem.h"
#include "window/border.h"

namespace {

// Loads a file into one heap buffer, shows it in a modal text window and then frees everything.
// Both entry points end in gen_view_file_as, which keeps the name to open apart from the title.
// Failures to open or to allocate go through note and return before the viewer is reached.
constexpr std::uint8_t NOTE_ATTR = 0x31;
constexpr std::int16_t VIEW_HEIGHT = 19;
constexpr std::int16_t VIEW_WIDTH = 70;
constexpr std::uint8_t VIEW_ATTR = 0x13;
constexpr std::int16_t VIEW_HELP_CONTEXT = 6;

void note(const char *text) { dlg_message(text, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, NOTE_ATTR, win_double_frame); }

}  // namespace

void gen_view_file(const char *name) { gen_view_file_as(gen_disk_name(name), name); }

void gen_view_file_as(const char *open_name, const char *title)
{
    DosText *stream = dos_text_open(open_name);
    if (stream == nullptr) {
        note("Unable to locate file");
        return;
    }
    auto *buffer = static_cast<char *>(mem_alloc(VIEW_BUFFER_SIZE));
    if (buffer == nullptr) {
        note("No memory");
        // The stream is already open here, so this early return has to close it.
        dos_text_close(stream);
        return;
    }
    dlg_status("Just a moment", DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, NOTE_ATTR, win_double_frame);

    std::size_t stored = 0;
    int column = 0;
    for (int c; (c = dos_text_getc(stream)) != DOS_TEXT_END;) {
        // Checked before each character, so stored is at most 63999 here and a tab can take it to
        // 64003. The closing NUL still fits in the 64050 bytes, and text past the limit is not
        // shown.
        if (stored >= VIEW_LIMIT)
            break;
        if (c == '\t') {
            // Blanks up to the next multiple of TAB_WIDTH: at column 5 that is 4 - 1 = 3, reaching
            // column 8; at column 8 it is a full 4.
            int blanks = TAB_WIDTH - column % TAB_WIDTH;
            std::memset(buffer + stored, ' ', static_cast<std::size_t>(blanks));
            stored += static_cast<std::size_t>(blanks);
            column += blanks;
        } else {
            buffer[stored++] = static_cast<char>(c);
            column = c == '\n' ? 0 : column + 1;
        }
    }
    // The viewer is passed no length, so this NUL marks the end, also for an empty file.
    buffer[stored] = '\0';

    dlg_status(nullptr, DLG_AUTO, DLG_AUTO, DLG_AUTO, DLG_AUTO, NOTE_ATTR, win_double_frame);
    char shown[GEN_SHOWN_NAME_SIZE];
    dlg_view_text(gen_shown_name(title, shown), buffer, DLG_AUTO, DLG_AUTO, VIEW_HEIGHT, VIEW_WIDTH, VIEW_ATTR,
                  VIEW_HELP_CONTEXT, win_titled_frame);
    mem_free(buffer);
    dos_text_close(stream);
}
