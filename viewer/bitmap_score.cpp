// The bitmap score.
//
// BITMAP SCORE. The file is scored in slices of 1 KiB, each for every width of
// 1 to 32 bytes per row. Blocks of 32 bytes that repeat every 4 bytes or less
// (padding, zeros, 0xFF, runs of one table entry) are left out, and a slice
// with too few other bytes scores 0. Of the bytes left, the share equal to the
// byte one row further on is set against the share two bytes drawn at random
// from the slice would give, 0 for random, compressed and encrypted data. That
// is multiplied by the share of rows equal to the row below (blank rows and
// straight strokes, which pictures have and code lacks; for rows of 2 bytes or
// more scoring too little that way, also by how much the pixels of edges agree
// with the pixels below and beside them: shapes whose edges slant, such as
// sprites and cursors; for glyphs cropped to their ink in rows padded with
// bytes of 0, as proportional X fonts keep them, by how much their pixels'
// bits agree with the bits below), and raised where rows agree most with the
// row one glyph, two glyphs and more further on (a font's blank rows and
// base lines; at width 1 not where that height is rather the length of rows
// that repeat whole), and at width 1 where one byte in every 8 (or in every glyph height
// found) is 0 far more often than the rest (a dense font's blank row). It is
// lowered where bytes some other distance apart agree much better (records of
// that length), where many blocks repeat a table entry, and by byte columns
// that hold one value other than 0 throughout (the high bytes of numbers).
// Glyphs each behind a frame of bytes that never change (a size) are records
// too: with the frame read as blank they are scored again, and taken where they
// show glyphs of the records' length. The best width is the one that scores
// highest, or a width dividing it that scores nearly as well, or where it holds
// one whole glyph a row padded with bytes of 0, the padded row's. Where 0xFF
// is the commonest byte, the bytes inverted are scored too (white on black),
// and the higher score taken. A slice scoring 0.16 or more (of at most 1) is
// part of a bitmap, and a run of such slices is one where one of them scores
// 0.20 or more.
#include "viewer/bitmap_score.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <utility>

// The SSE2 loops, or with VEXELOR_PLAIN_LOOPS the plain loops beside them,
// which say what each computes: the bitmap finder's fuzzer builds this file a
// second time so, as the reference the fast loops are held against.
#if defined(__SSE2__) && !defined(VEXELOR_PLAIN_LOOPS)
#define VEXELOR_SSE2_LOOPS
#include <emmintrin.h>
#endif

namespace {

constexpr int kWidths = kScoreWidthMaximum;
// Runs of one value are found in blocks of this many bytes.
constexpr size_t kBlock = 32;
// Fewer bytes than this (outside runs of one value, half of them sampled) say
// nothing.
constexpr size_t kMinimumBytes = 96;
// A stretch whose commonest value is more than this share is a run, not a picture.
constexpr double kMostCommonLimit = 0.92;
// Candidates whose whole-row agreement is measured.
constexpr int kCandidates = 3;
// Rows must agree at least this much beyond chance for a width to score.
constexpr double kLeastKappa = 0.08;
// A width whose kappa is under this share of the best kappa at any distance
// loses score in proportion.
constexpr double kDominatedShare = 0.6;
// A column holding one value in this share of its rows counts as constant.
constexpr double kConstantColumnShare = 0.9;
// A glyph height must stand out by this much.
constexpr double kLeastGlyphMargin = 0.04;
// The shortest glyph whose height is looked for.
constexpr int kShortestGlyph = 6;
// Blank rows of 8-row glyphs count where one place in 8 is 0 more often than
// the third by more than this, and add this much of the excess to the score.
constexpr double kBlankRowFloor = 0.25;
constexpr double kBlankRowWeight = 0.5;
// Rows of this many bytes or more, agreeing at least this much beyond chance,
// may count as alike by their solid shapes (SolidShapes), above this floor.
constexpr int kLeastSolidWidth = 2;
constexpr double kLeastSolidKappa = 0.45;
constexpr double kSolidFloor = 0.4;
// A period at width 1 is a picture's row length, not a glyph height, where
// rows of that length repeat whole at least this often.
constexpr double kPictureRows = 0.1;
// A divisor of the best width is taken when it scores this share of the best.
constexpr float kDivisorShare = 0.85f;
// Frames of glyphs: records agree beyond chance at least this much at their
// length, the shortest length within this share of the best, of at least this
// many bytes and records; a place holding one value in this share of them is
// part of the frame; places holding one value take up less than 1 / this of
// a record (glyphs are the bulk of it).
constexpr double kLeastFrameKappa = 0.3;
constexpr double kFrameNear = 0.85;
constexpr int kShortestFrameRecord = 6;
constexpr size_t kLeastFrameRecords = 16;
constexpr double kFrameShare = 0.9;
constexpr int kMostFramePlacesDivisor = 2;
// Narrow glyphs in padded rows: the fewest rows that tell, and the shares
// of the pixel column's bytes other than 0 that may have their lowest bit
// set, at most, and must have their highest, at least.
constexpr size_t kLeastNarrowRows = 48;
constexpr double kMostLowBit = 0.25;
constexpr double kLeastHighBit = 0.15;
// The share of rows whose pixel byte is no less (or no more) than the one
// above that makes numbers.
constexpr double kMostOneWay = 0.85;

// Up to one entry per width, held in place: the score runs for every slice
// of a file, and allocating per slice would cost more than some of its loops.
template <class T>
class PerWidth {
public:
    void push_back(const T& item) { items_[size_++] = item; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t k) { return items_[k]; }
    const T& operator[](size_t k) const { return items_[k]; }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + size_; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + size_; }

private:
    std::array<T, kWidths> items_{};
    size_t size_ = 0;
};

// What one pass over a stretch learns: which 32-byte blocks are runs of one
// value, the byte counts of the rest, and how often a byte equals the one w on.
struct Counts {
    std::vector<uint8_t> flat;            // per block: 1 when it repeats every 4 bytes or less
    size_t stripes = 0;                   // flat blocks that are not one value throughout
    std::array<uint32_t, 256> histogram;  // bytes outside flat blocks
    size_t kept = 0;                      // how many bytes that is
    uint64_t squares = 0;                 // the sum of the histogram's counts squared
    uint32_t most = 0;                    // its largest count
    std::array<uint32_t, kWidths + 1> equal;  // [w]: kept bytes equal to the one w on
    std::array<uint32_t, kWidths + 1> pairs;  // [w]: kept bytes with a byte w on
    std::array<double, kWidths + 1> kappa{};  // [d]: agreement d apart beyond chance
    double mostKappa = 0.0;                   // the highest of them
    uint8_t commonest = 0;                    // the commonest kept byte
};

// Whether the block of kBlock bytes repeats with a period of 4 bytes (and so
// also where it does with 1 or 2): padding, fill patterns and runs of one entry
// in a table of numbers.
bool IsFlat(const uint8_t* bytes) {
#if defined(VEXELOR_SSE2_LOOPS)
    // bytes[i] == bytes[i + 4] for i of 0 .. 15 and of 12 .. 27.
    const auto at = [bytes](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)); };
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(at(0), at(4)), _mm_cmpeq_epi8(at(12), at(16)));
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    return std::memcmp(bytes, bytes + 4, kBlock - 4) == 0;
#endif
}

