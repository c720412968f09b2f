// Drawing for the terminal front end: each emulated cell as its glyph and
// colours, only what changed since the last update, and the cursor.
#define NCURSES_WIDECHAR 1
#include "platform/terminal/term_draw.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <curses.h>

#include "platform/pc/cp437.h"
#include "platform/pc/pc.h"
#include "platform/terminal/term_cp437.h"
#include "platform/terminal/term_front.h"
#include "platform/terminal/term_guard.h"
#include "platform/terminal/term_info.h"
#include "platform/terminal/term_screen.h"

namespace {

constexpr int SHADOW_SIDE = 256;  // rows and columns are 8-bit on the PC

// Packed with the current column count as the stride, not SHADOW_SIDE: at 80 columns, row 2 column
// 5 is entry 165. A new width therefore makes the old contents meaningless. The low byte is the
// character, the high byte the attribute.
std::uint16_t shadow[SHADOW_SIDE * SHADOW_SIDE];  // the cells as last drawn

void send_capability(const char *cap, int p1)
{
    char buf[64];
    int n = term_info_string(cap, p1, 0, buf, sizeof buf);
    if (n > 0)
        term_front_write(buf, n);
}

// These bytes go out through term_front_write and not through curses, which knows nothing of the
// cursor shape. With DECSCUSR, style 4 is sent as ESC [ 4 space q; 16 bytes hold the sequence for
// any int.
void send_shape_style(int style)
{
    if (term_front.shape_way == TermShapeWay::TERMINFO) {
        send_capability("Ss", style);
    } else if (term_front.shape_way == TermShapeWay::DECSCUSR) {
        char buf[16];
        int n = std::snprintf(buf, sizeof buf, "\x1b[%d q", style);
        term_front_write(buf, n);
    }
}

// The ACS_ names read a table that curses fills in when it starts, so they are looked up here at
// each call and cannot be stored in a constant table. Curses must be running before this is
// called.
chtype fallback_char(std::uint8_t byte)
{
    const TermFallback &f = term_cp437_fallback[byte];
    switch (f.acs) {
    case TermAcs::NONE: break;
    case TermAcs::HLINE: return ACS_HLINE;
    case TermAcs::VLINE: return ACS_VLINE;
    case TermAcs::ULCORNER: return ACS_ULCORNER;
    case TermAcs::URCORNER: return ACS_URCORNER;
    case TermAcs::LLCORNER: return ACS_LLCORNER;
    case TermAcs::LRCORNER: return ACS_LRCORNER;
    case TermAcs::LTEE: return ACS_LTEE;
    case TermAcs::RTEE: return ACS_RTEE;
    case TermAcs::TTEE: return ACS_TTEE;
    case TermAcs::BTEE: return ACS_BTEE;
    case TermAcs::PLUS: return ACS_PLUS;
    case TermAcs::CKBOARD: return ACS_CKBOARD;
    case TermAcs::BLOCK: return ACS_BLOCK;
    case TermAcs::BULLET: return ACS_BULLET;
    case TermAcs::DIAMOND: return ACS_DIAMOND;
    case TermAcs::DEGREE: return ACS_DEGREE;
    case TermAcs::PLMINUS: return ACS_PLMINUS;
    // Arrows count only where acs_arrows is set. Otherwise the case breaks out to the ASCII
    // character, so byte 0x18 shows as '^' instead of ACS_UARROW.
    case TermAcs::LARROW:
        if (term_front.acs_arrows)
            return ACS_LARROW;
        break;
    case TermAcs::RARROW:
        if (term_front.acs_arrows)
            return ACS_RARROW;
        break;
    case TermAcs::UARROW:
        if (term_front.acs_arrows)
            return ACS_UARROW;
        break;
    case TermAcs::DARROW:
        if (term_front.acs_arrows)
            return ACS_DARROW;
        break;
    case TermAcs::LEQUAL: return ACS_LEQUAL;
    case TermAcs::GEQUAL: return ACS_GEQUAL;
    case TermAcs::PI: return ACS_PI;
    case TermAcs::STERLING: return ACS_STERLING;
    }
    return static_cast<chtype>(static_cast<unsigned char>(f.ascii));
}

// False when curses could not take the glyph (a conversion that failed).
bool draw_cell_at(int y, int x, std::uint16_t cell)
{
    std::uint8_t ch = static_cast<std::uint8_t>(cell);
    TermLook look = term_palette_look(&term_front.palette, static_cast<std::uint8_t>(cell >> 8));
    attr_t a = A_NORMAL;
    if (look.bold)
        a |= A_BOLD;
    if (look.blink)
        a |= A_BLINK;
    if (look.reverse)
        a |= A_REVERSE;
    if (term_front.utf8) {
        wchar_t text[2] = {look.blank ? L' ' : static_cast<wchar_t>(pc_cp437_unicode[ch]), L'\0'};
        // The glyph as the terminal gets it: should the C library fail to
        // convert it (as when it ran out of memory loading its converter),
        // curses would send nothing readable.
        char bytes[MB_LEN_MAX];
        // A fresh state for each glyph, so a conversion that failed earlier cannot affect this
        // one.
        std::mbstate_t state{};
        cchar_t cc;
        bool converted = std::wcrtomb(bytes, text[0], &state) != static_cast<std::size_t>(-1) &&
                         setcchar(&cc, text, a, look.pair, nullptr) != ERR;
        // Curses reports the bottom-right cell as an error, as the cursor cannot move past it.
        return converted && (mvwadd_wch(stdscr, y, x, &cc) != ERR || (y == LINES - 1 && x == COLS - 1));
    }
    chtype c = look.blank ? static_cast<chtype>(' ') : fallback_char(ch);
    // The colour pair shares one chtype with the character and the attributes. The palette numbers
    // its pairs up to 128 at most (8 backgrounds by 16 foregrounds), which fits the pair field.
    mvwaddch(stdscr, y, x, c | a | static_cast<chtype>(COLOR_PAIR(look.pair)));
    return true;
}

// Where the terminal is too small to show every item of the emulated
// screen, a notice on its last row says what it needs.
void draw_notice(int rows, int columns)
{
    char text[128];
    if (!term_screen_notice(LINES, COLS, rows, columns, text, sizeof text))
        return;
    wattr_set(stdscr, A_REVERSE, 0, nullptr);
    mvwaddnstr(stdscr, LINES - 1, 0, text, COLS);
    // Pads the notice to the full width so no emulated cells show beside it. A text cut off at
    // COLS needs no padding.
    for (int x = static_cast<int>(std::strlen(text)); x < COLS; ++x)
        waddch(stdscr, ' ');
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

}  // namespace

void term_draw_set_up_shape(const char *term_name)
{
    TermFront &f = term_front;
    TermMultiplexer multiplexer = {std::getenv("TMUX"), std::getenv("STY")};
    f.shape_way = term_quirks_shape_way(term_name, multiplexer, term_info_get("Ss") != nullptr);
    f.shape_reset[0] = '\0';
    f.shape_sent = false;
    if (f.shape_way == TermShapeWay::NONE)
        return;
    // The terminal's own reset string is preferred. If Se gives nothing, control falls through to
    // the string chosen by terminal name and multiplexer.
    if (f.shape_way == TermShapeWay::TERMINFO && term_info_string("Se", 0, 0, f.shape_reset, sizeof f.shape_reset) > 0)
        return;
    std::snprintf(f.shape_reset, sizeof f.shape_reset, "%s", term_quirks_shape_reset(term_name, multiplexer));
}

void term_draw_forget()
{
    term_front.shadow_valid = false;
    term_front.shadow_rows = term_front.shadow_columns = -1;
    term_front.cursor_visible = -1;
    term_front.cursor_at = -1;
    term_front.cursor_style = -1;
}

void term_draw_update()
{
    TermFront &f = term_front;
    PcVideoState video = pc_video_state();
    int rows = video.rows < SHADOW_SIDE ? video.rows : SHADOW_SIDE;
    int columns = video.columns < SHADOW_SIDE ? video.columns : SHADOW_SIDE;
    // The shadow's stride is the column count, so entry 165 means row 2 at 80 columns but row 4 at
    // 40. Erasing also removes cells that the new layout no longer covers.
    if (rows != f.shadow_rows || columns != f.shadow_columns) {
        f.shadow_rows = rows;
        f.shadow_columns = columns;
        f.shadow_valid = false;
        werase(stdscr);
    }
    TermLayout layout = term_screen_layout(LINES, COLS, rows, columns);
    const std::uint8_t *cells = video.segment != 0 ? pc_far(video.segment, 0) : nullptr;
    bool changed = !f.shadow_valid;
    bool drawn = true;
    for (int r = 0; r < layout.rows; ++r) {
        // The shadow holds the cells as the PC's memory does, two bytes each.
        if (f.shadow_valid && cells != nullptr &&
            std::memcmp(cells + 2 * r * columns, &shadow[r * columns], 2 * static_cast<std::size_t>(layout.columns)) ==
                0)
            continue;
        for (int c = 0; c < layout.columns; ++c) {
            int i = r * columns + c;
            // Without a text buffer every cell counts as 0x0720, a space in light grey on black,
            // so the screen goes blank through the same path.
            std::uint16_t cell = cells != nullptr ? static_cast<std::uint16_t>(cells[2 * i] | cells[2 * i + 1] << 8)
                                                  : static_cast<std::uint16_t>(0x0720);
            if (f.shadow_valid && shadow[i] == cell)
                continue;
            shadow[i] = cell;
            changed = true;
            // The draw call stands before the && so that one failed glyph does not stop the
            // remaining cells from being drawn.
            drawn = draw_cell_at(layout.top + r, layout.left + c, cell) && drawn;
        }
    }
    f.shadow_valid = true;

    TermCursor shape = term_screen_cursor(&video, &layout);
    // Shape, row and column packed into one number for a single comparison: row 5, column 10 puts
    // 0x050A in the low 16 bits.
    int cursor_at = static_cast<int>(shape) << 16 | video.cursor_row << 8 | video.cursor_col;
    if (!changed && cursor_at == f.cursor_at && f.cursor_visible == (shape == TermCursor::HIDDEN ? 0 : 1))
        return;  // nothing new since the last update
    f.cursor_at = cursor_at;
    // Comes after the cells because it covers the last row, and is repeated on each change because
    // a redrawn cell may have overwritten it.
    if (changed)
        draw_notice(rows, columns);
    if (shape == TermCursor::HIDDEN) {
        leaveok(stdscr, TRUE);
        // The state is recorded only when curs_set succeeds, so a refusal is tried again at the
        // next update.
        if (f.cursor_visible != 0 && curs_set(0) != ERR)
            f.cursor_visible = 0;
    } else {
        leaveok(stdscr, FALSE);
        // Must follow all drawing, since adding cells or the notice moves the curses cursor.
        wmove(stdscr, layout.top + video.cursor_row, layout.left + video.cursor_col);
    }
    if (wnoutrefresh(stdscr) == ERR || doupdate() == ERR || !drawn) {
        // Curses could not finish the update, or could not convert a glyph:
        // everything goes again next time.
        term_draw_repaint_all();
        return;
    }
    if (shape != TermCursor::HIDDEN) {
        if (f.cursor_visible != 1) {
            curs_set(1);
            f.cursor_visible = 1;
        }
        int style = term_screen_cursor_style(shape);
        if (f.shape_way != TermShapeWay::NONE && style != f.cursor_style) {
            send_shape_style(style);
            f.cursor_style = style;
            if (!f.shape_sent) {
                // The shape is the program's now: every way out gives the terminal's back.
                f.shape_sent = true;
                term_front_prepare_reset();
            }
        }
    }
}

// Leaves the shadow as it is, so unchanged cells come back only after term_draw_repaint_all or
// term_draw_forget has invalidated it.
void term_draw_blank()
{
    term_guard_output_begin();
    werase(stdscr);
    leaveok(stdscr, TRUE);
    if (curs_set(0) != ERR)
        term_front.cursor_visible = 0;
    if (wnoutrefresh(stdscr) == ERR || doupdate() == ERR)
        term_draw_repaint_all();
    term_guard_output_end();
}

void term_draw_present()
{
    term_guard_output_begin();
    term_draw_update();
    term_guard_output_end();
}

void term_draw_repaint_all()
{
    // Makes curses clear the terminal and send everything at the next refresh, instead of only the
    // differences from what it believes is shown. The shadow's size is kept, unlike in
    // term_draw_forget.
    clearok(curscr, TRUE);
    term_front.shadow_valid = false;
    term_front.cursor_visible = -1;
    term_front.cursor_at = -1;
    term_front.cursor_style = -1;
}

// Draws into the curses window only: the shadow is not updated, and nothing appears until a
// refresh.
bool term_draw_cell(int y, int x, std::uint16_t cell) { return draw_cell_at(y, x, cell); }

void term_draw_send_shape(int style) { send_shape_style(style); }
