// The emulated PC's clock waits, as the terminal front end's idle hook gets
// them: a reading that repeats its hundredth sleeps until the next one, in
// the front end when it has the hook.
#include <gtest/gtest.h>

#include <vector>

#include <unistd.h>

#include "platform/pc/pc.h"

namespace {

int hundredths(const PcRegs &r) { return ((r.h.ch * 60 + r.h.cl) * 60 + r.h.dh) * 100 + r.h.dl; }

int read_clock()
{
    PcRegs r{};
    r.h.ah = 0x2C;
    pc_int86(0x21, &r, &r);
    return hundredths(r);
}

std::vector<int> idle_calls;
void record_idle(int timeout_us)
{
    idle_calls.push_back(timeout_us);
    usleep(static_cast<useconds_t>(timeout_us));
}

// Each hundredth comes at most twice (the first repeat at once, so a delay
// counts from the tick it starts in), and none is skipped for want of a read:
// neither a busy loop nor an oversleep.
TEST(PcClock, RepeatedReadingsSleepToTheNextHundredth)
{
    pc_power_on(PcAdapter::VGA);
    pc_attach_front_end(nullptr);
    std::vector<int> readings;
    for (int i = 0; i < 60; ++i)
        readings.push_back(read_clock());
    int repeats = 0, skips = 0;
    for (std::size_t i = 1; i < readings.size(); ++i) {
        int step = (readings[i] - readings[i - 1] + 8640000) % 8640000;
        if (step == 0)
            ++repeats;
        else if (step > 1)
            ++skips;
        if (i >= 2) {
            EXPECT_FALSE(readings[i] == readings[i - 1] && readings[i] == readings[i - 2]) << "reading " << i;
        }
    }
    EXPECT_GE(repeats, 20);
    EXPECT_LE(skips, 5) << "a loaded machine may skip a few, never most";
}

TEST(PcClock, TheFrontEndSleepsWhenItCan)
{
    pc_power_on(PcAdapter::VGA);
    PcFrontEnd with_idle{};
    with_idle.idle = record_idle;
    idle_calls.clear();
    pc_attach_front_end(&with_idle);
    for (int i = 0; i < 9; ++i)
        read_clock();
    pc_attach_front_end(nullptr);
    ASSERT_FALSE(idle_calls.empty());
    for (int us : idle_calls) {
        EXPECT_GT(us, 0);
        EXPECT_LE(us, 10000) << "never past the next hundredth";
    }
}

}  // namespace