// Adds to counts.equal[w], for every w, how many bytes of [from, to) equal the
// byte w on, looking at the first half of each block only (half the work, and
// still 500 pairs to a slice); every byte there has one w on.
void CountEqualFull(const uint8_t* bytes, size_t from, size_t to, Counts& counts) {
    const size_t sampled = (to - from) / 2;
#if defined(VEXELOR_SSE2_LOOPS)
    // Eight widths at a time, their 8-bit lane counters in registers, emptied
    // before they can wrap (each run of at most 255 blocks on its own, so
    // that nothing takes the counters' address and they stay in registers).
    constexpr int kGroup = 8;
    constexpr size_t kRun = 255 * kBlock;
    for (int first = 1; first <= kWidths; first += kGroup) {
        for (size_t start = from; start < to; start += kRun) {
            const size_t end = std::min(to, start + kRun);
            __m128i l0 = _mm_setzero_si128(), l1 = l0, l2 = l0, l3 = l0, l4 = l0, l5 = l0, l6 = l0, l7 = l0;
            for (size_t i = start; i < end; i += kBlock) {
                const uint8_t* at = bytes + i;
                const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
                const auto equal = [here, at, first](int g) {
                    return _mm_cmpeq_epi8(here, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + first + g)));
                };
                l0 = _mm_sub_epi8(l0, equal(0));
                l1 = _mm_sub_epi8(l1, equal(1));
                l2 = _mm_sub_epi8(l2, equal(2));
                l3 = _mm_sub_epi8(l3, equal(3));
                l4 = _mm_sub_epi8(l4, equal(4));
                l5 = _mm_sub_epi8(l5, equal(5));
                l6 = _mm_sub_epi8(l6, equal(6));
                l7 = _mm_sub_epi8(l7, equal(7));
            }
            const __m128i lanes[kGroup] = {l0, l1, l2, l3, l4, l5, l6, l7};
            for (int g = 0; g < kGroup; ++g) {
                const __m128i sums = _mm_sad_epu8(lanes[g], _mm_setzero_si128());
                counts.equal[first + g] +=
                    static_cast<uint32_t>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
            }
        }
    }
#else
    for (size_t i = from; i < to; i += kBlock)
        for (size_t j = i; j < i + kBlock / 2; ++j)
            for (int w = 1; w <= kWidths; ++w) counts.equal[w] += bytes[j] == bytes[j + w];
#endif
    for (int w = 1; w <= kWidths; ++w) counts.pairs[w] += static_cast<uint32_t>(sampled);
}

// One pass over the stretch: flat blocks, histogram and equal bytes. Counts
// are reused from stretch to stretch (the flat blocks keep their storage).
void Count(const uint8_t* bytes, size_t count, Counts& counts) {
    counts.stripes = 0;
    counts.kept = 0;
    counts.histogram.fill(0);
    counts.equal.fill(0);
    counts.pairs.fill(0);
    counts.kappa.fill(0.0);
    counts.mostKappa = 0.0;
    counts.commonest = 0;
    counts.squares = 0;
    counts.most = 0;
    const size_t blocks = (count + kBlock - 1) / kBlock;
    counts.flat.assign(blocks, 0);
    for (size_t b = 0; b + 1 <= count / kBlock; ++b) {
        counts.flat[b] = IsFlat(bytes + b * kBlock);
        counts.stripes += counts.flat[b] && bytes[b * kBlock] != bytes[b * kBlock + 1];
    }
    // A stretch of runs of one value throughout (padding, a file's holes)
    // has nothing more to count.
    if (std::find(counts.flat.begin(), counts.flat.end(), uint8_t{0}) == counts.flat.end()) return;
    // Histogram in four tables, so that repeated values do not wait on each other.
    uint32_t tables[4][256] = {};
    for (size_t b = 0; b < blocks; ++b) {
        if (counts.flat[b]) continue;
        // The first half of the block, as CountEqualFull samples it.
        const size_t from = b * kBlock, to = std::min(count, from + kBlock / 2);
        size_t i = from;
        for (; i + 4 <= to; i += 4) {
            ++tables[0][bytes[i]];
            ++tables[1][bytes[i + 1]];
            ++tables[2][bytes[i + 2]];
            ++tables[3][bytes[i + 3]];
        }
        for (; i < to; ++i) ++tables[0][bytes[i]];
        counts.kept += to - from;
    }
    // The tables summed, with the sum of squares and the largest count on the
    // way.
    uint64_t squares = 0;
    uint32_t most = 0;
    int v = 0;
#if defined(VEXELOR_SSE2_LOOPS)
    // Four values at a time; counts stay far below 2^31, so the signed
    // comparison finds the largest, and each square is a 64-bit product of
    // two lanes' counts.
    const auto load = [](const uint32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    __m128i squared = _mm_setzero_si128(), largest = _mm_setzero_si128();
    for (; v < 256; v += 4) {
        const __m128i n = _mm_add_epi32(_mm_add_epi32(load(tables[0] + v), load(tables[1] + v)),
                                        _mm_add_epi32(load(tables[2] + v), load(tables[3] + v)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(counts.histogram.data() + v), n);
        const __m128i odd = _mm_srli_epi64(n, 32);
        squared = _mm_add_epi64(squared, _mm_add_epi64(_mm_mul_epu32(n, n), _mm_mul_epu32(odd, odd)));
        const __m128i more = _mm_cmpgt_epi32(n, largest);
        largest = _mm_or_si128(_mm_and_si128(more, n), _mm_andnot_si128(more, largest));
    }
    alignas(16) uint64_t squaredLanes[2];
    alignas(16) uint32_t largestLanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(squaredLanes), squared);
    _mm_store_si128(reinterpret_cast<__m128i*>(largestLanes), largest);
    squares = squaredLanes[0] + squaredLanes[1];
    most = std::max(std::max(largestLanes[0], largestLanes[1]), std::max(largestLanes[2], largestLanes[3]));
#endif
    for (; v < 256; ++v) {
        const uint32_t n = tables[0][v] + tables[1][v] + tables[2][v] + tables[3][v];
        counts.histogram[v] = n;
        squares += uint64_t{n} * n;
        most = std::max(most, n);
    }
    counts.squares = squares;
    counts.most = most;
    // Equal bytes over each run of kept blocks at once, up to the last block
    // whose sampled half has a byte 32 on; the bytes after it serve as the
    // bytes one row on only.
    const size_t fullEnd = count >= kBlock / 2 + kWidths ? count - kBlock / 2 - kWidths + 1 : 0;
    size_t b = 0;
    while (b * kBlock < fullEnd) {
        if (counts.flat[b]) {
            ++b;
            continue;
        }
        const size_t first = b;
        while (b * kBlock < fullEnd && !counts.flat[b]) ++b;
        CountEqualFull(bytes, first * kBlock, b * kBlock, counts);
    }
}

// The chance that two kept bytes drawn at random are equal, or a negative
// number where the stretch is too short or nearly one value; notes the
// commonest byte on the way.
double ChanceEqual(Counts& counts) {
    if (counts.kept < kMinimumBytes) return -1.0;
    const auto first = std::find(counts.histogram.begin(), counts.histogram.end(), counts.most);
    counts.commonest = static_cast<uint8_t>(first - counts.histogram.begin());
    const double kept = static_cast<double>(counts.kept);
    if (counts.most > kMostCommonLimit * kept) return -1.0;
    return static_cast<double>(counts.squares) / (kept * kept);
}

// Works out the agreement of bytes d apart beyond chance, for every d: 1 when
// all agree, 0 as by chance, below 0 when they agree less often than chance.
void Agree(Counts& counts, double chance) {
    for (int d = 1; d <= kWidths; ++d) {
        const double agree = counts.pairs[d] ? static_cast<double>(counts.equal[d]) / counts.pairs[d] : chance;
        counts.kappa[d] = (agree - chance) / (1.0 - chance);
        counts.mostKappa = std::max(counts.mostKappa, counts.kappa[d]);
    }
}

// The agreement of bytes d apart, as Agree worked it out.
double RawKappa(const Counts& counts, int d) { return counts.kappa[d]; }

// The kappa of width w: agreement one row on beyond chance, 0 .. 1.
double Kappa(const Counts& counts, int w) {
    return std::max(0.0, RawKappa(counts, w));
}

// How much more rows of width w agree with the row `rows` further on than with
// the rows just before and after that one.
double PeakMargin(const Counts& counts, int w, int rows) {
    return RawKappa(counts, rows * w) - std::max(RawKappa(counts, (rows - 1) * w),
                                                         RawKappa(counts, (rows + 1) * w));
}

// How sharply the rows of width w repeat every glyph: the blank rows and base
// lines of a font agree with the same rows one glyph, two glyphs (and more,
// as far as 32 bytes reach) further on more than with their neighbours there.
// Returns the mean of those margins where each shows a peak, else the
// smallest, and the glyph height (at least kShortestGlyph rows, two glyphs
// within 32 bytes). Records of a fixed size in a table repeat too, but not as
// sharply at twice their length, and their length's divisors show peaks as
// well; a font's strokes make rows a few apart agree, but with no peak there.
std::pair<double, int> GlyphPeriod(const Counts& counts, int w) {
    std::pair<double, int> best{0.0, 0};
    for (int rows = kShortestGlyph; (2 * rows + 1) * w <= kWidths; ++rows) {
        // The mean margin at every multiple of the height that fits, at
        // least two: one glyph on, two glyphs on, ...
        double sum = 0.0, least = 1.0;
        int multiples = 0;
        for (int m = 1; (m * rows + 1) * w <= kWidths; ++m) {
            const double here = PeakMargin(counts, w, m * rows);
            sum += here, least = std::min(least, here), ++multiples;
        }
        const double margin = least > 0.0 ? sum / multiples : least;
        if (margin <= best.first) continue;
        bool divisorsLower = true;
        for (int q = 2; q < rows && divisorsLower; ++q)
            if (rows % q == 0 && PeakMargin(counts, w, q) >= margin) divisorsLower = false;
        if (divisorsLower) best = {margin, rows};
    }
    return best;
}

// The words EqualBits sets for a stretch of count bytes.
size_t EqualWords(size_t count, int w) { return (count - static_cast<size_t>(w)) / 64 + 2; }

// Bit i of bits (EqualWords long, all 0): bytes[i] == bytes[i + w], for
// i < count - w, and 0 in flat blocks.
void EqualBits(const uint8_t* bytes, size_t count, const Counts& counts, int w, uint64_t* bits) {
    const size_t places = count - static_cast<size_t>(w);
    size_t i = 0;
#if defined(VEXELOR_SSE2_LOOPS)
    // A word of 64 places at a time, built in a register.
    const auto equal16 = [bytes, w](size_t at) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i on = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + static_cast<size_t>(w)));
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, on))));
    };
    for (; i + 64 <= places; i += 64)
        bits[i / 64] = equal16(i) | equal16(i + 16) << 16 | equal16(i + 32) << 32 | equal16(i + 48) << 48;
    for (; i + 16 <= places; i += 16) bits[i / 64] |= equal16(i) << (i % 64);
#endif
    for (; i < places; ++i)
        if (bytes[i] == bytes[i + w]) bits[i / 64] |= uint64_t{1} << (i % 64);
    // Flat blocks are 32 bits each, on 32-bit boundaries.
    static_assert(kBlock == 32, "two blocks to a word of bits");
    for (size_t b = 0; b < counts.flat.size(); ++b)
        if (counts.flat[b]) bits[b / 2] &= ~(uint64_t{0xFFFFFFFF} << (32 * (b % 2)));
}

// How many bits of a word are set, without assuming the processor has an
// instruction for it (the library's loop is slower than this).
size_t BitsSet(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<size_t>((x * 0x0101010101010101u) >> 56);
}

// The share of kept places where the row of w bytes starting there equals the
// row below it.
double RowAgreement(const uint8_t* bytes, size_t count, const Counts& counts, int w) {
    if (count < 2 * static_cast<size_t>(w) + 1) return 0.0;
    // On the stack for a slice and a little more; larger stretches (a view
    // whose width is guessed) on the heap.
    std::array<uint64_t, 24> near{};
    std::vector<uint64_t> far;
    const size_t words = EqualWords(count, w);
    uint64_t* bits = words <= near.size() ? near.data() : (far.assign(words, 0), far.data());
    EqualBits(bytes, count, counts, w, bits);
    // After this, bit i is set when bits i .. i + w - 1 all were.
    int covered = 1;
    while (covered < w) {
        const int shift = std::min(covered, w - covered);
        for (size_t k = 0; k + 1 < words; ++k)
            bits[k] &= (bits[k] >> shift) | (bits[k + 1] << (64 - shift));
        covered += shift;
    }
    // Places i with a whole row below (i + 2w <= count), outside flat blocks.
    const size_t places = count - 2 * static_cast<size_t>(w) + 1;
    size_t rows = 0;
    for (size_t k = 0; k < places / 64; ++k) rows += BitsSet(bits[k]);
    if (places % 64) rows += BitsSet(bits[places / 64] & ((uint64_t{1} << (places % 64)) - 1));
    size_t flatPlaces = 0;
    for (size_t b = 0; b < counts.flat.size(); ++b)
        if (counts.flat[b]) flatPlaces += std::min(kBlock, places > b * kBlock ? places - b * kBlock : 0);
    const size_t kept = places - flatPlaces;
    return kept ? static_cast<double>(rows) / kept : 0.0;
}

// How many of the w byte columns hold one value other than 0 in nearly every
// kept row: a table of numbers has such columns (the high bytes of negative
// numbers, flags), a picture hardly ever (a blank margin, 0, is common).
int ConstantColumns(const uint8_t* bytes, size_t count, const Counts& counts, int w) {
    // Each column's majority value (Boyer and Moore's vote), then its count,
    // over the sampled first half of each kept block.
    std::array<uint8_t, kWidths> value{};
    std::array<int, kWidths> votes{}, rows{}, same{};
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t b = 0; b < counts.flat.size(); ++b) {
            if (counts.flat[b]) continue;
            const size_t from = b * kBlock, to = std::min(count, from + kBlock / 2);
            size_t c = from % static_cast<size_t>(w);
            for (size_t i = from; i < to; ++i) {
                if (pass == 0) {
                    if (votes[c] == 0) value[c] = bytes[i];
                    votes[c] += bytes[i] == value[c] ? 1 : -1;
                } else {
                    ++rows[c];
                    same[c] += bytes[i] == value[c];
                }
                if (++c == static_cast<size_t>(w)) c = 0;
            }
        }
    }
    int constant = 0;
    for (int c = 0; c < w; ++c)
        constant += value[c] != 0 && rows[c] > 0 && same[c] >= kConstantColumnShare * rows[c];
    return constant;
}

