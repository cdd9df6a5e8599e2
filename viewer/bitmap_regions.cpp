// The regions of a file that score as bitmaps, and the moves between them.
#include "viewer/bitmap_regions.h"

#include <algorithm>
#include <map>

namespace {

// The window scored while looking for a region's first row, and its step: a
// window of 256 bytes still holds a dozen glyphs' rows at width 1.
constexpr size_t kRefineWindow = 256;
constexpr size_t kRefineStep = 32;

// The width of most weight among slices [first, last]: each slice's score
// counts for its best width.
int RegionWidth(const std::vector<WidthScore>& slices, size_t first, size_t last) {
    std::map<int, float> weight;
    for (size_t k = first; k <= last; ++k)
        if (slices[k].score >= kBitmapThreshold) weight[slices[k].width] += slices[k].score;
    int width = 0;
    float most = -1.0f;
    for (const auto& [w, sum] : weight)
        if (sum > most) most = sum, width = w;
    return width;
}

// Whether slice k is high enough to make or continue a region.
bool IsHigh(const std::vector<WidthScore>& slices, size_t k) {
    return k < slices.size() && slices[k].score >= kBitmapThreshold;
}

// Whether slice k said nothing: too few bytes outside runs of one value, such
// as blank glyphs inside a font.
bool IsEmpty(const std::vector<WidthScore>& slices, size_t k) {
    return k < slices.size() && slices[k].width == 0;
}

}  // namespace

std::vector<BitmapRegion> FindRegions(const std::vector<WidthScore>& slices, int64_t sliceBytes,
                                      int64_t fileSize) {
    std::vector<BitmapRegion> regions;
    size_t k = 0;
    while (k < slices.size()) {
        if (!IsHigh(slices, k)) {
            ++k;
            continue;
        }
        const size_t first = k;
        size_t last = k;
        float best = 0.0f;
        while (IsHigh(slices, k) || (IsEmpty(slices, k) && IsHigh(slices, k + 1))) {
            if (IsHigh(slices, k)) last = k, best = std::max(best, slices[k].score);
            ++k;
        }
        BitmapRegion region;
        region.start = static_cast<int64_t>(first) * sliceBytes;
        region.length = std::min(fileSize, static_cast<int64_t>(last + 1) * sliceBytes) - region.start;
        region.width = RegionWidth(slices, first, last);
        region.score = best;
        regions.push_back(region);
    }
    return regions;
}

void RefineStarts(std::vector<BitmapRegion>& regions, int64_t sliceBytes, const ReadBytesAt& read) {
    std::vector<uint8_t> bytes;
    int64_t previousEnd = 0;
    for (BitmapRegion& region : regions) {
        const int64_t from = std::max(previousEnd, region.start - sliceBytes);
        const int64_t to = region.start + std::min(region.length, 2 * sliceBytes);
        bytes.resize(static_cast<size_t>(to - from));
        bytes.resize(read(from, bytes.data(), bytes.size()));
        // The longest run of high windows (the earliest of equals) is the
        // picture; shorter runs before it are other things that happen to
        // score, such as a table of few values, cut off by a gap.
        size_t bestAt = 0, bestRun = 0, runAt = 0, run = 0;
        for (size_t at = 0; at + kRefineWindow <= bytes.size(); at += kRefineStep) {
            if (ScoreBytes(bytes.data() + at, kRefineWindow).score < kBitmapThreshold) {
                run = 0;
                continue;
            }
            if (run++ == 0) runAt = at;
            if (run > bestRun) bestRun = run, bestAt = runAt;
        }
        if (bestRun > 0) {
            const int64_t start = from + static_cast<int64_t>(bestAt);
            region.length += region.start - start;
            region.start = start;
        }
        previousEnd = region.start + region.length;
    }
}

const BitmapRegion* NextRegion(const std::vector<BitmapRegion>& regions, int64_t firstShown) {
    for (const BitmapRegion& region : regions)
        if (region.start > firstShown) return &region;
    return nullptr;
}

const BitmapRegion* PreviousRegion(const std::vector<BitmapRegion>& regions, int64_t firstShown) {
    const BitmapRegion* found = nullptr;
    for (const BitmapRegion& region : regions)
        if (region.start < firstShown) found = &region;
    return found;
}
