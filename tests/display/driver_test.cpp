// The driver table: lazy start through the stubs, reset, install and delay.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "display/pc_driver.h"
#include "display_fixture.h"
#include "platform/pc/keys.h"

namespace {

// A recording back end: every entry notes its name and returns a marker.
struct Recorder {
    // rec_init adds one per start, and fresh_stubs zeroes the whole struct, so the count covers
    // one case.
    int inits = 0;
    int terminates = 0;
    // Points at a string literal naming the last entry reached. A test clears it between two calls
    // so that a stale name cannot pass for a fresh call.
    const char *last = nullptr;
    const std::uint16_t *ticks = nullptr;  // scripted drv_ticks readings
    // Readings available in ticks. The array is borrowed, so it must outlive every drv_ticks call
    // of the case.
    int tick_count = 0;
    int tick_reads = 0;
};
Recorder rec;
DisplayDriver rec_table;

// Declared ahead because rec_init calls it.
void rec_fill();

// The drv_init of a recorded table: counts the start, then overwrites the starter stubs. The table
// being started must already be drv_current, because rec_fill writes through that pointer.
void rec_init()
{
    ++rec.inits;
    rec_fill();
}
void rec_terminate() { ++rec.terminates; }

std::uint16_t rec_ticks()
{
    rec.last = "ticks";
    // A delay loop that reads too often ends here instead of running off the array or spinning
    // forever.
    if (rec.tick_reads >= rec.tick_count) {
        std::fprintf(stderr, "drv_ticks read past the script\n");
        std::abort();
    }
    return rec.ticks[rec.tick_reads++];
}

// Replaces the 19 operations of whichever table is current, which is old_table in one test and
// rec_table in the others. drv_init, drv_terminate and reserved are left alone.
void rec_fill()
{
    DisplayDriver &t = *drv_current;
    t.drv_key_ready = [] {
        rec.last = "key_ready";
        return KEY_ENTER;
    };
    t.drv_read_key = [] {
        rec.last = "read_key";
        return KEY_ESC;
    };
    t.drv_shift_state = [] {
        rec.last = "shift_state";
        return 0x80;
    };
    t.drv_flush_keys = [] { rec.last = "flush_keys"; };
    t.drv_set_cursor = [](std::int16_t, std::int16_t) { rec.last = "set_cursor"; };
    t.drv_get_cursor = [](std::int16_t *r, std::int16_t *c) {
        rec.last = "get_cursor";
        *r = 7;
        *c = 9;
    };
    t.drv_set_cursor_shape = [](std::int16_t) { rec.last = "set_cursor_shape"; };
    t.drv_get_cursor_shape = [] {
        rec.last = "get_cursor_shape";
        return CURSOR_MIDDLE;
    };
    t.drv_rows = [] {
        rec.last = "rows";
        return 30;
    };
    t.drv_columns = [] {
        rec.last = "columns";
        return 90;
    };
    t.drv_scroll = [](std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, Attribute) {
        rec.last = "scroll";
    };
    t.drv_write_cells = [](std::int16_t, std::int16_t, const Cell *, std::int16_t) { rec.last = "write_cells"; };
    // Stores a single cell whatever the count, so one cell of room is enough for the caller.
    t.drv_read_cells = [](std::int16_t, std::int16_t, Cell *c, std::int16_t) {
        rec.last = "read_cells";
        *c = 0x1234;
    };
    t.drv_set_mode = [](std::int16_t) { rec.last = "set_mode"; };
    t.drv_get_mode = [] {
        rec.last = "get_mode";
        // A lambda converts to a table entry only if its return type matches exactly, so the type
        // is spelled out here.
        return std::uint16_t{0x5003};
    };
    t.drv_ticks = rec_ticks;
    t.drv_tone = [](std::uint16_t, std::uint16_t) { rec.last = "tone"; };
    t.drv_begin_update = [] { rec.last = "begin_update"; };
    t.drv_end_update = [] { rec.last = "end_update"; };
}

// The operations are taken to be one unbroken run of function pointers from drv_key_ready to the
// end of the struct. A new member that is not an operation has to go before it.
constexpr std::size_t FIRST_OP = offsetof(DisplayDriver, drv_key_ready);
constexpr std::size_t OPS_BYTES = sizeof(DisplayDriver) - FIRST_OP;

// Compares the pointers as raw bytes. The members before drv_key_ready are left out, so tables
// with different drv_init or drv_terminate can still count as equal.
bool ops_equal(const DisplayDriver &a, const DisplayDriver &b)
{
    return std::memcmp(reinterpret_cast<const char *>(&a) + FIRST_OP, reinterpret_cast<const char *>(&b) + FIRST_OP,
                       OPS_BYTES) == 0;
}

// A machine whose driver is unstarted; returns the starter stubs.
DisplayDriver fresh_stubs()
{
    // Must come before the copy: it puts the stubs back into default_driver, which an earlier case
    // may have started.
    display_reset();
    DisplayDriver stubs = default_driver;
    rec = Recorder{};
    rec_table = stubs;
    rec_table.drv_init = rec_init;
    // Null by default, so terminates moves only in tests that set the entry themselves.
    rec_table.drv_terminate = nullptr;
    return stubs;
}

struct OpCase {
    const char *name;
    // Runs the operation through its public drv_ function and folds the outcome into an int;
    // operations without a result give 0.
    std::function<int()> call;
    int expected;
};

}  // namespace

