// The headless front end: scripted keys, a clock that tests set, and the
// emulated screen read back for comparison.
#include "platform/headless/headless.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>

#include "platform/pc/keys.h"

namespace {

// Plays the user and the terminal for tests, through callbacks that the emulated PC calls. A test
// starts the machine, fills the key script and runs the program; each blocking wait for input
// moves one key from the script to the machine, and each present stores a snapshot made with the
// same screen readers the tests use. Script, clock and snapshots are shared by the whole file, so
// headless_start resets them between tests.
std::deque<std::uint16_t> script;
PcTime clock_now = {12, 0, 0, 0};
std::deque<HeadlessFrame> presents;
unsigned long presents_made = 0;

void print_screen(FILE *out)
{
    std::vector<std::string> rows = headless_screen();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string shown = rows[i];
        // Turning control bytes into dots also keeps a zero byte from ending the %s output early.
        // The cast matters where char is signed: 0x80 and above would otherwise count as below
        // 0x20.
        for (char &c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                c = '.';
        while (!shown.empty() && shown.back() == ' ')
            shown.pop_back();
        std::fprintf(out, "%2zu|%s\n", i, shown.c_str());
    }
}

void headless_pump(int timeout_ms)
{
    if (timeout_ms >= 0)
        return;  // a poll: only keys already queued count as typed ahead
    // A wait with no key left to give could not end, so the run stops here and shows the screen it
    // was stuck on.
    if (script.empty()) {
        std::fputs("headless: the key script ran dry\n", stderr);
        print_screen(stderr);
        std::fflush(stderr);
        std::abort();
    }
    pc_push_key(script.front());
    script.pop_front();
}

// Hands out the time first and advances it afterwards, carrying only as far as needed: after
// 23:59:59.99 the next reading is 00:00:00.00.
void headless_time(PcTime *out)
{
    *out = clock_now;
    if (++clock_now.hundredths < 100)
        return;
    clock_now.hundredths = 0;
    if (++clock_now.second < 60)
        return;
    clock_now.second = 0;
    if (++clock_now.minute < 60)
        return;
    clock_now.minute = 0;
    if (++clock_now.hour == 24)
        clock_now.hour = 0;
}

void headless_present()
{
    HeadlessFrame frame;
    frame.rows = headless_screen();
    for (std::size_t row = 0; row < frame.rows.size(); ++row)
        frame.attrs.push_back(headless_attrs(static_cast<int>(row)));
    headless_cursor(&frame.cursor_row, &frame.cursor_col);
    frame.cursor_shape = headless_cursor_shape();
    // Dropping the oldest frame before adding one holds the queue at its limit, while
    // presents_made goes on counting: after 5000 presents, 4096 are kept.
    if (presents.size() == HEADLESS_PRESENTS_KEPT)
        presents.pop_front();
    presents.push_back(std::move(frame));
    ++presents_made;
}

const PcFrontEnd headless_front_end = {
    .present = headless_present,
    .pump_input = headless_pump,
    .get_time = headless_time,
    .speaker = nullptr,
};

// Finds a cell in the text buffer, where each takes two bytes, character then attribute: row 1,
// column 2 of 80 columns is at (80 + 2) * 2 = 164. On false, *cell is left unset.
bool cell_at(int row, int col, const std::uint8_t **cell)
{
    PcVideoState s = pc_video_state();
    if (s.segment == 0 || row < 0 || col < 0 || row >= s.rows || col >= s.columns)
        return false;
    *cell = pc_far(s.segment, static_cast<std::uint16_t>((row * s.columns + col) * 2));
    return true;
}

// Picks byte 0 (character) or 1 (attribute) of each cell; a row outside the screen fails at column
// 0 and gives an empty string.
std::string row_bytes(int row, int which)
{
    PcVideoState s = pc_video_state();
    std::string out;
    const std::uint8_t *cell;
    for (int col = 0; col < s.columns && cell_at(row, col, &cell); ++col)
        out.push_back(static_cast<char>(cell[which]));
    return out;
}

}  // namespace

void headless_start(PcAdapter adapter)
{
    pc_power_on(adapter);
    pc_attach_front_end(&headless_front_end);
    script.clear();
    clock_now = {12, 0, 0, 0};
    // Comes last, so that a present made while powering on or attaching is not counted.
    headless_forget_presents();
}

void headless_keys(std::initializer_list<std::uint16_t> codes)
{
    for (std::uint16_t code : codes)
        script.push_back(code);
}

void headless_type(const char *text)
{
    for (const char *p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        std::uint16_t code = key_from_char(c);
        // '\n' ends up here too, since Enter is typed as '\r'. A typed 'A' becomes 0x1E41, scan
        // code over character.
        if (code == 0) {
            std::fprintf(stderr, "headless_type: no key types the byte 0x%02X\n", c);
            std::abort();
        }
        script.push_back(code);
    }
}

int headless_keys_left() { return static_cast<int>(script.size()); }

void headless_set_time(int hour, int minute, int second, int hundredths)
{
    clock_now = {static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute), static_cast<std::uint8_t>(second),
                 static_cast<std::uint8_t>(hundredths)};
}

std::string headless_row(int row) { return row_bytes(row, 0); }

std::string headless_attrs(int row) { return row_bytes(row, 1); }

std::vector<std::string> headless_screen()
{
    PcVideoState s = pc_video_state();
    std::vector<std::string> rows;
    if (s.segment == 0)
        return rows;
    for (int row = 0; row < s.rows; ++row)
        rows.push_back(headless_row(row));
    return rows;
}

std::uint8_t headless_char(int row, int col)
{
    const std::uint8_t *cell;
    return cell_at(row, col, &cell) ? cell[0] : 0;
}

// 0 can be a real attribute as well as the answer for a position off the screen; headless_attrs
// tells them apart by being empty.
std::uint8_t headless_attr(int row, int col)
{
    const std::uint8_t *cell;
    return cell_at(row, col, &cell) ? cell[1] : 0;
}

void headless_cursor(int *row, int *col)
{
    PcVideoState s = pc_video_state();
    *row = s.cursor_row;
    *col = s.cursor_col;
}

int headless_cursor_shape()
{
    const std::uint8_t *bda = pc_far(0x40, 0);
    return (bda[0x61] << 8) | bda[0x60];
}

// This is the live queue, not a copy: a later present may drop its front frame, and forgetting the
// presents empties it.
const std::deque<HeadlessFrame> &headless_presents() { return presents; }

unsigned long headless_presents_made() { return presents_made; }

void headless_forget_presents()
{
    presents.clear();
    presents_made = 0;
}
