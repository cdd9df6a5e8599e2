// Reading a large file in pieces, with word of the progress between them.
#pragma once

#include <cstdint>
#include <functional>

// Told the bytes read so far and the bytes asked for, between two pieces of
// a read; answers whether to go on.
using ReadProgress = std::function<bool(int64_t done, int64_t total)>;

// The bytes of one piece: small enough that a slow disk still reports every
// fraction of a second, large enough that the pauses cost nothing measurable.
constexpr int64_t kReadPiece = int64_t{4} << 20;

// What ReadInPieces returns when the progress asked it to stop.
constexpr int64_t kReadStopped = -1;

// Reads up to size bytes from the handle into the block as ReadInto does, a
// piece of at most `piece` bytes at a time, asking progress between pieces
// (never before the first or after the last). Returns the number of bytes
// read (short at the end of the file or on an error), or kReadStopped.
int64_t ReadInPieces(int handle, uint8_t* block, int64_t size, const ReadProgress& progress,
                     int64_t piece = kReadPiece);
