// The PC driver on the emulated PC: geometry and cell transfers by adapter and
// mode, cursor shapes, 43-line mode, scrolling, keys, the clock and the tone.
#include <cerrno>
#include <functional>

#include "display/pc_driver.h"
#include "display_fixture.h"
#include "platform/pc/pc.h"
#include "testlib/key_print.h"

namespace {

// Puts the emulated PC into a known state, calls the driver through its drv_ functions, and
// compares the outcome with video memory, the cursor lines, the key queue and the speaker calls.
// Every test begins with display_reset, because mode, cursor and keys are state that the driver
// calls share; the table-driven tests reset again for each case or run. The two helpers at the top
// call interrupt 10h themselves, so a test can set up hardware state that the driver has to
// discover on its own.
void bios_set_mode(std::uint8_t mode)
{
    PcRegs r = {};
    r.h.ah = 0x00;
    r.h.al = mode;
    pc_int86(0x10, &r, &r);
}

// Programs the cursor's scan lines without drv_set_cursor_shape, so the driver can be shown line
// pairs it would not set itself, such as 3-5. Bit 5 of the start line (20h) switches the cursor
// off.
void bios_cursor_lines(std::uint8_t start, std::uint8_t end)
{
    PcRegs r = {};
    r.h.ah = 0x01;
    r.h.ch = start;
    r.h.cl = end;
    pc_int86(0x10, &r, &r);
}

}  // namespace

TEST(PcDriver, GeometryAndTransfersByAdapterAndMode)
{
    struct Case {
        const char *what;
        PcAdapter adapter;
        int mode;  // -1: the adapter's start mode
        int columns;
        std::uint16_t segment;
        bool synced;
    };
    // clang-format off
    const Case cases[] = {
        {"VGA mode 3", PcAdapter::VGA, -1, 80, 0xB800, false},
        {"EGA mode 3", PcAdapter::EGA, -1, 80, 0xB800, false},
        {"CGA mode 3", PcAdapter::CGA, -1, 80, 0xB800, true},
        {"CGA mode 1", PcAdapter::CGA, 1, 40, 0xB800, true},
        {"monochrome mode 7", PcAdapter::MONO, -1, 80, 0xB000, false},
        {"VGA mode 1", PcAdapter::VGA, 1, 40, 0xB800, false},
        {"VGA mode 7", PcAdapter::VGA, 7, 80, 0xB000, false},
        {"EGA graphics mode 10h", PcAdapter::EGA, 0x10, 80, 0xA000, false},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        display_reset(c.adapter);
        // The mode is set through the BIOS before the case makes any drv_ call, so the geometry
        // expected below has to come from the machine's state and not from drv_set_mode.
        if (c.mode >= 0)
            bios_set_mode(static_cast<std::uint8_t>(c.mode));
        EXPECT_EQ(drv_columns(), c.columns);
        EXPECT_EQ(drv_rows(), 25);
        EXPECT_EQ(pc_video_segment, c.segment);

        // Three different characters and attributes, so that a swapped or shifted cell shows up in
        // the comparison.
        Cell row_end[3] = {cell_make('x', 0x1F), cell_make('y', 0x2E), cell_make('z', 0x70)};
        // The counter runs on from case to case, so only the difference belongs to this write.
        // Three cells with two waits each, and at least one status read per wait, give the minimum
        // of 6.
        unsigned long reads_before = pc_status_reads();
        drv_write_cells(1, static_cast<std::int16_t>(c.columns - 1), row_end, 3);
        unsigned long status_reads = pc_status_reads() - reads_before;
        if (c.synced)
            EXPECT_GE(status_reads, 6u) << "two retrace waits per cell";
        else
            EXPECT_EQ(status_reads, 0u);
        // The run goes on at column 0 of the next row: cell (2, 0) lies at
        // (2 * columns) * 2.
        const std::uint8_t *buffer = pc_far(c.segment, 0);
        // Offset of the last cell of row 1, character byte first and attribute byte second. With
        // 80 columns it is 159 * 2 = 318 and 'y' follows at 320; with 40 columns it is 158 and 'y'
        // follows at 160.
        int at = (2 * c.columns - 1) * 2;
        EXPECT_EQ(buffer[at], 'x');
        EXPECT_EQ(buffer[at + 1], 0x1F);
        EXPECT_EQ(buffer[at + 2], 'y');
        EXPECT_EQ(buffer[at + 4], 'z');
        EXPECT_EQ(buffer[at + 5], 0x70);

        // The read starts at the same cell, so it has to cross the row end just as the write did.
        Cell back[3] = {};
        drv_read_cells(1, static_cast<std::int16_t>(c.columns - 1), back, 3);
        EXPECT_EQ(back[0], row_end[0]);
        EXPECT_EQ(back[1], row_end[1]);
        EXPECT_EQ(back[2], row_end[2]);

        // The earlier write began in row 1, so an 'x' at offset 0 could come only from this call.
        drv_write_cells(0, 0, row_end, 0);
        EXPECT_NE(buffer[0], 'x') << "count 0 writes nothing";
    }
}

