// How much a stretch of bytes looks like 1-bit pictures, and at which width:
// the score behind the map, "next bitmap" and "guess width". Pure functions
// over spans of bytes; the caller reads the file piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The widths tried, in bytes per row.
constexpr int kScoreWidthMinimum = 1;
constexpr int kScoreWidthMaximum = 32;

// Bytes in one slice of the file: the map and the region finder see the file
// as a row of slices, each with one score and one best width.
constexpr int64_t kScoreSliceBytes = 1024;

// A stretch scored at one width, or at its best width.
struct WidthScore {
    int width = 0;       // bytes per row, 1 .. 32; 0 where nothing was scored
    float score = 0.0f;  // 0 (nothing like a picture) .. 1
    int rows = 0;        // the glyph height in rows where one shows, else 0
};

// Scores at which a slice counts as part of a bitmap, and at which the map
// shows it at full brightness.
constexpr float kBitmapThreshold = 0.16f;
constexpr float kBitmapBright = 0.40f;
// The score one slice of a run of such slices must reach for the run to be a
// region that "next bitmap" visits: the run's weaker slices still give it its
// extent, but a run of weak ones alone is more often a table or code.
constexpr float kRegionThreshold = 0.20f;

// The best width of count bytes and its score. The bytes are scored as they
// are, without reference to their place in the file.
WidthScore ScoreBytes(const uint8_t* bytes, size_t count);

// The score of count bytes read as glyphs behind frames: records of one
// length whose places that hold one value throughout are taken for blank;
// 0 where no such frame shows. ScoreBytes takes it where it is higher than
// the bytes' own score.
double FramedScore(const uint8_t* bytes, size_t count);

// Every width of 1 to 32 scored on count bytes, best first (ties: the narrower
// first). What "guess width" shows.
std::vector<WidthScore> RankWidths(const uint8_t* bytes, size_t count);

// Scores the slices of a span of the file: bytes[0 .. count) lie at file
// position `position`, which is a multiple of sliceBytes. One score per slice
// is appended to `scores` (the last one for a shorter tail when count is not a
// multiple), so a file is scored span after span without being in memory whole.
void ScoreSpan(const uint8_t* bytes, size_t count, int64_t position, int64_t sliceBytes,
               std::vector<WidthScore>& scores);

// The height in rows (6 .. 64) of the glyphs of a bitmap `width` bytes wide in
// count bytes: the distance at which rows agree more sharply than a row before
// or after it, as a font's blank rows do; 0 where no height shows. Slower than
// the score: meant for the bytes of one region.
int GlyphRows(const uint8_t* bytes, size_t count, int width);

// The share of the bytes in [from, to) equal to the byte `distance` further
// on (which must lie within count bytes).
double ShareEqual(const uint8_t* bytes, size_t from, size_t to, size_t distance);

// How many of the first count bytes equal the byte `distance` on (bytes
// [0, count + distance) are read): ShareEqual's count, sixteen bytes at a time.
size_t CountEqual(const uint8_t* bytes, size_t count, size_t distance);

// How bright the map shows a score: 0 below the threshold, rising to 1.
float MapIntensity(float score);