TEST(DriverTable, FirstCallOfAnyOperationStartsTheDriverOnce)
{
    const OpCase cases[] = {
        {"key_ready", [] { return int{drv_key_ready()}; }, KEY_ENTER},
        {"read_key", [] { return int{drv_read_key()}; }, KEY_ESC},
        {"shift_state", [] { return drv_shift_state(); }, 0x80},
        {"flush_keys",
         [] {
             drv_flush_keys();
             return 0;
         },
         0},
        {"set_cursor",
         [] {
             drv_set_cursor(1, 2);
             return 0;
         },
         0},
        {"get_cursor",
         [] {
             std::int16_t r = 0, c = 0;
             drv_get_cursor(&r, &c);
             // Packs both outputs into one number: the recorder's row 7 and column 9 give 7 * 100
             // + 9 = 709.
             return r * 100 + c;
         },
         709},
        {"set_cursor_shape",
         [] {
             drv_set_cursor_shape(CURSOR_BLOCK);
             return 0;
         },
         0},
        {"get_cursor_shape", [] { return int{drv_get_cursor_shape()}; }, CURSOR_MIDDLE},
        {"rows", [] { return drv_rows(); }, 30},
        {"columns", [] { return drv_columns(); }, 90},
        {"scroll",
         [] {
             drv_scroll(0, 0, 5, 5, 1, 7);
             return 0;
         },
         0},
        {"write_cells",
         [] {
             Cell c = 0;
             drv_write_cells(0, 0, &c, 1);
             return 0;
         },
         0},
        {"read_cells",
         [] {
             Cell c = 0;
             drv_read_cells(0, 0, &c, 1);
             return int{c};
         },
         0x1234},
        {"set_mode",
         [] {
             drv_set_mode(3);
             return 0;
         },
         0},
        {"get_mode", [] { return int{drv_get_mode()}; }, 0x5003},
        {"ticks", [] { return int{drv_ticks()}; }, 4321},
        {"tone",
         [] {
             drv_tone(1193, 0);
             return 0;
         },
         0},
        {"begin_update",
         [] {
             drv_begin_update();
             return 0;
         },
         0},
        {"end_update",
         [] {
             drv_end_update();
             return 0;
         },
         0},
    };
    // The two readings are equal, so the expected 4321 holds whichever of them is returned. A
    // third reading would abort.
    static const std::uint16_t ticks[] = {4321, 4321};
    for (const OpCase &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_stubs();
        rec.ticks = ticks;
        rec.tick_count = 2;
        // Set directly, since drv_install would run drv_init at once and leave nothing for the
        // first operation to start. It has to follow fresh_stubs, which points drv_current back at
        // default_driver.
        drv_current = &rec_table;
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(rec.inits, 1);
        // The name shows that the stub passed the call on to the entry rec_fill had just put in
        // its place.
        EXPECT_STREQ(rec.last, c.name);
        // A repeated drv_ticks could run past the two scripted readings, so the second call is
        // skipped for it.
        if (std::string(c.name) != "ticks") {
            rec.last = nullptr;
            c.call();
            EXPECT_EQ(rec.inits, 1) << "a started driver is not started again";
            EXPECT_STREQ(rec.last, c.name);
        }
    }
}

