// The bitmap finder on the fuzz input taken as a file's bytes, held against
// plain references and its own rules; it stops at the first difference.
// - ScoreBytes and RankWidths give the same wherever the bytes lie in memory
//   and whatever bytes follow them, and the same as the finder's plain loops
//   give in place of its SSE2 ones (plain_score.cpp), also over 9000 bytes
//   and more (the input repeated); scores lie in [0, 1], a
//   positive score has a width of 1 .. 32, a glyph height is 0 or 6 .. 64;
//   RankWidths lists every width once, the best first (the highest score or
//   a divisor of its width scoring nearly as well), the rest by score, the
//   narrower of equals first; the width ScoreBytes picks scores as RankWidths
//   scores it.
// - CountEqual and ShareEqual count as a plain loop does; GlyphRows gives 0
//   or a height of 6 .. 64 for any width.
// - ScoreSpan scores each slice as ScoreBytes does, in one span or in two.
// - FindRegions follows its rule read plainly. RefineRegions, reading the
//   file whole or a file that shrinks under it, gives regions in file order,
//   apart, inside the file, of positive length, each within the region it
//   came from or the slice before it, with that region's width and score;
//   what the shrinking file still held in full comes out the same.
//   ScoreAcrossSlices gives a slice only the higher score of its bytes from
//   half a slice before, never to a slice of a region.
// - NextRegion and PreviousRegion agree with a scan of the list.
// - FindPictureHeaders finds the same pictures as its plain loop, at any
//   place in memory, with any bytes readable and starts allowed; each lies
//   after its header and within the file, its rows fitting its bytes.
//   PlacePictures gives regions in file order, apart, the pictures of 1 bit
//   per pixel among them, none overlapping a picture otherwise.
//   OneBitPictureAt finds at any byte the picture of 1 bit per pixel that
//   the pictures found in the whole file, kept apart, place there.
// - FindObjectTables gives tables inside the file, in order, whatever the
//   headers hold, and FindTarHeaders whole headers where their magic stands; FindCompressedStarts finds the headers the plain rule
//   finds, and the compressed stretches that meet a range start at one, in
//   order, meet it and lie inside the file.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "tests/fuzz/plain_score.h"
#include "viewer/bitmap_regions.h"
#include "viewer/compressed_streams.h"
#include "viewer/object_tables.h"
#include "viewer/tar_headers.h"
#include "viewer/bitmap_score.h"
#include "viewer/picture_headers.h"

namespace {

constexpr int64_t kSlice = kScoreSliceBytes;

// Stops the run when a rule does not hold, saying which.
void Require(bool holds, const char* format, ...) {
    if (holds) return;
    va_list args;
    va_start(args, format);
    std::fputs("bitmap finder: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

bool Same(const WidthScore& a, const WidthScore& b) {
    return a.width == b.width && a.score == b.score && a.rows == b.rows;
}

bool Same(const BitmapRegion& a, const BitmapRegion& b) {
    return a.start == b.start && a.length == b.length && a.width == b.width && a.score == b.score;
}

bool Same(const HeaderPicture& a, const HeaderPicture& b) {
    return a.header == b.header && a.start == b.start && a.length == b.length && a.width == b.width &&
           a.bits == b.bits;
}

// Two lists of scores, regions or pictures, item for item.
template <typename T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const T& x, const T& y) { return Same(x, y); });
}

// The bytes `offset` bytes into a buffer, with other bytes around them:
// zeros, 0xFF or the bytes over again, so that a read past either end
// changes what is counted.
std::vector<uint8_t> Placed(const uint8_t* bytes, size_t size, size_t offset) {
    constexpr size_t kAfter = 64;
    std::vector<uint8_t> buffer(offset + size + kAfter);
    for (size_t i = 0; i < buffer.size(); ++i) {
        switch (offset % 3) {
            case 0: buffer[i] = 0x00; break;
            case 1: buffer[i] = 0xFF; break;
            default: buffer[i] = size ? bytes[i % size] : 0x5A;
        }
    }
    if (size) std::memcpy(buffer.data() + offset, bytes, size);
    return buffer;
}