// Glyphs whose rows are padded to d bytes with bytes of 0 (bitmaps aligned
// to 32 bits) and short enough that a whole glyph fits in w bytes agree best
// at w, one glyph a row: the glyph's own rows are then d bytes wide and w / d
// is its height. Returns d, the narrowest divisor of w with w / d at least
// kShortestGlyph rows, some but not all of whose columns are 0 in every one of
// its rows within w, and whose other columns are mostly not 0; 0 where there
// is none.
int PaddedRowWidth(const uint8_t* bytes, size_t count, const Counts& counts, int w) {
    if (w < 2 * kShortestGlyph) return 0;
    // Every byte of the kept blocks: halves of blocks would leave columns of
    // wide rows unseen.
    std::array<int, kWidths> rows{}, zero{};
    for (size_t b = 0; b < counts.flat.size(); ++b) {
        if (counts.flat[b]) continue;
        const size_t from = b * kBlock, to = std::min(count, from + kBlock);
        size_t c = from % static_cast<size_t>(w);
        for (size_t i = from; i < to; ++i) {
            ++rows[c];
            zero[c] += bytes[i] == 0;
            if (++c == static_cast<size_t>(w)) c = 0;
        }
    }
    std::array<bool, kWidths> empty{};
    for (int c = 0; c < w; ++c) empty[c] = rows[c] > 0 && zero[c] >= kConstantColumnShare * rows[c];
    // The padding is 0 in every glyph row; a row of the glyphs themselves
    // may be blank in all of them (a blank row above each, or in the few
    // sampled), but most are not.
    for (int d = 1; d * kShortestGlyph <= w; ++d) {
        if (w % d != 0) continue;
        std::array<bool, kWidths> padding{};
        for (int j = 0; j < d; ++j) {
            padding[j] = true;
            for (int c = j; c < w; c += d) padding[j] = padding[j] && empty[c];
        }
        bool some = false, all = true;
        for (int j = 0; j < d; ++j) some |= padding[j], all &= padding[j];
        int glyph = 0, drawn = 0;
        for (int c = 0; c < w; ++c) {
            if (padding[c % d]) continue;
            ++glyph;
            drawn += !empty[c];
        }
        if (some && !all && 2 * drawn > glyph) return d;
    }
    return 0;
}

// How much more often one place in every `period` bytes holds 0 than the
// place third most often 0, over the sampled halves of the kept blocks: the
// blank bottom row (and at times the top row) of a font of that height at
// width 1; tables of numbers have three places of 0 or more in every 8. At 8
// rows, the commonest small font, it is looked at always: the glyph height's
// peak is weak in such fonts, whose glyphs are dense and whose same row of two
// glyphs rarely agrees otherwise; at other heights (6, 10, 14) where found.
double BlankRowContrast(const uint8_t* bytes, size_t count, const Counts& counts, size_t period) {
    std::array<uint32_t, kWidths> zeros{}, seen{};
    size_t b = 0;
#if defined(VEXELOR_SSE2_LOOPS)
    // The bytes of 0 of the sampled halves counted lane by lane in 8-bit
    // lanes (a slice has fewer than 255 blocks), one register for each place
    // a half may start at; the places follow at the end.
    __m128i lanes[kWidths];
    std::array<uint32_t, kWidths> halvesFrom{};
    for (__m128i& lane : lanes) lane = _mm_setzero_si128();
    for (size_t start = 0; b < counts.flat.size() && b * kBlock + kBlock / 2 <= count && b < 255; ++b) {
        if (!counts.flat[b]) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + b * kBlock));
            lanes[start] = _mm_sub_epi8(lanes[start], _mm_cmpeq_epi8(here, _mm_setzero_si128()));
            ++halvesFrom[start];
        }
        start += kBlock % period;
        if (start >= period) start -= period;
    }
    for (size_t start = 0; start < period; ++start) {
        if (halvesFrom[start] == 0) continue;
        alignas(16) uint8_t lane[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(lane), lanes[start]);
        for (size_t j = 0, place = start; j < kBlock / 2; ++j) {
            zeros[place] += lane[j];
            seen[place] += halvesFrom[start];
            if (++place == period) place = 0;
        }
    }
#endif
    for (; b < counts.flat.size(); ++b) {
        if (counts.flat[b]) continue;
        const size_t from = b * kBlock, to = std::min(count, from + kBlock / 2);
        for (size_t i = from, place = from % period; i < to; ++i) {
            ++seen[place], zeros[place] += bytes[i] == 0;
            if (++place == period) place = 0;
        }
    }
    std::array<double, kWidths> shares{};
    for (size_t k = 0; k < period; ++k) shares[k] = seen[k] ? static_cast<double>(zeros[k]) / seen[k] : 0.0;
    std::partial_sort(shares.begin(), shares.begin() + 3, shares.begin() + static_cast<std::ptrdiff_t>(period),
                      std::greater<double>());
    return shares[0] - shares[2];
}

// How much the kept bytes look like solid shapes at width w: pixels agree
// with the pixel below (bits of bytes w apart) and with the pixel beside
// them (neighbouring bits of a byte), each beyond what the bits' shares of 1
// give by chance; the weaker of the two, above kSolidFloor, as a share of
// the rest up to 1. Sprites and their masks are shapes whose edges slant,
// so their wide rows rarely repeat whole; tables of numbers agree below but
// their low bits have no runs beside each other, code neither.
double SolidShapes(const uint8_t* bytes, size_t count, const Counts& counts, int w) {
    // Only the bytes of edges count: 0 and 0xFF (blank, or inside a shape)
    // agree with anything solid, and fill the fields of tables as well. What
    // depends on byte values alone comes from the histogram of the sampled
    // halves of the kept blocks; bits unlike the bit below from those halves.
    // How many of a byte value's 7 pairs of neighbouring bits are alike.
    static const std::array<uint32_t, 256> kAlike = [] {
        std::array<uint32_t, 256> alike{};
        for (unsigned v = 0; v < 256; ++v) {
            unsigned differ = (v ^ v >> 1) & 0x7F, n = 0;
            for (; differ; differ &= differ - 1) ++n;
            alike[v] = 7 - n;
        }
        return alike;
    }();
    // Sums over all values (loops the compiler makes wide), less 0 and 0xFF.
    const auto& histogram = counts.histogram;
    const uint64_t zeros = histogram[0], full = histogram[255];
    uint64_t alikeBeside = 0;
    for (size_t v = 0; v < 256; ++v) alikeBeside += uint64_t{histogram[v]} * kAlike[v];
    alikeBeside -= 7 * (zeros + full);
    // Bit p is set in the runs of 2^p values from 2^p on, every 2^(p+1):
    // their counts from running sums of the histogram.
    std::array<uint64_t, 257> under{};  // [v]: bytes of values under v
    for (size_t v = 0; v < 256; ++v) under[v + 1] = under[v] + histogram[v];
    std::array<uint64_t, 8> ones{};
    for (size_t p = 0; p < 8; ++p) {
        const size_t run = size_t{1} << p;
        for (size_t from = run; from < 256; from += 2 * run) ones[p] += under[from + run] - under[from];
        ones[p] -= full;
    }
    const uint64_t edges = counts.kept - zeros - full;
    if (edges < kMinimumBytes / 2) return 0.0;
    double chanceBelow = 0.0, chanceBeside = 0.0;
    for (size_t p = 0; p < 8; ++p) {
        const double f = static_cast<double>(ones[p]) / static_cast<double>(edges);
        chanceBelow += 2.0 * f * (1.0 - f);  // bits that differ from the bit below, by chance
        if (p < 7) {
            const double g = static_cast<double>(ones[p + 1]) / static_cast<double>(edges);
            chanceBeside += f * g + (1.0 - f) * (1.0 - g);  // neighbours alike, by chance
        }
    }
    chanceBeside /= 7.0;
    if (chanceBelow <= 0.0 || chanceBeside >= 1.0) return 0.0;
    // Neighbours alike tell shapes from numbers; most stretches stop here.
    const double beside =
        (static_cast<double>(alikeBeside) / (7.0 * static_cast<double>(edges)) - chanceBeside) / (1.0 - chanceBeside);
    if (beside <= kSolidFloor) return 0.0;
    const size_t step = static_cast<size_t>(w);
    uint64_t differBelow = 0, seen = 0;
    for (size_t b = 0; b < counts.flat.size(); ++b) {
        const size_t from = b * kBlock;
        if (counts.flat[b] || from + kBlock / 2 + step > count) continue;
#if defined(VEXELOR_SSE2_LOOPS)
        // Bits of the edge bytes unlike the bit below, counted per byte and
        // summed.
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from + step));
        const __m128i plain =
            _mm_or_si128(_mm_cmpeq_epi8(x, _mm_setzero_si128()), _mm_cmpeq_epi8(x, _mm_set1_epi8(-1)));
        __m128i d = _mm_andnot_si128(plain, _mm_xor_si128(x, y));
        d = _mm_sub_epi8(d, _mm_and_si128(_mm_srli_epi16(d, 1), _mm_set1_epi8(0x55)));
        const __m128i pairs = _mm_set1_epi8(0x33);
        d = _mm_add_epi8(_mm_and_si128(d, pairs), _mm_and_si128(_mm_srli_epi16(d, 2), pairs));
        d = _mm_and_si128(_mm_add_epi8(d, _mm_srli_epi16(d, 4)), _mm_set1_epi8(0x0F));
        const __m128i sums = _mm_sad_epu8(d, _mm_setzero_si128());
        differBelow += static_cast<uint64_t>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
        const __m128i counted = _mm_sad_epu8(_mm_andnot_si128(plain, _mm_set1_epi8(1)), _mm_setzero_si128());
        seen += static_cast<uint64_t>(_mm_cvtsi128_si32(counted) + _mm_cvtsi128_si32(_mm_srli_si128(counted, 8)));
