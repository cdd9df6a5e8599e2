// Reading a large file in pieces, with the progress asked between them,
// against reading it in one request (BM_ReadIntoTouchedBuffer in
// redraw_bench.cpp), both into memory that is already touched, so that only
// the cost of the pieces shows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/read_in_pieces.h"

namespace {

void BM_ReadInPiecesTouchedBuffer(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const std::string path = std::string(P_tmpdir) + "/vexelor-bench-pieces.bin";
    if (FileSize(path) != static_cast<int64_t>(size)) {
        std::vector<uint8_t> chunk(1 << 20);
        std::mt19937 gen(7);
        for (auto& b : chunk) b = static_cast<uint8_t>(gen());
        FILE* f = std::fopen(path.c_str(), "wb");
        for (size_t done = 0; done < size; done += chunk.size()) std::fwrite(chunk.data(), 1, chunk.size(), f);
        std::fclose(f);
    }
    std::vector<uint8_t> buffer(size, 1);
    int64_t reports = 0;
    for (auto _ : state) {
        int64_t got = 0;
        const int handle = OpenForReading(path, &got);
        ReadInPieces(handle, buffer.data(), got, [&](int64_t, int64_t) { return ++reports > 0; });
        CloseFile(handle);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadInPiecesTouchedBuffer)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
