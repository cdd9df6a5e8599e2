// The bitmap score and the search for pictures' headers built a second time
// with their plain loops in place of the SSE2 ones (plain_score.cpp,
// plain_headers.cpp): the references the fast code is held against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "viewer/bitmap_score.h"
#include "viewer/picture_headers.h"

namespace plain {

WidthScore ScoreBytes(const uint8_t* bytes, size_t count);
std::vector<WidthScore> RankWidths(const uint8_t* bytes, size_t count);
void FindPictureHeaders(const uint8_t* bytes, size_t count, size_t starts, int64_t position, int64_t fileSize,
                        std::vector<HeaderPicture>& found);

}  // namespace plain
