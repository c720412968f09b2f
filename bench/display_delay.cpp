// drv_delay against the real clock: five two-tick waits in a row, and the
// four two-tick steps of the exploding frame that the include scan shows for
// every file, with the share of a core they cost and how often the process
// wakes over their wall time.
#include <benchmark/benchmark.h>

#include <ctime>

#include <sys/resource.h>

#include "display/driver.h"
#include "platform/pc/pc.h"

namespace {

double seconds(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Context switches so far: each is a time the process slept (or was preempted).
double wake_ups()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_nvcsw + u.ru_nivcsw);
}

// Runs waits() once an iteration and reports CPU share, wake-ups a second
// and milliseconds an iteration.
template <typename Waits> void measure(benchmark::State &state, Waits waits)
{
    pc_power_on(PcAdapter::VGA);
    pc_attach_front_end(nullptr);  // function 2Ch answers from the local clock
    drv_current = &default_driver;
    drv_reset();
    double wall = 0, cpu = 0, woken = 0;
    for (auto _ : state) {
        double wall0 = seconds(CLOCK_MONOTONIC), cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID), woken0 = wake_ups();
        waits();
        woken += wake_ups() - woken0;
        cpu += seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        wall += seconds(CLOCK_MONOTONIC) - wall0;
    }
    state.counters["cpu_share_pct"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
    state.counters["wake_ups_per_s"] = wall > 0 ? woken / wall : 0.0;
    state.counters["wall_ms"] = 1000.0 * wall / static_cast<double>(state.iterations());
}

void BM_FiveDelaysOfTwoTicks(benchmark::State &state)
{
    measure(state, [] {
        for (int i = 0; i < 5; ++i)
            benchmark::DoNotOptimize(drv_delay(2));
    });
}
BENCHMARK(BM_FiveDelaysOfTwoTicks)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One file of the include scan: the status box's frame grows in four steps
// two ticks apart.
void BM_ScanStatusBoxOfOneFile(benchmark::State &state)
{
    measure(state, [] {
        for (int step = 0; step < 4; ++step)
            benchmark::DoNotOptimize(drv_delay(2));
    });
}
BENCHMARK(BM_ScanStatusBoxOfOneFile)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace
