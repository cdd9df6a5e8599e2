// The regions of a file that score as bitmaps, and the moves between them.
#include "viewer/bitmap_regions.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>

namespace {

// The window scored while looking for a region's first row, and its step: a
// window of 256 bytes still holds a dozen glyphs' rows at width 1.
constexpr size_t kRefineWindow = 256;
constexpr size_t kRefineStep = 32;
// The fewest windows in a row that make a start without looking further
// (480 bytes: a picture's, not a few records' that happen to score).
constexpr size_t kLeastStartRun = 8;
// The share of a run's windows that show one glyph height for windows of
// other heights before them to be passed over, and the most bytes passed
// over so.
constexpr double kMostWindowsShare = 0.6;
constexpr size_t kMostPassedOver = 512;
// A run showing no glyph height that is shorter than this many windows (736
// bytes) gives way to a font's run.
constexpr size_t kLeastOtherRun = 16;

// The bytes across a boundary between two slices that make no region are
// scored where either slice scores this much, and the later slice takes
// their score where it reaches kAcrossScore and kAcrossGain times either
// slice's: code near the threshold often scores a little more half a slice
// on, a font cut by the boundary much more.
constexpr float kAcrossLeast = 0.1f;
constexpr float kAcrossScore = 0.25f;
constexpr float kAcrossGain = 1.5f;

// The shortest region kept once refined and split.
constexpr int64_t kLeastRegion = 2 * static_cast<int64_t>(kRefineWindow);

// Regions longer than this are not split at glyph heights.
constexpr int64_t kMostSplit = int64_t{4} << 20;
// The window whose glyph height is measured, its step, and the bytes on each
// side of a split compared with the heights.
constexpr size_t kHeightWindow = 1024;
constexpr size_t kHeightStep = 512;
constexpr size_t kSplitSide = 512;
// How much the weaker side of a split must show its height against the
// stronger, for the split to be taken before any unbalanced one.
constexpr double kSplitBalance = 0.25;
// Windows in a row that show a height exactly, for a height sharing glyphs
// with it to count as a change.
constexpr int kSteadyWindows = 4;

// Whether two measured glyph heights may be one font's: the height shows also
// at twice and three times itself.
bool SameGlyphs(int a, int b) {
    return a % b == 0 || b % a == 0;
}

// Where between `near - kHeightStep` and `near + kHeightWindow` the rows agree
// best at `before` rows above and at `after` rows below: the split point.
// Each side counts how much better its own height agrees than the other
// side's: glyphs that agree at every distance (box drawing, or glyphs of a
// height dividing the other) would otherwise pull the split into them.
size_t SplitPoint(const std::vector<uint8_t>& bytes, size_t near, int width, int before, int after) {
    const size_t w = static_cast<size_t>(width);
    const size_t up = static_cast<size_t>(before) * w, down = static_cast<size_t>(after) * w;
    const auto agree = [&](size_t from, size_t to, size_t distance) {
        return ShareEqual(bytes.data(), from, to, distance);
    };
    const size_t low = near >= kHeightStep + kSplitSide ? near - kHeightStep : kSplitSide;
    size_t best = near;
    double most = -5.0;
    const bool unrelated = !SameGlyphs(before, after);
    for (size_t x = low; x <= near + kHeightWindow; x += 16) {
        if (x + kSplitSide + std::max(up, down) > bytes.size()) break;
        const double above = agree(x - kSplitSide, x, up) - agree(x - kSplitSide, x, down);
        const double below = agree(x, x + kSplitSide, down) - agree(x, x + kSplitSide, up);
        // Where neither height divides the other, both sides must show their
        // own: box drawing agrees at every distance and would let one strong
        // side carry the split into it. (A font's glyphs agree at twice their
        // height too, so a height and its double are not held to that.)
        const bool balanced = !unrelated || std::min(above, below) >= kSplitBalance * std::max(above, below);
        const double fit = above + below + (balanced ? 2.0 : 0.0);
        if (fit > most) most = fit, best = x;
    }
    return best;
}

// The places in a region's bytes where the glyph height changes for good: two
// windows in a row agree on a height that the one before them does not share.
// A height that shares glyphs with the one before (a multiple or a divisor of
// it) is a change too where the one before showed steadily, window after
// window: glyphs of the shorter height would have shown it now and then
// (records of 32 bytes before a font of 16 rows, a font of 16 rows before
// one of 8). A multiple that shows steadily after the height before showed
// only briefly (a small font of 8 rows before one of 16) is the height from
// then on, without a split: a font's height shows at twice itself in
// stretches too, and such windows do not break its run.
std::vector<size_t> HeightChanges(const std::vector<uint8_t>& bytes, int width) {
    std::vector<int> heights;
    for (size_t at = 0; at + kHeightWindow <= bytes.size(); at += kHeightStep)
        heights.push_back(GlyphRows(bytes.data() + at, kHeightWindow, width));
    std::vector<size_t> splits;
    int current = 0, steady = 0, run = 0;
    for (size_t k = 0; k + 1 < heights.size(); ++k) {
        // Windows of a multiple of the height (glyphs that agree at twice
        // their height more than at it) do not end its run.
        size_t back = 1;
        while (back <= k && heights[k] > 0 && heights[k - back] > 0 && heights[k - back] % heights[k] == 0) ++back;
        run = static_cast<int>(back);
        steady = heights[k] == current ? steady + 1 : steady;
        if (current != 0 && heights[k] > current && heights[k] % current == 0 && run >= kSteadyWindows &&
            steady < kSteadyWindows) {
            current = heights[k], steady = run;
            continue;
        }
        const int here = std::min(heights[k], heights[k + 1]);
        if (here == 0 || !SameGlyphs(heights[k], heights[k + 1])) continue;
        const bool shorter = here < current && heights[k] == here && heights[k + 1] == here &&
                             steady >= kSteadyWindows;
        if (current != 0 && (!SameGlyphs(here, current) || shorter))
            splits.push_back(SplitPoint(bytes, k * kHeightStep, width, current, here));
        if (current == 0 || !SameGlyphs(here, current) || shorter) current = here, steady = 0;
    }
    return splits;
}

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

// The part of a region from its byte `from` to its byte `to`, with the
// region's width and score.
BitmapRegion PartOf(const BitmapRegion& region, size_t from, size_t to) {
    BitmapRegion part = region;
    part.start = region.start + static_cast<int64_t>(from);
    part.length = static_cast<int64_t>(to - from);
    return part;
}

// Reads a region's first bytes, at most `most`, into `bytes`.
void ReadHead(const BitmapRegion& region, const ReadBytesAt& read, size_t most, std::vector<uint8_t>& bytes) {
    bytes.resize(static_cast<size_t>(std::min<int64_t>(region.length, static_cast<int64_t>(most))));
    bytes.resize(read(region.start, bytes.data(), bytes.size()));
}

// Reads a region's bytes whole into `bytes`, unless it is longer than
// kMostSplit (then it is not cut, and nothing is read): whether it was read.
bool ReadWhole(const BitmapRegion& region, const ReadBytesAt& read, std::vector<uint8_t>& bytes) {
    if (region.length > kMostSplit) return false;
    ReadHead(region, read, static_cast<size_t>(region.length), bytes);
    return true;
}

// A run of high slices, first to last, with its best score.
struct HighRun {
    size_t first = 0, last = 0;
    float best = 0.0f;
};

// The runs of high slices in order, each bridging single slices that said
// nothing between two high ones.
std::vector<HighRun> HighRuns(const std::vector<WidthScore>& slices) {
    std::vector<HighRun> runs;
    for (size_t k = 0; k < slices.size();) {
        if (!IsHigh(slices, k)) {
            ++k;
            continue;
        }
        HighRun run{k, k, 0.0f};
        while (IsHigh(slices, k) || (IsEmpty(slices, k) && IsHigh(slices, k + 1))) {
            if (IsHigh(slices, k)) run.last = k, run.best = std::max(run.best, slices[k].score);
            ++k;
        }
        runs.push_back(run);
    }
    return runs;
}

// Slices in a row that must show one width on each side of a change for a
// run to be split there.
constexpr size_t kSteadyWidthSlices = 3;

// A run of high slices cut where the best width changes for good: the high
// slices before all show one width and as many after all show another, as
// where a font of 8-pixel glyphs ends and one of glyphs padded to 4 bytes
// begins (slices that said nothing between them belong to neither). Each
// part is then given its own width and split at its glyph heights.
std::vector<HighRun> SplitAtWidths(const std::vector<WidthScore>& slices, const HighRun& run) {
    std::vector<size_t> high;
    for (size_t k = run.first; k <= run.last; ++k)
        if (IsHigh(slices, k)) high.push_back(k);
    const auto steady = [&](size_t from, size_t to) {
        for (size_t j = from + 1; j < to; ++j)
            if (slices[high[j]].width != slices[high[from]].width) return false;
        return true;
    };
    std::vector<HighRun> parts;
    size_t from = 0;  // the part's first high slice
    for (size_t j = kSteadyWidthSlices; j + kSteadyWidthSlices <= high.size(); ++j) {
        if (slices[high[j]].width == slices[high[j - 1]].width || j - from < kSteadyWidthSlices ||
            !steady(j - kSteadyWidthSlices, j) || !steady(j, j + kSteadyWidthSlices))
            continue;
        parts.push_back(HighRun{high[from], high[j - 1], 0.0f});
        from = j;
    }
    parts.push_back(HighRun{high[from], high.back(), 0.0f});
    for (HighRun& part : parts)
        for (size_t k = part.first; k <= part.last; ++k)
            if (IsHigh(slices, k)) part.best = std::max(part.best, slices[k].score);
    return parts;
}

}  // namespace

