// The view the plain painter is given in the tests and fuzzers, read from
// the controls and the state here rather than by the viewer's own reading,
// so that a fault in that reading shows as a difference.
#pragma once

#include "viewer/painter.h"

// What the running program's controls and state hold now.
PaintView PlainViewFromControls();