TEST(PcDriver, Mode1CellAtRow1Column0LiesAtOffset80)
{
    display_reset();
    drv_set_mode(1);
    EXPECT_EQ(drv_columns(), 40);
    // The high byte is the column count, 28h = 40, and the low byte is the mode.
    EXPECT_EQ(drv_get_mode(), 0x2801);
    Cell c = cell_make('M', 0x1E);
    drv_write_cells(1, 0, &c, 1);
    EXPECT_EQ(pc_far(0xB800, 80)[0], 'M');
    EXPECT_EQ(pc_far(0xB800, 81)[0], 0x1E);
    // The blank after the M shows that a single cell was changed.
    EXPECT_EQ(headless_row(1).substr(0, 2), "M ");
}

TEST(PcDriver, SetModeOnATableWithoutInitTakesTheNewGeometry)
{
    display_reset();
    install_counting_driver();
    // Guards the premise: if the installed table had an init entry, the test would no longer cover
    // the case where drv_set_mode has none to call.
    ASSERT_EQ(drv_current->drv_init, nullptr);
    drv_set_mode(1);
    EXPECT_EQ(drv_columns(), 40);
    EXPECT_EQ(drv_rows(), 25);
    Cell c = cell_make('N', 0x1E);
    drv_write_cells(1, 0, &c, 1);
    // Offset 80 proves that the 40-column geometry was in use; with the old 80 columns, row 1
    // would start at offset 160.
    EXPECT_EQ(pc_far(0xB800, 80)[0], 'N');
    EXPECT_EQ(counting.writes.size(), 1u) << "the layered table keeps its own entries";
    // A second change, in the other direction, which has to move the segment as well as the width.
    drv_set_mode(7);
    EXPECT_EQ(drv_columns(), 80);
    EXPECT_EQ(pc_video_segment, 0xB000);
}

TEST(PcDriver, ModeWithoutTextSegmentMovesNoCells)
{
    display_reset();
    drv_set_mode(0x13);
    EXPECT_EQ(pc_video_segment, 0);
    EXPECT_EQ(drv_get_mode() & 0xFF, 0x13);
    // Copies of the first 4000 bytes (80 * 25 * 2) of each place a stray write could hit. Segment
    // 0 is among them because pc_video_segment is 0 in this mode, and a driver that used it
    // regardless would overwrite low memory. Both writes below would fall inside that range: cell
    // (10, 10) is at offset 1620 with 80 columns.
    std::vector<std::uint8_t> low(pc_far(0xA000, 0), pc_far(0xA000, 0) + 4000);
    std::vector<std::uint8_t> colour(pc_far(0xB800, 0), pc_far(0xB800, 0) + 4000);
    std::vector<std::uint8_t> mono(pc_far(0xB000, 0), pc_far(0xB000, 0) + 4000);
    std::vector<std::uint8_t> bottom(pc_far(0x0000, 0), pc_far(0x0000, 0) + 4000);
    Cell cells[4] = {cell_make('A', 7), cell_make('B', 7), cell_make('C', 7), cell_make('D', 7)};
    drv_write_cells(0, 0, cells, 4);
    drv_write_cells(10, 10, cells, 4);
    EXPECT_TRUE(std::equal(low.begin(), low.end(), pc_far(0xA000, 0)));
    EXPECT_TRUE(std::equal(colour.begin(), colour.end(), pc_far(0xB800, 0)));
    EXPECT_TRUE(std::equal(mono.begin(), mono.end(), pc_far(0xB000, 0)));
    EXPECT_TRUE(std::equal(bottom.begin(), bottom.end(), pc_far(0x0000, 0)));
    // Marker values: a read without a text segment must leave the caller's buffer as it was, not
    // fill it with blanks or zeros.
    Cell back[2] = {0xAAAA, 0xBBBB};
    drv_read_cells(0, 0, back, 2);
    EXPECT_EQ(back[0], 0xAAAA);
    EXPECT_EQ(back[1], 0xBBBB);

    // The block on transfers lasts only as long as the mode; a text mode brings them back.
    drv_set_mode(3);
    EXPECT_EQ(pc_video_segment, 0xB800);
    drv_write_cells(0, 0, cells, 1);
    EXPECT_EQ(headless_char(0, 0), 'A');
}