std::vector<BitmapRegion> FindRegions(const std::vector<WidthScore>& slices, int64_t sliceBytes,
                                      int64_t fileSize) {
    std::vector<BitmapRegion> regions;
    for (const HighRun& whole : HighRuns(slices)) {
        if (whole.best < kRegionThreshold) continue;
        for (const HighRun& run : SplitAtWidths(slices, whole)) {
            if (run.best < kRegionThreshold) continue;
            BitmapRegion region;
            region.start = static_cast<int64_t>(run.first) * sliceBytes;
            region.length = std::min(fileSize, static_cast<int64_t>(run.last + 1) * sliceBytes) - region.start;
            region.width = RegionWidth(slices, run.first, run.last);
            region.score = run.best;
            regions.push_back(region);
        }
    }
    return regions;
}

void ScoreAcrossSlices(std::vector<WidthScore>& slices, int64_t first, int64_t sliceBytes, int64_t fileSize,
                       const ReadBytesAt& read) {
    // The slices of runs that make regions as they are.
    std::vector<bool> inRegion(slices.size(), false);
    for (const HighRun& run : HighRuns(slices))
        if (run.best >= kRegionThreshold)
            std::fill(inRegion.begin() + static_cast<std::ptrdiff_t>(run.first),
                      inRegion.begin() + static_cast<std::ptrdiff_t>(run.last + 1), true);
    // The boundary before each slice, judged on the scores as they came;
    // before the first, where the slices follow others (scanned before
    // them), only the first's score tells.
    const std::vector<WidthScore> scored = slices;
    std::vector<uint8_t> bytes(static_cast<size_t>(sliceBytes));
    for (size_t k = first >= sliceBytes ? 0 : 1; k < slices.size(); ++k) {
        const float either = std::max(k > 0 ? scored[k - 1].score : 0.0f, scored[k].score);
        if (inRegion[k] || (k > 0 && inRegion[k - 1]) || either < kAcrossLeast) continue;
        const int64_t at = first + static_cast<int64_t>(k) * sliceBytes - sliceBytes / 2;
        if (at + sliceBytes > fileSize || read(at, bytes.data(), bytes.size()) < bytes.size()) continue;
        const WidthScore s = ScoreBytes(bytes.data(), bytes.size());
        if (s.score >= kAcrossScore && s.score >= kAcrossGain * either) slices[k] = s;
    }
}

namespace {

// A run of high windows while a region's start is looked for: its first
// window, its length in windows, their scores summed, and the glyph height
// most of them show (0 where none does).
struct WindowRun {
    size_t first = 0, windows = 0;
    double sum = 0.0;
    int height = 0;
};

// The glyph height kMostWindowsShare of the run's windows show, or 0.
int RunHeight(const WindowRun& run, const std::vector<int>& heights) {
    std::array<size_t, kScoreWidthMaximum + 1> counts{};
    for (size_t k = run.first; k < run.first + run.windows; ++k)
        if (heights[k] > 0 && heights[k] <= kScoreWidthMaximum) ++counts[static_cast<size_t>(heights[k])];
    const auto most = std::max_element(counts.begin(), counts.end());
    return static_cast<double>(*most) >= kMostWindowsShare * static_cast<double>(run.windows)
               ? static_cast<int>(most - counts.begin())
               : 0;
}

// Whether a run looks like a font: long enough, and showing a glyph height.
bool FontLike(const WindowRun& run) {
    return run.windows >= kLeastStartRun && run.height > 0;
}

// Whether run a makes a better start than run b: a font's run rather than
// a short one showing no glyph height (a heap's chunks, scoring by their
// empty words); else the longer, and of runs equally long the one scoring
// more in all.
bool BetterStart(const WindowRun& a, const WindowRun& b) {
    if (FontLike(a) != FontLike(b)) {
        const WindowRun& other = FontLike(a) ? b : a;
        if (other.windows < kLeastOtherRun) return FontLike(a);
    }
    return a.windows > b.windows || (a.windows == b.windows && a.sum > b.sum);
}

}  // namespace

void RefineStarts(std::vector<BitmapRegion>& regions, int64_t sliceBytes, const ReadBytesAt& read) {
    std::vector<uint8_t> bytes;
    std::vector<int> heights;  // each window's glyph height
    std::vector<float> scores;  // each window's score
    int64_t previousEnd = 0;
    for (BitmapRegion& region : regions) {
        const int64_t from = std::max(previousEnd, region.start - sliceBytes);
        heights.clear();
        scores.clear();
        // The best run of high windows (BetterStart) is the picture; other
        // runs are things that happen to score, such as a table of few
        // values, cut off by a gap. The region's first two slices are looked
        // at, and a third where the best run in them does not look like a
        // font: a heap before a font may score through most of the first
        // slice while the font starts late in the second.
        WindowRun best;
        for (int64_t slices = 2; slices <= 3 && !FontLike(best); ++slices) {
            const int64_t to = region.start + std::min(region.length, slices * sliceBytes);
            if (slices > 2 && to - from <= static_cast<int64_t>(bytes.size())) break;
            bytes.resize(static_cast<size_t>(to - from));
            bytes.resize(read(from, bytes.data(), bytes.size()));
            // The windows of the slices looked at before are scored already.
            for (size_t at = heights.size() * kRefineStep; at + kRefineWindow <= bytes.size(); at += kRefineStep) {
                const WidthScore window = ScoreBytes(bytes.data() + at, kRefineWindow);
                heights.push_back(window.rows);
                scores.push_back(window.score);
            }
            best = WindowRun{};
            WindowRun run;
            const auto close = [&] {
                if (run.windows == 0) return;
                run.height = RunHeight(run, heights);
                if (best.windows == 0 || BetterStart(run, best)) best = run;
                run = WindowRun{};
            };
            for (size_t k = 0; k < scores.size(); ++k) {
                if (scores[k] < kBitmapThreshold) {
                    close();
                    continue;
                }
                if (run.windows++ == 0) run.first = k;
                run.sum += scores[k];
            }
            close();
        }
        if (best.windows == 0) {
            previousEnd = region.start + region.length;
            continue;
        }
        // Where the run shows a glyph height, windows of other heights
        // before the first that shows it are something else scoring right
        // before the font, passed over up to kMostPassedOver bytes.
        size_t first = best.first;
        if (best.height > 0) {
            size_t k = first;
            while (heights[k] != best.height) ++k;
            if ((k - first) * kRefineStep <= kMostPassedOver) first = k;
        }
        const int64_t start = from + static_cast<int64_t>(first * kRefineStep);
        region.length += region.start - start;
        region.start = start;
        previousEnd = region.start + region.length;
    }
}