#else
        for (size_t i = from; i < from + kBlock / 2; ++i) {
            if (bytes[i] == 0 || bytes[i] == 0xFF) continue;
            for (unsigned differ = bytes[i] ^ bytes[i + step]; differ; differ &= differ - 1) ++differBelow;
            ++seen;
        }
#endif
    }
    if (seen == 0) return 0.0;
    const double below = 1.0 - static_cast<double>(differBelow) / static_cast<double>(seen) / chanceBelow;
    return std::max(0.0, (std::min(below, beside) - kSolidFloor) / (1.0 - kSolidFloor));
}

// What the blank rows of a font of 8 rows add to the score of width 1.
double BlankRowBonus(double contrast) {
    return kBlankRowWeight * std::max(0.0, contrast - kBlankRowFloor);
}

// The parts of a width's score, measured once: the kappa, how alike rows
// are, what is added for glyphs and blank rows, and the factor lowering it
// all. Unmeasured where the width cannot reach the threshold.
struct WidthParts {
    int width = 0, rows = 0;
    double kappa = 0.0, alike = 0.0, added = 0.0, factor = 0.0;
    bool measured = false;

    WidthScore Score() const {
        const double value = measured ? (kappa * alike + added) * factor : 0.0;
        return WidthScore{width, static_cast<float>(std::min(1.0, value)), rows};
    }
};

// The score of width w, in its parts: its kappa times its whole-row
// agreement, plus how sharply a glyph height shows (at width 1 also the blank
// rows of 8-row glyphs); 0 when rows agree too little for any of it. Lowered
// where bytes some other distance apart agree much better (records of that
// length) and by repeated table entries. The costly parts are measured only
// where the score can still reach the threshold; below it the score is 0.
WidthParts MeasureWidth(const uint8_t* bytes, size_t count, const Counts& counts, int w) {
    WidthParts parts;
    parts.width = w;
    parts.kappa = Kappa(counts, w);
    if (parts.kappa < kLeastKappa) return parts;
    auto [margin, rows] = GlyphPeriod(counts, w);
    parts.rows = rows;
    double factor = std::min(1.0, parts.kappa / (kDominatedShare * counts.mostKappa));
    // Blocks of a few bytes repeated (runs of one entry in a table) are left
    // out of the counts, but many of them speak against a picture.
    const double sampledStripes = static_cast<double>(counts.stripes * kBlock / 2);
    factor *= static_cast<double>(counts.kept) / (counts.kept + sampledStripes);
    double blank = w == 1 ? BlankRowBonus(BlankRowContrast(bytes, count, counts, 8)) : 0.0;
    // Dense glyphs of another height show it as their period; looked at
    // below, only where the width would not make a region without it.
    const bool otherHeight = w == 1 && blank == 0.0 && rows >= kShortestGlyph && rows != 8;
    // At width 1 the length of a picture's rows shows as a glyph height too.
    // A picture's bytes agree better a row below than beside, and its rows
    // repeat whole at their length; a font's glyphs hardly repeat whole.
    if (w == 1 && rows > 0 && RawKappa(counts, rows) > parts.kappa &&
        RowAgreement(bytes, count, counts, rows) >= kPictureRows)
        margin = std::min(margin, 0.0);
    const auto period = static_cast<size_t>(rows);
    const auto contrast = [&] { return BlankRowBonus(BlankRowContrast(bytes, count, counts, period)); };
    bool looked = false;
    if ((parts.kappa + margin + blank) * factor < kBitmapThreshold) {
        if (!otherHeight || (parts.kappa + margin + BlankRowBonus(1.0)) * factor < kBitmapThreshold) return parts;
        blank = contrast(), looked = true;
        if ((parts.kappa + margin + blank) * factor < kBitmapThreshold) return parts;
    }
    parts.alike = RowAgreement(bytes, count, counts, w);
    parts.added = margin + blank;
    parts.factor = factor;
    parts.measured = true;
    if (otherHeight && !looked && parts.Score().score < kRegionThreshold) parts.added += contrast();
    return parts;
}

// The score of width w.
WidthScore WidthValue(const uint8_t* bytes, size_t count, const Counts& counts, int w) {
    return MeasureWidth(bytes, count, counts, w).Score();
}

// Whether the solid shapes of a width scoring under the region threshold
// could carry it over the threshold.
bool MayBeSolid(const WidthParts& parts) {
    return parts.measured && parts.width >= kLeastSolidWidth && parts.kappa >= kLeastSolidKappa &&
           (parts.kappa + parts.added) * parts.factor >= kBitmapThreshold && parts.Score().score < kRegionThreshold;
}

// Lets the solid shapes of the width among parts that agrees best and may be
// solid count as rows alike; whether there was one. Solid shapes are a
// second look, once, at a stretch that scores too little for a region.
bool AddSolidShapes(const uint8_t* bytes, size_t count, const Counts& counts, PerWidth<WidthParts>& parts) {
    WidthParts* best = nullptr;
    for (WidthParts& p : parts)
        if (MayBeSolid(p) && (best == nullptr || p.kappa > best->kappa)) best = &p;
    if (best == nullptr) return false;
    best->alike = std::max(best->alike, SolidShapes(bytes, count, counts, best->width));
    return true;
}