// A score as ScoreBytes may give one.
void RequireValid(const WidthScore& s, const char* what) {
    Require(std::isfinite(s.score) && s.score >= 0.0f && s.score <= 1.0f, "%s: score %g outside [0, 1]", what,
            static_cast<double>(s.score));
    Require(s.width >= 0 && s.width <= kScoreWidthMaximum, "%s: width %d", what, s.width);
    Require(s.score == 0.0f || s.width >= kScoreWidthMinimum, "%s: score %g at width 0", what,
            static_cast<double>(s.score));
    Require(s.width != 0 || s.rows == 0, "%s: glyph height %d at width 0", what, s.rows);
    Require(s.rows == 0 || (s.rows >= 6 && s.rows <= 64), "%s: glyph height %d", what, s.rows);
}

// RankWidths' list: every width once, the best first (the highest score,
// the narrower of equals, or a divisor of its width that scores nearly as
// well), then by score, the narrower of equals first.
void RequireRanking(const std::vector<WidthScore>& ranked) {
    Require(ranked.size() == kScoreWidthMaximum, "RankWidths lists %zu widths", ranked.size());
    std::vector<bool> seen(kScoreWidthMaximum + 1, false);
    const WidthScore* top = nullptr;
    for (const WidthScore& s : ranked) {
        RequireValid(s, "RankWidths");
        Require(s.width >= kScoreWidthMinimum && !seen[s.width], "RankWidths lists width %d twice", s.width);
        seen[s.width] = true;
        if (!top || s.score > top->score || (s.score == top->score && s.width < top->width)) top = &s;
    }
    const WidthScore& first = ranked[0];
    Require(first.width == top->width ||
                (top->width % first.width == 0 && first.score >= 0.85f * top->score),
            "RankWidths puts width %d (%g) first, width %d scores %g", first.width,
            static_cast<double>(first.score), top->width, static_cast<double>(top->score));
    for (size_t i = 2; i < ranked.size(); ++i) {
        const WidthScore &a = ranked[i - 1], &b = ranked[i];
        Require(a.score > b.score || (a.score == b.score && a.width < b.width),
                "RankWidths puts width %d (%g) before width %d (%g)", a.width, static_cast<double>(a.score), b.width,
                static_cast<double>(b.score));
    }
}

// The score and ranking of the bytes: valid, in agreement, the same as the
// plain loops give, and the same at any place in memory with any bytes after.
void CheckScore(const uint8_t* bytes, size_t size) {
    const WidthScore best = ScoreBytes(bytes, size);
    const std::vector<WidthScore> ranked = RankWidths(bytes, size);
    RequireValid(best, "ScoreBytes");
    RequireRanking(ranked);
    for (const WidthScore& s : ranked) {
        if (best.width == 0)
            Require(s.score == 0.0f, "ScoreBytes finds no width, RankWidths scores width %d %g", s.width,
                    static_cast<double>(s.score));
        else if (s.width == best.width)
            Require(Same(s, best), "width %d scores %g (%d rows) in ScoreBytes, %g (%d rows) in RankWidths",
                    best.width, static_cast<double>(best.score), best.rows, static_cast<double>(s.score), s.rows);
    }
    Require(Same(best, plain::ScoreBytes(bytes, size)), "ScoreBytes of %zu bytes differs from its plain loops", size);
    Require(Same(ranked, plain::RankWidths(bytes, size)), "RankWidths of %zu bytes differs from its plain loops",
            size);
    for (size_t offset = 0; offset < 16; ++offset) {
        const std::vector<uint8_t> placed = Placed(bytes, size, offset);
        Require(Same(best, ScoreBytes(placed.data() + offset, size)), "ScoreBytes of %zu bytes differs at offset %zu",
                size, offset);
        Require(Same(ranked, RankWidths(placed.data() + offset, size)),
                "RankWidths of %zu bytes differs at offset %zu", size, offset);
    }
}