void SplitAtGlyphHeights(std::vector<BitmapRegion>& regions, const ReadBytesAt& read) {
    std::vector<BitmapRegion> split;
    std::vector<uint8_t> bytes;
    for (const BitmapRegion& region : regions) {
        std::vector<size_t> at;
        if (ReadWhole(region, read, bytes)) at = HeightChanges(bytes, region.width);
        at.push_back(static_cast<size_t>(region.length));
        size_t from = 0;
        for (size_t to : at) {
            if (to <= from) continue;
            split.push_back(PartOf(region, from, to));
            from = to;
        }
    }
    regions = split;
}

namespace {

// The bytes of a region looked at for numbers, and the shares that decide.
constexpr size_t kMostNumberBytes = size_t{64} << 10;
constexpr double kHighBytesZero = 0.9;
// At width 1, where neighbouring bytes are a picture's rows one above the
// other and their agreement tells a picture from numbers, a table mixed
// with a little else (program headers among notes and names) counts too.
constexpr double kHighBytesZeroAtWidthOne = 0.7;
constexpr double kLowByteSet = 0.5;
constexpr double kMostNumberAgreement = 0.1;
// A byte column carries bits where it is not 0 in this share of the rows.
constexpr double kCarriesBits = 0.25;
// Fewer rows than this that are not all 0 tell nothing.
constexpr size_t kLeastNumberRows = 16;

// Text: the fewest bytes other than 0 that tell, and the share of them that
// must be printable.
constexpr size_t kLeastTextBytes = 64;
constexpr double kPrintableShare = 0.97;

// A run of 8 bytes (4 of them or more other than 0) recurring at least this
// often per KiB, in the first kMostSequenceBytes, with what lies between two
// of them whole again in fewer than half the cases.
constexpr size_t kRunBytes = 8;
constexpr int kLeastRunValues = 4;
constexpr size_t kLeastRecurrences = 32;

// Runs of one value: the fewest that tell, and the share of them 3 bytes long
// that makes grey pixels.
constexpr size_t kLeastRuns = 32;
constexpr double kTripleRunShare = 0.8;
// The share of runs one value up or down from the last that makes a
// staircase.
constexpr double kStairShare = 0.5;

// The share of bytes of 0 that makes a region nearly empty.
constexpr double kMostZeroShare = 0.95;

// The share of a region's rows that one row repeated may fill (over a third).
constexpr double kOneRowShare = 0.4;

// Addresses: the least share of the words that are addresses, and how many
// values their byte 5 may take (the areas memory is mapped in).
constexpr double kLeastAddressShare = 0.25;
constexpr size_t kAddressAreas = 4;

// How much more than chance a picture's rows one byte wide agree, at least
// (console fonts reach 0.067 and more), and the fewest pairs of rows that
// both carry bits that tell.
constexpr double kLeastStrokeAgreement = 0.04;
constexpr size_t kLeastStrokePairs = 64;
// Bytes in which a picture one byte wide has that many pairs at least.
constexpr size_t kStrokeBytes = 1024;
// Characters of text in a row that are a string rather than rows.
constexpr size_t kLeastTextRun = 12;
// Prose among objects: the fewest different characters in such a string,
// and the share of the bytes other than 0 that such strings must fill.
constexpr int kLeastProseCharacters = 8;
constexpr double kLeastProseShare = 0.3;

// The bytes looked at for a sequence of 16-bit numbers that change little
// from each to the next, the most a small step moves, the share of steps
// that must be small, and the fewest steps that tell.
constexpr size_t kMostSequenceBytes = 4096;
constexpr int kSmallStep = 16;
constexpr double kSmallStepShare = 0.75;
constexpr size_t kLeastSteps = 32;

// 16-bit numbers: the share of the set bits of every other byte that lie in
// its low four bits, and the fewest set bits that tell.
constexpr double kHighByteLowBits = 0.8;
constexpr size_t kLeastHighByteBits = 32;
// Below this share of its rows, the lowest bit of the other byte is a
// glyph's blank edge.
constexpr double kLeastEdgeShare = 0.3;

// The bytes looked at for records of one layout, the longest record looked
// for, how near the best a shorter length may agree and still be taken, the
// fewest records that tell, and how many fixed fields make a table.
constexpr size_t kMostRecordBytes = 1024;
constexpr size_t kLongestRecord = 64;
constexpr double kRecordNear = 0.02;
constexpr size_t kLeastRecords = 8;
constexpr int kLeastFixedFields = 2;
// A field is fixed when one value fills it in this share of the records.
constexpr double kFixedShare = 0.9;
// Records are a table, fixed fields or not, when this share of their bytes
// repeats one record on with a value other than 0 and 0xFF. At width 1 the
// record of a font is a glyph, whose rows repeat one glyph on mostly where
// they are blank: fonts at width 1 stay under 0.2, where call stubs of one
// instruction pattern whose fields shift reach 0.35.
constexpr double kRepeatedShare = 0.5;
constexpr double kRepeatedShareAtWidthOne = 0.3;

// How much more the bits of byte c agree with those of byte c + 1, over the
// given rows of `word` bytes from `offset` where both carry bits, than bits
// of those densities would by chance (0 where too few rows have both): the
// bytes of a glyph's rows at width 1 agree through its strokes, the bytes of
// a number not.
double ColumnAgreement(const std::vector<uint8_t>& bytes, size_t offset, size_t word, const std::vector<size_t>& rows,
                       size_t c) {
    size_t same = 0, setHere = 0, setNext = 0, both = 0;
    for (size_t r : rows) {
        const uint8_t here = bytes[offset + r * word + c], next = bytes[offset + r * word + c + 1];
        // Rows where either byte is 0 agree with anything sparse; a glyph's
        // strokes show where both carry bits.
        if (here == 0 || next == 0) continue;
        same += static_cast<size_t>(8 - __builtin_popcount(here ^ next));
        setHere += static_cast<size_t>(__builtin_popcount(here));
        setNext += static_cast<size_t>(__builtin_popcount(next));
        ++both;
    }
    if (both < kLeastNumberRows) return 0.0;
    const double bits = 8.0 * static_cast<double>(both);
    const double p = static_cast<double>(setHere) / bits, q = static_cast<double>(setNext) / bits;
    return static_cast<double>(same) / bits - (p * q + (1.0 - p) * (1.0 - q));
}

// Whether bytes read as rows of `word` bytes (8 or 4) from some offset are
// little-endian numbers with their high bytes `highBytes`: for 64-bit numbers
// of less than 40 bits, columns 5, 6 and 7 are 0 in nearly every row and one
// of the low five is not 0 in most (page-aligned offsets have a low byte of
// 0); for 32-bit numbers under 2^16 (looked for at width 1 and at widths of
// 8 bytes and their multiples), columns 2 and 3 and one of the low two.
// Negative numbers (`kOnes`: offsets back into the code before a jump table)
// are looked for at every width: 64-bit ones down to -2^40 as above, 32-bit
// ones down to -2^24 by their column 3 alone.
// At width 1 numbers of both signs mixed (offsets and small counts in one
// structure) count too (`kSign`): their high bytes are 0 or 0xFF as the top
// bit of the byte below them says. Neighbouring bytes that carry bits must
// not agree the way a picture's rows do at width 1. Where the region is 1 byte wide,
// rows that are all 0 are left out of the count (tables of structures hold
// numbers between empty fields) and most rows will do for nearly every row;
// a wider picture may have blank rows and columns of 0 on its right, and its
// neighbouring bytes lie side by side, so there every row counts.
// What the high bytes of the numbers hold: 0, 0xFF, or either as the sign.
enum class High { kZero, kOnes, kSign };

// The bytes other than 0, and those other than both 0 and 0xFF, at each
// place in an 8-byte word (place p: positions p, p + 8, ...).
struct PlaceCounts {
    std::array<size_t, 8> nonzero{}, neither{};