// Glyphs narrower than their rows padded with bytes of 0, as proportional
// X fonts keep them (each glyph cropped to its ink, its rows padded to 2 or
// 4 bytes): the first byte columns carry the pixels, from the left (the
// first column's highest bit often set, the last's lowest rarely), the
// other columns are 0. Cropped glyphs rarely repeat a row whole, but their
// strokes carry bits on from row to row. Returns how much more the bits of
// the pixels' columns agree with those of the row below than their
// densities give by chance, where the rows look so; else 0. Small numbers
// in 32-bit words fill the first columns too, but from the lowest bit up,
// and their bits agree by chance.
double NarrowGlyphs(const uint8_t* bytes, size_t count, int w) {
    if (w != 2 && w != 4) return 0.0;
    const auto step = static_cast<size_t>(w);
    if (count / step < kLeastNarrowRows + 1) return 0.0;
    std::array<size_t, kWidths> zeros{};
    for (size_t i = 0; i < count / step * step; ++i) zeros[i % step] += bytes[i] == 0;
    const double counted = static_cast<double>(count / step);
    const auto padding = [&](size_t c) {
        return static_cast<double>(zeros[c % step]) >= kConstantColumnShare * counted;
    };
    // The rows start where the pixels do, wherever the slice starts: after
    // a column of padding, at the first of a run of columns that carry
    // pixels, all the others padding.
    size_t first = 0;
    while (first < step && (padding(first) || !padding(first + step - 1))) ++first;
    if (first == step) return 0.0;
    size_t pixels = 0;
    while (pixels < step && !padding(first + pixels)) ++pixels;
    for (size_t c = pixels; c < step; ++c)
        if (!padding(first + c)) return 0.0;
    bytes += first;
    const size_t rows = (count - first) / step;
    if (pixels == step || 2 * zeros[first] > rows) return 0.0;
    size_t firstSet = 0, high = 0, lastSet = 0, low = 0;
    for (size_t r = 0; r < rows; ++r) {
        const uint8_t* row = bytes + r * step;
        firstSet += row[0] != 0, high += row[0] >> 7;
        lastSet += row[pixels - 1] != 0, low += row[pixels - 1] & 1;
    }
    if (static_cast<double>(low) > kMostLowBit * static_cast<double>(lastSet) ||
        static_cast<double>(high) < kLeastHighBit * static_cast<double>(firstSet))
        return 0.0;
    // Each column's agreement with the row below beyond its own bits'
    // chance, over the rows where both carry bits, weighed by those rows.
    double sum = 0.0;
    size_t allPairs = 0;
    for (size_t c = 0; c < pixels; ++c) {
        size_t pairs = 0, same = 0, rising = 0, falling = 0;
        std::array<size_t, 8> here{}, next{};
        for (size_t r = 0; r + 1 < rows; ++r) {
            const uint8_t b = bytes[r * step + c], below = bytes[(r + 1) * step + c];
            if (b == 0 || below == 0) continue;
            same += 8 - BitsSet(b ^ below);
            for (int k = 0; k < 8; ++k) here[k] += b >> k & 1, next[k] += below >> k & 1;
            ++pairs, rising += below >= b, falling += below <= b;
        }
        if (pairs == 0) continue;
        // Numbers' higher bytes climb or fall from row to row, or hold one
        // value; a glyph's strokes go both ways.
        if (static_cast<double>(std::max(rising, falling)) >= kMostOneWay * static_cast<double>(pairs)) return 0.0;
        const double n = static_cast<double>(pairs);
        double chance = 0.0;
        for (int k = 0; k < 8; ++k) {
            const double p = static_cast<double>(here[k]) / n, q = static_cast<double>(next[k]) / n;
            chance += p * q + (1.0 - p) * (1.0 - q);
        }
        chance /= 8.0;
        if (chance >= 1.0) continue;
        sum += n * (static_cast<double>(same) / (8.0 * n) - chance) / (1.0 - chance);
        allPairs += pairs;
    }
    if (allPairs < kLeastNarrowRows / 2) return 0.0;
    return std::max(0.0, sum / static_cast<double>(allPairs));
}

// Lets narrow glyphs in padded rows count their strokes' agreement as rows
// partly alike, at the measured widths where they show; whether any did.
bool AddNarrowGlyphs(const uint8_t* bytes, size_t count, PerWidth<WidthParts>& parts) {
    bool any = false;
    for (WidthParts& p : parts) {
        if (!p.measured) continue;
        const double strokes = NarrowGlyphs(bytes, count, p.width);
        if (strokes <= 0.0) continue;
        p.alike += (1.0 - p.alike) * strokes;
        any = true;
    }
    return any;
}

// Lowers a score by the columns that never change (squared share of those
// that do), where that can still matter.
void LowerForConstantColumns(const uint8_t* bytes, size_t count, const Counts& counts, WidthScore& s) {
    if (s.width < 2 || s.score < kBitmapThreshold) return;
    const double varying = static_cast<double>(s.width - ConstantColumns(bytes, count, counts, s.width)) / s.width;
    s.score = static_cast<float>(s.score * varying * varying);
}

// Among scored widths, the best, or a divisor of it that scores nearly as
// well. Constant columns are counted only for the widths that compete, unless
// all are lowered for them already.
WidthScore PickBest(PerWidth<WidthScore> scored, const uint8_t* bytes, size_t count, const Counts& counts,
                    bool allLowered) {
    std::array<bool, kWidths> lowered;
    lowered.fill(allLowered);
    const auto lower = [&](size_t k) {
        if (!lowered[k]) LowerForConstantColumns(bytes, count, counts, scored[k]);
        lowered[k] = true;
    };
    const auto best = [&]() {
        size_t top = 0;
        for (size_t k = 1; k < scored.size(); ++k)
            if (scored[k].score > scored[top].score ||
                (scored[k].score == scored[top].score && scored[k].width < scored[top].width))
                top = k;
        return top;
    };
    if (scored.empty()) return WidthScore{};
    size_t top = best();
    while (!lowered[top]) lower(top), top = best();
    for (size_t k = 0; k < scored.size(); ++k) {
        if (scored[k].width >= scored[top].width || scored[top].width % scored[k].width != 0) continue;
        lower(k);
        if (scored[k].score >= kDivisorShare * scored[top].score) return scored[k];
    }
    return scored[top];
}

// The counts of a stretch with their agreements worked out, or none where
// the stretch says nothing (too short, or nearly one value).
bool Measure(const uint8_t* bytes, size_t count, Counts& counts) {
    Count(bytes, count, counts);
    const double chance = ChanceEqual(counts);
    if (chance < 0.0) return false;
    Agree(counts, chance);
    return true;
}

