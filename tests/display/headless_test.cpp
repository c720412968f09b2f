// The headless front end: the key script, typed text, the clock, the screen
// read back, and a fresh start for every test.
#include "display/pc_driver.h"
#include "display_fixture.h"
#include "testlib/key_print.h"

// Typed text queues up behind the keys given before it: 2 codes and 10 characters make 12. The low
// byte of a typed character's code is the character itself and the high byte its key, so 1 and !
// share the high byte 02.
TEST(Headless, KeyScriptFeedsTheWaitsInOrder)
{
    display_reset();
    headless_keys({KEY_ESC, KEY_UP});
    headless_type("aZ1!\r\x1b ~\t\b");
    EXPECT_EQ(headless_keys_left(), 12);
    const std::uint16_t expected[] = {KEY_ESC,   KEY_UP,  0x1E61, 0x2C5A, 0x0231,  0x0221,
                                      KEY_ENTER, KEY_ESC, 0x3920, 0x297E, KEY_TAB, KEY_BACKSPACE};
    for (std::uint16_t code : expected)
        EXPECT_KEY(drv_read_key(), code);
    EXPECT_EQ(headless_keys_left(), 0);
}

// The first read takes the only key and the second finds none, which ends the process instead of
// waiting forever. The message includes the screen, so a stuck test shows what it was waiting on.
TEST(Headless, KeyScriptRunningDryFailsClearly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            display_reset();
            scr_write_text(0, 0, "WAITING HERE", 0x07, 20, 0);
            headless_keys({KEY_ESC});
            drv_read_key();
            drv_read_key();
        },
        "headless: the key script ran dry\n 0\\|WAITING HERE\n");
}

// The first two letters have keys, so the failure comes from the last byte alone.
TEST(Headless, TypingAByteWithoutAKeyFailsClearly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            display_reset();
            headless_type("ok\x01");
        },
        "headless_type: no key types the byte 0x01");
}

// A reading returns the current time and then moves the clock on, so the first one after
// headless_set_time is exactly the time set. The carry runs through every field, up to midnight.
TEST(Headless, ClockAdvancesOneHundredthPerReading)
{
    display_reset();
    PcRegs r = {};
    auto read = [&r] {
        // The same registers serve as input and output, so the last answer is cleared before each
        // call.
        r = {};
        r.h.ah = 0x2C;
        pc_int86(0x21, &r, &r);
        return std::vector<int>{r.h.ch, r.h.cl, r.h.dh, r.h.dl};
    };
    EXPECT_EQ(read(), (std::vector<int>{12, 0, 0, 0}));
    EXPECT_EQ(read(), (std::vector<int>{12, 0, 0, 1}));
    headless_set_time(23, 59, 59, 99);
    EXPECT_EQ(read(), (std::vector<int>{23, 59, 59, 99}));
    EXPECT_EQ(read(), (std::vector<int>{0, 0, 0, 0}));
    headless_set_time(8, 14, 59, 99);
    EXPECT_EQ(read(), (std::vector<int>{8, 14, 59, 99}));
    EXPECT_EQ(read(), (std::vector<int>{8, 15, 0, 0}));
}

TEST(Headless, ScreenReadBack)
{
    for (PcAdapter adapter : {PcAdapter::VGA, PcAdapter::MONO}) {
        display_reset(adapter);
        std::vector<std::string> screen = headless_screen();
        ASSERT_EQ(screen.size(), 25u);
        for (const std::string &row : screen)
            EXPECT_EQ(row, std::string(80, ' '));
        EXPECT_EQ(headless_attrs(24), std::string(80, '\x07'));
        EXPECT_EQ(headless_cursor_shape(), adapter == PcAdapter::VGA ? 0x0607 : 0x0B0C);
        // Writes the last two cells of the screen, where an error of one row or column would fall
        // off the edge.
        scr_write_text(24, 78, "\xC9\xBB", 0x1F, 2, 0);
        EXPECT_EQ(headless_row(24).substr(78), "\xC9\xBB");
        EXPECT_EQ(headless_char(24, 79), 0xBB);
        EXPECT_EQ(headless_attr(24, 79), 0x1F);
        EXPECT_EQ(headless_char(25, 0), 0) << "off the screen";
        EXPECT_EQ(headless_row(-1), "");
    }
    display_reset();
    drv_set_mode(0x13);
    EXPECT_TRUE(headless_screen().empty()) << "no text in a graphics mode";
}

// Every piece of state is first disturbed, so that the values found after machine_reset can only
// come from the reset.
TEST(Headless, MachineResetPutsTheDriverBackToProgramStart)
{
    display_reset(PcAdapter::EGA);
    drv_set_mode(MODE_43_LINES);
    headless_set_time(12, 59, 0, 0);
    drv_ticks();
    pc_push_key(KEY_ENTER);
    headless_keys({KEY_ESC});
    DisplayDriver other = default_driver;
    // With no drv_init the table is installed but not started. It is a local, and machine_reset
    // takes drv_current off it before the test ends.
    other.drv_init = nullptr;
    drv_install(&other);

    machine_reset();
    EXPECT_EQ(drv_current, &default_driver);
    EXPECT_EQ(pc_tall_mode, 0);
    EXPECT_EQ(pc_last_minute, 0);
    // Checked before drv_rows, since that call starts the driver and sets the columns.
    EXPECT_EQ(pc_columns, 0) << "not started yet";
    EXPECT_EQ(drv_rows(), 25);
    EXPECT_EQ(pc_queued_keys(), 0);
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_EQ(pc_adapter(), PcAdapter::VGA);
    EXPECT_EQ(drv_ticks(), 0);
}