    void Add(const std::vector<uint8_t>& bytes, size_t from, size_t to, size_t sign) {
        for (size_t i = from; i < to; ++i) {
            nonzero[i % 8] += sign * (bytes[i] != 0);
            neither[i % 8] += sign * (bytes[i] != 0 && bytes[i] != 0xFF);
        }
    }
    explicit PlaceCounts(const std::vector<uint8_t>& bytes) { Add(bytes, 0, bytes.size(), 1); }
};

// The fewest rows from `offset` whose high byte c is not as numbers have it
// (other[c] below), from the counts of the whole: exactly those other than 0
// for numbers whose high bytes are 0 (a row left out for being all 0 has
// none), and at least those other than 0 and 0xFF for the others.
std::array<size_t, 8> LeastOther(const std::vector<uint8_t>& bytes, const PlaceCounts& whole, size_t offset,
                                 size_t word, High highBytes) {
    PlaceCounts counts = whole;
    const size_t end = bytes.size() >= offset + word ? offset + (bytes.size() - offset) / word * word : offset;
    counts.Add(bytes, 0, std::min(offset, bytes.size()), static_cast<size_t>(-1));
    counts.Add(bytes, std::min(end, bytes.size()), bytes.size(), static_cast<size_t>(-1));
    const std::array<size_t, 8>& of = highBytes == High::kZero ? counts.nonzero : counts.neither;
    std::array<size_t, 8> least{};
    for (size_t c = 0; c < word; ++c) {
        for (size_t p = (offset + c) % word; p < 8; p += word) least[c] += of[p];
    }
    return least;
}

bool IsNumberTableOf(const std::vector<uint8_t>& bytes, const PlaceCounts& places, int width, size_t word,
                     High highBytes) {
    const bool signedOnes = highBytes != High::kZero;
    const size_t high = signedOnes && word == 4 ? 1 : word == 8 ? 3 : 2, low = word - high;
    const double highZero = width == 1 ? kHighBytesZeroAtWidthOne : kHighBytesZero;
    std::vector<size_t> rows;
    for (size_t offset = 0; offset < word; ++offset) {
        rows.clear();
        size_t zero[8] = {}, other[8] = {};  // other[c]: rows whose high byte c is not as numbers have it
        // Rows whose high bytes are not as numbers have them, beyond this
        // many (a row more than the share allowed of every row there is),
        // say no: the offset is passed over before its last row.
        const size_t allRows = bytes.size() >= offset + word ? (bytes.size() - offset) / word : 0;
        const auto tooMany = static_cast<size_t>((1.0 - highZero) * static_cast<double>(allRows)) + 1;
        // Most offsets of a picture say no by the counts alone, unread.
        const std::array<size_t, 8> least = LeastOther(bytes, places, offset, word, highBytes);
        if (std::any_of(least.begin() + static_cast<std::ptrdiff_t>(low), least.begin() + static_cast<std::ptrdiff_t>(word),
                        [tooMany](size_t n) { return n > tooMany; }))
            continue;
        bool passed = false;
        for (size_t r = 0; offset + r * word + word <= bytes.size() && !passed; ++r) {
            const uint8_t* row = bytes.data() + offset + r * word;
            size_t zeros = 0;
            for (size_t c = 0; c < word; ++c) zeros += row[c] == 0;
            if (zeros == word && width == 1) continue;
            rows.push_back(r);
            for (size_t c = 0; c < word; ++c) zero[c] += row[c] == 0;
            const bool minus = highBytes == High::kOnes || (highBytes == High::kSign && (row[low - 1] & 0x80) != 0);
            for (size_t c = low; c < word; ++c) {
                other[c] += row[c] != (minus ? 0xFF : 0x00);
                passed |= other[c] > tooMany;
            }
        }
        if (passed || rows.size() < kLeastNumberRows) continue;
        const auto share = [&rows](size_t count) {
            return static_cast<double>(count) / static_cast<double>(rows.size());
        };
        const size_t leastZero = *std::min_element(zero, zero + low);
        bool highEmpty = true;
        for (size_t c = low; c < word; ++c) highEmpty &= share(rows.size() - other[c]) >= highZero;
        if (!highEmpty || 1.0 - share(leastZero) < kLowByteSet) continue;
        // Only neighbouring bytes that both carry bits say something: rows
        // padded with bytes of 0 (8-pixel glyphs in 32-bit rows) have none.
        double agreement = 0.0;
        int pairs = 0;
        for (size_t c = 0; c + 1 < low; ++c) {
            if (share(zero[c]) > 1.0 - kCarriesBits || share(zero[c + 1]) > 1.0 - kCarriesBits) continue;
            agreement += ColumnAgreement(bytes, offset, word, rows, c);
            ++pairs;
        }
        if (pairs > 0 && agreement / pairs < kMostNumberAgreement) return true;
        // At width 1 numbers whose bits lie in their lowest byte alone (small
        // counts and flags among a few pointers) leave no two columns to
        // compare; rows with bits in one byte of them are no picture's. So
        // too 32-bit ones at widths of 8 bytes and more (structures of two
        // small numbers or more): 8-pixel glyphs in rows padded to 4 bytes
        // read the same way, but their rows show at width 4.
        if (pairs == 0 && (width == 1 || (word == 4 && width % 8 == 0))) return true;
    }
    return false;
}

// Whether the bytes are 64-bit numbers, or at width 1 also 32-bit ones, or
// negative numbers of either size, or at width 1 numbers of both signs.
bool IsNumberTable(const std::vector<uint8_t>& bytes, int width) {
    const PlaceCounts places(bytes);
    const auto of = [&](size_t word, High highBytes) {
        return IsNumberTableOf(bytes, places, width, word, highBytes);
    };
    return of(8, High::kZero) || ((width == 1 || width % 8 == 0) && of(4, High::kZero)) || of(8, High::kOnes) ||
           of(4, High::kOnes) || (width == 1 && (of(8, High::kSign) || of(4, High::kSign)));
}

// Whether the bytes, read as 64-bit words from some offset, are mostly the
// addresses a program keeps in its memory (a memory dump's heap: pointers of
// a 48-bit address space among small numbers and empty fields): in nearly
// every word that is not all 0 the top two bytes are both 0 or both 0xFF,
// a quarter or more of them are addresses (byte 5 not 0), and byte 5 of the
// addresses holds one of a few values in nearly all of them, the few areas
// a program's memory is mapped in. At width 1 a font's words are 8 rows of
// its glyphs, and its every eighth row takes many values.
bool IsAddressTable(const std::vector<uint8_t>& bytes) {
    constexpr size_t kWord = 8;
    for (size_t offset = 0; offset < kWord; ++offset) {
        size_t rows = 0, topEmpty = 0, addresses = 0;
        std::array<uint32_t, 256> areas{};
        for (size_t at = offset; at + kWord <= bytes.size(); at += kWord) {
            const uint8_t* word = bytes.data() + at;
            if (std::all_of(word, word + kWord, [](uint8_t b) { return b == 0; })) continue;
            ++rows;
            if (word[6] != word[7] || (word[7] != 0 && word[7] != 0xFF)) continue;
            ++topEmpty;
            if (word[5] != 0 && word[5] != word[7]) ++addresses, ++areas[word[5]];
        }
        if (rows < kLeastNumberRows) continue;
        const auto share = [](size_t count, size_t of) {
            return static_cast<double>(count) / static_cast<double>(of);
        };
        if (share(topEmpty, rows) < kHighBytesZeroAtWidthOne || share(addresses, rows) < kLeastAddressShare) continue;
        std::partial_sort(areas.begin(), areas.begin() + kAddressAreas, areas.end(), std::greater<uint32_t>());
        const size_t inAreas = std::accumulate(areas.begin(), areas.begin() + kAddressAreas, size_t{0});
        if (share(inAreas, addresses) >= kFixedShare) return true;
    }
    return false;
}

// Whether the bytes are a sequence of 16-bit numbers (either byte order, from
// either byte) that mostly move by a little from each to the next, as tables
// of a curve, of positions or of counts do. A picture's rows read that way
// jump; only steps between two numbers other than 0 count, so that rows
// padded with bytes of 0 are no such sequence.
bool IsSmoothSequence(const std::vector<uint8_t>& bytes) {
    const size_t count = std::min(bytes.size(), kMostSequenceBytes);
    for (size_t offset = 0; offset < 2; ++offset) {
        for (const bool bigEndian : {false, true}) {
            size_t steps = 0, small = 0;
            int previous = -1;
            for (size_t i = offset; i + 2 <= count; i += 2) {
                const int value = bigEndian ? bytes[i] << 8 | bytes[i + 1] : bytes[i] | bytes[i + 1] << 8;
                if (previous > 0 && value > 0 && value != previous) {
                    ++steps;
                    small += std::abs(value - previous) <= kSmallStep;
                }
                previous = value;
            }
            if (steps >= kLeastSteps && static_cast<double>(small) >= kSmallStepShare * static_cast<double>(steps))
                return true;
        }
    }
    return false;
}

// Whether the bytes at `first` and every `step` bytes on are the high bytes
// of numbers under 4096 whose low bytes lie `partner` bytes from them: their
// set bits (kLeastHighByteBits at least) lie mostly in their low four bits.
// A glyph's rows are drawn from the left, so a glyph narrower than 16 pixels
// leaves the low bits of its right byte empty, not the high ones; one of 16
// pixels uses the bits of both bytes alike. Glyphs whose pixels run from the
// lowest bit up (X bitmaps, some consoles' tiles) and narrower than 16
// pixels have their right byte so too; but their left byte's bit 0 is their
// left edge, which a font leaves blank in nearly every row, where the low
// byte of a number has its lowest bit set in about half of them (or, for
// aligned offsets, never: those are left alone).
bool HighBytesOfSmallNumbers(const std::vector<uint8_t>& bytes, size_t first, size_t step, std::ptrdiff_t partner) {
    size_t set = 0, low = 0;
    for (size_t i = first; i < bytes.size(); i += step) {
        set += static_cast<size_t>(__builtin_popcount(bytes[i]));
        low += static_cast<size_t>(__builtin_popcount(bytes[i] & 0x0F));
    }
    if (set < kLeastHighByteBits || static_cast<double>(low) < kHighByteLowBits * static_cast<double>(set))
        return false;
    size_t rows = 0, edge = 0;
    for (size_t i = first; i < bytes.size(); i += step) {
        const std::ptrdiff_t other = static_cast<std::ptrdiff_t>(i) + partner;
        if (other < 0 || static_cast<size_t>(other) >= bytes.size() || bytes[static_cast<size_t>(other)] == 0) continue;
        ++rows;
        edge += bytes[static_cast<size_t>(other)] & 1u;
    }
    return static_cast<double>(edge) >= kLeastEdgeShare * static_cast<double>(rows);
}

// Whether the bytes, shown 2 bytes a row, are 16-bit numbers under 4096 of
// either byte order.
bool IsSixteenBitNumbers(const std::vector<uint8_t>& bytes) {
    return HighBytesOfSmallNumbers(bytes, 0, 2, 1) || HighBytesOfSmallNumbers(bytes, 1, 2, -1);
}

// Whether the bytes, shown 4 bytes a row or a multiple, are little-endian
// 32-bit numbers from 256 to 4095 (sizes, counts, indexes), from some
// offset: their two high bytes 0 in nearly every number, their second byte
// that of 16-bit numbers under 4096. Those under 256 are left alone: 8-pixel
// glyphs in rows padded to 4 bytes read so.
bool IsThirtyTwoBitNumbers(const std::vector<uint8_t>& bytes) {
    for (size_t offset = 0; offset < 4; ++offset) {
        size_t words = 0, empty = 0, lowSet = 0;
        for (size_t i = offset; i + 4 <= bytes.size(); i += 4, ++words) {
            empty += bytes[i + 2] == 0 && bytes[i + 3] == 0;
            lowSet += bytes[i] != 0;
        }
        // Low bytes other than 0 in fewer than kLeastNumberRows words are
        // no numbers' but padding: glyphs in the low bits of rows padded to
        // 4 bytes, read from another offset.
        if (words < kLeastNumberRows || lowSet < kLeastNumberRows ||
            static_cast<double>(empty) < kHighBytesZero * static_cast<double>(words))
            continue;
        if (HighBytesOfSmallNumbers(bytes, offset + 1, 4, -1)) return true;
    }
    return false;
}

// Whether the bytes, shown `width` bytes a row, are records of one layout: at
// the length at which bytes agree most with the byte one length on (the
// shortest of nearly equal ones), at least two fields hold one value other
// than 0 in nearly every record, as type codes and flags do (and the high
// bytes of negative numbers, 0xFF, with one other such field). A picture's
// columns that never change are blank, 0 or (inverted) 0xFF.
bool IsRecordTable(const std::vector<uint8_t>& bytes, int width) {
    const size_t count = std::min(bytes.size(), kMostRecordBytes);
    if (count < 2 * kLongestRecord) return false;
    const size_t compared = count - kLongestRecord;
    std::array<size_t, kLongestRecord + 1> equal{};
    for (size_t length = 2; length <= kLongestRecord; ++length)
        equal[length] = CountEqual(bytes.data(), compared, length);
    const size_t most = *std::max_element(equal.begin() + 2, equal.end());
    size_t length = 2;
    while (static_cast<double>(equal[length]) < static_cast<double>(most) - kRecordNear * static_cast<double>(compared))
        ++length;
    const size_t records = count / length;
    if (records < kLeastRecords) return false;
    // Records whose fields shift now and then (a stub of another length
    // among them) have no column fixed throughout, but half their bytes
    // still repeat one record on with a value other than 0 and 0xFF. A
    // picture's rows repeat one row on mostly where they are blank or full.
    size_t repeated = 0;
    for (size_t i = 0; i < compared; ++i)
        repeated += bytes[i] == bytes[i + length] && bytes[i] != 0 && bytes[i] != 0xFF;
    const double repeatedShare = width == 1 ? kRepeatedShareAtWidthOne : kRepeatedShare;
    if (static_cast<double>(repeated) >= repeatedShare * static_cast<double>(compared))
        return FramedScore(bytes.data(), count) < kRegionThreshold;
    int fixed = 0, fixedOnes = 0;
    const auto isFixed = [&](uint16_t count) {
        return static_cast<double>(count) >= kFixedShare * static_cast<double>(records);
    };
    for (size_t c = 0; c < length; ++c) {
        std::array<uint16_t, 256> values{};
        for (size_t r = 0; r < records; ++r) ++values[bytes[r * length + c]];
        fixed += isFixed(*std::max_element(values.begin() + 1, values.end() - 1));
        fixedOnes += isFixed(values[0xFF]);
    }
    if (fixed < kLeastFixedFields && (fixed == 0 || fixed + fixedOnes < kLeastFixedFields)) return false;
    // Glyphs behind frames of fixed fields are records too, but a picture.
    return FramedScore(bytes.data(), count) < kRegionThreshold;
}

// Whether a byte is a printable character (space to tilde).
bool IsPrintable(uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F;
}

// Whether a byte is a character of text: printable, a tab or a line end.
bool IsTextByte(uint8_t byte) {
    return IsPrintable(byte) || byte == '\t' || byte == '\n' || byte == '\r';
}

// Whether the bytes are text: nearly all those other than 0 are printable
// characters, tabs and line ends. A glyph's rows hold bytes below 0x20 or
// above 0x7E (a stroke in the leftmost or the three rightmost columns), and
// digits in text repeat like rows of a picture.
bool IsText(const std::vector<uint8_t>& bytes) {
    size_t set = 0, printable = 0;
    for (const uint8_t byte : bytes) {
        if (byte == 0) continue;
        ++set;
        printable += IsTextByte(byte);
    }
    return set >= kLeastTextBytes && static_cast<double>(printable) >= kPrintableShare * static_cast<double>(set);
}

// The strings in the bytes, [first, end) of each: kLeastTextRun characters
// of text or more in a row.
std::vector<std::pair<size_t, size_t>> TextStrings(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<size_t, size_t>> strings;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = at;
        while (end < bytes.size() && IsTextByte(bytes[end])) ++end;
        if (end - at >= kLeastTextRun) strings.emplace_back(at, end);
        at = std::max(end, at + 1);
    }
    return strings;
}