// Adds to found[p], for each place p of the first `records` records of d
// bytes (d <= 32), how many hold values[p] there.
void CountPlaces(const uint8_t* bytes, size_t count, size_t d, size_t records, const uint8_t* values,
                 std::array<uint32_t, kWidths>& found) {
    (void)count;  // the plain loop reads within the records only
    size_t r = 0;
#if defined(VEXELOR_SSE2_LOOPS)
    // Both halves of a record at once, in 8-bit lanes emptied before they
    // can wrap; the records whose 32 bytes lie within count.
    alignas(16) uint8_t want[kWidths] = {};
    std::memcpy(want, values, d);
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(want));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(want + 16));
    while (r < records && r * d + kWidths <= count) {
        __m128i lanesLow = _mm_setzero_si128(), lanesHigh = _mm_setzero_si128();
        for (int k = 0; k < 255 && r < records && r * d + kWidths <= count; ++k, ++r) {
            const uint8_t* at = bytes + r * d;
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
            lanesLow = _mm_sub_epi8(lanesLow, _mm_cmpeq_epi8(first, low));
            lanesHigh = _mm_sub_epi8(lanesHigh, _mm_cmpeq_epi8(second, high));
        }
        alignas(16) uint8_t lanes[kWidths];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), lanesLow);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 16), lanesHigh);
        for (size_t p = 0; p < d; ++p) found[p] += lanes[p];
    }
#endif
    for (; r < records; ++r)
        for (size_t p = 0; p < d; ++p) found[p] += bytes[r * d + p] == values[p];
}

// Glyphs each behind a frame of a few bytes that never change (their width
// and height, a code), as some programs keep their fonts: records of one
// length (where bytes agree best beyond chance, the shortest of nearly equal
// lengths) with places that hold one value, other than the commonest, in
// nearly every record. Such a frame makes its length agree far better than
// any row of the glyphs, and those rows score as nothing. Makes a copy of
// the bytes with the frame's places set to the commonest value (the blank)
// and returns the records' length, or 0 where there is no such frame.
int BlankFrames(const uint8_t* bytes, size_t count, const Counts& counts, std::vector<uint8_t>& copy) {
    // Glyphs behind frames hardly repeat every 4 bytes; a stretch that mostly
    // does is runs of a table's entries, whatever their length.
    if (counts.mostKappa < kLeastFrameKappa) return 0;
    const auto flat = static_cast<size_t>(std::count(counts.flat.begin(), counts.flat.end(), 1));
    if (2 * flat > counts.flat.size()) return 0;
    int length = 0;
    for (int d = kShortestFrameRecord; d <= kWidths && length == 0; ++d)
        if (counts.kappa[d] >= kFrameNear * counts.mostKappa) length = d;
    const size_t d = static_cast<size_t>(length), records = length ? count / d : 0;
    if (records < kLeastFrameRecords) return 0;
    const uint8_t blank = counts.commonest;
    // Two of the first three records alike at a place with a value other
    // than the blank, or there is no frame (most stretches stop here).
    bool candidate = false;
    for (size_t p = 0; p < d && !candidate; ++p) {
        const uint8_t a = bytes[p], b = bytes[d + p], c = bytes[2 * d + p];
        candidate = (a == b || a == c) ? a != blank : b == c && b != blank;
    }
    if (!candidate) return 0;
    // A place of the frame holds one value, that of its first or its second
    // record, in nearly all records: looked for in the first records, then
    // counted over all. Places that hold the blank throughout are the
    // frame's or the glyphs' blank rows; either way they count against the
    // share a frame may take.
    std::array<uint8_t, kWidths> value{};
    std::array<uint32_t, kWidths> first{}, second{}, all{};
    CountPlaces(bytes, count, d, kLeastFrameRecords, bytes, first);
    CountPlaces(bytes, count, d, kLeastFrameRecords, bytes + d, second);
    const auto most = [](uint32_t n, size_t of) {
        return static_cast<double>(n) >= kFrameShare * static_cast<double>(of);
    };
    bool any = false;
    for (size_t p = 0; p < d; ++p) {
        value[p] = first[p] >= second[p] ? bytes[p] : bytes[d + p];
        any |= most(std::max(first[p], second[p]), kLeastFrameRecords) && value[p] != blank;
    }
    if (!any) return 0;
    CountPlaces(bytes, count, d, records, value.data(), all);
    std::array<bool, kWidths> frame{};
    int places = 0, fixed = 0;
    for (size_t p = 0; p < d; ++p) {
        if (!most(all[p], records)) continue;
        frame[p] = value[p] != blank;
        places += frame[p];
        ++fixed;
    }
    // Records mostly fixed are a table's, whatever the rest.
    if (fixed * kMostFramePlacesDivisor >= length) return 0;
    if (places == 0) return 0;
    copy.assign(bytes, bytes + count);
    for (size_t i = 0; i < count; ++i)
        if (frame[i % d]) copy[i] = blank;
    return length;
}

// The scores of measured widths.
PerWidth<WidthScore> Scores(const PerWidth<WidthParts>& parts) {
    PerWidth<WidthScore> scores;
    for (const WidthParts& p : parts) scores.push_back(p.Score());
    return scores;
}

// The best width, or where it holds one glyph a row whose rows are padded
// with bytes of 0, the padded rows' width with the glyph's height and the
// same score.
WidthScore UnpadRows(const uint8_t* bytes, size_t count, const Counts& counts, const WidthScore& best) {
    const int d = PaddedRowWidth(bytes, count, counts, best.width);
    if (d == 0) return best;
    return WidthScore{d, best.score, best.width / d};
}