TEST(DriverTable, DefaultDriverStartsThePcDriverLazily)
{
    DisplayDriver stubs = fresh_stubs();
    EXPECT_EQ(drv_current, &default_driver);
    EXPECT_EQ(default_driver.drv_init, drv_pc_init);
    EXPECT_EQ(default_driver.drv_terminate, nullptr);
    // Zero columns marks the PC driver as not started; the drv_get_mode call that follows is what
    // starts it.
    EXPECT_EQ(pc_columns, 0);
    EXPECT_EQ(drv_get_mode(), 0x5003);
    EXPECT_EQ(pc_columns, 80);
    // This proves only that some entry changed, so the loop below checks them one at a time.
    EXPECT_FALSE(ops_equal(default_driver, stubs));
    // Every entry is replaced: none of the 19 operation entries is still a stub.
    for (std::size_t k = 0; k < OPS_BYTES / sizeof(void (*)()); ++k) {
        // The entries are separate members, not an array, so each pointer is copied out by its
        // byte offset. The reported number is k + 3 because three entries come before the
        // operations.
        void (*now)(), (*stub)();
        std::memcpy(&now, reinterpret_cast<const char *>(&default_driver) + FIRST_OP + k * sizeof now, sizeof now);
        std::memcpy(&stub, reinterpret_cast<const char *>(&stubs) + FIRST_OP + k * sizeof stub, sizeof stub);
        EXPECT_NE(now, stub) << "entry " << k + 3;
    }
}

TEST(DriverTable, ResetPutsTheStubsBackAndTheNextCallRestarts)
{
    DisplayDriver stubs = fresh_stubs();
    // Set before the start so that the reset has something to call. The checks below show that the
    // entry itself survives the reset.
    rec_table.drv_terminate = rec_terminate;
    drv_current = &rec_table;
    EXPECT_EQ(drv_rows(), 30);
    // Any non-null function will do: it makes visible that drv_reset clears the entry.
    rec_table.reserved = [] {};
    drv_reset();
    EXPECT_EQ(drv_current, &rec_table);
    EXPECT_EQ(rec.terminates, 1);
    EXPECT_EQ(rec_table.reserved, nullptr);
    EXPECT_EQ(rec_table.drv_init, rec_init);
    EXPECT_EQ(rec_table.drv_terminate, rec_terminate);
    EXPECT_TRUE(ops_equal(rec_table, stubs));
    // drv_init was kept, so this call goes through a stub and starts the table a second time,
    // giving inits = 2.
    EXPECT_EQ(drv_columns(), 90);
    EXPECT_EQ(rec.inits, 2);

    // Without a drv_terminate, reset only restores the stubs.
    rec_table.drv_terminate = nullptr;
    // The table was started again just above, so the stubs found afterwards come from this reset.
    // terminates stays at 1 from the first one.
    drv_reset();
    EXPECT_EQ(rec.terminates, 1);
    EXPECT_TRUE(ops_equal(rec_table, stubs));
}

TEST(DriverTable, ResetRestartsThePcDriver)
{
    fresh_stubs();
    EXPECT_EQ(drv_rows(), 25);
    drv_reset();
    EXPECT_EQ(drv_current, &default_driver);
    // The first operation after the reset starts the driver again, and the write below must then
    // reach the emulated screen.
    EXPECT_EQ(drv_columns(), 80);
    Cell c = cell_make('Q', 0x4E);
    drv_write_cells(0, 0, &c, 1);
    EXPECT_EQ(headless_char(0, 0), 'Q');
}

