// The Unix dependency closure on generated directories of 2,000 to 32,000
// files: sources, local headers in chains, headers under two -I directories
// in chains and diamonds. Each run builds the closure, walks every
// candidate's list and frees it. BM_CcMM times cc -MM on the same sources
// once, so that the report holds both side by side.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "generator/unix/unix_deps.h"

namespace {

constexpr const char *OPTIONS = "-c -O2 -Wall -Iinclude -Iinclude/sub -iquote q";

struct Tree {
    std::string dir;
    std::vector<std::string> candidates;  // the .c and .h files of the top directory
    std::vector<std::string> sources;
};

std::map<long, Tree> g_trees;

void put(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::string code(long seed)
{
    std::string text;
    for (int i = 0; i < 30; ++i) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "static int f_%ld_%d(int a) { /* not an #include \"x.h\" */ return a * %d + 'x'; }\n", seed, i,
                      i);
        text += line;
    }
    return text;
}

// sources/2 sources, files/8 local headers in chains of 8, files/4 headers
// in include/ in chains of 4, files/8 in include/sub: headers 2k and 2k+1
// of include/ both include sub header k, so a local header including both
// makes a diamond.
const Tree &tree(long files)
{
    auto found = g_trees.find(files);
    if (found != g_trees.end())
        return found->second;
    Tree t;
    char pattern[] = "/tmp/braxol_bench_deps_XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        std::abort();
    t.dir = pattern;
    long sources = files / 2, locals = files / 8, headers = files / 4, subs = files - sources - locals - headers;
    mkdir((t.dir + "/include").c_str(), 0755);
    mkdir((t.dir + "/include/sub").c_str(), 0755);
    mkdir((t.dir + "/q").c_str(), 0755);
    char name[64];
    for (long i = 0; i < sources; ++i) {
        std::snprintf(name, sizeof name, "s%05ld.c", i);
        char text[200];
        std::snprintf(text, sizeof text, "#include <stdio.h>\n#include \"l%05ld.h\"\n  # include <h%05ld.h>\n",
                      i % locals, (i * 7) % headers);
        put(t.dir + "/" + name, text + code(i) + "int main_" + std::to_string(i) + "(void) { return 0; }\n");
        t.candidates.push_back(name);
        t.sources.push_back(name);
    }
    for (long j = 0; j < locals; ++j) {
        std::snprintf(name, sizeof name, "l%05ld.h", j);
        std::string text = "#ifndef L" + std::to_string(j) + "\n#define L" + std::to_string(j) + "\n";
        char line[120];
        if (j % 8 != 7 && j + 1 < locals) {
            std::snprintf(line, sizeof line, "#include \"l%05ld.h\"\n", j + 1);
            text += line;
        }
        std::snprintf(line, sizeof line, "#include <h%05ld.h>\n#include <h%05ld.h>\n", (2 * j) % headers,
                      (2 * j + 1) % headers);
        put(t.dir + "/" + name, text + line + code(j) + "#endif\n");
        t.candidates.push_back(name);
    }
    for (long k = 0; k < headers; ++k) {
        std::string text = "#pragma once\n";
        char line[120];
        if (k % 4 != 3 && k + 1 < headers) {
            std::snprintf(line, sizeof line, "#include \"h%05ld.h\"\n", k + 1);
            text += line;
        }
        std::snprintf(line, sizeof line, "#include <d%05ld.h>\n", (k / 2) % subs);
        std::snprintf(name, sizeof name, "/include/h%05ld.h", k);
        put(t.dir + name, text + line + code(k));
    }
    for (long m = 0; m < subs; ++m) {
        std::snprintf(name, sizeof name, "/include/sub/d%05ld.h", m);
        put(t.dir + name, "#pragma once\n" + code(m));
    }
    std::sort(t.candidates.begin(), t.candidates.end());
    return g_trees[files] = t;
}

void remove_trees()
{
    for (auto &entry : g_trees)
        nftw(
            entry.second.dir.c_str(),
            [](const char *path, const struct stat *, int, struct FTW *) { return std::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
}

struct Remover {
    ~Remover() { remove_trees(); }
} g_remover;

void count_path(const char *, void *data) { ++*static_cast<long *>(data); }

// Seconds of the last closure of each size, for BM_CcMM's ratio.
std::map<long, double> g_closure_seconds;

void BM_UnixDeps(benchmark::State &state)
{
    long files = state.range(0);
    const Tree &t = tree(files);
    std::vector<const char *> names;
    for (const std::string &n : t.candidates)
        names.push_back(n.c_str());
    char old[4096];
    if (getcwd(old, sizeof old) == nullptr || chdir(t.dir.c_str()) != 0)
        std::abort();
    long listed = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        UnixDepsFailure failure;
        UnixDeps *deps = unix_deps_build(names.data(), names.size(), OPTIONS, &failure);
        if (deps == nullptr) {
            state.SkipWithError("the closure failed");
            break;
        }
        listed = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            unix_deps_each(deps, i, count_path, &listed);
            benchmark::DoNotOptimize(unix_deps_asked(deps, i));
        }
        unix_deps_free(deps);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (chdir(old) != 0)
        std::abort();
    g_closure_seconds[files] = seconds;
    state.counters["per_file"] = benchmark::Counter(
        static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_UnixDeps)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

// cc -MM with the same options on every source of the directory, in batches
// of 200 sources an invocation; one iteration. ratio: cc's time over the
// closure's last time on the same directory.
void BM_CcMM(benchmark::State &state)
{
    long files = state.range(0);
    const Tree &t = tree(files);
    if (std::system("cc --version >/dev/null 2>&1") != 0) {
        state.SkipWithError("cc is not installed");
        return;
    }
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < t.sources.size(); i += 200) {
        std::string command = "cd " + t.dir + " && cc -MM " + OPTIONS;
        for (std::size_t j = i; j < std::min(i + 200, t.sources.size()); ++j)
            command += " " + t.sources[j];
        commands.push_back(command + " >/dev/null");
    }
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const std::string &command : commands)
            if (std::system(command.c_str()) != 0) {
                state.SkipWithError("cc -MM failed");
                return;
            }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["per_file"] = benchmark::Counter(
        static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (g_closure_seconds.count(files) != 0 && g_closure_seconds[files] > 0)
        state.counters["ratio"] = seconds / g_closure_seconds[files];
}
BENCHMARK(BM_CcMM)->Arg(2000)->Arg(8000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
