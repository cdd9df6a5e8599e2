// The repaint: what the controls and the state show, painted by the fast
// painter, and the texts that go with the picture.
#include "viewer/redraw.h"

#include <algorithm>
#include <string>

#include "platform/toolkit.h"
#include "viewer/file_data.h"
#include "viewer/painter.h"
#include "viewer/viewer.h"

namespace {

// The painter of the running program; it keeps its patterns from one
// repaint to the next.
FastPainter programPainter;

// The bytes the last repaint showed: at most a few hundred kilobytes
// whatever the file's size.
ByteWindow shownBytes;

// What the status bar adds once the file has changed size since it was
// loaded: another program shortened or extended it.
std::string SizeChangeNote() {
    if (!viewerState.fileData || viewerState.fileSize == viewerState.sizeAtLoad) return "";
    return " - the file changed size: " + std::to_string(viewerState.fileSize) + " bytes now";
}

// The status bar's text for the selection.
std::string SelectionReport(const SnappedSelection& s, int32_t zoom) {
    if (s.selW <= 0 || s.selH <= 0)
        return "Invalid Selection,w:" + std::to_string(s.selW) + ",h:" + std::to_string(s.selH);
    return "x:" + std::to_string(s.selX) + " y:" + std::to_string(s.selY) + " w:" + std::to_string(s.selW / zoom / 8) +
           " h:" + std::to_string(s.selH / zoom);
}

// Writes the texts that tell what the picture shows: the selection in the
// status bar, the displacement in its field, and the window title.
void WriteViewTexts(const PaintView& v) {
    if (v.hasSelection && program->hasStatusBar)
        TkSetStatusText(SelectionReport(v.selection, v.zoom) + SizeChangeNote());
    if (Ctl(DispField) >= 0) TkSetText(Ctl(DispField), std::to_string(v.displacement));
    std::string title = "Vexelor, sprsize:" + std::to_string(v.width);
    if (v.grid) title += ", grid:" + std::to_string(v.gridX) + "x" + std::to_string(v.gridY);
    title += " disp:" + std::to_string(v.displacement) + " zoom:" + std::to_string(v.zoom);
    TkSetTitle(title);
}

}  // namespace

SnappedSelection SnapDrag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t zoom) {
    SnappedSelection r;
    r.selX = zoom * (x0 / zoom);
    r.selY = zoom * (y0 / zoom);
    r.selW = ((x1 - x0) / zoom) * zoom;
    r.selH = ((y1 - y0) / zoom) * zoom;
    return r;
}

SnappedSelection SnapSelection(int32_t zoom) {
    const ViewerState& s = viewerState;
    return SnapDrag(s.selStartX, s.selStartY, s.selEndX, s.selEndY, zoom);
}

int64_t Displacement() { return TkScrollPosition(Ctl(RowScroll)) * BytesPerRow() + TkSpinValue(Ctl(OffsetSpin)); }

bool FollowFileSize() {
    if (!viewerState.fileData) return false;
    const int64_t now = viewerState.fileData->SizeNow();
    if (now == viewerState.fileSize) return false;
    viewerState.fileSize = now;
    SetRowRange(now);
    StartFileScan();  // the map's rows are shares of the file as it is now
    return true;
}

PaintView ReadPaintView() {
    PaintView v{};
    v.width = BytesPerRow();
    v.zoom = viewerState.zoom;
    v.displacement = Displacement();
    v.invert = TkChecked(Ctl(InvertCheck));
    v.columns = TkChecked(Ctl(ColumnsCheck));
    v.align = TkChecked(Ctl(AlignCheck));
    v.grid = TkChecked(Ctl(GridCheck));
    v.gridX = TkSpinValue(Ctl(GridXSpin));
    v.gridY = TkSpinValue(Ctl(GridYSpin));
    v.gridStyle = program->gridStyle;
    v.cellShift = program->cellShift;
    v.hasSelection = program->hasSelection;
    if (v.hasSelection) v.selection = SnapSelection(v.zoom);
    return v;
}

void Redraw() {
    FollowFileSize();
    const PaintView view = ReadPaintView();
    CanvasImage& img = TkBeginDrawing();
    const PaintedSpan shown =
        PaintCanvas(img, view, viewerState.fileData, viewerState.fileSize, shownBytes, programPainter);
    WriteViewTexts(view);
    ShowViewOnMap(shown.first, std::min(shown.last, viewerState.fileSize));
    TkEndDrawing();
}