// The score and ranking of more bytes than a slice (a view whose width is
// guessed): the bytes repeated, each copy with one byte changed so that runs
// of blocks not repeating stay long, past the 255 blocks an 8-bit counter
// holds.
void CheckLongStretch(const uint8_t* bytes, size_t size) {
    if (size < 64) return;
    std::vector<uint8_t> longer;
    for (uint8_t copy = 0; longer.size() < 9000; ++copy) {
        longer.insert(longer.end(), bytes, bytes + size);
        longer[longer.size() - size / 2] ^= copy;
    }
    Require(Same(ScoreBytes(longer.data(), longer.size()), plain::ScoreBytes(longer.data(), longer.size())),
            "ScoreBytes of %zu bytes differs from its plain loops", longer.size());
    Require(Same(RankWidths(longer.data(), longer.size()), plain::RankWidths(longer.data(), longer.size())),
            "RankWidths of %zu bytes differs from its plain loops", longer.size());
}

// How many bytes of [from, to) equal the byte `distance` on, one by one.
size_t PlainCountEqual(const uint8_t* bytes, size_t from, size_t to, size_t distance) {
    size_t same = 0;
    for (size_t i = from; i < to; ++i) same += bytes[i] == bytes[i + distance];
    return same;
}

// CountEqual and ShareEqual against the plain count, at the distances either
// side of a 16-byte load and of the widest row, and one taken from the bytes.
void CheckEqualCounts(const uint8_t* bytes, size_t size) {
    const size_t fuzzed = size ? bytes[size / 3] % 80 : 0;
    for (size_t distance : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{32}, size_t{64}, fuzzed}) {
        if (distance > size) continue;
        const size_t from = distance % 5, to = size - distance;
        if (from > to) continue;
        const size_t same = PlainCountEqual(bytes, from, to, distance);
        Require(CountEqual(bytes + from, to - from, distance) == same, "CountEqual of %zu bytes at distance %zu",
                to - from, distance);
        const double share = to > from ? static_cast<double>(same) / static_cast<double>(to - from) : 0.0;
        Require(ShareEqual(bytes, from, to, distance) == share, "ShareEqual of [%zu, %zu) at distance %zu", from, to,
                distance);
    }
}

// GlyphRows on at most 1.5 KiB (the split measures 1 KiB at once) in a
// buffer of exactly that size, at no width and at one taken from the bytes:
// 0 or a height of 6 .. 64.
void CheckGlyphRows(const uint8_t* bytes, size_t size) {
    const std::vector<uint8_t> window(bytes, bytes + std::min<size_t>(size, 1536));
    const int fuzzed = size ? 1 + bytes[size / 2] % 12 : 3;
    for (int width : {-1, 0, fuzzed}) {
        const int rows = GlyphRows(window.data(), window.size(), width);
        Require(rows == 0 || (rows >= 6 && rows <= 64), "GlyphRows at width %d gives %d", width, rows);
    }
}

// The slices of the file scored in one span and in two (split at a slice
// boundary or the end, taken from the bytes), after a score already in the
// list.
std::vector<WidthScore> CheckSlices(const uint8_t* bytes, size_t size) {
    const WidthScore before{7, 0.5f, 9};
    std::vector<WidthScore> once{before};
    ScoreSpan(bytes, size, 0, kSlice, once);
    const size_t count = (size + kSlice - 1) / kSlice;
    Require(once.size() == count + 1 && Same(once[0], before), "ScoreSpan of %zu bytes gives %zu slices", size,
            once.size() - 1);
    for (size_t k = 0; k < count; ++k) {
        const size_t from = k * kSlice, length = std::min<size_t>(kSlice, size - from);
        Require(Same(once[k + 1], ScoreBytes(bytes + from, length)), "slice %zu scores apart from ScoreBytes", k);
        Require(Same(once[k + 1], plain::ScoreBytes(bytes + from, length)), "slice %zu differs from the plain loops",
                k);
    }
    const size_t split = size ? std::min<size_t>((bytes[0] % (count + 1)) * kSlice, size) : 0;
    std::vector<WidthScore> twice{before};
    ScoreSpan(bytes, split, 0, kSlice, twice);
    ScoreSpan(bytes + split, size - split, static_cast<int64_t>(split), kSlice, twice);
    Require(Same(once, twice), "ScoreSpan in two spans split at %zu differs", split);
    once.erase(once.begin());
    return once;
}

