// The bitmap score of 64 MiB, span by span as the map scores a file, against
// a plain copy of the same bytes in memory and a plain read of them from a
// file in the cache: the score must keep up with 500 MB/s on one core. The search
// for pictures' headers that runs beside it is measured on the same bytes.
//
// Contents: random bytes (as compressed data), this program's own machine
// code and data repeated (an executable), and a font (every slice a picture,
// the slowest case).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/font_fixture.h"
#include "viewer/bitmap_score.h"
#include "viewer/picture_headers.h"

namespace {

constexpr size_t kTotal = size_t{64} << 20;
// The span scored at a time, as a reader of the file would hand it over.
constexpr size_t kSpan = size_t{8} << 20;

enum Contents { kRandom, kExecutable, kFont };

// 64 MiB of one kind of contents.
const std::vector<uint8_t>& Bytes(Contents contents) {
    static std::vector<uint8_t> made[3];
    std::vector<uint8_t>& bytes = made[contents];
    if (!bytes.empty()) return bytes;
    std::vector<uint8_t> unit;
    if (contents == kRandom) {
        std::mt19937 random(1);
        unit.resize(kTotal);
        for (auto& b : unit) b = static_cast<uint8_t>(random());
    } else if (contents == kExecutable) {
        FILE* self = std::fopen("/proc/self/exe", "rb");
        for (int c; self && (c = std::fgetc(self)) != EOF;) unit.push_back(static_cast<uint8_t>(c));
        if (self) std::fclose(self);
    } else {
        unit = MakeFont(1, 4096, 7);
    }
    if (unit.empty()) unit.push_back(0);
    while (bytes.size() < kTotal) bytes.insert(bytes.end(), unit.begin(), unit.begin() + std::min(unit.size(), kTotal - bytes.size()));
    return bytes;
}

void BM_ScoreInMemory(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Bytes(static_cast<Contents>(state.range(0)));
    std::vector<WidthScore> scores;
    for (auto _ : state) {
        scores.clear();
        for (size_t at = 0; at < bytes.size(); at += kSpan)
            ScoreSpan(bytes.data() + at, std::min(kSpan, bytes.size() - at), static_cast<int64_t>(at),
                      kScoreSliceBytes, scores);
        benchmark::DoNotOptimize(scores.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ScoreInMemory)->ArgName("random_code_font")->Arg(kRandom)->Arg(kExecutable)->Arg(kFont)
    ->Unit(benchmark::kMillisecond);

// The search for pictures' headers that runs beside the score, span by span.
void BM_FindPictureHeaders(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Bytes(static_cast<Contents>(state.range(0)));
    std::vector<HeaderPicture> found;
    for (auto _ : state) {
        found.clear();
        for (size_t at = 0; at < bytes.size(); at += kSpan) {
            const size_t count = std::min(kSpan, bytes.size() - at);
            FindPictureHeaders(bytes.data() + at, std::min(count + kPictureHeaderBytes, bytes.size() - at), count,
                               static_cast<int64_t>(at), static_cast<int64_t>(bytes.size()), found);
        }
        benchmark::DoNotOptimize(found.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_FindPictureHeaders)->ArgName("random_code_font")->Arg(kRandom)->Arg(kExecutable)->Arg(kFont)
    ->Unit(benchmark::kMillisecond);

void BM_CopyInMemory(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Bytes(kExecutable);
    std::vector<uint8_t> copy(kSpan, 1);
    for (auto _ : state) {
        for (size_t at = 0; at < bytes.size(); at += kSpan) {
            std::memcpy(copy.data(), bytes.data() + at, kSpan);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CopyInMemory)->Unit(benchmark::kMillisecond);

// The 64 MiB of executable contents as a file, which stays in the cache.
std::string CachedFile() {
    // Removed again when the benchmarks end.
    struct Removed {
        std::string path;
        ~Removed() { std::remove(path.c_str()); }
    };
    static const Removed file{[] {
        const std::string p = std::string(P_tmpdir) + "/vexelor-bench-score.bin";
        const std::vector<uint8_t>& bytes = Bytes(kExecutable);
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return p;
    }()};
    return file.path;
}

// Reads the cached file span by span, scoring each span when asked to.
void ReadFile(benchmark::State& state, bool score) {
    const std::string path = CachedFile();
    std::vector<uint8_t> span(kSpan);
    std::vector<WidthScore> scores;
    for (auto _ : state) {
        scores.clear();
        FILE* f = std::fopen(path.c_str(), "rb");
        int64_t position = 0;
        for (size_t got; (got = std::fread(span.data(), 1, span.size(), f)) > 0; position += static_cast<int64_t>(got))
            if (score) ScoreSpan(span.data(), got, position, kScoreSliceBytes, scores);
        std::fclose(f);
        benchmark::DoNotOptimize(span.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}

void BM_ReadFile(benchmark::State& state) { ReadFile(state, false); }
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

void BM_ReadFileAndScore(benchmark::State& state) { ReadFile(state, true); }
BENCHMARK(BM_ReadFileAndScore)->Unit(benchmark::kMillisecond);

}  // namespace