TEST(DriverTable, InstallTerminatesTheOldTableAndStartsTheNew)
{
    struct Case {
        bool old_terminates;
        bool new_initialises;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "old terminates " << c.old_terminates << ", new starts "
                                        << c.new_initialises);
        DisplayDriver stubs = fresh_stubs();
        // A local table is enough: drv_install moves drv_current to rec_table before this one goes
        // out of scope.
        DisplayDriver old_table = stubs;
        old_table.drv_init = rec_init;
        old_table.drv_terminate = c.old_terminates ? rec_terminate : nullptr;
        drv_current = &old_table;
        // Starts the old table, so inits is already 1 when drv_install runs and a new table with a
        // drv_init brings it to 2.
        drv_rows();
        // Taken after the start, so the comparison below shows that drv_install, unlike drv_reset,
        // does not put stubs back into the table it leaves.
        DisplayDriver old_after_start = old_table;
        rec_table.drv_init = c.new_initialises ? rec_init : nullptr;
        drv_install(&rec_table);
        EXPECT_EQ(drv_current, &rec_table);
        EXPECT_EQ(rec.terminates, c.old_terminates ? 1 : 0);
        EXPECT_EQ(rec.inits, c.new_initialises ? 2 : 1);
        EXPECT_TRUE(ops_equal(old_table, old_after_start)) << "the old table is left as it was";
        // rec_fill writes through drv_current, so filled entries in rec_table also prove that the
        // pointer was switched before drv_init ran. Without a drv_init the stubs stay and the
        // start remains lazy.
        EXPECT_EQ(ops_equal(rec_table, stubs), !c.new_initialises);
    }
}

// The first reading is the starting point and the rest are taken in the loop. With n = 2 from 100
// the target is 102, so 100 and 101 go on and 102 ends it. From 65532 with n = 5 the delay ends at
// 2, which fits 65532 + 5 - 65535; a 16-bit sum would give 1 and stop one reading early.
TEST(DriverDelay, StopsAtTheTargetOrWhenTheCounterStepsBack)
{
    struct Case {
        const char *what;
        std::uint16_t n;
        std::vector<std::uint16_t> readings;
        std::uint16_t result;
    };
    const Case cases[] = {
        {"n = 0: one reading in the loop", 0, {500, 500}, 500},
        {"n = 2 reached exactly", 2, {100, 100, 101, 102}, 102},
        {"n = 2 overshot", 2, {100, 101, 105}, 105},
        {"counter steps back", 50, {1000, 1010, 1003}, 1003},
        {"counter wraps before a target below the modulus", 4, {65530, 65533, 1}, 1},
        {"target past the modulus: runs across the wrap", 5, {65532, 65534, 0, 1, 2}, 2},
        {"target past the modulus: steps back", 10, {65530, 65533, 65531}, 65531},
        {"target past the modulus: step back across the wrap", 30, {65530, 3, 65534}, 65534},
        {"n = 65535 ends when the counter wraps", 65535, {0, 30000, 65534, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh_stubs();
        rec.ticks = c.readings.data();
        rec.tick_count = static_cast<int>(c.readings.size());
        // Runs rec_init at once, so drv_delay meets rec_ticks directly and not a starter stub.
        drv_install(&rec_table);
        EXPECT_EQ(drv_delay(c.n), c.result);
        // Reading too often aborts in rec_ticks; this check catches a delay that stops too soon.
        EXPECT_EQ(rec.tick_reads, rec.tick_count) << "every scripted reading and no more";
    }
}

TEST(DriverDelay, WaitsOnTheEmulatedClock)
{
    display_reset();
    // Each reading moves the emulated clock on by one hundredth, so the loop itself makes time
    // pass: readings 0, 1, 2 end a delay of 2.
    headless_set_time(10, 0, 0, 0);
    EXPECT_EQ(drv_delay(2), 2);
    // Set back so that the second delay also counts from 0 and its result equals n.
    headless_set_time(10, 0, 0, 0);
    EXPECT_EQ(drv_delay(250), 250);
}