// The strings of prose in the bytes: those of kLeastProseCharacters
// different characters or more. A font's rows make such a string only where
// a glyph's stroke runs on down a dozen rows or more, and then of a few
// values only.
std::vector<std::pair<size_t, size_t>> ProseStrings(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<size_t, size_t>> strings;
    for (const auto& string : TextStrings(bytes)) {
        std::array<bool, 256> seen{};
        int different = 0;
        for (size_t i = string.first; i < string.second && different < kLeastProseCharacters; ++i)
            if (!seen[bytes[i]]) seen[bytes[i]] = true, ++different;
        if (different >= kLeastProseCharacters) strings.push_back(string);
    }
    return strings;
}

// Whether the bytes are prose among objects: its strings fill
// kLeastProseShare of the bytes other than 0, the rest being the pointers
// and counts of the objects that hold them (no font here fills 1 %).
bool IsProse(const std::vector<uint8_t>& bytes) {
    size_t set = 0, prose = 0;
    for (const auto& [first, end] : ProseStrings(bytes)) prose += end - first;
    for (const uint8_t byte : bytes) set += byte != 0;
    return set >= kLeastTextBytes && static_cast<double>(prose) >= kLeastProseShare * static_cast<double>(set);
}

// Whether one row (neither blank nor full) fills a large share of the rows
// at the region's width: a run of one instruction or one record repeated,
// which agrees with itself without being a picture. A picture's rows vary
// from glyph to glyph and sprite to sprite. The share is over a third, so
// two candidates kept as a majority vote keeps one (Misra and Gries) hold
// every row that may fill it; a second pass counts them.
bool IsOneRowRepeated(const std::vector<uint8_t>& bytes, int width) {
    const size_t w = static_cast<size_t>(width), rows = bytes.size() / w;
    if (rows < kLeastNumberRows) return false;
    const auto row = [&](size_t r) { return bytes.data() + r * w; };
    const auto same = [&](size_t a, size_t b) { return std::memcmp(row(a), row(b), w) == 0; };
    const auto plain = [&](size_t r) {
        const uint8_t* p = row(r);
        return (p[0] == 0 || p[0] == 0xFF) && std::all_of(p, p + w, [p](uint8_t b) { return b == p[0]; });
    };
    size_t candidate[2] = {0, 0}, votes[2] = {0, 0};
    for (size_t r = 0; r < rows; ++r) {
        if (plain(r)) continue;
        if (votes[0] > 0 && same(candidate[0], r)) {
            ++votes[0];
        } else if (votes[1] > 0 && same(candidate[1], r)) {
            ++votes[1];
        } else if (votes[0] == 0) {
            candidate[0] = r, votes[0] = 1;
        } else if (votes[1] == 0) {
            candidate[1] = r, votes[1] = 1;
        } else {
            --votes[0], --votes[1];
        }
    }
    for (int k = 0; k < 2; ++k) {
        if (votes[k] == 0) continue;
        size_t count = 0;
        for (size_t r = 0; r < rows; ++r) count += same(candidate[k], r);
        if (static_cast<double>(count) >= kOneRowShare * static_cast<double>(rows)) return true;
    }
    return false;
}

