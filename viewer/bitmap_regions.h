// The stretches of a file that score as bitmaps, and the moves from one to
// the next: what "next bitmap", "previous bitmap" and the map stand on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "viewer/bitmap_score.h"

// A stretch of the file that scores as bitmap, with the width it fits best.
struct BitmapRegion {
    int64_t start = 0;   // file position of its first byte
    int64_t length = 0;  // in bytes
    int width = 0;       // bytes per row
    float score = 0.0f;  // the best slice score within it
};

// The regions of a file, in file order, from the scores of its slices
// (slices[k] covers the bytes from k x sliceBytes on; the file is fileSize
// bytes). Slices at or above kBitmapThreshold make regions where one of them
// reaches kRegionThreshold; a region bridges one slice that said nothing
// (runs of one value, as blank glyphs are) between two above it, but ends at
// any slice that scored low, and is cut where the best width changes for
// good (three high slices of one width, then three of another).
std::vector<BitmapRegion> FindRegions(const std::vector<WidthScore>& slices, int64_t sliceBytes,
                                      int64_t fileSize);

// Reads up to count bytes from file position `position` into `into`; returns
// how many it read.
using ReadBytesAt = std::function<size_t(int64_t position, uint8_t* into, size_t count)>;

// Scores again the bytes across the boundary between two slices that make no
// region (from half a slice before the later one), where either scores 0.1 or
// more: a small font cut by the boundary shows too little of itself in
// either slice. The later slice takes that score where it reaches 0.25 and
// half as much again as either slice. slices[0] starts at file position
// `first` (before it, where there are bytes, the boundary counts with the
// first slice's score alone); reads one slice's bytes for each boundary so
// scored.
void ScoreAcrossSlices(std::vector<WidthScore>& slices, int64_t first, int64_t sliceBytes, int64_t fileSize,
                       const ReadBytesAt& read);

// Moves each region's start, which lies on a slice boundary, to where the
// picture begins as near as the score tells: the first of the best run of
// small windows that score as bitmap, from one slice before the region to two
// slices into it, or three where that run does not look like a font (8
// windows or more, most showing one glyph height). A font's run is best
// against one showing no glyph height under 16 windows (a heap's chunks);
// else the longest, and of runs equally long the one scoring more in all.
// Where the run shows a glyph height, windows of other heights at its head
// (up to 512 bytes) are passed over. Reads at most four slices per region.
void RefineStarts(std::vector<BitmapRegion>& regions, int64_t sliceBytes, const ReadBytesAt& read);

// Splits each region where its glyphs change height, as where one font ends
// and another follows it without a gap: a region then starts at each font.
// A height that divides the old one counts as a change only where the old
// one showed steadily (a multiple never splits). The split falls where the
// rows before it agree best at the old height rather than the new, and those
// after it at the new rather than the old. Reads each region of up to 4 MiB
// whole.
void SplitAtGlyphHeights(std::vector<BitmapRegion>& regions, const ReadBytesAt& read);

// Splits regions at the names between bitmaps (a font's description before
// its glyphs): runs of printable words ended by a 0, at least 12 characters,
// where both sides keep 256 bytes or more; the name itself goes to neither.
void SplitAtNames(std::vector<BitmapRegion>& regions, const ReadBytesAt& read);

// Drops the regions that are tables of numbers, which at width 1 look like
// glyphs with blank rows: 64-bit numbers (pointers, sizes, offsets, as
// executables hold by the thousand) whose three high bytes are 0 in nearly
// every row while a low byte mostly is not and whose bits do not agree from
// byte to byte as a picture's do, and 32- and 64-bit negative numbers (the
// offsets of jump tables) whose high byte is 0xFF in the same way, or at
// width 1 numbers of both signs mixed; at width 1 a heap's addresses, and
// bytes whose bits agree from each to the next no better than chance (a
// picture's strokes run down its rows); at width 2 16-bit numbers whose high
// bytes' bits lie in their low bits, at widths of 4 bytes and more 32-bit
// ones from 256 to 4095 alike, and 16-bit numbers that move by a little
// from each to the next; records of one length with fields that hold one
// value throughout, or half of whose bytes repeat one record on with a value
// other than 0 and 0xFF; a run of 8 bytes recurring throughout at irregular
// places; grey pixels of 3 bytes, and runs of one value stepping by one from
// run to run; text, and prose among the pointers of the objects that hold
// it; one row (an instruction, a record) repeated through much
// of the region; and regions of 95 % bytes of 0. A region 1 or 2 bytes wide
// whose commonest byte is 0xFF is dropped only where it is a table inverted
// too (a picture white on black). Reads at most 64 KiB of each region.
void DropNumberTables(std::vector<BitmapRegion>& regions, const ReadBytesAt& read);

// All the finder does to the regions FindRegions made, in order: refines
// their starts, splits them where the glyph height changes, cuts out the
// stretches of prose (a program's messages beside its font), splits them at
// names, drops the tables of numbers and text, joins again the pieces cut at a
// name that are kept side by side where one is under 1 KiB, drops what is
// left under 512 bytes, and moves the start of each region wider than a byte
// on to where one of its rows begins (where strokes least run on from one
// byte to the next, in either bit order).
void RefineRegions(std::vector<BitmapRegion>& regions, int64_t sliceBytes, const ReadBytesAt& read);

// The first region that starts after the byte shown first now, or none.
const BitmapRegion* NextRegion(const std::vector<BitmapRegion>& regions, int64_t firstShown);

// The last region that starts before the byte shown first now, or none.
const BitmapRegion* PreviousRegion(const std::vector<BitmapRegion>& regions, int64_t firstShown);
