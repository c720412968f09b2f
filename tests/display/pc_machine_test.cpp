// The emulated PC under the driver: when it calls its front end, its key
// queue, and the BIOS data area it keeps.
#include <string>

#include "display_fixture.h"
#include "platform/pc/pc.h"
#include "testlib/key_print.h"

namespace {

std::string calls;  // what the front end was asked, in order
// A pump with a negative timeout moves one key from here to the machine's queue. A poll leaves
// them alone, so a test can hold a key back that only a blocking read would fetch.
std::vector<std::uint16_t> pending;

const PcFrontEnd logging_front_end = {
    .present = [] { calls += "present;"; },
    .pump_input =
        [](int timeout) {
            calls += "pump " + std::to_string(timeout) + ";";
            if (timeout < 0 && !pending.empty()) {
                pc_push_key(pending.front());
                pending.erase(pending.begin());
            }
        },
    .get_time =
        [](PcTime *t) {
            // The time depends on the log: its length, taken after this append, becomes the
            // hundredths. With an empty log the first read gives 5, and % 100 keeps a long log
            // within the clock's range.
            calls += "time;";
            *t = {1, 2, 3, static_cast<std::uint8_t>(calls.size() % 100)};
        },
    .speaker = nullptr,
};

void attach_logger()
{
    // The reset leaves the driver unstarted, so a driver call comes before the front end is
    // attached. The log is cleared last, which leaves each test to begin with no calls recorded.
    display_reset();
    drv_rows();
    pc_attach_front_end(&logging_front_end);
    calls.clear();
    pending.clear();
}

}  // namespace

TEST(PcMachine, FrontEndIsAskedToShowTheScreenWhenTheProgramCouldLook)
{
    attach_logger();
    pending = {KEY_ENTER, KEY_ESC};
    EXPECT_KEY(drv_read_key(), KEY_ENTER);
    EXPECT_EQ(calls, "present;pump -1;");
    calls.clear();
    // KEY_ESC is still pending, but the poll pumps with timeout 0, which delivers nothing, so no
    // key is ready.
    EXPECT_EQ(drv_key_ready(), 0);
    EXPECT_EQ(calls, "present;pump 0;");
    calls.clear();
    drv_ticks();
    EXPECT_EQ(calls, "time;present;");
    calls.clear();
    Cell c = cell_make('x', 7);
    drv_write_cells(0, 0, &c, 1);
    drv_set_cursor(1, 1);
    drv_shift_state();
    EXPECT_EQ(calls, "") << "screen and cursor changes wait for the next look";
    pc_push_key(KEY_F1);
    EXPECT_KEY(drv_read_key(), KEY_F1);
    EXPECT_EQ(calls, "present;") << "a queued key needs no input pump";
}

namespace {

int presents = 0;
PcTime clock_now = {};  // what the counting front end's clock reads

// The pump supplies no keys, so a step that reads a key must push it first.
const PcFrontEnd counting_front_end = {
    .present = [] { ++presents; },
    .pump_input = [](int) {},
    .get_time = [](PcTime *t) { *t = clock_now; },
    .speaker = nullptr,
};

void bios(int number, std::uint8_t function)
{
    // One register block serves as input and output. The results are dropped because only the
    // presents made on the way are counted.
    PcRegs r = {};
    r.h.ah = function;
    pc_int86(number, &r, &r);
}

// Presents made by what: each step runs, then the count since the one before.
struct PresentStep {
    const char *what;
    // A plain function pointer takes only lambdas without captures, so the steps reach the clock
    // through clock_now.
    void (*run)();
    int presents;
};

}  // namespace

// Both front ends see the same presents: at every key wait and key poll,
// and at a clock read once a hundredth of the clock, never more.
TEST(PcMachine, PresentsComeAtKeyReadsPollsAndOncePerHundredthOfTheClock)
{
    display_reset();
    pc_attach_front_end(&counting_front_end);
    presents = 0;
    clock_now = {1, 2, 3, 40};
    // The steps run in order and each relies on the clock and the last present left by those
    // before it. Interrupt 0x21 function 0x2C reads the clock; interrupt 0x16 function 0x01 polls
    // for a key and 0x00 waits for one.
    const PresentStep steps[] = {
        {"first clock read", [] { bios(0x21, 0x2C); }, 1},
        {"five more in the same hundredth",
         [] {
             for (int i = 0; i < 5; ++i)
                 bios(0x21, 0x2C);
         },
         0},
        {"three key polls",
         [] {
             for (int i = 0; i < 3; ++i)
                 bios(0x16, 0x01);
         },
         3},
        {"a poll does not make the same hundredth new", [] { bios(0x21, 0x2C); }, 0},
        {"the next hundredth",
         [] {
             clock_now.hundredths = 41;
             bios(0x21, 0x2C);
             bios(0x21, 0x2C);
         },
         1},
        {"the same hundredth a second later",
         [] {
             // The hundredths stay at 41 and only the second moves, so comparing hundredths alone
             // would miss this present.
             clock_now.second = 4;
             bios(0x21, 0x2C);
         },
         1},
        {"a key read",
         [] {
             pc_push_key(KEY_ENTER);
             bios(0x16, 0x00);
         },
         1},
        {"after the front end is attached again",
         [] {
             // The clock has not moved since the last clock read, yet a present is due: attaching
             // must forget the time last shown.
             pc_attach_front_end(&counting_front_end);
             bios(0x21, 0x2C);
         },
         1},
    };
    for (const PresentStep &step : steps) {
        int before = presents;
        step.run();
        EXPECT_EQ(presents - before, step.presents) << step.what;
    }
    pc_attach_front_end(nullptr);
}

