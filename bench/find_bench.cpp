// Finding bitmaps: the map of a 1 GiB file from opening to the last row
// scored (it must be complete within 3 s), and one press of "Next bitmap"
// once the map is complete (within 50 ms), through the viewer's own handler.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>
#include <zlib.h>

#include "app/full_viewer.h"
#include "platform/files.h"
#include "tests/support/font_fixture.h"
#include "tests/support/test_backend.h"
#include "viewer/file_data.h"
#include "viewer/file_scan.h"
#include "viewer/redraw.h"
#include "viewer/view_limits.h"
#include "viewer/viewer.h"

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;
constexpr size_t kBlock = size_t{16} << 20;

enum Contents { kRandom, kExecutable };

// A file of the size made of one block repeated (it stays in the file cache
// once written), removed again when the benchmarks end.
struct TempFile {
    std::string path;
    TempFile(const std::string& name, int64_t size, const std::vector<uint8_t>& block) {
        path = std::string(P_tmpdir) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        for (int64_t at = 0; f && at < size; at += static_cast<int64_t>(block.size()))
            std::fwrite(block.data(), 1, static_cast<size_t>(std::min<int64_t>(size - at, block.size())), f);
        if (f) std::fclose(f);
    }
    ~TempFile() { std::remove(path.c_str()); }
};

std::vector<uint8_t> Block(Contents contents) {
    std::vector<uint8_t> block;
    if (contents == kRandom) {
        std::mt19937 random(1);
        block.resize(kBlock);
        for (auto& b : block) b = static_cast<uint8_t>(random());
        return block;
    }
    FILE* self = std::fopen("/proc/self/exe", "rb");
    for (int c; self && (c = std::fgetc(self)) != EOF;) block.push_back(static_cast<uint8_t>(c));
    if (self) std::fclose(self);
    if (block.empty()) block.push_back(0);
    return block;
}

const std::string& GiBFile(Contents contents) {
    static const TempFile random("vexelor-bench-map-random.bin", kGiB, Block(kRandom));
    static const TempFile executable("vexelor-bench-map-code.bin", kGiB, Block(kExecutable));
    return contents == kRandom ? random.path : executable.path;
}

