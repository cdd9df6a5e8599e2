// Opening files of 1 KiB, 1 GiB and 64 GiB side by side, each to its first
// picture, and the program's own memory after a 64 GiB file has been scrolled
// through from its start to its end. Built on Linux and for Windows (run it
// under Wine: tests/win/wine-run.sh build-windows/wineprefix
// build-windows/bench/benchmarks.exe --benchmark_filter=Open).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#endif

#include "app/full_viewer.h"
#include "platform/files.h"
#include "tests/support/test_backend.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("vexelor-bench-open-" + name)).string();
}

// A file of the size: random bytes up to 1 GiB (written once for the run),
// a hole beyond, as a memory dump's unwritten pages are.
const std::string& FileOf(int64_t size) {
    static std::vector<std::pair<int64_t, std::string>> made;
    for (const auto& [s, p] : made)
        if (s == size) return p;
    const std::string path = TempPath(std::to_string(size) + ".bin");
    if (FileSize(path) != size) {
        std::vector<char> chunk(1 << 20);
        std::mt19937 gen(7);
        for (char& b : chunk) b = static_cast<char>(gen());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const int64_t written = std::min<int64_t>(size, int64_t{1} << 30);
        for (int64_t done = 0; done < written; done += static_cast<int64_t>(chunk.size()))
            out.write(chunk.data(), static_cast<std::streamsize>(std::min<int64_t>(chunk.size(), written - done)));
        out.close();
        std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
    }
    made.emplace_back(size, path);
    return made.back().second;
}

// One open, through the same call a drop makes, and the repaint that shows it.
void BM_OpenFile(benchmark::State& state) {
    const int64_t size = state.range(0);
    const std::string& path = FileOf(size);
    StartTestViewer(fullViewer);
    for (auto _ : state) {
        OpenDataFile(path);
        Redraw();
    }
    EndViewer();
}
BENCHMARK(BM_OpenFile)->Arg(1024)->Arg(int64_t{1} << 30)->Arg(int64_t{64} << 30)->Unit(benchmark::kMicrosecond);

// The process's own memory that no file backs, in KiB: RssAnon on Linux,
// the private bytes on Windows.
double OwnMemoryKiB() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return static_cast<double>(counters.PrivateUsage) / 1024;
#else
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8));
    return 0;
#endif
}

// A 64 GiB file scrolled from its first row to its last in 20000 repaints at
// width 1 and then at width 8; the counter is the memory gained over the
// empty window, in MiB.
void BM_OwnMemoryAfterScrollingThrough64GiB(benchmark::State& state) {
    const int64_t size = int64_t{64} << 30;
    const std::string& path = FileOf(size);
    for (auto _ : state) {
        StartTestViewer(fullViewer);
        Redraw();
        const double empty = OwnMemoryKiB();
        OpenDataFile(path);
        for (int width : {1, 8}) {
            TkSetScrollPosition(Ctl(WidthScroll), width);
            const int64_t last = TkScrollMaximum(Ctl(RowScroll));
            for (int64_t step = 0; step <= 20000; ++step) {
                TkSetScrollPosition(Ctl(RowScroll), last / 20000 * step);
                Redraw();
            }
        }
        state.counters["MiB above empty"] = (OwnMemoryKiB() - empty) / 1024;
        EndViewer();
    }
}
BENCHMARK(BM_OwnMemoryAfterScrollingThrough64GiB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
