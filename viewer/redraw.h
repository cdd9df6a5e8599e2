// The repaint of the canvas and what it works out on the way.
#pragma once

#include <cstdint>

// Repaints the whole canvas from the state and the controls (with the fast
// painter of viewer/painter.h), then rewrites the status text, the
// displacement field and the window title.
void Redraw();

// The selection snapped to the zoom raster, as the repaint draws it: the
// viewer's own, or that of a drag from (x0, y0) to (x1, y1).
struct SnappedSelection {
    int32_t selX, selY, selW, selH;
};
SnappedSelection SnapSelection(int32_t zoom);
SnappedSelection SnapDrag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t zoom);

// Byte position of the first byte shown: row position x width + offset.
int64_t Displacement();

// Takes the loaded file's size as it is now: where another program has
// shortened or extended it, the row range follows and the picture shows
// what the file holds now. True when the size has changed.
bool FollowFileSize();

// Side of one cell's square: the zoom, but 7 at zoom 8 (a one-pixel gap).
inline int32_t CellSize(int32_t zoom) { return zoom == 8 ? 7 : zoom; }
