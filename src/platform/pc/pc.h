// The emulated PC that the PC driver runs on: real-mode memory with the BIOS
// data area and the text buffers, the BIOS video and keyboard services, the
// DOS clock and the I/O ports. A front end (the user's terminal, or the
// headless one of the tests) attaches to it to show its screen and to feed
// its keyboard.
#pragma once
#include <cstdint>

// Register views for pc_int86, laid out as on the 8086 (little-endian halves).
struct PcWordRegs {
    std::uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct PcByteRegs {
    std::uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union PcRegs {
    PcWordRegs x;
    PcByteRegs h;
};
constexpr std::uint16_t PC_FLAG_ZERO = 0x0040;  // in PcWordRegs::flags

// Software interrupts 10h (video), 16h (keyboard) and 21h (function 2Ch only).
// A clock read that would give the same hundredth as the one before sleeps
// until the next one; so does a key poll that finds nothing twice in a row,
// unless a key comes first.
void pc_int86(int number, const PcRegs *in, PcRegs *out);
std::uint8_t pc_inportb(std::uint16_t port);
void pc_outportb(std::uint16_t port, std::uint8_t value);
// Pointer into the 1 MiB real-mode memory image.
std::uint8_t *pc_far(std::uint16_t segment, std::uint16_t offset);

enum class PcAdapter { VGA, EGA, CGA, MONO };

// Powers the machine on afresh: memory cleared, the adapter in its start mode
// (text mode 3 at 80x25, or mode 7 for MONO), blank screen, cursor at the top
// left with the normal underline shape, empty key queue, shift state 0.
void pc_power_on(PcAdapter adapter);
PcAdapter pc_adapter();

// Time of day as DOS function 2Ch gives it.
struct PcTime {
    std::uint8_t hour, minute, second, hundredths;
};

// What a front end supplies. Every entry may be null.
struct PcFrontEnd {
    // The program could look at the screen now: show what changed. The
    // machine alone decides when, the same for every front end: before it
    // waits for a key (function 00h), on every key-ready poll (01h), and on
    // a clock read (21h function 2Ch) whose reading is not the one of the
    // last clock read that presented, so at most once a hundredth of that
    // clock. Nothing else presents: writes to the screen, cursor changes and
    // shift-state reads wait for the next of these.
    void (*present)(void);
    // Move waiting input into the key queue (pc_push_key). Wait at most
    // timeout_ms for some to arrive; -1 waits until at least one key is queued.
    void (*pump_input)(int timeout_ms);
    // The time of day for function 2Ch; null: the machine's local clock.
    void (*get_time)(PcTime *out);
    // The speaker was gated on (1) or off (0) through port 61h, with the
    // timer channel 2 divisor in effect.
    void (*speaker)(int on, std::uint16_t divisor);
    // Nothing new for the program until timeout_us from now (the clock's next
    // hundredth): sleep that long, taking input and events meanwhile. Null:
    // the machine sleeps by itself.
    void (*idle)(int timeout_us) = nullptr;
};
void pc_attach_front_end(const PcFrontEnd *front_end);

// Front end side: queue one PC key code (scan code high, character low). The
// Insert key (scan code 52h, character 0 or E0h) flips bit 7 of the shift
// state as it is queued. A full queue (256 keys) drops the key.
void pc_push_key(std::uint16_t code);
int pc_queued_keys();

// Reads of the CRT status port (3DAh or 3BAh) since power-on.
unsigned long pc_status_reads();

// Front end side: what the screen shows, for drawing it.
struct PcVideoState {
    std::uint8_t mode;        // current video mode
    int columns;              // text columns
    int rows;                 // text rows
    std::uint16_t segment;    // text buffer segment (0xB800 or 0xB000; 0 in a mode without one)
    std::uint8_t cursor_row;  // page 0 cursor position
    std::uint8_t cursor_col;
    std::uint8_t cursor_start;  // cursor start scan line (bit 5 set: cursor off)
    std::uint8_t cursor_end;    // cursor end scan line
    int char_height;            // scan lines per character cell (8 or 14 or 16)
};
PcVideoState pc_video_state();
