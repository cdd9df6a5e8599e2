// viewer/bitmap_score.cpp compiled once more, inside namespace plain and with
// VEXELOR_PLAIN_LOOPS, so that its byte loops are the plain ones it keeps
// beside the SSE2 ones. Every header it includes is included here first, at
// the top level, so that inside the namespace only its own code is compiled.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "tests/fuzz/plain_score.h"
#include "viewer/bitmap_score.h"

#define VEXELOR_PLAIN_LOOPS
namespace plain {
#include "viewer/bitmap_score.cpp"
}  // namespace plain