// M is the last scan line of the cell the cursor is programmed for. The lower half starts at M /
// 2, the middle shape covers M / 2 and the line after it, and the underline covers M - 1 and M. So
// M = 7 gives 3-7, 3-4 and 6-7, while M = 13 gives 6-13, 6-7 and 12-13.
TEST(PcDriver, CursorShapesBothWays)
{
    struct Case {
        PcAdapter adapter;  // VGA in mode 3 (M = 7) or monochrome mode 7 (M = 13)
        std::int16_t code;
        int lines;  // (start << 8) | end
    };
    // clang-format off
    const Case cases[] = {
        {PcAdapter::VGA, CURSOR_HIDDEN, 0x2000},     {PcAdapter::VGA, CURSOR_BLOCK, 0x0007},
        {PcAdapter::VGA, CURSOR_LOWER_HALF, 0x0307}, {PcAdapter::VGA, CURSOR_BOTTOM_LINE, 0x0707},
        {PcAdapter::VGA, CURSOR_MIDDLE, 0x0304},     {PcAdapter::VGA, CURSOR_UNDERLINE, 0x0607},
        {PcAdapter::MONO, CURSOR_HIDDEN, 0x2000},    {PcAdapter::MONO, CURSOR_BLOCK, 0x000D},
        {PcAdapter::MONO, CURSOR_LOWER_HALF, 0x060D}, {PcAdapter::MONO, CURSOR_BOTTOM_LINE, 0x0D0D},
        {PcAdapter::MONO, CURSOR_MIDDLE, 0x0607},    {PcAdapter::MONO, CURSOR_UNDERLINE, 0x0C0D},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.adapter == PcAdapter::VGA ? "M = 7" : "M = 13") << ", code " << c.code);
        display_reset(c.adapter);
        // A stale error is planted first, so the 0 afterwards shows that the call itself clears
        // errno.
        errno = EINVAL;
        drv_set_cursor_shape(c.code);
        EXPECT_EQ(errno, 0);
        EXPECT_EQ(headless_cursor_shape(), c.lines);
        EXPECT_EQ(drv_get_cursor_shape(), c.code);
        drv_set_cursor_shape(6);
        drv_set_cursor_shape(-1);
        EXPECT_EQ(headless_cursor_shape(), c.lines) << "other codes change nothing";
    }
}

// The start line decides first: 20h means hidden, 0 means block and M means bottom line, whatever
// the end line is. Lower half and middle need both lines to match, and anything else counts as
// underline. Hence 7-7 is the bottom line on VGA, where M = 7, but an underline on the monochrome
// adapter, where M = 13.
TEST(PcDriver, CursorShapeReadBackFromHardwareLines)
{
    struct Case {
        PcAdapter adapter;
        std::uint8_t start, end;
        std::int16_t code;
    };
    // clang-format off
    const Case cases[] = {
        {PcAdapter::VGA, 0x20, 0x00, CURSOR_HIDDEN},       {PcAdapter::VGA, 0x00, 0x03, CURSOR_BLOCK},
        {PcAdapter::VGA, 0x00, 0x0F, CURSOR_BLOCK},        {PcAdapter::VGA, 0x03, 0x05, CURSOR_UNDERLINE},
        {PcAdapter::VGA, 0x01, 0x07, CURSOR_UNDERLINE},    {PcAdapter::VGA, 0x07, 0x07, CURSOR_BOTTOM_LINE},
        {PcAdapter::VGA, 0x07, 0x03, CURSOR_BOTTOM_LINE},  {PcAdapter::VGA, 0x06, 0x02, CURSOR_UNDERLINE},
        {PcAdapter::MONO, 0x0B, 0x0C, CURSOR_UNDERLINE},   {PcAdapter::MONO, 0x06, 0x0D, CURSOR_LOWER_HALF},
        {PcAdapter::MONO, 0x06, 0x07, CURSOR_MIDDLE},      {PcAdapter::MONO, 0x07, 0x07, CURSOR_UNDERLINE},
        {PcAdapter::MONO, 0x0D, 0x0D, CURSOR_BOTTOM_LINE}, {PcAdapter::MONO, 0x20, 0x0D, CURSOR_HIDDEN},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "lines " << int{c.start} << "-" << int{c.end});
        display_reset(c.adapter);
        bios_cursor_lines(c.start, c.end);
        EXPECT_EQ(drv_get_cursor_shape(), c.code);
    }
}

