// The emulated PC: a real-mode memory image with the BIOS data area and the
// text buffers, BIOS video and keyboard services, the DOS clock and I/O ports.
#include "platform/pc/pc.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <cstdio>
#include <cstdlib>

#include "platform/pc/keys.h"

static_assert(std::endian::native == std::endian::little, "the memory image is little-endian, as on the PC");

namespace {

// 1 MiB plus the 64 KiB that a segment starting near the top can still reach.
constexpr std::size_t MEMORY_SIZE = 0x100000 + 0x10000;
std::uint8_t memory[MEMORY_SIZE];

// BIOS data area offsets (segment 0040h).
constexpr std::uint16_t BDA = 0x40;
constexpr std::uint16_t BDA_EQUIPMENT = 0x10;
constexpr std::uint16_t BDA_SHIFT = 0x17;
constexpr std::uint16_t BDA_MODE = 0x49;
constexpr std::uint16_t BDA_COLUMNS = 0x4A;
constexpr std::uint16_t BDA_PAGE_SIZE = 0x4C;
constexpr std::uint16_t BDA_PAGE_START = 0x4E;
constexpr std::uint16_t BDA_CURSOR_POS = 0x50;  // 8 pages of (column, row)
constexpr std::uint16_t BDA_CURSOR_END = 0x60;
constexpr std::uint16_t BDA_CURSOR_START = 0x61;
constexpr std::uint16_t BDA_PAGE = 0x62;
constexpr std::uint16_t BDA_CRTC_BASE = 0x63;
constexpr std::uint16_t BDA_ROWS_MINUS_1 = 0x84;
constexpr std::uint16_t BDA_CHAR_HEIGHT = 0x85;

constexpr int KEY_QUEUE_SIZE = 256;

struct Machine {
    PcAdapter adapter = PcAdapter::VGA;
    const PcFrontEnd *front_end = nullptr;
    std::uint16_t keys[KEY_QUEUE_SIZE] = {};
    int key_head = 0;
    int key_count = 0;
    bool last_poll_empty = false;  // the previous keyboard call was a poll that found nothing
    PcTime last_time = {};         // the previous clock reading
    bool have_last_time = false;
    int same_time_reads = 0;     // readings in a row that gave last_time again
    PcTime presented_time = {};  // the reading of the last clock read that presented
    bool have_presented_time = false;
    std::uint8_t status_phase = 0;  // bit 0 of the CRT status register
    unsigned long status_reads = 0;
    std::uint8_t timer_access = 0;  // channel 2 access mode from the control word
    bool timer_high_next = false;   // in low-then-high mode: the next byte is the high one
    bool read_high_next = false;
    std::uint16_t divisor = 0;
    std::uint8_t port61 = 0;
    bool speaker_on = false;
    bool print_screen_alt = false;
};

const PcFrontEnd no_front_end = {};
Machine pc = {.adapter = PcAdapter::VGA, .front_end = &no_front_end};

std::uint8_t &bda8(std::uint16_t offset) { return memory[BDA * 16 + offset]; }
std::uint16_t bda16(std::uint16_t offset) { return static_cast<std::uint16_t>(bda8(offset) | (bda8(offset + 1) << 8)); }
void set_bda16(std::uint16_t offset, std::uint16_t value)
{
    bda8(offset) = static_cast<std::uint8_t>(value);
    bda8(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

// The column of the cursor of a page (0-7); its row follows.
std::uint16_t cursor_pos(std::uint8_t page) { return static_cast<std::uint16_t>(BDA_CURSOR_POS + 2 * page); }

bool ega_class() { return pc.adapter == PcAdapter::VGA || pc.adapter == PcAdapter::EGA; }

// Columns of each mode 00h-13h; 0 where the mode does not exist.
constexpr std::uint8_t MODE_COLUMNS[0x14] = {40, 40, 80, 80, 40, 40, 80, 80, 0, 0, 0, 0, 0, 40, 80, 80, 80, 80, 80, 40};

bool mode_supported(std::uint8_t mode)
{
    switch (pc.adapter) {
    case PcAdapter::MONO: return mode == 7;
    case PcAdapter::CGA: return mode <= 6;
    case PcAdapter::EGA: return mode <= 7 || (mode >= 0x0D && mode <= 0x10);
    case PcAdapter::VGA: return mode < 0x14 && MODE_COLUMNS[mode] != 0;
    }
    return false;
}

bool text_mode(std::uint8_t mode) { return mode <= 3 || mode == 7; }

std::uint16_t text_segment(std::uint8_t mode)
{
    if (mode == 7)
        return 0xB000;
    return mode <= 3 ? 0xB800 : 0;
}

// Scan lines per character cell of the adapter's ROM font for the mode.
int native_char_height(std::uint8_t mode)
{
    switch (pc.adapter) {
    case PcAdapter::CGA: return 8;
    case PcAdapter::MONO:
    case PcAdapter::EGA: return 14;
    case PcAdapter::VGA: return mode == 7 ? 14 : 16;
    }
    return 8;
}

int screen_rows()
{
    if (ega_class())
        return bda8(BDA_ROWS_MINUS_1) + 1;
    return 25;
}

std::uint8_t *text_buffer()
{
    std::uint16_t segment = text_segment(bda8(BDA_MODE));
    return segment ? &memory[segment * 16] : nullptr;
}

void set_mode(std::uint8_t request)
{
    std::uint8_t mode = request & 0x7F;
    if (!mode_supported(mode))
        return;
    bool keep_memory = (request & 0x80) && ega_class();
    bda8(BDA_MODE) = mode;
    set_bda16(BDA_COLUMNS, MODE_COLUMNS[mode]);
    set_bda16(BDA_PAGE_SIZE, static_cast<std::uint16_t>(text_mode(mode) ? MODE_COLUMNS[mode] * 25 * 2 : 0x4000));
    set_bda16(BDA_PAGE_START, 0);
    std::memset(&bda8(BDA_CURSOR_POS), 0, 16);
    bda8(BDA_PAGE) = 0;
    set_bda16(BDA_CRTC_BASE, mode == 7 ? 0x3B4 : 0x3D4);
    bda8(BDA_ROWS_MINUS_1) = 24;
    set_bda16(BDA_CHAR_HEIGHT, static_cast<std::uint16_t>(native_char_height(mode)));
    if (mode == 7) {
        bda8(BDA_CURSOR_START) = 0x0B;
        bda8(BDA_CURSOR_END) = 0x0C;
    } else {
        bda8(BDA_CURSOR_START) = 0x06;
        bda8(BDA_CURSOR_END) = 0x07;
    }
    if (keep_memory)
        return;
    if (text_mode(mode)) {
        std::uint8_t *cells = text_buffer();
        for (int i = 0; i < 0x4000; ++i) {
            cells[2 * i] = 0x20;
            cells[2 * i + 1] = 0x07;
        }
    } else if (mode >= 0x0D) {
        std::memset(&memory[0xA000 * 16], 0, 0x10000);
    } else {
        std::memset(&memory[0xB800 * 16], 0, 0x8000);
    }
}

// Function 06h (up) and 07h (down) on the active text page.
void scroll(bool up, const PcRegs &r)
{
    std::uint8_t *cells = text_buffer();
    if (!cells)
        return;
    int columns = bda16(BDA_COLUMNS);
    int rows = screen_rows();
    int top = r.h.ch, left = r.h.cl, bottom = r.h.dh, right = r.h.dl;
    if (bottom >= rows)
        bottom = rows - 1;
    if (right >= columns)
        right = columns - 1;
    if (top > bottom || left > right)
        return;
    int height = bottom - top + 1;
    int width = right - left + 1;
    int lines = r.h.al;
    if (lines == 0 || lines > height)
        lines = height;
    auto row_at = [&](int row) { return cells + (row * columns + left) * 2; };
    if (up) {
        for (int row = top; row + lines <= bottom; ++row)
            std::memmove(row_at(row), row_at(row + lines), static_cast<std::size_t>(width) * 2);
    } else {
        for (int row = bottom; row - lines >= top; --row)
            std::memmove(row_at(row), row_at(row - lines), static_cast<std::size_t>(width) * 2);
    }
    int blank_from = up ? bottom - lines + 1 : top;
    for (int row = blank_from; row < blank_from + lines; ++row) {
        std::uint8_t *cell = row_at(row);
        for (int col = 0; col < width; ++col) {
            cell[2 * col] = 0x20;
            cell[2 * col + 1] = r.h.bh;
        }
    }
}

void video(PcRegs &r)
{
    switch (r.h.ah) {
    case 0x00: set_mode(r.h.al); break;
    case 0x01:
        bda8(BDA_CURSOR_START) = r.h.ch;
        bda8(BDA_CURSOR_END) = r.h.cl;
        break;
    case 0x02:
        if (r.h.bh < 8) {
            bda8(cursor_pos(r.h.bh)) = r.h.dl;
            bda8(cursor_pos(r.h.bh) + 1) = r.h.dh;
        }
        break;
    case 0x03:
        if (r.h.bh < 8) {
            r.h.dl = bda8(cursor_pos(r.h.bh));
            r.h.dh = bda8(cursor_pos(r.h.bh) + 1);
        }
        r.h.ch = bda8(BDA_CURSOR_START);
        r.h.cl = bda8(BDA_CURSOR_END);
        break;
    case 0x06:
    case 0x07: scroll(r.h.ah == 0x06, r); break;
    case 0x0F:
        r.h.al = bda8(BDA_MODE);
        r.h.ah = static_cast<std::uint8_t>(bda16(BDA_COLUMNS));
        r.h.bh = bda8(BDA_PAGE);
        break;
    case 0x11:
        // Only the ROM 8x8 font into block 0: 43 rows on an EGA, 50 on a VGA.
        if (r.h.al == 0x12 && ega_class() && text_mode(bda8(BDA_MODE))) {
            bda8(BDA_ROWS_MINUS_1) = pc.adapter == PcAdapter::EGA ? 42 : 49;
            set_bda16(BDA_CHAR_HEIGHT, 8);
            set_bda16(BDA_PAGE_SIZE, static_cast<std::uint16_t>(bda16(BDA_COLUMNS) * screen_rows() * 2));
        }
        break;
    case 0x12:
        if (!ega_class())
            break;  // an adapter without the function leaves the registers as they were
        if (r.h.bl == 0x10) {
            r.h.bh = 0;  // colour
            r.h.bl = 3;  // 256 KiB
            r.h.ch = 0;
            r.h.cl = 9;
        } else if (r.h.bl == 0x20) {
            pc.print_screen_alt = true;
        }
        break;
    default: break;
    }
}

std::uint16_t take_key()
{
    std::uint16_t code = pc.keys[pc.key_head];
    pc.key_head = (pc.key_head + 1) % KEY_QUEUE_SIZE;
    --pc.key_count;
    return code;
}

constexpr long HUNDREDTH_NS = 10000000;
constexpr long SECOND_NS = 1000000000;

void nap()
{
    timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
}

// Nanoseconds until the local clock's next hundredth.
long to_next_hundredth(const timespec &now) { return HUNDREDTH_NS - now.tv_nsec % HUNDREDTH_NS; }

// Sleeps until the local clock's next hundredth: in the front end, which
// takes input meanwhile, or here.
void sleep_to_next_hundredth()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long left = to_next_hundredth(now);
    if (pc.front_end->idle) {
        pc.front_end->idle(static_cast<int>((left + 999) / 1000));
        return;
    }
    timespec until = {now.tv_sec, now.tv_nsec + left};
    if (until.tv_nsec >= SECOND_NS) {
        until.tv_sec += 1;
        until.tv_nsec -= SECOND_NS;
    }
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
}

// A key poll that found nothing twice: the program can see nothing new
// before a key or the clock's next hundredth.
void wait_for_key_or_tick()
{
    if (pc.front_end->get_time) {
        nap();  // a clock of the front end's own, whose ticks the machine cannot know
        return;
    }
    if (!pc.front_end->pump_input) {
        sleep_to_next_hundredth();
        return;
    }
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    pc.front_end->pump_input(static_cast<int>((to_next_hundredth(now) + 999999) / 1000000));
}

void keyboard(PcRegs &r)
{
    std::uint8_t function = r.h.ah;
    if (function >= 0x10 && function <= 0x12)
        function = static_cast<std::uint8_t>(function - 0x10);
    switch (function) {
    case 0x00:
        pc.last_poll_empty = false;
        if (pc.front_end->present)
            pc.front_end->present();
        while (pc.key_count == 0) {
            if (!pc.front_end->pump_input) {
                std::fputs("pc: waiting for a key with no front end to supply one\n", stderr);
                std::abort();
            }
            pc.front_end->pump_input(-1);
        }
        r.x.ax = take_key();
        break;
    case 0x01:
        if (pc.front_end->present)
            pc.front_end->present();
        if (pc.front_end->pump_input)
            pc.front_end->pump_input(0);
        if (pc.key_count == 0 && pc.last_poll_empty)
            wait_for_key_or_tick();
        if (pc.key_count == 0) {
            pc.last_poll_empty = true;
            r.x.flags |= PC_FLAG_ZERO;
        } else {
            pc.last_poll_empty = false;
            r.x.ax = pc.keys[pc.key_head];
            r.x.flags &= static_cast<std::uint16_t>(~PC_FLAG_ZERO);
        }
        break;
    case 0x02:
        pc.last_poll_empty = false;
        r.h.al = bda8(BDA_SHIFT);
        break;
    default: break;
    }
}

void local_time(PcTime *out)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    out->hour = static_cast<std::uint8_t>(local.tm_hour);
    out->minute = static_cast<std::uint8_t>(local.tm_min);
    out->second = static_cast<std::uint8_t>(local.tm_sec);
    out->hundredths = static_cast<std::uint8_t>(now.tv_nsec / 10000000);
}

void read_clock(PcTime *out)
{
    if (pc.front_end->get_time)
        pc.front_end->get_time(out);
    else
        local_time(out);
}

void dos(PcRegs &r)
{
    if (r.h.ah != 0x2C)
        return;
    PcTime now;
    read_clock(&now);
    bool same = pc.have_last_time && std::memcmp(&now, &pc.last_time, sizeof now) == 0;
    pc.same_time_reads = same ? pc.same_time_reads + 1 : 0;
    // The first reading of a hundredth again is answered at once (a delay
    // starts counting there); after that, nothing is new until the clock
    // moves on.
    if (pc.same_time_reads >= 2) {
        if (pc.front_end->get_time)
            nap();  // a clock of the front end's own, whose ticks the machine cannot know
        else
            sleep_to_next_hundredth();
        read_clock(&now);
        pc.same_time_reads = 0;
    }
    pc.last_time = now;
    pc.have_last_time = true;
    pc.last_poll_empty = false;  // a poll after a clock read may find the program's time moved on
    // Once a hundredth: a loop that reads the clock shows the screen as
    // often as the clock can tell it anything new.
    bool new_hundredth = !pc.have_presented_time || std::memcmp(&now, &pc.presented_time, sizeof now) != 0;
    if (pc.front_end->present && new_hundredth) {
        pc.presented_time = now;
        pc.have_presented_time = true;
        pc.front_end->present();
    }
    r.h.ch = now.hour;
    r.h.cl = now.minute;
    r.h.dh = now.second;
    r.h.dl = now.hundredths;
    r.h.al = 0;
}

void update_speaker()
{
    bool on = (pc.port61 & 3) == 3;
    if (on == pc.speaker_on)
        return;
    pc.speaker_on = on;
    if (pc.front_end->speaker)
        pc.front_end->speaker(on ? 1 : 0, pc.divisor);
}

}  // namespace

