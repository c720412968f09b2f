// The PC back end of the driver table, written against the BIOS services, the
// text buffer, the CRT status port and the timer of the (emulated) PC. It is
// the second part of the table of driver.cpp: started by the default table,
// drv_pc_init fills that table with the entries here.
#include "display/pc_driver.h"

#include <cerrno>
#include <cstring>

#include "display/driver.h"
#include "platform/pc/pc.h"

// Fills the driver table with routines that reach the PC's screen, keyboard, clock and speaker
// through BIOS and DOS interrupts, direct access to video memory, and I/O ports. drv_pc_init
// installs the entries and then reads the geometry, which decides between plain cell transfers and
// ones that wait for the retrace. The globals below are shared state: pc_columns and
// pc_video_segment place the cell transfers, so they must match the current mode before one runs.
// A mode change therefore ends by refreshing the geometry, after pc_tall_mode is settled, because
// the row count depends on it.
int pc_columns = 0;
int pc_rows = 0;
std::uint16_t pc_video_segment = 0;
int pc_tall_mode = 0;
int pc_last_minute = 0;

namespace {

// A BIOS call that leaves no run-time error behind.
void bios(int number, PcRegs &r)
{
    pc_int86(number, &r, &r);
    errno = 0;
}

PcRegs regs_ah(std::uint8_t function)
{
    PcRegs r = {};
    r.h.ah = function;
    return r;
}

std::uint8_t current_mode()
{
    PcRegs r = regs_ah(0x0F);
    bios(0x10, r);
    return r.h.al;
}

// The last scan line of a character cell as the cursor functions count it.
int cursor_last_line()
{
    // With the 8x8 font loaded the lines run 0 to 7 whatever the mode number, so this test comes
    // before the mode is asked for.
    if (pc_tall_mode)
        return 7;
    return current_mode() <= 6 ? 7 : 13;
}

std::uint16_t cell_offset(std::int16_t row, std::int16_t col)
{
    // Row, column and column count are cut to their low bytes before the sum. A cell takes two
    // bytes: row 1, column 5 on 80 columns gives (80 + 5) * 2 = 170.
    unsigned r = static_cast<std::uint8_t>(row);
    unsigned c = static_cast<std::uint8_t>(col);
    unsigned columns = static_cast<std::uint8_t>(pc_columns);
    return static_cast<std::uint16_t>((r * columns + c) * 2);
}

// One block move between memory and the text buffer; like rep movsw, the
// buffer offset wraps within its segment.
void block_move(std::uint16_t offset, void *cells, std::int16_t count, bool to_screen)
{
    if (count <= 0 || pc_video_segment == 0)
        return;
    auto *mem = static_cast<std::uint8_t *>(cells);
    std::size_t bytes = static_cast<std::size_t>(count) * 2;
    while (bytes > 0) {
        // The run stops at the end of the 64 KB segment. From offset 0xFFFE the first run is 2
        // bytes, then the offset wraps to 0 and the address is taken afresh.
        std::size_t run = 0x10000 - offset;
        if (run > bytes)
            run = bytes;
        std::uint8_t *screen = pc_far(pc_video_segment, offset);
        if (to_screen)
            std::memmove(screen, mem, run);
        else
            std::memmove(mem, screen, run);
        mem += run;
        bytes -= run;
        offset = static_cast<std::uint16_t>(offset + run);
    }
}

void plain_write_cells(std::int16_t row, std::int16_t col, const Cell *cells, std::int16_t count)
{
    // Dropping const is harmless here because with to_screen true the move only reads from cells.
    block_move(cell_offset(row, col), const_cast<Cell *>(cells), count, true);
}

void plain_read_cells(std::int16_t row, std::int16_t col, Cell *cells, std::int16_t count)
{
    block_move(cell_offset(row, col), cells, count, false);
}

// On a CGA a cell moved outside a horizontal retrace shows as snow.
void wait_retrace()
{
    // The BIOS data area keeps the CRT controller's base port at 40:63, low byte first; the status
    // port lies 6 above it, as 0x3D4 + 6 = 0x3DA.
    std::uint16_t status = static_cast<std::uint16_t>(pc_far(0x40, 0x63)[0] | (pc_far(0x40, 0x63)[1] << 8)) + 6;
    // Let a retrace already under way run out, then wait for the next to begin; otherwise the move
    // could start at the tail of one and spill into the visible line.
    while (pc_inportb(status) & 1) {}
    while (!(pc_inportb(status) & 1)) {}
}

void synced_write_cells(std::int16_t row, std::int16_t col, const Cell *cells, std::int16_t count)
{
    // Checked before the loop, since without a text buffer each cell would wait for a retrace and
    // then move nothing.
    if (pc_video_segment == 0)
        return;
    std::uint16_t offset = cell_offset(row, col);
    for (std::int16_t i = 0; i < count; ++i) {
        wait_retrace();
        block_move(offset, const_cast<Cell *>(cells + i), 1, true);
        offset = static_cast<std::uint16_t>(offset + 2);
    }
}

void synced_read_cells(std::int16_t row, std::int16_t col, Cell *cells, std::int16_t count)
{
    if (pc_video_segment == 0)
        return;
    std::uint16_t offset = cell_offset(row, col);
    for (std::int16_t i = 0; i < count; ++i) {
        wait_retrace();
        block_move(offset, cells + i, 1, false);
        offset = static_cast<std::uint16_t>(offset + 2);
    }
}

std::uint16_t pc_key_ready()
{
    // Service 1 only peeks: the zero flag means that no key waits, and a key that does wait stays
    // queued for pc_read_key.
    PcRegs r = regs_ah(0x01);
    bios(0x16, r);
    if (r.x.flags & PC_FLAG_ZERO)
        return 0;
    return r.x.ax;
}

std::uint16_t pc_read_key()
{
    // Service 0 removes the key from the queue and blocks until there is one, so call
    // drv_key_ready first where waiting is not wanted.
    PcRegs r = regs_ah(0x00);
    bios(0x16, r);
    return r.x.ax;
}

int pc_shift_state()
{
    PcRegs r = regs_ah(0x02);
    bios(0x16, r);
    return r.h.al;
}

void pc_flush_keys()
{
    // The test goes through the table, so a replaced drv_key_ready decides when the loop ends;
    // each waiting key is then taken from the BIOS itself.
    while (drv_current->drv_key_ready()) {
        PcRegs r = regs_ah(0x00);
        bios(0x16, r);
    }
}

void pc_set_cursor(std::int16_t row, std::int16_t col)
{
    PcRegs r = regs_ah(0x02);
    r.h.bh = 0;
    r.h.dh = static_cast<std::uint8_t>(row);
    r.h.dl = static_cast<std::uint8_t>(col);
    bios(0x10, r);
}

void pc_get_cursor(std::int16_t *row, std::int16_t *col)
{
    PcRegs r = regs_ah(0x03);
    r.h.bh = 0;
    bios(0x10, r);
    *row = r.h.dh;
    *col = r.h.dl;
}

void pc_set_cursor_shape(std::int16_t shape)
{
    if (shape < CURSOR_HIDDEN || shape > CURSOR_UNDERLINE)
        return;
    int m = cursor_last_line();
    int start = 0, end = 0;
    switch (shape) {
    case CURSOR_HIDDEN:
        // Bit 5 of the start line switches the cursor off.
        start = 0x20;
        end = 0;
        break;
    case CURSOR_BLOCK:
        start = 0;
        end = m;
        break;
    case CURSOR_LOWER_HALF:
        start = m / 2;
        end = m;
        break;
    case CURSOR_BOTTOM_LINE:
        start = m;
        end = m;
        break;
    case CURSOR_MIDDLE:
        start = m / 2;
        end = m / 2 + 1;
        break;
    default:
        start = m - 1;
        end = m;
        break;
    }
    PcRegs r = regs_ah(0x01);
    r.h.ch = static_cast<std::uint8_t>(start);
    r.h.cl = static_cast<std::uint8_t>(end);
    bios(0x10, r);
}

// Works back from the scan lines to a shape, using the same m as pc_set_cursor_shape. Lower half
// and middle share a start line, so the end line tells them apart; a pair that matches no shape
// counts as an underline.
std::int16_t pc_get_cursor_shape()
{
    int m = cursor_last_line();
    PcRegs r = regs_ah(0x03);
    r.h.bh = 0;
    bios(0x10, r);
    int start = r.h.ch, end = r.h.cl;
    if (start == 0)
        return CURSOR_BLOCK;
    if (start == m / 2 && end == m)
        return CURSOR_LOWER_HALF;
    if (start == m / 2 && end == m / 2 + 1)
        return CURSOR_MIDDLE;
    if (start == m / 2)
        return CURSOR_UNDERLINE;
    if (start == m - 1)
        return CURSOR_UNDERLINE;
    if (start == m)
        return CURSOR_BOTTOM_LINE;
    if (start == 0x20)
        return CURSOR_HIDDEN;
    return CURSOR_UNDERLINE;
}

int pc_get_rows() { return pc_rows; }
int pc_get_columns() { return pc_columns; }

void pc_scroll(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t lines,
               Attribute attr)
{
    PcRegs r = {};
    // Positive lines scroll up and negative ones down. Zero takes the second branch with a count
    // of 0, which the BIOS treats as blanking the whole window; attr colours the blanked rows.
    if (lines > 0) {
        r.h.ah = 0x06;
        r.h.al = static_cast<std::uint8_t>(lines);
    } else {
        r.h.ah = 0x07;
        r.h.al = static_cast<std::uint8_t>(-lines);
    }
    r.h.bh = attr;
    r.h.ch = static_cast<std::uint8_t>(top);
    r.h.cl = static_cast<std::uint8_t>(left);
    r.h.dh = static_cast<std::uint8_t>(bottom);
    r.h.dl = static_cast<std::uint8_t>(right);
    bios(0x10, r);
}

// Columns, rows and text segment of the current mode; true on a CGA, whose
// cell transfers must wait for the retrace.
bool pc_read_geometry()
{
    PcRegs r = regs_ah(0x0F);
    bios(0x10, r);
    pc_columns = r.h.ah;
    std::uint8_t mode = r.h.al;
    // The row count comes from pc_tall_mode and not from the BIOS, so that flag must be set before
    // this call.
    pc_rows = pc_tall_mode ? 43 : 25;
    if (mode <= 6) {
        pc_video_segment = 0xB800;
        return !drv_pc_ega_present();
    }
    if (mode == 7)
        pc_video_segment = 0xB000;
    else if (mode >= 0x0D && mode <= 0x10)
        pc_video_segment = 0xA000;
    else
        pc_video_segment = 0;  // no text buffer: cell transfers do nothing
    return false;
}

void pc_set_mode(std::int16_t mode)
{
    if (mode == MODE_43_LINES && drv_pc_ega_present()) {
        // Taken before the mode is set, because setting a mode resets the cursor.
        std::int16_t shape = drv_current->drv_get_cursor_shape();
        std::uint8_t same = current_mode();
        PcRegs r = regs_ah(0x00);
        r.h.al = same;
        bios(0x10, r);
        r = {};
        // Loads the 8x8 ROM font into block 0 and recalculates the rows; it must follow the mode
        // set, which brings back the default font.
        r.x.ax = 0x1112;
        r.h.bl = 0;
        bios(0x10, r);
        r = regs_ah(0x12);
        // Selects the print-screen routine that copes with a row count other than 25.
        r.h.bl = 0x20;
        bios(0x10, r);
        // Set before the shape is restored, as the cursor's scan lines are worked out from this
        // flag.
        pc_tall_mode = MODE_43_LINES;
        drv_current->drv_set_cursor_shape(shape);
    } else {
        pc_tall_mode = 0;
        PcRegs r = regs_ah(0x00);
        r.h.al = static_cast<std::uint8_t>(mode);
        bios(0x10, r);
    }
    // A table layered over these routines without a drv_init of its own
    // still needs the new mode's geometry.
    if (drv_current->drv_init)
        drv_current->drv_init();
    else
        pc_read_geometry();
}

std::uint16_t pc_get_mode()
{
    PcRegs r = regs_ah(0x0F);
    bios(0x10, r);
    // The whole of AX is returned: the mode in the low byte and the columns in the high byte, so
    // mode 3 with 80 columns gives 0x5003.
    return r.x.ax;
}

std::uint16_t pc_ticks()
{
    PcRegs r = regs_ah(0x2C);
    pc_int86(0x21, &r, &r);
    std::uint32_t m = r.h.cl;
    if (static_cast<int>(m) < pc_last_minute) {
        m += 60;
        pc_last_minute = 0;
    } else {
        pc_last_minute = static_cast<int>(m);
    }
    // Hundredths of a second, reduced modulo 65535 and not 65536. 10 min 30.50 s gives 60000 +
    // 3000 + 50 = 63050; 11 min 0 s gives 66000 - 65535 = 465.
    return static_cast<std::uint16_t>((m * 6000 + r.h.dh * 100u + r.h.dl) % 65535u);
}

void pc_tone(std::uint16_t divisor, std::uint16_t duration)
{
    // Sets timer channel 2 to a square wave and announces a two-byte divisor, so the low byte must
    // go out before the high one.
    pc_outportb(0x43, 0xB6);
    pc_outportb(0x42, static_cast<std::uint8_t>(divisor));
    pc_outportb(0x42, static_cast<std::uint8_t>(divisor >> 8));
    // The two low bits connect the timer to the speaker. They are set and cleared without touching
    // the port's other bits, and the tone sounds for as long as drv_delay takes.
    pc_outportb(0x61, pc_inportb(0x61) | 3);
    drv_delay(duration);
    pc_outportb(0x61, pc_inportb(0x61) & 0xFC);
}

void pc_no_update() {}

}  // namespace