// Whether one run of 8 bytes recurs throughout the bytes, at irregular
// places, with other bytes between: the fixed part of records of varying
// length (the elements of a collation table: one 16-bit number after the
// same prefix). A run that is rows repeating at the region's width (a
// stroke) does not count, nor one whose bytes up to its next place come
// again whole after it (a glyph or a record repeated, which other rules
// judge): a font's glyphs share runs a few times, not throughout.
bool IsRecurringRun(const std::vector<uint8_t>& bytes, int width) {
    const size_t count = std::min(bytes.size(), kMostSequenceBytes), w = static_cast<size_t>(width);
    if (count < kRunBytes + 1) return false;
    // The runs as numbers, sorted, to find the commonest; then its places.
    const auto key = [&bytes](size_t i) {
        uint64_t k = 0;
        std::memcpy(&k, bytes.data() + i, kRunBytes);
        return k;
    };
    const auto counted = [&bytes, w](size_t i) {
        const uint8_t* at = bytes.data() + i;
        return std::count(at, at + kRunBytes, uint8_t{0}) <= static_cast<std::ptrdiff_t>(kRunBytes) - kLeastRunValues &&
               (w >= kRunBytes || std::memcmp(at, at + w, kRunBytes - w) != 0);
    };
    std::vector<uint64_t> runs;
    for (size_t i = 0; i + kRunBytes <= count; ++i)
        if (counted(i)) runs.push_back(key(i));
    std::sort(runs.begin(), runs.end());
    size_t most = 0;
    uint64_t commonest = 0;
    for (size_t a = 0, b = 0; a < runs.size(); a = b) {
        while (b < runs.size() && runs[b] == runs[a]) ++b;
        if (b - a > most) most = b - a, commonest = runs[a];
    }
    if (most * 1024 < kLeastRecurrences * count) return false;
    std::vector<size_t> places;
    for (size_t i = 0; i + kRunBytes <= count; ++i)
        if (key(i) == commonest && counted(i)) places.push_back(i);
    size_t whole = 0;
    for (size_t k = 0; k + 1 < places.size(); ++k) {
        const size_t here = places[k], next = places[k + 1], gap = next - here;
        whole += next + gap <= bytes.size() && std::memcmp(bytes.data() + here, bytes.data() + next, gap) == 0;
    }
    return 2 * whole < most - 1;
}

// A run of one value, other than 0 and 0xFF, 2 bytes long or more: where a
// font's strokes run on from row to row.
struct Run {
    uint8_t value;
    size_t length;
};

// The runs of the bytes, in order.
std::vector<Run> RunsOfOneValue(const std::vector<uint8_t>& bytes) {
    std::vector<Run> runs;
    for (size_t i = 0, j = 0; i < bytes.size(); i = j) {
        while (j < bytes.size() && bytes[j] == bytes[i]) ++j;
        if (j - i >= 2 && bytes[i] != 0 && bytes[i] != 0xFF) runs.push_back(Run{bytes[i], j - i});
    }
    return runs;
}

// Whether the runs are grey pixels of 3 bytes each (red, green and blue
// alike), as a picture in colour with a count now and then: nearly all runs
// are 3 long. A font's strokes run on for any number of rows (a third of
// its runs at most are 3 long).
bool IsGreyPixels(const std::vector<Run>& runs) {
    const auto triples = std::count_if(runs.begin(), runs.end(), [](const Run& run) { return run.length == 3; });
    return runs.size() >= kLeastRuns &&
           static_cast<double>(triples) >= kTripleRunShare * static_cast<double>(runs.size());
}

// Whether the runs are a staircase: each run's value one more or one less
// than the last's in half of them or more, as the tables of a compiler's
// automata hold them. A font's strokes change from run to run by their
// shape (a fifth of its runs at most step by one).
bool IsStaircase(const std::vector<Run>& runs) {
    if (runs.size() < kLeastRuns) return false;
    size_t steps = 0;
    for (size_t k = 1; k < runs.size(); ++k) steps += std::abs(runs[k].value - runs[k - 1].value) == 1;
    return static_cast<double>(steps) >= kStairShare * static_cast<double>(runs.size() - 1);
}

// Whether nearly all the bytes are 0: a few entries in an empty table score
// through their blank rows, but even fonts padded to 32 bits, the sparsest
// bitmaps here, hold bits in one byte of 7.
bool IsMostlyZero(const std::vector<uint8_t>& bytes) {
    const auto zeros = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), uint8_t{0}));
    return static_cast<double>(zeros) >= kMostZeroShare * static_cast<double>(bytes.size());
}

