// Handlers of the scroll bars, boxes, displacement jump, zoom, "Open.." and
// the arrow keys.
#include <string>

#include "viewer/parse_number.h"
#include "viewer/redraw.h"
#include "viewer/view_limits.h"
#include "viewer/viewer.h"

namespace {

// A new sprite width gives the offset the range -width .. width and resets it.
void ResetOffsetFor(int width) {
    const int id = Ctl(OffsetSpin);
    TkSetSpinMinimum(id, -width);
    TkSetSpinMaximum(id, width);
    TkSetSpinValue(id, 0);
    TkSetText(id, "0");
}

// The number a box acts on: what was typed, or the value an arrow stepped to.
int TypedOrStepped(int id) {
    return TkEventType() == EventTextChanged ? ParseNumber32(TkText(id)) : TkSpinValue(id);
}

// Stores the value; the box holds it in its range and shows what it holds.
void PutBoxValue(int id, int value) {
    TkSetSpinValue(id, value);
    TkSetText(id, std::to_string(TkSpinValue(id)));
    TkMoveCursorToEnd(id);
}

// The Left and Right keys: one byte narrower or wider, the offset reset.
void StepWidth(int delta) {
    const int x = BytesPerRow();
    TkSetScrollPosition(Ctl(WidthScroll), x + delta);
    ResetOffsetFor(x + delta);
    Redraw();
}

}  // namespace

// Any event of the width scroll bar: the offset range follows the width.
void OnWidthScroll() {
    ResetOffsetFor(BytesPerRow());
    Redraw();
}

// The offset box: what was typed or stepped to, at most the width.
void OnOffsetSpin() {
    const int id = Ctl(OffsetSpin);
    const int w = BytesPerRow();
    int v = TypedOrStepped(id);
    if (v > w) v = w;  // the lower end is the box's own range
    PutBoxValue(id, v);
    Redraw();
}

// Either grid spacing box: the number held between 1 and 25 (a typed
// negative number is left to the box's own range).
void OnGridSpin(GadgetId box) {
    const int id = Ctl(box);
    int v = TypedOrStepped(id);
    if (v == 0) v = kGridMinimum;
    if (v > kGridMaximum) v = kGridMaximum;
    PutBoxValue(id, v);
    Redraw();
}

// The ">" button: the row of the typed displacement, its remainder dropped.
// A number past the file's end, or too long for any file, is held at the
// last row rather than wrapped to another place.
void OnDispGo() {
    const int64_t d = ParseNumberHeld(TkText(Ctl(DispField)));
    TkSetScrollPosition(Ctl(RowScroll), d / BytesPerRow());  // truncated toward zero
    Redraw();
}

// "x1", "x2" and "x8".
void SetZoom(int zoom) {
    viewerState.zoom = zoom;
    Redraw();
}

// "Open..": a cancelled dialog empties the path and loads nothing.
void OnMenuOpen() {
    viewerState.currentPath = TkOpenFileDialog("Please choose file to load", "", "Any(*.*)|*.*");
    if (viewerState.currentPath.empty()) return;
    OpenDataFile(viewerState.currentPath);
    Redraw();
}

// Runs at the start of every pass of the loop, whichever control has the
// focus; a key acts when it is down and was pressed since the last poll.
void PollArrowKeys() {
    const auto acts = [](ArrowKey key) {
        const ArrowKeyState state = TkArrowKey(key);
        return state.held && state.pressed;
    };
    // Right tests the maximum, not the reachable width: at 257 it still resets
    // the offset, to the range of the width one wider.
    if (acts(KeyLeft) && BytesPerRow() > kWidthMinimum) StepWidth(-1);
    if (acts(KeyRight) && BytesPerRow() < kWidthMaximum) StepWidth(+1);
    if (acts(KeyUp)) {
        TkSetScrollPosition(Ctl(RowScroll), TkScrollPosition(Ctl(RowScroll)) + 1);
        Redraw();
    }
    if (acts(KeyDown) && TkScrollPosition(Ctl(RowScroll)) > 0) {
        TkSetScrollPosition(Ctl(RowScroll), TkScrollPosition(Ctl(RowScroll)) - 1);
        Redraw();
    }
}
