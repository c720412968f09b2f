// An unchanged rerun of braxol --unix on generated projects of 200 and 2,000
// sources (a quarter as many headers, each source including three of them),
// in process on the emulated PC with the real clock, so that every animation
// and every wait of the machine costs its real time. Each key is given the
// moment the program waits for one, chosen from the screen: Enter on SELECT
// ONE and on every question, Esc on anything else (the panel, the final
// message, the viewer). in_place_ms is from the start to the final message
// (the Makefile is in place then); the iteration's time runs on to the end of
// the viewer. BM_CcMM times cc -MM over the same sources, in one process
// from the shell, once.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "display/driver.h"
#include "display/frames.h"
#include "generator/formats.h"
#include "generator/run.h"
#include "platform/headless/headless.h"
#include "platform/pc/keys.h"
#include "platform/pc/pc.h"
#include "testlib/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Project {
    std::string dir;
    std::vector<std::string> sources;
};
std::map<long, Project> g_projects;

void put(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

const Project &project(long sources)
{
    auto found = g_projects.find(sources);
    if (found != g_projects.end())
        return found->second;
    Project p;
    char pattern[] = "/tmp/braxol_bench_rerun_XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        std::abort();
    p.dir = pattern;
    long headers = sources / 4;
    char name[32];
    for (long h = 0; h < headers; ++h) {
        std::snprintf(name, sizeof name, "h%04ld.h", h);
        std::string guard = "H" + std::to_string(h);
        put(p.dir + "/" + name,
            "#ifndef " + guard + "\n#define " + guard + "\nint g" + std::to_string(h) + "(int);\n#endif\n");
    }
    for (long s = 0; s < sources; ++s) {
        std::string text = "#include <stdio.h>\n";
        for (long k : {1L, 7L, 13L}) {
            std::snprintf(name, sizeof name, "h%04ld.h", (s * k + 3) % headers);
            text += std::string("#include \"") + name + "\"\n";
        }
        text += "int f" + std::to_string(s) + "(void) { return g" + std::to_string((s * 7 + 3) % headers) + "(1); }\n";
        std::snprintf(name, sizeof name, "s%04ld.c", s);
        put(p.dir + "/" + name, text);
        p.sources.push_back(name);
    }
    return g_projects[sources] = p;
}

struct Remover {
    ~Remover()
    {
        for (auto &entry : g_projects)
            nftw(
                entry.second.dir.c_str(),
                [](const char *path, const struct stat *, int, struct FTW *) { return std::remove(path); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }
} g_remover;

// The run's keys, chosen from the screen when the program waits for one.
struct Script {
    long keys;
    long questions;
    Clock::time_point start;
    double in_place;  // seconds from start to the final message
} g_script;

bool on_screen(const char *text)
{
    for (const std::string &row : headless_screen())
        if (row.find(text) != std::string::npos)
            return true;
    return false;
}

void answer(int timeout_ms)
{
    if (timeout_ms >= 0)
        return;  // a poll: no key typed ahead
    ++g_script.keys;
    if (on_screen("SELECT ONE")) {
        pc_push_key(KEY_ENTER);
    } else if (on_screen("INSTRUCTIONS FOR")) {
        ++g_script.questions;
        pc_push_key(KEY_ENTER);
    } else {
        if (g_script.in_place == 0 && on_screen("Press ESC"))
            g_script.in_place = std::chrono::duration<double>(Clock::now() - g_script.start).count();
        pc_push_key(KEY_ESC);
    }
}

// No present (nothing to show it on), the machine's own clock and sleeps.
const PcFrontEnd g_front_end = {.present = nullptr, .pump_input = answer, .get_time = nullptr, .speaker = nullptr};

// One whole run in dir; its seconds.
double run_once(const std::string &dir)
{
    machine_reset();
    pc_attach_front_end(&g_front_end);
    scr_drop_all_saved();
    const MakeFormat *unix_format = gen_find_format("unix");
    gen_reset_state(unix_format);
    char old[4096];
    if (getcwd(old, sizeof old) == nullptr || chdir(dir.c_str()) != 0)
        std::abort();
    g_script = {0, 0, Clock::now(), 0};
    gen_run(unix_format);
    double seconds = std::chrono::duration<double>(Clock::now() - g_script.start).count();
    gen_reset_state(unix_format);
    if (chdir(old) != 0)
        std::abort();
    return seconds;
}

std::map<long, double> g_rerun_in_place;

void BM_UnixRerun(benchmark::State &state)
{
    long sources = state.range(0);
    const Project &p = project(sources);
    run_once(p.dir);  // the first run, which writes the Makefile
    double in_place = 0;
    for (auto _ : state) {
        run_once(p.dir);
        in_place = g_script.in_place;
    }
    g_rerun_in_place[sources] = in_place;
    state.counters["in_place_ms"] = in_place * 1e3;
    state.counters["in_place_per_source_us"] = in_place * 1e6 / static_cast<double>(sources);
    state.counters["keys"] = static_cast<double>(g_script.keys);
    state.counters["questions"] = static_cast<double>(g_script.questions);
}
BENCHMARK(BM_UnixRerun)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// cc -MM over the same sources, one cc for all of them; ratio: the rerun's
// time to the Makefile in place over cc's.
void BM_CcMM(benchmark::State &state)
{
    long sources = state.range(0);
    const Project &p = project(sources);
    if (std::system("cc --version >/dev/null 2>&1") != 0) {
        state.SkipWithError("cc is not installed");
        return;
    }
    std::string command = "cd " + p.dir + " && cc -MM";
    for (const std::string &s : p.sources)
        command += " " + s;
    command += " >/dev/null";
    double seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cc -MM failed");
            return;
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["cc_ms"] = seconds * 1e3;
    state.counters["per_source_us"] = seconds * 1e6 / static_cast<double>(sources);
    if (g_rerun_in_place.contains(sources))
        state.counters["rerun_over_cc"] = g_rerun_in_place[sources] / seconds;
}
BENCHMARK(BM_CcMM)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
