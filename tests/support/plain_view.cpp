#include "tests/support/plain_view.h"

#include "app/full_viewer.h"
#include "platform/toolkit.h"
#include "viewer/file_data.h"
#include "viewer/viewer_state.h"

#include <algorithm>
#include <cstdint>
#include <vector>

PaintView PlainViewFromControls() {
    const ViewerState& s = viewerState;
    const bool full = program == &fullViewer;
    PaintView v{};
    v.width = TkScrollPosition(Ctl(WidthScroll));
    v.zoom = s.zoom;
    v.displacement = int64_t{TkScrollPosition(Ctl(RowScroll))} * v.width + TkSpinValue(Ctl(OffsetSpin));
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
    // The file's bytes read whole, with no window: what the viewer reads for
    // a repaint must show the same. Only a file too large to hold is read
    // from the positions the picture may show on.
    static std::vector<uint8_t> bytes;
    static const uint8_t kNoByte = 0;
    if (s.fileData) {
        constexpr int64_t kWhole = int64_t{64} << 20;
        v.dataFrom = s.fileSize <= kWhole ? 0 : std::clamp<int64_t>(PaintedPositions(v).first, 0, s.fileSize);
        const int64_t count = std::min(s.fileSize - v.dataFrom, kWhole);
        bytes.assign(static_cast<size_t>(count), 0);
        bytes.resize(static_cast<size_t>(s.fileData->Read(v.dataFrom, bytes.data(), count)));
        v.data = bytes.empty() ? &kNoByte : bytes.data();
    }
    return v;
}
