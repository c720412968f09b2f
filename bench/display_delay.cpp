// drv_delay against the real clock: five two-tick waits in a row, with the
// share of a core they cost over their wall time.
#include <benchmark/benchmark.h>

#include <ctime>

#include "display/driver.h"
#include "platform/pc/pc.h"

namespace {

double seconds(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_FiveDelaysOfTwoTicks(benchmark::State &state)
{
    pc_power_on(PcAdapter::VGA);
    pc_attach_front_end(nullptr);  // function 2Ch answers from the local clock
    drv_current = &default_driver;
    drv_reset();
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        double wall0 = seconds(CLOCK_MONOTONIC), cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
        for (int i = 0; i < 5; ++i)
            benchmark::DoNotOptimize(drv_delay(2));
        cpu += seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        wall += seconds(CLOCK_MONOTONIC) - wall0;
    }
    state.counters["cpu_share_pct"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
    state.counters["wall_ms_per_5"] = 1000.0 * wall / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FiveDelaysOfTwoTicks)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
