// viewer/picture_headers.cpp compiled once more, inside namespace plain and
// with VEXELOR_PLAIN_LOOPS, so that its search is the plain loop it keeps
// beside the SSE2 one. Every header it includes is included here first, at
// the top level, so that inside the namespace only its own code is compiled.
#include <algorithm>

#include "tests/fuzz/plain_score.h"
#include "viewer/picture_headers.h"
#include "viewer/view_limits.h"

#define VEXELOR_PLAIN_LOOPS
namespace plain {
#include "viewer/picture_headers.cpp"
}  // namespace plain