int drv_pc_ega_present()
{
    // A BIOS without this service leaves BH as it was. BH is sent as 1 hoping for 0 (colour), then
    // as 0 hoping for 1 (monochrome), so an unchanged value never counts as an answer.
    PcRegs r = regs_ah(0x12);
    r.h.bl = 0x10;
    r.h.bh = 1;
    bios(0x10, r);
    if (r.h.bh == 0)
        return 1;
    r = regs_ah(0x12);
    r.h.bl = 0x10;
    r.h.bh = 0;
    bios(0x10, r);
    return r.h.bh == 1 ? 1 : 0;
}

void drv_pc_init()
{
    // Entries are written into whichever table drv_current points to at the time of the call.
    DisplayDriver *t = drv_current;
    t->drv_key_ready = pc_key_ready;
    t->drv_read_key = pc_read_key;
    t->drv_shift_state = pc_shift_state;
    t->drv_flush_keys = pc_flush_keys;
    t->drv_set_cursor = pc_set_cursor;
    t->drv_get_cursor = pc_get_cursor;
    t->drv_set_cursor_shape = pc_set_cursor_shape;
    t->drv_get_cursor_shape = pc_get_cursor_shape;
    t->drv_rows = pc_get_rows;
    t->drv_columns = pc_get_columns;
    t->drv_scroll = pc_scroll;
    t->drv_write_cells = plain_write_cells;
    t->drv_read_cells = plain_read_cells;
    t->drv_set_mode = pc_set_mode;
    t->drv_get_mode = pc_get_mode;
    t->drv_ticks = pc_ticks;
    t->drv_tone = pc_tone;
    t->drv_begin_update = pc_no_update;
    t->drv_end_update = pc_no_update;

    // The plain transfers are installed first and replaced only on a CGA, so running this again
    // after a mode change also undoes an earlier choice of the synced ones.
    if (pc_read_geometry()) {
        t->drv_write_cells = synced_write_cells;
        t->drv_read_cells = synced_read_cells;
    }
}