void pc_int86(int number, const PcRegs *in, PcRegs *out)
{
    int saved_errno = errno;  // the machine never leaves an error for the program to find
    PcRegs r = *in;
    switch (number) {
    case 0x10: video(r); break;
    case 0x16: keyboard(r); break;
    case 0x21: dos(r); break;
    default: break;
    }
    *out = r;
    errno = saved_errno;
}

std::uint8_t pc_inportb(std::uint16_t port)
{
    switch (port) {
    case 0x3DA:
    case 0x3BA:
        // Bit 0 (display enable off / retrace) alternates on every read.
        ++pc.status_reads;
        pc.status_phase ^= 1;
        return static_cast<std::uint8_t>(pc.status_phase | (pc.status_phase << 3));
    case 0x42: {
        bool high = pc.timer_access == 2 || (pc.timer_access == 3 && pc.read_high_next);
        if (pc.timer_access == 3)
            pc.read_high_next = !pc.read_high_next;
        return static_cast<std::uint8_t>(high ? pc.divisor >> 8 : pc.divisor);
    }
    case 0x61: return pc.port61;
    default: return 0xFF;
    }
}

void pc_outportb(std::uint16_t port, std::uint8_t value)
{
    switch (port) {
    case 0x43:
        if ((value >> 6) == 2 && ((value >> 4) & 3) != 0) {  // channel 2, not a latch command
            pc.timer_access = (value >> 4) & 3;
            pc.timer_high_next = false;
            pc.read_high_next = false;
        }
        break;
    case 0x42:
        if (pc.timer_access == 1 || (pc.timer_access == 3 && !pc.timer_high_next))
            pc.divisor = static_cast<std::uint16_t>((pc.divisor & 0xFF00) | value);
        else
            pc.divisor = static_cast<std::uint16_t>((pc.divisor & 0x00FF) | (value << 8));
        if (pc.timer_access == 3)
            pc.timer_high_next = !pc.timer_high_next;
        break;
    case 0x61:
        pc.port61 = value;
        update_speaker();
        break;
    default: break;
    }
}

