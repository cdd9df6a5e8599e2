// The canvas's answer to the mouse: the selection drag and the right-click jump.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "viewer/redraw.h"
#include "viewer/view_limits.h"
#include "viewer/viewer.h"

namespace {

// A left press starts a new selection, not yet fit to save.
void PressLeft(int x, int y) {
    viewerState.selStartX = x;
    viewerState.selStartY = y;
    viewerState.selEndX = 0;
    viewerState.selEndY = 0;
    TkEnableMenuItem(MenuSaveSelected, false);
    Redraw();
}

// Movement with the left button held, also outside the canvas, moves the end corner.
void Drag(int x, int y, int buttons) {
    if (!(buttons & ButtonLeft)) return;
    viewerState.selEndX = x;
    viewerState.selEndY = y;
    // Wider than one row of cells: kept, but shown only by a later repaint.
    if ((viewerState.selEndX - viewerState.selStartX) / viewerState.zoom > BytesPerRow() * kBitsPerByte) return;
    Redraw();
    if (viewerState.selEndX - viewerState.selStartX > 0 && viewerState.selEndY - viewerState.selStartY > 0)
        TkEnableMenuItem(MenuSaveSelected, true);
}

// Moves the rows forward by the clicked row plus 480 rows for each
// width-of-a-row of pixels to the right.
void JumpTo(int x, int y) {
    const int w = BytesPerRow();
    const int64_t jump = (((x / kBitsPerByte) * kBitsPerByte) * static_cast<int64_t>(kJumpRowsPerPixel)) / w;
    TkSetScrollPosition(Ctl(RowScroll), TkScrollPosition(Ctl(RowScroll)) + y + jump);
    Redraw();
}

}  // namespace

// Every event of the canvas; release and the rest change nothing. A program
// without the selection leaves the mouse on the canvas unanswered.
void OnCanvasEvent() {
    if (!program->hasSelection) return;
    switch (TkEventType()) {
        case EventLeftDown: PressLeft(TkEventX(), TkEventY()); break;
        case EventMouseMove: Drag(TkEventX(), TkEventY(), TkEventButtons()); break;
        case EventRightClick: JumpTo(TkEventX(), TkEventY()); break;
        default: break;
    }
}