// Windows of the 256 bytes RefineStarts scores, every 128 bytes, against
// the plain loops.
void CheckWindows(const uint8_t* bytes, size_t size) {
    for (size_t at = 0; at + 256 <= size; at += 128)
        Require(Same(ScoreBytes(bytes + at, 256), plain::ScoreBytes(bytes + at, 256)),
                "the window at %zu differs from the plain loops", at);
}

// FindRegions' rule read plainly: a slice is in a region when it scores at
// least the threshold, or said nothing (width 0) between two that do; a
// region is a run of such slices of which one reaches the region threshold,
// its width the one whose high slices' scores sum highest (the narrower of
// equals), its score the highest.
std::vector<BitmapRegion> PlainRegions(const std::vector<WidthScore>& slices, int64_t size) {
    const auto high = [&](size_t k) { return k < slices.size() && slices[k].score >= kBitmapThreshold; };
    const auto in = [&](size_t k) {
        return high(k) || (slices[k].width == 0 && k > 0 && high(k - 1) && high(k + 1));
    };
    std::vector<BitmapRegion> regions;
    for (size_t k = 0; k < slices.size(); ++k) {
        if (!in(k) || (k > 0 && in(k - 1))) continue;
        size_t last = k;
        while (last + 1 < slices.size() && in(last + 1)) ++last;
        std::map<int, float> sums;
        float best = 0.0f;
        for (size_t j = k; j <= last; ++j)
            if (high(j)) sums[slices[j].width] += slices[j].score, best = std::max(best, slices[j].score);
        int width = 0;
        for (const auto& [w, sum] : sums)
            if (width == 0 || sum > sums[width]) width = w;
        const int64_t start = static_cast<int64_t>(k) * kSlice;
        if (best >= kRegionThreshold)
            regions.push_back({start, std::min(size, static_cast<int64_t>(last + 1) * kSlice) - start, width, best});
    }
    return regions;
}

// Regions in file order, apart, inside the file, of positive length, with a
// width of 1 .. 32 and a score from the region threshold to 1.
void RequireWellFormed(const std::vector<BitmapRegion>& regions, int64_t size, const char* what) {
    int64_t end = 0;
    for (const BitmapRegion& r : regions) {
        Require(r.start >= end && r.length > 0 && r.start + r.length <= size,
                "%s: region [%lld, +%lld) after %lld in a file of %lld bytes", what, static_cast<long long>(r.start),
                static_cast<long long>(r.length), static_cast<long long>(end), static_cast<long long>(size));
        Require(r.width >= kScoreWidthMinimum && r.width <= kScoreWidthMaximum, "%s: width %d", what, r.width);
        Require(r.score >= kRegionThreshold && r.score <= 1.0f, "%s: score %g", what, static_cast<double>(r.score));
        end = r.start + r.length;
    }
}