std::uint8_t *pc_far(std::uint16_t segment, std::uint16_t offset)
{
    return &memory[static_cast<std::size_t>(segment) * 16 + offset];
}

void pc_power_on(PcAdapter adapter)
{
    const PcFrontEnd *front_end = pc.front_end;
    std::memset(memory, 0, sizeof memory);
    pc = Machine{.adapter = adapter, .front_end = front_end};
    set_bda16(BDA_EQUIPMENT, adapter == PcAdapter::MONO ? 0x0030 : 0x0020);
    set_mode(adapter == PcAdapter::MONO ? 7 : 3);
}

PcAdapter pc_adapter() { return pc.adapter; }

void pc_attach_front_end(const PcFrontEnd *front_end)
{
    pc.front_end = front_end ? front_end : &no_front_end;
    pc.have_presented_time = false;  // a new front end has shown nothing yet
}

void pc_push_key(std::uint16_t code)
{
    if (pc.key_count == KEY_QUEUE_SIZE)
        return;  // buffer full: the keystroke is lost, as on the PC
    std::uint8_t scan = static_cast<std::uint8_t>(code >> 8);
    std::uint8_t ch = static_cast<std::uint8_t>(code);
    if (scan == KEY_INS >> 8 && (ch == 0 || ch == 0xE0))  // Insert, not the keypad's 0
        bda8(BDA_SHIFT) ^= 0x80;
    pc.keys[(pc.key_head + pc.key_count) % KEY_QUEUE_SIZE] = code;
    ++pc.key_count;
}

int pc_queued_keys() { return pc.key_count; }

unsigned long pc_status_reads() { return pc.status_reads; }

PcVideoState pc_video_state()
{
    PcVideoState s = {};
    s.mode = bda8(BDA_MODE);
    s.columns = bda16(BDA_COLUMNS);
    s.rows = screen_rows();
    s.segment = text_segment(s.mode);
    s.cursor_row = bda8(BDA_CURSOR_POS + 1);
    s.cursor_col = bda8(BDA_CURSOR_POS);
    s.char_height = bda16(BDA_CHAR_HEIGHT);
    std::uint8_t start = bda8(BDA_CURSOR_START);
    std::uint8_t end = bda8(BDA_CURSOR_END);
    // EGA and VGA stretch a cursor given in 8-line terms to the taller font.
    if (ega_class() && !(start & 0x20) && s.mode != 7 && s.char_height > 8 && start < 8 && end < 8) {
        start = static_cast<std::uint8_t>(start * s.char_height / 8);
        end = static_cast<std::uint8_t>((end + 1) * s.char_height / 8 - 1);
    }
    s.cursor_start = start;
    s.cursor_end = end;
    return s;
}