// How much more the bits of each byte agree with those of the next, where
// both carry bits, than bits of their columns' densities would by chance.
// At width 1 the bytes are a picture's rows one above the other, and its
// strokes carry bits on from row to row. Pointers, counts and instructions
// a byte or two long agree no more than chance, or less. Strings among them
// (kLeastTextRun characters of text or more in a row) are left out: their
// bits agree by their own columns' densities, which the densities of the
// whole do not tell. 1 where too few pairs tell in too few bytes; -1 where
// there are too few in kStrokeBytes or more (bytes here and there in empty
// space: a picture's strokes run down its rows), or where those few are what
// the strings leave, the rest being text.
double StrokeAgreement(const std::vector<uint8_t>& bytes) {
    std::vector<bool> inText(bytes.size(), false);
    for (const auto& [first, end] : TextStrings(bytes))
        std::fill(inText.begin() + static_cast<std::ptrdiff_t>(first),
                  inText.begin() + static_cast<std::ptrdiff_t>(end), true);
    std::array<size_t, 8> setHere{}, setNext{};
    size_t same = 0, pairs = 0, textPairs = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        const uint8_t here = bytes[i], next = bytes[i + 1];
        if (here == 0 || next == 0) continue;
        if (inText[i] || inText[i + 1]) {
            ++textPairs;
            continue;
        }
        same += static_cast<size_t>(8 - __builtin_popcount(here ^ next));
        for (int b = 0; b < 8; ++b) setHere[b] += here >> b & 1, setNext[b] += next >> b & 1;
        ++pairs;
    }
    if (pairs < kLeastStrokePairs)
        return pairs + textPairs < kLeastStrokePairs && bytes.size() < kStrokeBytes ? 1.0 : -1.0;
    const double n = static_cast<double>(pairs);
    double chance = 0.0;
    for (int b = 0; b < 8; ++b) {
        const double p = static_cast<double>(setHere[b]) / n, q = static_cast<double>(setNext[b]) / n;
        chance += p * q + (1.0 - p) * (1.0 - q);
    }
    return static_cast<double>(same) / (8.0 * n) - chance / 8.0;
}

// Whether 0xFF is the commonest byte, and more common than 0.
bool MostlyOnes(const std::vector<uint8_t>& bytes) {
    std::array<size_t, 256> histogram{};
    for (const uint8_t b : bytes) ++histogram[b];
    return std::max_element(histogram.begin(), histogram.end()) - histogram.begin() == 0xFF &&
           histogram[0xFF] > histogram[0];
}

// Whether the bytes are grey pixels or a staircase by their runs, a table of
// numbers of any of the kinds above, text, one row repeated, or nearly empty.
bool IsTable(const std::vector<uint8_t>& bytes, int width) {
    const std::vector<Run> runs = RunsOfOneValue(bytes);
    return IsGreyPixels(runs) || IsStaircase(runs) || IsNumberTable(bytes, width) ||
           (width == 1 && (IsAddressTable(bytes) || StrokeAgreement(bytes) < kLeastStrokeAgreement)) ||
           (width == 2 && IsSixteenBitNumbers(bytes)) || (width % 4 == 0 && IsThirtyTwoBitNumbers(bytes)) ||
           IsSmoothSequence(bytes) || IsRecordTable(bytes, width) ||
           IsRecurringRun(bytes, width) || IsText(bytes) || IsProse(bytes) ||
           IsOneRowRepeated(bytes, width) || IsMostlyZero(bytes);
}

}  // namespace

namespace {

// Whether the region's bytes (its first kMostNumberBytes) are a table.
bool IsTableRegion(const BitmapRegion& region, const ReadBytesAt& read, std::vector<uint8_t>& bytes) {
    ReadHead(region, read, kMostNumberBytes, bytes);
    if (!IsTable(bytes, region.width)) return false;
    // A picture drawn white on black, as the score reads it where 0xFF is
    // the commonest byte, 1 or 2 bytes wide, is a table only if it is one
    // either way (its 0xFF columns read as negative numbers). From 4 bytes
    // on, negative offsets inverted are positive numbers the rules leave
    // alone there (8-pixel glyphs padded to 4 bytes read so), and the bytes
    // are judged as they are.
    if (region.width > 2 || !MostlyOnes(bytes)) return true;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
    return IsTable(bytes, region.width);
}

// Whether two regions cover the same bytes at the same width.
bool SameRegion(const BitmapRegion& a, const BitmapRegion& b) {
    return a.start == b.start && a.length == b.length && a.width == b.width;
}

// DropNumberTables for regions in file order, passing over those found in
// `judged` (in file order too), which were judged and kept before.
void DropTablesNotJudged(std::vector<BitmapRegion>& regions, const ReadBytesAt& read,
                         const std::vector<BitmapRegion>& judged) {
    std::vector<uint8_t> bytes;
    std::vector<BitmapRegion> kept;
    size_t k = 0;
    for (const BitmapRegion& region : regions) {
        while (k < judged.size() && judged[k].start < region.start) ++k;
        if ((k < judged.size() && SameRegion(judged[k], region)) || !IsTableRegion(region, read, bytes))
            kept.push_back(region);
    }
    regions = kept;
}

}  // namespace

void DropNumberTables(std::vector<BitmapRegion>& regions, const ReadBytesAt& read) {
    DropTablesNotJudged(regions, read, {});
}

namespace {

// A name between two bitmaps: at least this many printable characters, words
// of letters among them, ended by a 0; the pieces it leaves on each side are
// told apart if at least kLeastPiece long, and stay apart where both are
// kept and at least kLeastKeptPiece long.
constexpr size_t kLeastName = 12;
constexpr size_t kLeastPiece = 256;
constexpr int64_t kLeastKeptPiece = 1024;

// Where a name starts at `at` (the first byte after a byte that is no
// printable character), the first byte after it and its 0; else `at`.
size_t NameEnd(const std::vector<uint8_t>& bytes, size_t at) {
    size_t end = at, letters = 0, spaces = 0;
    while (end < bytes.size() && IsPrintable(bytes[end])) {
        const uint8_t c = bytes[end];
        letters += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        spaces += c == ' ';
        ++end;
    }
    if (end - at < kLeastName || end >= bytes.size() || bytes[end] != 0) return at;
    // Words: a space between them, and letters for most of the name.
    if (spaces == 0 || 2 * letters < end - at) return at;
    return end + 1;
}

}  // namespace

void SplitAtNames(std::vector<BitmapRegion>& regions, const ReadBytesAt& read) {
    std::vector<BitmapRegion> split;
    std::vector<uint8_t> bytes;
    for (const BitmapRegion& region : regions) {
        if (!ReadWhole(region, read, bytes)) {
            split.push_back(region);
            continue;
        }
        size_t from = 0;
        for (size_t at = 0; at < bytes.size(); ++at) {
            const bool startsHere = at == 0 || !IsPrintable(bytes[at - 1]);
            const size_t end = startsHere ? NameEnd(bytes, at) : at;
            if (end == at) continue;
            if (at - from >= kLeastPiece && bytes.size() - end >= kLeastPiece) {
                split.push_back(PartOf(region, from, at));
                from = end;
            }
            at = end - 1;
        }
        split.push_back(PartOf(region, from, static_cast<size_t>(region.length)));
    }
    regions = split;
}