// For each refined region, the index of the found region it came from: the
// first that ends at or after it.
std::vector<size_t> Origins(const std::vector<BitmapRegion>& refined, const std::vector<BitmapRegion>& found,
                            const char* what) {
    std::vector<size_t> origins;
    for (const BitmapRegion& r : refined) {
        size_t f = 0;
        while (f < found.size() && found[f].start + found[f].length < r.start + r.length) ++f;
        Require(f < found.size(), "%s: region [%lld, +%lld) ends after every region found", what,
                static_cast<long long>(r.start), static_cast<long long>(r.length));
        const BitmapRegion& from = found[f];
        const int64_t least = std::max(from.start - kSlice, f > 0 ? found[f - 1].start + found[f - 1].length : 0);
        Require(r.start >= least && r.width == from.width && r.score == from.score,
                "%s: region [%lld, +%lld) width %d does not lie in [%lld, +%lld) width %d or the slice before it",
                what, static_cast<long long>(r.start), static_cast<long long>(r.length), r.width,
                static_cast<long long>(from.start), static_cast<long long>(from.length), from.width);
        origins.push_back(f);
    }
    return origins;
}

// A file of `size` bytes that holds only its first `kept` any more: a read
// gets what is left of what it asks for. Every read must lie inside the file
// and the buffer hold all it asks for (filled first, for AddressSanitizer).
ReadBytesAt Reader(const uint8_t* bytes, int64_t size, int64_t kept) {
    return [=](int64_t position, uint8_t* into, size_t count) -> size_t {
        Require(position >= 0 && static_cast<int64_t>(count) <= size - position,
                "a read of %zu bytes at %lld in a file of %lld bytes", count, static_cast<long long>(position),
                static_cast<long long>(size));
        std::memset(into, 0xA5, count);
        const int64_t end = std::min(kept, position + static_cast<int64_t>(count));
        const size_t got = end > position ? static_cast<size_t>(end - position) : 0;
        if (got) std::memcpy(into, bytes + position, got);
        return got;
    };
}

// NextRegion and PreviousRegion at every region's edges and around the
// file's ends, against a scan for the nearest start after and before.
void CheckMoves(const std::vector<BitmapRegion>& regions, int64_t size) {
    std::vector<int64_t> places = {-1, 0, 1, size - 1, size, size + 1};
    for (const BitmapRegion& r : regions)
        for (int64_t p : {r.start - 1, r.start, r.start + 1, r.start + r.length}) places.push_back(p);
    for (int64_t shown : places) {
        const BitmapRegion *next = nullptr, *previous = nullptr;
        for (const BitmapRegion& r : regions) {
            if (r.start > shown && (!next || r.start < next->start)) next = &r;
            if (r.start < shown && (!previous || r.start > previous->start)) previous = &r;
        }
        Require(NextRegion(regions, shown) == next, "NextRegion from %lld", static_cast<long long>(shown));
        Require(PreviousRegion(regions, shown) == previous, "PreviousRegion from %lld",
                static_cast<long long>(shown));
    }
}

