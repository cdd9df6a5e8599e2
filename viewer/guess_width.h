// "Guess width": the widths that fit the bytes a view shows, best first. The
// window's F4 and the command line's --guess both rank them here.
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/bitmap_score.h"

class FileData;

// Every width of 1 to 32 bytes scored on the bytes from `first` to `last` - 1
// (those that lie in the file of `fileSize` bytes), best first. Where those
// bytes start in a picture of 1 bit per pixel behind its header, the width the
// header tells comes first, with the score 1.
std::vector<WidthScore> GuessWidths(const FileData& data, int64_t fileSize, int64_t first, int64_t last);
