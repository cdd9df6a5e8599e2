// Scans a file for bitmaps the way the viewer does and prints what it found:
// the corpus test's driver. Prints one line per region: the first region, then
// those "next bitmap" visits from there on: start, length, width, score.
// With --slices it prints every slice's score and width instead.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "viewer/bitmap_regions.h"
#include "viewer/bitmap_score.h"

namespace {

// The span read and scored at a time: a multiple of the slice.
constexpr size_t kSpanBytes = size_t{8} << 20;

// Reads up to count bytes at position; 0 at the end or on an error.
size_t ReadAt(FILE* file, int64_t position, uint8_t* into, size_t count) {
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) return 0;
    return std::fread(into, 1, count, file);
}

}  // namespace

int main(int argc, char** argv) {
    const bool slices = argc == 3 && std::strcmp(argv[1], "--slices") == 0;
    if (argc != 2 && !slices) {
        std::fprintf(stderr, "usage: scan_regions [--slices] FILE\n");
        return 2;
    }
    FILE* file = std::fopen(argv[argc - 1], "rb");
    if (!file) {
        std::perror(argv[argc - 1]);
        return 2;
    }
    std::vector<uint8_t> span(kSpanBytes);
    std::vector<WidthScore> scores;
    int64_t position = 0;
    for (;;) {
        const size_t got = ReadAt(file, position, span.data(), span.size());
        if (got == 0) break;
        ScoreSpan(span.data(), got, position, kScoreSliceBytes, scores);
        position += static_cast<int64_t>(got);
    }
    if (slices) {
        for (size_t k = 0; k < scores.size(); ++k)
            std::printf("%" PRId64 " %d %.3f\n", static_cast<int64_t>(k) * kScoreSliceBytes, scores[k].width,
                        scores[k].score);
        return 0;
    }
    std::vector<BitmapRegion> regions = FindRegions(scores, kScoreSliceBytes, position);
    const ReadBytesAt read = [&](int64_t at, uint8_t* into, size_t count) { return ReadAt(file, at, into, count); };
    RefineStarts(regions, kScoreSliceBytes, read);
    SplitAtGlyphHeights(regions, read);
    for (const BitmapRegion* r = regions.empty() ? nullptr : &regions[0]; r;
         r = NextRegion(regions, r->start))
        std::printf("%" PRId64 " %" PRId64 " %d %.3f\n", r->start, r->length, r->width, r->score);
    std::fclose(file);
    return 0;
}