// The regions of the file: found as the rule says, then refined reading the
// file whole and reading it as it shrinks to a length taken from its bytes.
void CheckRegions(const uint8_t* bytes, size_t size, const std::vector<WidthScore>& slices) {
    const int64_t length = static_cast<int64_t>(size);
    const std::vector<BitmapRegion> found = FindRegions(slices, kSlice, length);
    Require(Same(found, PlainRegions(slices, length)), "FindRegions differs from its rule");
    RequireWellFormed(found, length, "FindRegions");

    std::vector<BitmapRegion> whole = found;
    RefineRegions(whole, kSlice, Reader(bytes, length, length));
    RequireWellFormed(whole, length, "RefineRegions");
    const std::vector<size_t> wholeFrom = Origins(whole, found, "RefineRegions");
    CheckMoves(whole, length);

    // Scored again across slice boundaries: each slice keeps its score or
    // takes the score of the slice's bytes from half a slice before it, and
    // slices of runs that made regions keep theirs; a file that shrinks
    // under it only leaves more slices as they were.
    for (const int64_t readable : {length, size ? length * bytes[size / 2] / 255 : 0}) {
        std::vector<WidthScore> across = slices;
        ScoreAcrossSlices(across, 0, kSlice, length, Reader(bytes, length, readable));
        for (size_t k = 0; k < across.size(); ++k) {
            if (Same(across[k], slices[k])) continue;
            const int64_t at = static_cast<int64_t>(k) * kSlice - kSlice / 2;
            Require(at >= 0 && at + kSlice <= readable &&
                        Same(across[k], ScoreBytes(bytes + at, static_cast<size_t>(kSlice))) &&
                        across[k].score > slices[k].score,
                    "ScoreAcrossSlices gives slice %zu a score not of the bytes before it", k);
            for (const BitmapRegion& r : found)
                Require(static_cast<int64_t>(k) * kSlice < r.start || static_cast<int64_t>(k) * kSlice >= r.start + r.length,
                        "ScoreAcrossSlices changes slice %zu of a region", k);
        }
    }

    const int64_t kept = size ? length * bytes[size - 1] / 255 : 0;
    std::vector<BitmapRegion> shrunk = found;
    RefineRegions(shrunk, kSlice, Reader(bytes, length, kept));
    RequireWellFormed(shrunk, length, "RefineRegions, shrinking file");
    const std::vector<size_t> shrunkFrom = Origins(shrunk, found, "RefineRegions, shrinking file");
    // A region read in full before the file shrank comes out as before.
    for (size_t f = 0; f < found.size() && found[f].start + found[f].length <= kept; ++f) {
        std::vector<BitmapRegion> a, b;
        for (size_t i = 0; i < whole.size(); ++i)
            if (wholeFrom[i] == f) a.push_back(whole[i]);
        for (size_t i = 0; i < shrunk.size(); ++i)
            if (shrunkFrom[i] == f) b.push_back(shrunk[i]);
        Require(Same(a, b), "region %zu, read in full, changes as the file shrinks to %lld bytes", f,
                static_cast<long long>(kept));
    }
}

}  // namespace