// One map of the file, timed from the open to the last map row: the scan's
// own thread, polled here. Returns the regions found.
size_t TimeMap(benchmark::State& state, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    int64_t size = 0;
    FileData* data = FileData::OfHandle(OpenForReading(path, &size));
    FileScan scan;
    ScanFindings found;
    scan.Start(data, size, kMapRows, nullptr);
    while (!found.complete) {
        if (!scan.Take(found)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    scan.Stop();
    delete data;
    return found.regions.size();
}

void BM_MapOfOneGiB(benchmark::State& state) {
    const std::string& path = GiBFile(static_cast<Contents>(state.range(0)));
    for (auto _ : state) TimeMap(state, path);
    state.SetBytesProcessed(state.iterations() * kGiB);
}
BENCHMARK(BM_MapOfOneGiB)->ArgName("random_code")->Arg(kRandom)->Arg(kExecutable)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3);

// The worst case of the regions' rules: a 32 MiB file whose every 4 KiB
// holds a font of 2 KiB among random bytes (some 7700 regions, each judged).
void BM_MapOfDenseFile(benchmark::State& state) {
    static const TempFile file("vexelor-bench-dense.bin", 32 << 20, [] {
        std::vector<uint8_t> block = Block(kRandom);
        for (size_t at = 0; at + 4096 <= block.size(); at += 4096) {
            const std::vector<uint8_t> font = MakeFont(1, 128, static_cast<uint32_t>(at / 4096 % 16), 16);
            std::memcpy(block.data() + at, font.data(), font.size());
        }
        return block;
    }());
    for (auto _ : state) state.counters["regions"] = static_cast<double>(TimeMap(state, file.path));
}
BENCHMARK(BM_MapOfDenseFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Compressed data whose regular input draws stripes that score: 256 MiB of
// random bytes with a gzip member of a table of offsets (some 120 KB, its
// input 240 KB) every 4 MiB. The finder decodes each stream its stripes'
// regions meet, and keeps them out: no region.
void BM_MapOfGzipStripes(benchmark::State& state) {
    static const TempFile file("vexelor-bench-gzip.bin", 256 << 20, [] {
        std::vector<uint8_t> table;
        for (uint32_t k = 0; k < 60000; ++k) {
            const uint32_t v = 0x10000 + 64 * k;
            table.insert(table.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        }
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        std::vector<uint8_t> member(deflateBound(&z, static_cast<uLong>(table.size())) + 64);
        z.next_in = table.data();
        z.avail_in = static_cast<uInt>(table.size());
        z.next_out = member.data();
        z.avail_out = static_cast<uInt>(member.size());
        deflate(&z, Z_FINISH);
        member.resize(z.total_out);
        deflateEnd(&z);
        std::vector<uint8_t> block = Block(kRandom);
        for (size_t at = 1 << 20; at + member.size() <= block.size(); at += 4 << 20)
            std::memcpy(block.data() + at, member.data(), member.size());
        return block;
    }());
    for (auto _ : state) state.counters["regions"] = static_cast<double>(TimeMap(state, file.path));
    state.SetBytesProcessed(state.iterations() * (int64_t{256} << 20));
}
BENCHMARK(BM_MapOfGzipStripes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A memory dump of 64 GiB as a system keeps one: a hole but for 1 MiB of
// random bytes at the start of every 4 GiB. The holes are not read.
void BM_MapOfSparseDump(benchmark::State& state) {
    struct SparseFile {
        std::string path = std::string(P_tmpdir) + "/vexelor-bench-sparse.bin";
        SparseFile() {
            std::vector<uint8_t> block = Block(kRandom);
            block.resize(1 << 20);
            FILE* f = std::fopen(path.c_str(), "wb");
            for (int64_t at = 0; f && at < 64 * kGiB; at += 4 * kGiB) {
                fseeko(f, static_cast<off_t>(at), SEEK_SET);
                std::fwrite(block.data(), 1, block.size(), f);
            }
            if (f) std::fclose(f);
            if (truncate(path.c_str(), static_cast<off_t>(64 * kGiB)) != 0) std::remove(path.c_str());
        }
        ~SparseFile() { std::remove(path.c_str()); }
    };
    static const SparseFile file;
    for (auto _ : state) TimeMap(state, file.path);
    state.SetBytesProcessed(state.iterations() * 64 * kGiB);
}
BENCHMARK(BM_MapOfSparseDump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// A 256 MiB file of random bytes with a font every 256 KiB (1024 regions):
// F3 from the start to each in turn, back to the start after the last.
void BM_NextBitmap(benchmark::State& state) {
    static const TempFile file("vexelor-bench-fonts.bin", 256 << 20, [] {
        std::vector<uint8_t> block = Block(kRandom);
        const std::vector<uint8_t> font = MakeFont(2, 256, 3);
        for (size_t at = 100000; at + font.size() < block.size(); at += 256 << 10)
            std::memcpy(block.data() + at, font.data(), font.size());
        return block;
    }());
    StartTestViewer(fullViewer, file.path);
    while (!FileFindings().complete) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        TakeScanFindings();
    }
    state.counters["regions"] = static_cast<double>(FileFindings().regions.size());
    for (auto _ : state) {
        const int64_t before = Displacement();
        OnNextBitmap();
        if (Displacement() == before) {
            state.PauseTiming();
            TkSetScrollPosition(Ctl(RowScroll), 0);
            TkSetSpinValue(Ctl(OffsetSpin), 0);
            state.ResumeTiming();
        }
    }
    EndViewer();
}
BENCHMARK(BM_NextBitmap)->Unit(benchmark::kMicrosecond);

}  // namespace
