#include "tests/support/plain_view.h"

#include "app/full_viewer.h"
#include "platform/toolkit.h"
#include "viewer/viewer_state.h"

PaintView PlainViewFromControls() {
    const ViewerState& s = viewerState;
    const bool full = program == &fullViewer;
    PaintView v{};
    v.width = TkScrollPosition(Ctl(WidthScroll));
    v.zoom = s.zoom;
    v.displacement = int64_t{TkScrollPosition(Ctl(RowScroll))} * v.width + TkSpinValue(Ctl(OffsetSpin));
    v.data = s.fileData;
    v.size = s.fileSize;
    v.invert = TkChecked(Ctl(InvertCheck));
    v.columns = TkChecked(Ctl(ColumnsCheck));
    v.align = TkChecked(Ctl(AlignCheck));
    v.grid = TkChecked(Ctl(GridCheck));
    v.gridX = TkSpinValue(Ctl(GridXSpin));
    v.gridY = TkSpinValue(Ctl(GridYSpin));
    v.gridStyle = full ? GridWithMajorLines : GridWithRowLabels;
    v.cellShift = full ? 0 : 1;
    v.hasSelection = full;
    const int z = v.zoom;
    v.selection = {z * (s.selStartX / z), z * (s.selStartY / z), ((s.selEndX - s.selStartX) / z) * z,
                   ((s.selEndY - s.selStartY) / z) * z};
    return v;
}