TEST(PcDriver, TallModeOnEgaClassAdaptersKeepsTheCursorShape)
{
    for (PcAdapter adapter : {PcAdapter::EGA, PcAdapter::VGA}) {
        for (std::int16_t code = CURSOR_HIDDEN; code <= CURSOR_UNDERLINE; ++code) {
            SCOPED_TRACE(testing::Message() << (adapter == PcAdapter::EGA ? "EGA" : "VGA") << ", code " << code);
            // A fresh machine for each pair, since the previous pass left 43-line mode on.
            display_reset(adapter);
            drv_set_cursor_shape(code);
            Cell c = cell_make('X', 7);
            // This cell is there to be lost: it shows later whether the mode was really set again.
            drv_write_cells(5, 5, &c, 1);
            drv_set_mode(MODE_43_LINES);
            EXPECT_EQ(pc_tall_mode, MODE_43_LINES);
            EXPECT_EQ(drv_rows(), 43);
            EXPECT_EQ(drv_columns(), 80);
            // The 8-line font gives the EGA 350 / 8 = 43 rows and the VGA 400 / 8 = 50. The driver
            // reports 43 on both, so on a VGA it uses fewer rows than the machine shows.
            EXPECT_EQ(pc_video_state().rows, adapter == PcAdapter::EGA ? 43 : 50);
            EXPECT_EQ(pc_video_state().char_height, 8);
            EXPECT_EQ(headless_char(5, 5), ' ') << "setting the mode again clears the screen";
            EXPECT_EQ(drv_get_cursor_shape(), code);
        }
    }
    // The last pass left the VGA in 43-line mode, so this checks the way back to 25 rows.
    drv_set_mode(3);
    EXPECT_EQ(pc_tall_mode, 0);
    EXPECT_EQ(drv_rows(), 25);
    EXPECT_EQ(pc_video_state().rows, 25);
}

TEST(PcDriver, TallModeInMonochromeUsesTheShortCursorCell)
{
    display_reset(PcAdapter::EGA);
    drv_set_mode(7);
    drv_set_cursor_shape(CURSOR_UNDERLINE);
    EXPECT_EQ(headless_cursor_shape(), 0x0C0D);
    drv_set_mode(MODE_43_LINES);
    EXPECT_EQ(drv_rows(), 43);
    EXPECT_EQ(pc_video_segment, 0xB000);
    EXPECT_EQ(headless_cursor_shape(), 0x0607) << "M = 7 while the 8x8 font is loaded";
    EXPECT_EQ(drv_get_cursor_shape(), CURSOR_UNDERLINE);
}

TEST(PcDriver, TallModeWithoutEgaTakesTheOrdinaryPath)
{
    display_reset(PcAdapter::CGA);
    drv_set_mode(MODE_43_LINES);
    EXPECT_EQ(pc_tall_mode, 0);
    EXPECT_EQ(drv_rows(), 25);
    EXPECT_EQ(drv_get_mode(), 0x2801) << "the low byte of 101h: mode 1";
    EXPECT_EQ(drv_columns(), 40);
}

TEST(PcDriver, EgaCheck)
{
    const std::pair<PcAdapter, int> cases[] = {
        {PcAdapter::VGA, 1}, {PcAdapter::EGA, 1}, {PcAdapter::CGA, 0}, {PcAdapter::MONO, 0}};
    for (auto [adapter, present] : cases) {
        display_reset(adapter);
        EXPECT_EQ(drv_pc_ega_present(), present) << static_cast<int>(adapter);
    }
}

TEST(PcDriver, CursorPosition)
{
    display_reset();
    // Row and column differ, so an exchange of the two would be noticed. The position is read once
    // from the machine and once through the driver, which tests each direction.
    drv_set_cursor(17, 63);
    int row = 0, col = 0;
    headless_cursor(&row, &col);
    EXPECT_EQ(row, 17);
    EXPECT_EQ(col, 63);
    std::int16_t r = 0, c = 0;
    drv_get_cursor(&r, &c);
    EXPECT_EQ(r, 17);
    EXPECT_EQ(c, 63);
}