// The best width of measured bytes and its score. Solid shapes are looked
// for only where the widths score too little for a region without them.
WidthScore ScoreMeasured(const uint8_t* bytes, size_t count, const Counts& counts) {
    // Whole-row agreement costs a pass per width: measure it for the widths
    // of highest kappa only.
    std::array<std::pair<double, int>, kWidths> kappas;
    for (int w = 1; w <= kWidths; ++w) kappas[w - 1] = {Kappa(counts, w), w};
    std::partial_sort(kappas.begin(), kappas.begin() + kCandidates, kappas.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    PerWidth<WidthParts> parts;
    for (int c = 0; c < kCandidates && kappas[c].first >= kLeastKappa; ++c)
        parts.push_back(MeasureWidth(bytes, count, counts, kappas[c].second));
    WidthScore best = PickBest(Scores(parts), bytes, count, counts, false);
    if (best.score < kRegionThreshold && AddSolidShapes(bytes, count, counts, parts))
        best = PickBest(Scores(parts), bytes, count, counts, false);
    if (best.score < kRegionThreshold && AddNarrowGlyphs(bytes, count, parts))
        best = PickBest(Scores(parts), bytes, count, counts, false);
    return best.score >= kBitmapThreshold ? UnpadRows(bytes, count, counts, best) : best;
}

// The score of a copy with its frames blank at the widths where a record is
// one glyph, where it shows glyphs of one record each; 0 where not (records
// of a table whose fields never change do not turn into glyphs of their
// length).
WidthScore ScoreFramed(const std::vector<uint8_t>& framed, int length, Counts& counts) {
    if (!Measure(framed.data(), framed.size(), counts)) return WidthScore{};
    // The widths at which a record is one glyph, of kShortestGlyph rows or more.
    PerWidth<WidthScore> scored;
    for (int w = 1; w * kShortestGlyph <= length; ++w)
        if (length % w == 0) scored.push_back(WidthValue(framed.data(), framed.size(), counts, w));
    const WidthScore best = PickBest(scored, framed.data(), framed.size(), counts, false);
    return best.rows * best.width == length ? best : WidthScore{};
}

// Every width scored on measured bytes (0 where they say nothing), best
// first; solid shapes and narrow glyphs count as in ScoreMeasured.
std::vector<WidthScore> RankMeasured(const uint8_t* bytes, size_t count, const Counts& counts, bool measured) {
    PerWidth<WidthParts> parts;
    for (int w = kScoreWidthMinimum; w <= kScoreWidthMaximum; ++w)
        parts.push_back(measured ? MeasureWidth(bytes, count, counts, w) : WidthParts{w});
    const auto lowered = [&]() {
        PerWidth<WidthScore> ranked = Scores(parts);
        if (measured)
            for (WidthScore& s : ranked) LowerForConstantColumns(bytes, count, counts, s);
        return ranked;
    };
    PerWidth<WidthScore> ranked = lowered();
    // The divisor rule of ScoreBytes decides the top place here too, and so
    // do rows padded with bytes of 0.
    WidthScore best = measured ? PickBest(ranked, bytes, count, counts, true) : ranked[0];
    if (measured && best.score < kRegionThreshold && AddSolidShapes(bytes, count, counts, parts))
        ranked = lowered(), best = PickBest(ranked, bytes, count, counts, true);
    if (measured && best.score < kRegionThreshold && AddNarrowGlyphs(bytes, count, parts))
        ranked = lowered(), best = PickBest(ranked, bytes, count, counts, true);
    if (measured && best.score >= kBitmapThreshold) {
        const WidthScore unpadded = UnpadRows(bytes, count, counts, best);
        if (unpadded.width != best.width) ranked[static_cast<size_t>(unpadded.width - kScoreWidthMinimum)] = unpadded;
        best = unpadded;
    }
    std::stable_sort(ranked.begin(), ranked.end(), [&](const WidthScore& a, const WidthScore& b) {
        if ((a.width == best.width) != (b.width == best.width)) return a.width == best.width;
        return a.score > b.score;
    });
    return std::vector<WidthScore>(ranked.begin(), ranked.end());
}

// The bytes to score, with their counts: the bytes as they are, or their
// copy inverted or with the frames blank, where that scores better.
struct Scored {
    Counts counts;
    Counts otherCounts;  // the inverted copy's, kept for its storage
    std::vector<uint8_t> framed, inverted;
    bool measured = false;
    const uint8_t* bytes = nullptr;
    WidthScore best;
};

void Prepare(const uint8_t* bytes, size_t count, Scored& s) {
    s.bytes = bytes;
    s.best = WidthScore{};
    s.measured = Measure(bytes, count, s.counts);
    if (!s.measured) return;
    s.best = ScoreMeasured(bytes, count, s.counts);
    // A picture drawn white on black has 0xFF for its blank, where the
    // rules for blank rows, margins and fixed columns look for 0: where 0xFF
    // is the commonest byte, its inverse is scored too, and taken where it
    // scores higher.
    if (s.counts.commonest == 0xFF && s.best.score < kRegionThreshold) {
        s.inverted.resize(count);
        for (size_t i = 0; i < count; ++i) s.inverted[i] = static_cast<uint8_t>(~bytes[i]);
        if (Measure(s.inverted.data(), count, s.otherCounts)) {
            const WidthScore invertedBest = ScoreMeasured(s.inverted.data(), count, s.otherCounts);
            if (invertedBest.score > s.best.score) {
                std::swap(s.counts, s.otherCounts);
                s.bytes = s.inverted.data();
                s.best = invertedBest;
                return;
            }
        }
    }
    const int length = BlankFrames(bytes, count, s.counts, s.framed);
    if (length == 0) return;
    Counts framedCounts;
    const WidthScore framedBest = ScoreFramed(s.framed, length, framedCounts);
    if (framedBest.score <= s.best.score) return;
    s.counts = framedCounts;
    s.bytes = s.framed.data();
    s.best = framedBest;
}

}  // namespace

WidthScore ScoreBytes(const uint8_t* bytes, size_t count) {
    Scored s;
    Prepare(bytes, count, s);
    return s.best;
}

std::vector<WidthScore> RankWidths(const uint8_t* bytes, size_t count) {
    Scored s;
    Prepare(bytes, count, s);
    return RankMeasured(s.bytes, count, s.counts, s.measured);
}

double FramedScore(const uint8_t* bytes, size_t count) {
    Counts counts;
    std::vector<uint8_t> framed;
    const int length = Measure(bytes, count, counts) ? BlankFrames(bytes, count, counts, framed) : 0;
    return length ? ScoreFramed(framed, length, counts).score : 0.0;
}

void ScoreSpan(const uint8_t* bytes, size_t count, int64_t position, int64_t sliceBytes,
               std::vector<WidthScore>& scores) {
    (void)position;  // slices start at multiples of sliceBytes in the file
    const size_t slice = static_cast<size_t>(sliceBytes);
    Scored s;  // one for all slices, its storage reused
    for (size_t from = 0; from < count; from += slice) {
        Prepare(bytes + from, std::min(slice, count - from), s);
        scores.push_back(s.best);
    }
}

size_t CountEqual(const uint8_t* bytes, size_t count, size_t distance) {
    size_t equal = 0, i = 0;
#if defined(VEXELOR_SSE2_LOOPS)
    // Sixteen at a time, in 8-bit lanes emptied before they can wrap.
    while (i + 16 <= count) {
        __m128i lanes = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= count; ++k, i += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const __m128i on = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + distance));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(here, on));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        equal += static_cast<size_t>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; i < count; ++i) equal += bytes[i] == bytes[i + distance];
    return equal;
}

double ShareEqual(const uint8_t* bytes, size_t from, size_t to, size_t distance) {
    if (to <= from) return 0.0;
    return static_cast<double>(CountEqual(bytes + from, to - from, distance)) / static_cast<double>(to - from);
}

int GlyphRows(const uint8_t* bytes, size_t count, int width) {
    constexpr int kTallest = 64;
    const size_t w = static_cast<size_t>(width);
    if (width < 1 || count < (kTallest + 1) * w * 2) return 0;
    std::array<uint32_t, 256> histogram{};
    for (size_t i = 0; i < count; ++i) ++histogram[bytes[i]];
    double chance = 0.0;
    for (uint32_t n : histogram) chance += static_cast<double>(n) * n;
    chance /= static_cast<double>(count) * static_cast<double>(count);
    if (chance > kMostCommonLimit) return 0;
    // Agreement beyond chance of rows 1 .. 65 apart, over the same bytes.
    const size_t to = count - (kTallest + 1) * w;
    std::array<double, kTallest + 2> kappa{};
    for (int rows = 1; rows <= kTallest + 1; ++rows)
        kappa[rows] = (ShareEqual(bytes, 0, to, rows * w) - chance) / (1.0 - chance);
    const auto margin = [&](int rows) { return kappa[rows] - std::max(kappa[rows - 1], kappa[rows + 1]); };
    int best = 0;
    for (int rows = kShortestGlyph; rows <= kTallest; ++rows)
        if (margin(rows) > (best ? margin(best) : kLeastGlyphMargin)) best = rows;
    // A glyph repeats also two and three glyphs on: the smallest height that
    // divides the best and stands out nearly as much is the glyph's.
    for (int rows = kShortestGlyph; rows < best; ++rows)
        if (best % rows == 0 && margin(rows) >= kDivisorShare * margin(best)) return rows;
    return best;
}

float MapIntensity(float score) {
    if (score < kBitmapThreshold) return 0.0f;
    return std::min(1.0f, 0.25f + 0.75f * (score - kBitmapThreshold) / (kBitmapBright - kBitmapThreshold));
}