namespace {

// Stretches of a region's bytes, [first, end) each, in order.
using Stretches = std::vector<std::pair<size_t, size_t>>;

// Cuts out of each region that `looked` accepts the stretches `find` finds
// in its bytes (read whole; regions too long to read so stay as they are).
// What is left on either side of a stretch stays a region of its own where
// it holds `least` bytes or more; a region with nothing cut out stays whole.
template <class Looked, class Find>
void CutOut(std::vector<BitmapRegion>& regions, const ReadBytesAt& read, int64_t least, Looked looked, Find find) {
    std::vector<BitmapRegion> cut;
    std::vector<uint8_t> bytes;
    for (const BitmapRegion& region : regions) {
        if (!looked(region) || !ReadWhole(region, read, bytes)) {
            cut.push_back(region);
            continue;
        }
        size_t from = 0;
        for (const auto& stretch : find(bytes)) {
            if (static_cast<int64_t>(stretch.first - from) >= least) cut.push_back(PartOf(region, from, stretch.first));
            from = stretch.second;
        }
        if (from == 0 || static_cast<int64_t>(from) + least <= region.length)
            cut.push_back(PartOf(region, from, static_cast<size_t>(region.length)));
    }
    regions = cut;
}

// The windows of a width-1 region looked at for addresses.
constexpr size_t kAddressWindow = 512;

// Cuts out of each width-1 region the windows of kAddressWindow bytes that
// are tables of addresses: a memory dump's heap mixes them with strings and
// small structures, and a region over such a mixture is no table as a
// whole. The pieces left stay regions where they hold kLeastKeptPiece bytes
// or more (the smallest font, 128 glyphs of 8 rows), so that a table does
// not leave a trail of short pieces.
void CutOutAddresses(std::vector<BitmapRegion>& regions, const ReadBytesAt& read) {
    std::vector<uint8_t> window;
    const auto widthOne = [](const BitmapRegion& region) { return region.width == 1; };
    CutOut(regions, read, kLeastKeptPiece, widthOne, [&window](const std::vector<uint8_t>& bytes) {
        Stretches tables;
        for (size_t at = 0; at < bytes.size(); at += kAddressWindow) {
            const size_t end = std::min(bytes.size(), at + kAddressWindow);
            window.assign(bytes.data() + at, bytes.data() + end);
            if (IsAddressTable(window)) tables.emplace_back(at, end);
        }
        return tables;
    });
}

// Strings of prose fewer than this many bytes apart (the 0s and line ends
// between the lines of a message) are one stretch, and a stretch this long
// or longer is cut out of a region.
constexpr size_t kProseGap = 16;
constexpr size_t kLeastProseStretch = 64;

// Cuts the stretches of prose out of each region: a font or a picture next
// to a program's messages or a docstring makes one region with them, which
// as a whole reads as text. The pieces left stay regions where they hold
// kLeastRegion bytes or more.
void CutOutProse(std::vector<BitmapRegion>& regions, const ReadBytesAt& read) {
    const auto every = [](const BitmapRegion&) { return true; };
    CutOut(regions, read, kLeastRegion, every, [](const std::vector<uint8_t>& bytes) {
        const Stretches strings = ProseStrings(bytes);
        Stretches stretches;
        for (size_t k = 0; k < strings.size();) {
            const size_t first = strings[k].first;
            size_t end = strings[k].second;
            for (++k; k < strings.size() && strings[k].first - end < kProseGap; ++k) end = strings[k].second;
            if (end - first >= kLeastProseStretch) stretches.emplace_back(first, end);
        }
        return stretches;
    });
}

// The bytes of a region looked at for where its rows begin, and the fewest
// bars across two bytes that tell the bytes' bit order.
constexpr size_t kMostAlignBytes = 4096;
constexpr size_t kLeastBars = 16;

// Moves the start of each region wider than a byte to where its rows begin,
// a byte or more on: its start lies on a step of the windows it was found
// with, where a picture's rows may begin anywhere (a font hidden at an odd
// place). Between two bytes of one row a picture's strokes run on from the
// last pixel of the one to the first of the next, in the bytes' bit order
// (highest bit first, or lowest); between the end of one row and the start
// of the next they hardly do. The rows begin at the place where the fewest
// rows run on, and of places equally good (blank margins, padding) where
// the bytes after carry the more bits than those before.
// Bits are counted for black on white; a picture white on black inverted.
void AlignToRows(std::vector<BitmapRegion>& regions, const ReadBytesAt& read) {
    std::vector<uint8_t> bytes;
    for (BitmapRegion& region : regions) {
        if (region.width < 2) continue;
        const auto w = static_cast<size_t>(region.width);
        ReadHead(region, read, kMostAlignBytes, bytes);
        if (bytes.size() < kLeastNumberRows * w) continue;
        // A picture white on black is looked at inverted, its blank 0.
        if (MostlyOnes(bytes))
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
        std::array<size_t, kScoreWidthMaximum> onHigh{}, onLow{}, ink{};
        for (size_t i = 0; i < bytes.size(); ++i) {
            ink[i % w] += bytes[i] != 0;
            if (i == 0) continue;
            onHigh[i % w] += (bytes[i - 1] & 1) && (bytes[i] & 0x80);
            onLow[i % w] += (bytes[i - 1] & 0x80) && (bytes[i] & 1);
        }
        const auto gain = [&](size_t j) {
            return static_cast<int64_t>(ink[j]) - static_cast<int64_t>(ink[(j + w - 1) % w]);
        };
        // In one bit order: the place where the fewest rows run on, and of
        // places nearly as good, the one with the most gain.
        const size_t slack = std::max<size_t>(1, bytes.size() / w / 100);
        const auto place = [&](const std::array<size_t, kScoreWidthMaximum>& on) {
            size_t fewest = 0;
            for (size_t j = 1; j < w; ++j) fewest = on[j] < on[fewest] ? j : fewest;
            size_t best = fewest;
            for (size_t j = 0; j < w; ++j)
                if (on[j] <= on[fewest] + slack && gain(j) > gain(best)) best = j;
            return best;
        };
        const size_t high = place(onHigh), low = place(onLow);
        size_t best = high;
        if (high != low) {
            // The orders disagree where at the end of a row the other order
            // meets pixels diagonally apart, which strokes join too. The
            // true order is the one whose strokes run on inside its rows in
            // runs of two pixels or more on each side, as bars do; where too
            // few do for that (glyphs a few pixels wider than a byte), the
            // row begins where the bits begin, either order.
            const auto most = [&](const std::array<size_t, kScoreWidthMaximum>& on) {
                return static_cast<size_t>(std::max_element(on.begin(), on.begin() + region.width) - on.begin());
            };
            const size_t inHigh = most(onHigh), inLow = most(onLow);
            size_t barsHigh = 0, barsLow = 0;
            for (size_t i = 1; i < bytes.size(); ++i) {
                const uint8_t before = bytes[i - 1], here = bytes[i];
                barsHigh += i % w == inHigh && (before & 0x03) == 0x03 && (here & 0xC0) == 0xC0;
                barsLow += i % w == inLow && (before & 0xC0) == 0xC0 && (here & 0x03) == 0x03;
            }
            if (std::max(barsHigh, barsLow) >= kLeastBars)
                best = barsHigh >= barsLow ? high : low;
            else
                best = gain(high) >= gain(low) ? high : low;
        }
        region.start += static_cast<int64_t>(best);
        region.length -= static_cast<int64_t>(best);
    }
}

}  // namespace

void RefineRegions(std::vector<BitmapRegion>& regions, int64_t sliceBytes, const ReadBytesAt& read) {
    RefineStarts(regions, sliceBytes, read);
    SplitAtGlyphHeights(regions, read);
    CutOutProse(regions, read);
    // Pieces cut at names that are tables or text are dropped; short ones
    // kept side by side are joined again, name and all.
    const std::vector<BitmapRegion> whole = regions;
    SplitAtNames(regions, read);
    DropNumberTables(regions, read);
    const std::vector<BitmapRegion> judged = regions;
    std::vector<BitmapRegion> joined;
    size_t in = 0;  // the region of `whole` the last joined piece lies in
    for (const BitmapRegion& piece : regions) {
        while (in < whole.size() && whole[in].start + whole[in].length <= piece.start) ++in;
        if (!joined.empty()) {
            BitmapRegion& last = joined.back();
            const bool sameWhole = in < whole.size() && last.start >= whole[in].start;
            if (sameWhole && (last.length < kLeastKeptPiece || piece.length < kLeastKeptPiece)) {
                last.length = piece.start + piece.length - last.start;
                continue;
            }
        }
        joined.push_back(piece);
    }
    // Tables of addresses inside what is left are cut out, and the pieces
    // around them judged, as are pieces joined again; regions judged above
    // and left as they were are not judged twice.
    CutOutAddresses(joined, read);
    DropTablesNotJudged(joined, read, judged);
    // What is left shorter than two windows is no picture: a few rows of a
    // table or of text that happen to score, behind or between others.
    regions.clear();
    for (const BitmapRegion& region : joined)
        if (region.length >= kLeastRegion) regions.push_back(region);
    AlignToRows(regions, read);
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