// A positive count moves the rectangle's text up and a negative one moves it down. A count of 0,
// or one larger than the rectangle's 3 rows such as 9, clears it all.
TEST(PcDriver, Scroll)
{
    struct Case {
        std::int16_t lines;
        const char *rows[5];  // rows 0-4, columns 0-4, after scrolling rows 1-3 by columns 1-3
    };
    // clang-format off
    const Case cases[] = {
        {1, {"aaaaa", "bcccb", "bdddb", "b   b", "eeeee"}},
        {2, {"aaaaa", "bdddb", "b   b", "b   b", "eeeee"}},
        {-1, {"aaaaa", "b   b", "bbbbb", "bcccb", "eeeee"}},
        {0, {"aaaaa", "b   b", "b   b", "b   b", "eeeee"}},
        {9, {"aaaaa", "b   b", "b   b", "b   b", "eeeee"}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "lines " << c.lines);
        display_reset();
        const char *before[5] = {"aaaaa", "bbbbb", "ccccc", "ddddd", "eeeee"};
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 5; ++k) {
                Cell cell = cell_make(static_cast<std::uint8_t>(before[r][k]), 0x07);
                drv_write_cells(static_cast<std::int16_t>(r), static_cast<std::int16_t>(k), &cell, 1);
            }
        // Column 0 and 4 of rows 1-3 show the b/c/d letters outside the
        // rectangle; the expected rows spell them as they end up.
        drv_scroll(1, 1, 3, 3, c.lines, 0x4F);
        for (int r = 0; r < 5; ++r) {
            std::string expect = c.rows[r];
            expect[0] = before[r][0];
            expect[4] = before[r][4];
            EXPECT_EQ(headless_row(r).substr(0, 5), expect) << "row " << r;
        }
        // Rows that were scrolled free take the fill attribute, while moved text keeps its own.
        // Row 3 is freed in every case but -1, where it receives the old row 2.
        EXPECT_EQ(headless_attr(3, 2), c.lines == 1 || c.lines == 2 || c.lines == 0 || c.lines == 9 ? 0x4F : 0x07);
        // Row 1 is freed by -1, 0 and 9; with 1 or 2 it receives text from below and stays at 07h.
        EXPECT_EQ(headless_attr(1, 2), c.lines <= 0 || c.lines == 9 ? 0x4F : 0x07);
    }
}

TEST(PcDriver, KeysReadyReadAndFlush)
{
    display_reset();
    EXPECT_EQ(drv_key_ready(), 0);
    // Scan code in the high byte, character in the low byte: 1E61h is 'a'.
    pc_push_key(0x1E61);
    pc_push_key(0x3062);
    pc_push_key(0x2E63);
    EXPECT_KEY(drv_key_ready(), 0x1E61);
    EXPECT_KEY(drv_key_ready(), 0x1E61) << "a ready key stays waiting";
    EXPECT_KEY(drv_read_key(), 0x1E61);
    EXPECT_EQ(pc_queued_keys(), 2);
    // Three keys are waiting now, so the flush has to empty the queue and not just take one key.
    pc_push_key(KEY_ESC);
    drv_flush_keys();
    EXPECT_EQ(pc_queued_keys(), 0);
    EXPECT_EQ(drv_key_ready(), 0);

    headless_keys({KEY_UP, KEY_DOWN});
    drv_flush_keys();
    EXPECT_EQ(headless_keys_left(), 2) << "scripted keys are typed at the wait, not ahead";
    EXPECT_KEY(drv_read_key(), KEY_UP);
    EXPECT_KEY(drv_read_key(), KEY_DOWN);
}

TEST(PcDriver, InsertTogglesBit7OfTheShiftState)
{
    display_reset();
    EXPECT_EQ(drv_shift_state(), 0);
    // The bit changes when the key is pushed, before any read takes it from the queue.
    pc_push_key(KEY_INS);
    EXPECT_EQ(drv_shift_state(), 0x80);
    pc_push_key(KEY_PAD_0);  // Insert's scan code, but a digit: not Insert
    EXPECT_EQ(drv_shift_state(), 0x80);
    headless_keys({KEY_INS});
    // The first two reads take the queued Insert and the digit. The third finds the queue empty,
    // so the scripted Insert is typed at that wait and turns the bit off again.
    drv_read_key();
    drv_read_key();
    drv_read_key();
    EXPECT_EQ(drv_shift_state(), 0x00);
}

