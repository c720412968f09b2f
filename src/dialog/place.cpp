// Dialog placement and the pop-up steps shared by the message box and the
// status pop-up.
#include "dialog/place.h"

#include <cerrno>
#include <cstring>

#include "display/driver.h"
#include "image/markup.h"
#include "image/text.h"
#include "support/mem.h"
#include "window/view.h"

namespace {

// Half the screen less half the frame, or 0 when the frame is larger.
std::int16_t centred(int screen, std::int16_t frame)
{
    int start = screen / 2 - frame / 2;
    return static_cast<std::int16_t>(start < 0 ? 0 : start);
}

// Wrapping can break a line between the two characters of "@@" (a literal
// '@'), which would leave a markup code cut by a newline: move such an '@'
// down to the start of the next line so the pair stays together.
void keep_escapes_whole(char *text)
{
    for (std::size_t i = 0; text[i];) {
        if (text[i] != '@') {
            ++i;
            continue;
        }
        if (text[i + 1] == '\n') {
            text[i] = '\n';
            text[i + 1] = '@';
            ++i;
            continue;
        }
        i += text[i + 1] ? 2 : 1;
    }
}

// Paints the text as markup through "%s" (never as a format), in pieces that
// fit one conversion: each piece ends after a newline where possible, and
// never right after the '@' that opens a code.
void paint_text(Image *image, const char *text)
{
    constexpr std::size_t piece_max = 500;
    char piece[piece_max + 1];
    std::size_t len = std::strlen(text);
    std::size_t at = 0;
    while (at < len) {
        std::size_t n = len - at;
        if (n > piece_max) {
            n = piece_max;
            std::size_t cut = n;
            while (cut > 0 && text[at + cut - 1] != '\n')
                --cut;
            if (cut > 0) {
                n = cut;
            } else {
                // One line longer than a piece: cut it where no code is open.
                std::size_t ats = 0;
                while (ats < n && text[at + n - 1 - ats] == '@')
                    ++ats;
                if (ats % 2)
                    --n;
            }
        }
        std::memcpy(piece, text + at, n);
        piece[n] = '\0';
        img_printf(image, "%s", piece);
        at += n;
    }
}

// Cuts text after its first max_lines lines (a line feed ends a line; at
// least one is kept) and marks the cut with CUT_MARK at the end of the last
// line kept, which stays within width columns and never ends inside "@@".
void keep_lines(char *text, std::int16_t max_lines, std::int16_t width)
{
    if (max_lines < 1)
        max_lines = 1;
    std::int16_t lines = 1;
    char *line = text;
    for (char *p = text; *p; ++p) {
        if (*p != '\n')
            continue;
        if (lines == max_lines) {
            if (p[1] == '\0')
                return;  // the line feed ends the text: nothing is cut
            std::size_t n = static_cast<std::size_t>(p - line);
            while (n > 0 && n + 1 > static_cast<std::size_t>(width))
                --n;
            std::size_t ats = 0;
            while (ats < n && line[n - 1 - ats] == '@')
                ++ats;
            if (ats % 2)
                --n;
            line[n] = DLG_CUT_MARK;
            line[n + 1] = '\0';
            return;
        }
        ++lines;
        line = p + 1;
    }
}

// Sends the title to the border; while the frame would then reach past the
// bottom of the screen, sends it again cut shorter, with DLG_CUT_MARK at its
// end. 0 when the border could not take it (memory ran out).
int send_title(Window *w, const char *title, std::int16_t row)
{
    if (win_border_message(w, BP_SET_TITLE, 0, title) == 0)
        return 0;
    int room = drv_rows() - (row > 0 ? row : 0);
    if (win_frame_height(w) <= room)
        return 1;
    char cut[DLG_TITLE_MAX + 2];
    std::size_t keep = std::strlen(title);
    if (keep > DLG_TITLE_MAX)
        keep = DLG_TITLE_MAX;
    int width = w->right - w->left + 1;
    std::size_t step = static_cast<std::size_t>(width);
    while (win_frame_height(w) > room && keep > 0) {
        keep = keep > step ? keep - step : 0;
        std::memcpy(cut, title, keep);
        cut[keep] = DLG_CUT_MARK;
        cut[keep + 1] = '\0';
        if (win_border_message(w, BP_SET_TITLE, 0, cut) == 0)
            return 0;
    }
    return 1;
}

}  // namespace

std::int16_t dlg_place(Window *w, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                       const char *title)
{
    if (width > 0)
        win_set_width(w, width);
    else if (w->right - w->left + 1 > DLG_DEFAULT_WIDTH)
        win_set_width(w, DLG_DEFAULT_WIDTH);

    if (height > 0)
        win_set_height(w, height);
    else if (w->bottom - w->top + 1 > DLG_DEFAULT_HEIGHT)
        win_set_height(w, DLG_DEFAULT_HEIGHT);

    // The title can change the border's margins, so it goes first.
    if (title && !send_title(w, title, row))
        return DLG_NO_ROOM;

    if (row < 0)
        row = centred(drv_rows(), win_frame_height(w));
    if (col < 0)
        col = centred(drv_columns(), win_frame_width(w));
    return static_cast<std::int16_t>(win_move(w, row, col));
}

Image *dlg_text_image(const char *text, std::int16_t width, std::uint8_t attr, std::int16_t max_lines)
{
    std::int16_t lines = 0;
    std::int16_t wrap = width > 0 ? width : DLG_DEFAULT_WIDTH;
    char *wrapped = txt_wrap(text ? text : "", &lines, wrap);
    if (!wrapped)
        return nullptr;
    keep_escapes_whole(wrapped);
    keep_lines(wrapped, max_lines, wrap);
    // Whatever failed before this dialog, its image starts with room to paint.
    errno = 0;
    Image *image = img_create();
    if (image) {
        img_printf(image, "@c[%c]", static_cast<int>(attr));
        paint_text(image, wrapped);
        if (errno == ENOMEM) {
            img_destroy(image);
            image = nullptr;
        }
    }
    mem_free(wrapped);
    return image;
}

std::int16_t dlg_text_lines(const char *text, std::int16_t height)
{
    std::int16_t screen = static_cast<std::int16_t>(drv_rows() - 2);  // a frame's two rows
    std::int16_t rows = height > 0 ? height : DLG_DEFAULT_HEIGHT;
    if (rows > screen)
        rows = screen;
    std::size_t n = text ? std::strlen(text) : 0;
    return static_cast<std::int16_t>(n > 0 && text[n - 1] == '\n' ? rows - 1 : rows);
}

Window *dlg_show_popup(Image *image, std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width,
                       std::uint8_t attr, BorderProc proc)
{
    Window *w = win_open(image);
    if (!w)
        return nullptr;
    win_set_attributes(w, attr, attr, attr);
    if (proc && !win_set_border(w, proc)) {
        win_close(w);
        return nullptr;
    }
    dlg_place(w, row, col, height, width, nullptr);
    // Without a saved area there would be nothing to restore it from.
    if (!win_save_under(w)) {
        win_close(w);
        return nullptr;
    }
    drv_set_cursor_shape(CURSOR_HIDDEN);
    win_show(w, 1, 1, 1, 1);
    return w;
}