// The pictures' headers in the bytes, against the plain loop, with the
// readable bytes, the starts and the file's size cut at places taken from the
// bytes; the pictures fitted among regions taken from the bytes.
void CheckPictures(const uint8_t* bytes, size_t size) {
    const size_t count = size ? size - bytes[0] % std::min<size_t>(size, 64) : 0;
    const size_t starts = size > 1 ? count - bytes[1] % std::min<size_t>(count + 1, 80) : count;
    const int64_t fileSize = static_cast<int64_t>(size) + (size > 2 ? bytes[2] * 64 : 0);
    std::vector<HeaderPicture> fast, plainFound;
    FindPictureHeaders(bytes, count, starts, 7, fileSize + 7, fast);
    plain::FindPictureHeaders(bytes, count, starts, 7, fileSize + 7, plainFound);
    Require(Same(fast, plainFound), "FindPictureHeaders finds %zu pictures, its plain loop %zu", fast.size(),
            plainFound.size());
    for (size_t offset = 1; offset < 16; offset += 7) {
        const std::vector<uint8_t> placed = Placed(bytes, size, offset);
        std::vector<HeaderPicture> moved;
        FindPictureHeaders(placed.data() + offset, count, starts, 7, fileSize + 7, moved);
        Require(Same(fast, moved), "FindPictureHeaders differs at offset %zu", offset);
    }
    for (size_t k = 0; k < fast.size(); ++k) {
        const HeaderPicture& p = fast[k];
        Require(p.header >= 7 && p.header < 7 + static_cast<int64_t>(starts) && p.start >= p.header &&
                    p.length > 0 && p.start + p.length <= fileSize + 7 && (p.bits != 1 || p.length % p.width == 0),
                "picture %zu: header %lld, pixels %lld + %lld, width %d", k, static_cast<long long>(p.header),
                static_cast<long long>(p.start), static_cast<long long>(p.length), p.width);
        Require(k == 0 || p.header > fast[k - 1].header, "pictures out of order");
    }
    // The picture of 1 bit per pixel at a byte, read from the bytes before
    // it, against the pictures of the whole file kept apart.
    std::vector<HeaderPicture> whole;
    FindPictureHeaders(bytes, size, size, 0, static_cast<int64_t>(size), whole);
    std::vector<HeaderPicture> apart;
    for (const HeaderPicture& p : whole)
        if (apart.empty() || p.header >= apart.back().End()) apart.push_back(p);
    std::vector<int64_t> probes;
    for (const HeaderPicture& p : apart) probes.insert(probes.end(), {p.header, p.start, p.End() - 1, p.End()});
    for (size_t k = 5; k < std::min<size_t>(size, 25); k += 5) probes.push_back(bytes[k] * 16 + bytes[k - 1]);
    const ReadBytesAt read = [bytes, size](int64_t position, uint8_t* into, size_t n) -> size_t {
        if (position < 0 || static_cast<size_t>(position) >= size) return 0;
        n = std::min(n, size - static_cast<size_t>(position));
        std::memcpy(into, bytes + position, n);
        return n;
    };
    for (const int64_t q : probes) {
        const HeaderPicture* expected = nullptr;
        for (const HeaderPicture& p : apart)
            if (p.bits == 1 && p.start <= q && q < p.End()) expected = &p;
        HeaderPicture got;
        const bool found = OneBitPictureAt(read, static_cast<int64_t>(size), q, got);
        Require(found == (expected != nullptr) && (!found || Same(got, *expected)),
                "OneBitPictureAt(%lld) finds %s", static_cast<long long>(q), found ? "another picture" : "none");
    }
    // Regions of a few slices from the bytes, in order and apart.
    std::vector<BitmapRegion> regions;
    int64_t at = 0;
    for (size_t k = 3; k + 1 < std::min<size_t>(size, 40); k += 2) {
        at += bytes[k] * 8;
        const int64_t length = 1 + bytes[k + 1] * 16;
        regions.push_back(BitmapRegion{at, length, 1 + bytes[k] % 8, 0.5f});
        at += length;
    }
    std::vector<BitmapRegion> result = regions;
    PlacePictures(result, fast);
    size_t mono = 0;
    int64_t end = -1;
    for (const HeaderPicture& p : fast) {
        if (p.header < end) continue;  // among the pixels of the one before
        end = p.start + p.length;
        if (p.bits != 1) continue;
        ++mono;
        const bool there = std::any_of(result.begin(), result.end(), [&p](const BitmapRegion& r) {
            return r.start == p.start && r.length == p.length && r.width == p.width && r.score == 1.0f;
        });
        Require(there, "the picture at %lld is no region", static_cast<long long>(p.start));
    }
    for (size_t k = 0; k < result.size(); ++k) {
        const BitmapRegion& r = result[k];
        Require(r.length > 0 && (k == 0 || r.start >= result[k - 1].start + result[k - 1].length),
                "PlacePictures: region %zu at %lld overlaps the one before", k, static_cast<long long>(r.start));
    }
    Require(result.size() >= mono, "PlacePictures lost pictures");
}

// An object file's tables, for headers at places up to one taken from the
// bytes: each within the file, of some length, told as no picture, in file
// order, whatever the headers and section headers hold.
void CheckObjectTables(const uint8_t* bytes, size_t size) {
    const size_t starts = size > 3 ? size - bytes[3] % std::min<size_t>(size, 100) : size;
    const ReadBytesAt read = [bytes, size](int64_t position, uint8_t* into, size_t n) -> size_t {
        if (position < 0 || static_cast<size_t>(position) >= size) return 0;
        n = std::min(n, size - static_cast<size_t>(position));
        std::memcpy(into, bytes + position, n);
        return n;
    };
    std::vector<HeaderPicture> tables;
    FindObjectTables(bytes, starts, 0, static_cast<int64_t>(size), read, tables);
    // Tar headers: where their magic stands, whole within the file, in order.
    std::vector<HeaderPicture> tar;
    FindTarHeaders(bytes, starts, 0, static_cast<int64_t>(size), read, tar);
    for (size_t k = 0; k < tar.size(); ++k) {
        const HeaderPicture& t = tar[k];
        Require(t.header == t.start && t.bits == 0 && t.length == kTarHeaderBytes && t.start >= 0 &&
                    static_cast<size_t>(t.start) < starts && t.start + t.length <= static_cast<int64_t>(size) &&
                    std::memcmp(bytes + t.start + 257, "ustar", 5) == 0 && (k == 0 || t.start > tar[k - 1].start),
                "tar header %zu at %lld", k, static_cast<long long>(t.start));
    }
    for (size_t k = 0; k < tables.size(); ++k) {
        const HeaderPicture& t = tables[k];
        Require(t.header == t.start && t.bits == 0 && t.width == 0 && t.start >= 0 && t.length > 0 &&
                    t.start + t.length <= static_cast<int64_t>(size),
                "table %zu: %lld + %lld", k, static_cast<long long>(t.start), static_cast<long long>(t.length));
        Require(k == 0 || t.header >= tables[k - 1].header, "tables out of order");
    }
}

