// The bitmap score built a second time with its plain loops in place of the
// SSE2 ones (plain_score.cpp): the reference the fast score is held against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "viewer/bitmap_score.h"

namespace plain {

WidthScore ScoreBytes(const uint8_t* bytes, size_t count);
std::vector<WidthScore> RankWidths(const uint8_t* bytes, size_t count);

}  // namespace plain