TEST(PcMachine, KeyQueueHolds256KeysAndDropsTheRest)
{
    display_reset();
    // Of the 300 keys, 0x1E00 to 0x1EFF fit and the newest 44 are lost, so the first read still
    // returns the oldest.
    for (int i = 0; i < 300; ++i)
        pc_push_key(static_cast<std::uint16_t>(0x1E00 + i));
    EXPECT_EQ(pc_queued_keys(), 256);
    EXPECT_KEY(drv_read_key(), 0x1E00);
    pc_push_key(KEY_ESC);
    drv_flush_keys();
    EXPECT_EQ(pc_queued_keys(), 0);
}

TEST(PcMachine, BiosDataAreaFollowsTheMode)
{
    struct Case {
        PcAdapter adapter;
        std::uint8_t mode;
        std::uint16_t crtc;
        int columns, rows_after_8x8_font;
    };
    // The two EGA rows differ only in mode, which shows that the CRTC port follows the mode and
    // not the adapter. With 8-line characters 400 scan lines give 50 rows and 350 give 43; CGA and
    // MONO stay at 25.
    const Case cases[] = {
        {PcAdapter::VGA, 3, 0x3D4, 80, 50}, {PcAdapter::EGA, 3, 0x3D4, 80, 43},  {PcAdapter::EGA, 7, 0x3B4, 80, 43},
        {PcAdapter::CGA, 1, 0x3D4, 40, 25}, {PcAdapter::MONO, 7, 0x3B4, 80, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "adapter " << static_cast<int>(c.adapter) << ", mode " << int{c.mode});
        display_reset(c.adapter);
        PcRegs r = {};
        r.h.ah = 0x00;
        r.h.al = c.mode;
        pc_int86(0x10, &r, &r);
        const std::uint8_t *bda = pc_far(0x40, 0);
        EXPECT_EQ(bda[0x49], c.mode);
        // Columns and port are words stored low byte first.
        EXPECT_EQ(bda[0x4A] | (bda[0x4B] << 8), c.columns);
        EXPECT_EQ(bda[0x63] | (bda[0x64] << 8), c.crtc);
        r = {};
        // Function 0x11 with AL 0x12 loads the 8x8 ROM font.
        r.x.ax = 0x1112;
        pc_int86(0x10, &r, &r);
        EXPECT_EQ(pc_video_state().rows, c.rows_after_8x8_font);
    }
}

TEST(PcMachine, VideoStateShowsTheCursorInTheFontsScanLines)
{
    struct Case {
        PcAdapter adapter;
        std::int16_t code;
        int start, end, char_height;
    };
    // Scan lines count from 0, so a block in a 16-line font spans 0 to 15. The hidden cursor is a
    // start value of 0x20, the bit that switches the cursor off, and not a range of lines.
    const Case cases[] = {
        {PcAdapter::VGA, CURSOR_UNDERLINE, 12, 15, 16},  {PcAdapter::VGA, CURSOR_BLOCK, 0, 15, 16},
        {PcAdapter::VGA, CURSOR_LOWER_HALF, 6, 15, 16},  {PcAdapter::CGA, CURSOR_UNDERLINE, 6, 7, 8},
        {PcAdapter::MONO, CURSOR_UNDERLINE, 12, 13, 14}, {PcAdapter::VGA, CURSOR_HIDDEN, 0x20, 0, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "adapter " << static_cast<int>(c.adapter) << ", code " << c.code);
        display_reset(c.adapter);
        drv_set_cursor_shape(c.code);
        PcVideoState s = pc_video_state();
        EXPECT_EQ(s.cursor_start, c.start);
        EXPECT_EQ(s.cursor_end, c.end);
        EXPECT_EQ(s.char_height, c.char_height);
    }
}