// Compressed streams, for headers at places up to one taken from the bytes:
// the headers where their signatures stand; the stretches that meet a range
// taken from the bytes start at a header, in file order, meet the range and
// lie within the file.
void CheckCompressedStreams(const uint8_t* bytes, size_t size) {
    const size_t starts = size > 4 ? size - bytes[4] % std::min<size_t>(size, 100) : size;
    std::vector<int64_t> headers, plainHeaders;
    FindCompressedStarts(bytes, size, starts, 0, headers);
    // The headers by the plain rule: a gzip member's signature, method 8 and
    // no reserved flag, or a zip entry's signature, method 8, not encrypted.
    for (size_t i = 0; i < starts && i + 10 <= size; ++i) {
        const uint8_t* p = bytes + i;
        const bool gzip = p[0] == 0x1F && p[1] == 0x8B && p[2] == 8 && (p[3] & 0xE0) == 0;
        const bool zip = p[0] == 'P' && p[1] == 'K' && p[2] == 3 && p[3] == 4 && p[8] == 8 && p[9] == 0 && !(p[6] & 1);
        if (gzip || zip) plainHeaders.push_back(static_cast<int64_t>(i));
    }
    Require(headers == plainHeaders, "FindCompressedStarts finds %zu headers, the plain rule %zu", headers.size(),
            plainHeaders.size());
    const ReadBytesAt read = [bytes, size](int64_t position, uint8_t* into, size_t n) -> size_t {
        if (position < 0 || static_cast<size_t>(position) >= size) return 0;
        n = std::min(n, size - static_cast<size_t>(position));
        std::memcpy(into, bytes + position, n);
        return n;
    };
    CompressedStreams streams;
    streams.Add(headers);
    const std::atomic<bool> cancel{false};
    const int64_t from = size > 6 ? bytes[5] * 8 : 0, to = from + 1 + (size > 6 ? bytes[6] * 32 : 4096);
    const std::vector<std::pair<int64_t, int64_t>> meeting = streams.Meeting(from, to, read, cancel);
    for (size_t k = 0; k < meeting.size(); ++k) {
        const auto [start, end] = meeting[k];
        Require(std::find(headers.begin(), headers.end(), start) != headers.end() && start < to && end > from &&
                    end <= static_cast<int64_t>(size) && (k == 0 || start > meeting[k - 1].first),
                "compressed stretch %zu: %lld to %lld", k, static_cast<long long>(start), static_cast<long long>(end));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // libFuzzer's copy of the input is exactly its size: a read past it shows.
    static const uint8_t kNothing = 0;
    const uint8_t* bytes = size ? data : &kNothing;
    CheckScore(bytes, size);
    CheckLongStretch(bytes, size);
    CheckEqualCounts(bytes, size);
    CheckGlyphRows(bytes, size);
    CheckWindows(bytes, size);
    CheckRegions(bytes, size, CheckSlices(bytes, size));
    CheckPictures(bytes, size);
    CheckObjectTables(bytes, size);
    CheckCompressedStreams(bytes, size);
    return 0;
}