TEST(PcDriver, BiosCallsLeaveNoRunTimeError)
{
    // clang-format off
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"set_cursor", [] { drv_set_cursor(1, 1); }},
        {"get_cursor", [] { std::int16_t r, c; drv_get_cursor(&r, &c); }},
        {"get_cursor_shape", [] { drv_get_cursor_shape(); }},
        {"scroll", [] { drv_scroll(0, 0, 1, 1, 1, 7); }},
        {"get_mode", [] { drv_get_mode(); }},
        {"set_mode", [] { drv_set_mode(3); }},
        {"key_ready", [] { drv_key_ready(); }},
        {"shift_state", [] { drv_shift_state(); }},
        {"read_key", [] { pc_push_key(KEY_ENTER); drv_read_key(); }},
    };
    // clang-format on
    for (const auto &[name, call] : calls) {
        display_reset();
        // The first driver call after the reset is made before errno is set, so the result below
        // belongs to the call under test alone.
        drv_rows();
        errno = ENOMEM;
        call();
        EXPECT_EQ(errno, 0) << name;
    }
}

// The count is the hundredths since the full hour, modulo 65535 and not 65536: 12:34:56.78 gives
// 209678 - 3 * 65535 = 13073, and 9:10:55.35 gives 65535, which becomes 0. The first reading after
// the hour changes still adds the 360000 hundredths of a whole hour, so 13:00:00.05 gives 360005 -
// 5 * 65535 = 32330; the next reading counts from the new hour and gives 6.
TEST(PcDriver, TicksCountHundredthsWithinTheHour)
{
    struct Reading {
        int h, m, s, hs;
        std::uint16_t ticks;
    };
    // clang-format off
    const std::vector<std::vector<Reading>> runs = {
        {{12, 34, 56, 78, 13073}},
        {{12, 59, 59, 99, 32324}, {13, 0, 0, 5, 32330}, {13, 0, 0, 6, 6}},
        {{9, 10, 0, 0, 60000}, {9, 10, 55, 34, 65534}, {9, 10, 55, 35, 0}, {9, 11, 0, 0, 465}},
    };
    // clang-format on
    for (const auto &run : runs) {
        // One reset per run, not per reading: the driver remembers the hour between calls, and the
        // second run depends on it.
        display_reset();
        for (const Reading &r : run) {
            SCOPED_TRACE(testing::Message() << r.h << ":" << r.m << ":" << r.s << "." << r.hs);
            headless_set_time(r.h, r.m, r.s, r.hs);
            EXPECT_EQ(drv_ticks(), r.ticks);
        }
    }
}

TEST(PcDriver, ToneGatesTheSpeakerForItsDuration)
{
    // Static because the front end's entries are plain function pointers, so the lambdas cannot
    // capture local variables.
    static std::vector<std::pair<int, std::uint16_t>> speaker;
    static int clock_reads;
    // clang-format off
    static const PcFrontEnd recorder = {
        .present = nullptr,
        .pump_input = nullptr,
        .get_time = [](PcTime *t) { *t = {8, 0, 0, static_cast<std::uint8_t>(clock_reads++)}; },
        .speaker = [](int on, std::uint16_t divisor) { speaker.emplace_back(on, divisor); },
    };
    // clang-format on
    display_reset();
    // Attached after the reset and with the records emptied afterwards, so only the tone's own
    // calls are counted. Time advances one hundredth per reading, so the tone's wait ends without
    // real time passing.
    pc_attach_front_end(&recorder);
    speaker.clear();
    clock_reads = 0;
    drv_tone(1193, 5);
    ASSERT_EQ(speaker.size(), 2u);
    EXPECT_EQ(speaker[0], std::make_pair(1, std::uint16_t{1193}));
    EXPECT_NEAR(1193182.0 / speaker[0].second, 1000.0, 1.0);
    EXPECT_EQ(speaker[1].first, 0);
    EXPECT_EQ(clock_reads, 6) << "the first reading and five more, one hundredth apart";
    // Bits 0 and 1 of port 61h gate the timer and the speaker; both must be off once the tone is
    // over.
    EXPECT_EQ(pc_inportb(0x61) & 3, 0);
}
