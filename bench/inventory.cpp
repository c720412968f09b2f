// The inventory and the include scan without screens, on generated trees of
// .c and .h files (2 to 30 KB, LF or CR LF), against a plain read loop.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "generator/dir_search.h"
#include "generator/dos/include_scan.h"
#include "generator/dos/makefile_dos.h"
#include "generator/file_list.h"
#include "generator/run.h"
#include "generator/state.h"
#include "platform/headless/headless.h"
#include "testlib/machine.h"

namespace {

struct Tree {
    std::string dir;
    long files = 0;
    long bytes = 0;
};

std::map<std::pair<int, bool>, Tree> g_trees;

void remove_trees()
{
    for (auto &entry : g_trees)
        nftw(
            entry.second.dir.c_str(),
            [](const char *path, const struct stat *, int, struct FTW *) { return std::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
}

std::string file_text(std::mt19937 &rng, long headers, bool source, bool crlf)
{
    const char *eol = crlf ? "\r\n" : "\n";
    std::uniform_int_distribution<long> size(2048, 30 * 1024);
    std::uniform_int_distribution<long> header(1, headers);
    long target = size(rng);
    std::string text = "/* generated for the inventory benchmark */";
    text += eol;
    text += std::string("#include <stdio.h>") + eol + "#include <stdlib.h>" + eol;
    if (source) {
        for (int i = 0; i < 6; ++i) {
            char line[40];
            std::snprintf(line, sizeof line, "#include \"h%05ld.h\"", header(rng));
            text += line;
            text += eol;
        }
    }
    static const char *const body[] = {
        "static int counter_%d = 0;",
        "int function_%d(int a, int b) { return a * b + counter_%d; }",
        "    /* a comment that mentions include but is not a directive */",
        "#define VALUE_%d (%d * 2)",
        "    if (x > 10 && y < 20) { printf(\"%%d\\n\", x); }",
    };
    int n = 0;
    while (static_cast<long>(text.size()) < target) {
        char line[120];
        // Each line of body takes two ints at most.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(line, sizeof line, body[n % 5], n, n);
#pragma GCC diagnostic pop
        text += line;
        text += eol;
        ++n;
    }
    text.resize(static_cast<std::size_t>(target));
    text += eol;
    return text;
}

// scale 1: 1,000 .c and 1,000 .h files; scale 10: ten times as many.
const Tree &tree(int scale, bool crlf)
{
    auto key = std::make_pair(scale, crlf);
    auto it = g_trees.find(key);
    if (it != g_trees.end())
        return it->second;
    if (g_trees.empty())
        std::atexit(remove_trees);
    char pattern[] = "/tmp/braxol_bench_XXXXXX";
    Tree t;
    t.dir = mkdtemp(pattern);
    std::mt19937 rng(42u + static_cast<unsigned>(scale) * 2u + (crlf ? 1u : 0u));
    const long per_kind = 1000L * scale;
    for (long i = 1; i <= per_kind; ++i) {
        for (bool source : {false, true}) {
            // Headers (h*) sort before sources (s*), so every file is scanned
            // before any include can take it out of the inventory.
            char name[32];
            std::snprintf(name, sizeof name, "%s%05ld.%s", source ? "s" : "h", i, source ? "c" : "h");
            std::string text = file_text(rng, per_kind, source, crlf);
            std::string path = t.dir + "/" + name;
            FILE *f = std::fopen(path.c_str(), "wb");
            if (f == nullptr)
                std::abort();
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
            t.files += 1;
            t.bytes += static_cast<long>(text.size());
        }
    }
    return g_trees.emplace(key, t).first->second;
}

void report(benchmark::State &state, const Tree &t)
{
    state.SetBytesProcessed(state.iterations() * t.bytes);
    state.counters["files"] = static_cast<double>(t.files);
    state.counters["time_per_file"] = benchmark::Counter(
        static_cast<double>(t.files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_InventoryAndScan(benchmark::State &state)
{
    const Tree &t = tree(static_cast<int>(state.range(0)), state.range(1) != 0);
    char old[4096];
    if (getcwd(old, sizeof old) == nullptr || chdir(t.dir.c_str()) != 0)
        std::abort();
    machine_reset();  // the scan shows each file in a status pop-up
    for (auto _ : state) {
        gen_reset_state(&gen_dos_format);
        run_state.inventory = gen_build_inventory(&gen_dos_format);
        for (FileNode *p = run_state.inventory; p != nullptr;)
            p = gen_scan_file(p);
        benchmark::DoNotOptimize(run_state.inventory);
    }
    gen_reset_state(&gen_dos_format);
    if (chdir(old) != 0)
        std::abort();
    report(state, t);
}

// The reference: read each file of the directory once, as a plain C loop would.
void BM_PlainReadLoop(benchmark::State &state)
{
    const Tree &t = tree(static_cast<int>(state.range(0)), state.range(1) != 0);
    static char buffer[65536];
    for (auto _ : state) {
        DIR *dir = opendir(t.dir.c_str());
        long sum = 0;
        while (dirent *d = readdir(dir)) {
            if (d->d_name[0] == '.')
                continue;
            int fd = openat(dirfd(dir), d->d_name, O_RDONLY);
            if (fd < 0)
                continue;
            sum += read(fd, buffer, sizeof buffer);
            close(fd);
        }
        closedir(dir);
        benchmark::DoNotOptimize(sum);
    }
    report(state, t);
}

}  // namespace

// Arguments: scale (1 or 10 times the files and bytes), line ends (0 LF, 1 CR LF).
BENCHMARK(BM_PlainReadLoop)->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryAndScan)->ArgsProduct({{1, 10}, {0, 1}})->Unit(benchmark::kMillisecond);
