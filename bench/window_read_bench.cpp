// The two ways a repaint can reach the bytes it shows of a file larger than
// memory, side by side from the file cache: reading the largest span a
// picture may show (width 272, rows aligned to a grid of 2: 961 rows) with
// one positioned read, against touching the same span through a read-only
// mapping of the whole file. The viewer reads: the mapping saves a microsecond
// or two of a repaint once its pages are in place, but a file shortened
// under it would end the program with SIGBUS, and a read costs the same on
// every system and for every kind of file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"

namespace {

constexpr int64_t kSize = int64_t{64} << 30;
constexpr int64_t kSpan = 961 * 272;

const std::string& SpanFile() {
    static const std::string path = [] {
        const std::string p = std::string(P_tmpdir) + "/vexelor-bench-window.bin";
        const int fd = open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        std::vector<uint8_t> bytes(1 << 20, 0x5A);
        for (int64_t at : {int64_t{0}, kSize / 2, kSize - (1 << 20)})
            if (pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) < 0) std::perror("pwrite");
        if (ftruncate(fd, kSize) != 0) std::perror("ftruncate");
        close(fd);
        return p;
    }();
    return path;
}

void BM_WindowByRead(benchmark::State& state) {
    int64_t size = 0;
    const int fd = OpenForReading(SpanFile(), &size);
    std::vector<uint8_t> window(kSpan);
    int64_t at = 0;
    for (auto _ : state) {
        ReadAt(fd, kSize / 2 + at, window.data(), kSpan);
        benchmark::DoNotOptimize(window.data());
        at = (at + 4096) % (1 << 19);
    }
    CloseFile(fd);
}
BENCHMARK(BM_WindowByRead)->Unit(benchmark::kMicrosecond);

void BM_WindowByMapping(benchmark::State& state) {
    const int fd = open(SpanFile().c_str(), O_RDONLY);
    auto* map = static_cast<const uint8_t*>(mmap(nullptr, kSize, PROT_READ, MAP_SHARED, fd, 0));
    std::vector<uint8_t> window(kSpan);
    int64_t at = 0;
    for (auto _ : state) {
        // The painter reads each byte once; a copy is the fairest stand-in.
        std::memcpy(window.data(), map + kSize / 2 + at, kSpan);
        benchmark::DoNotOptimize(window.data());
        at = (at + 4096) % (1 << 19);
    }
    munmap(const_cast<uint8_t*>(map), kSize);
    close(fd);
}
BENCHMARK(BM_WindowByMapping)->Unit(benchmark::kMicrosecond);

}  // namespace
