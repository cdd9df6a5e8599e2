#include "tests/fuzz/fuzzed_view.h"

#include <cstdio>

#include "app/full_viewer.h"
#include "platform/toolkit.h"
#include "tests/support/test_backend.h"
#include "variant/compact_viewer.h"
#include "viewer/viewer.h"

namespace {

int ScrollValue(FuzzedDataProvider& in, int id) {
    return in.ConsumeIntegralInRange(TkScrollMinimum(id), TkScrollMaximum(id));
}
int SpinValue(FuzzedDataProvider& in, int id) {
    return in.ConsumeIntegralInRange(TkSpinMinimum(id), TkSpinMaximum(id));
}

// A selection corner: mostly on or near the canvas, sometimes far off it.
int Corner(FuzzedDataProvider& in, int extent, int reach) {
    if (in.ConsumeBool()) return in.ConsumeIntegralInRange(-reach, reach);
    return in.ConsumeIntegralInRange(-20, extent + 20);
}

}  // namespace

void StartFuzzedView(FuzzedDataProvider& in, FuzzedView& view, bool fullOnly, size_t maxBytes, int reach) {
    view.compact = !fullOnly && in.ConsumeBool();
    StartTestViewer(view.compact ? compactViewer : fullViewer);

    // The file: any length up to the most; an empty one loads as none.
    view.data = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, maxBytes));
    viewerState.fileData = view.data.empty() ? nullptr : view.data.data();
    viewerState.fileSize = static_cast<int32_t>(view.data.size());
    TkSetScrollMaximum(Ctl(RowScroll), viewerState.fileSize > 0 ? viewerState.fileSize : CanvasImage::kHeight);

    // The controls, each within its range, set as their handlers leave them.
    TkSetScrollPosition(Ctl(WidthScroll), ScrollValue(in, Ctl(WidthScroll)));
    OnWidthScroll();  // gives the offset its range
    TkSetScrollPosition(Ctl(RowScroll), ScrollValue(in, Ctl(RowScroll)));
    TkSetSpinValue(Ctl(OffsetSpin), SpinValue(in, Ctl(OffsetSpin)));
    TkSetSpinValue(Ctl(GridXSpin), SpinValue(in, Ctl(GridXSpin)));
    TkSetSpinValue(Ctl(GridYSpin), SpinValue(in, Ctl(GridYSpin)));
    TkSetChecked(Ctl(GridCheck), in.ConsumeBool());
    TkSetChecked(Ctl(ColumnsCheck), in.ConsumeBool());
    TkSetChecked(Ctl(InvertCheck), in.ConsumeBool());
    TkSetChecked(Ctl(AlignCheck), in.ConsumeBool());
    const int zooms[] = {1, 2, 8};
    viewerState.zoom = zooms[in.ConsumeIntegralInRange(0, 2)];
    if (!view.compact && in.ConsumeBool()) {
        view.corners[0] = Corner(in, CanvasImage::kWidth, reach);
        view.corners[1] = Corner(in, CanvasImage::kHeight, reach);
        view.corners[2] = Corner(in, CanvasImage::kWidth, reach);
        view.corners[3] = Corner(in, CanvasImage::kHeight, reach);
    }
    viewerState.selStartX = view.corners[0], viewerState.selStartY = view.corners[1];
    viewerState.selEndX = view.corners[2], viewerState.selEndY = view.corners[3];
}

void EndFuzzedView() {
    viewerState.fileData = nullptr;  // the fuzzer's, not a block of the files layer
    viewerState.fileSize = 0;
    EndViewer();
}

std::string Describe(const FuzzedView& view) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s, %zu bytes, width %d, row %d, offset %d, zoom %d, grid %s %dx%d, columns %d, invert %d, "
                  "align %d, selection %d,%d to %d,%d",
                  view.compact ? "compact" : "full", view.data.size(), TkScrollPosition(Ctl(WidthScroll)),
                  TkScrollPosition(Ctl(RowScroll)), TkSpinValue(Ctl(OffsetSpin)), viewerState.zoom,
                  TkChecked(Ctl(GridCheck)) ? "on" : "off", TkSpinValue(Ctl(GridXSpin)),
                  TkSpinValue(Ctl(GridYSpin)), TkChecked(Ctl(ColumnsCheck)), TkChecked(Ctl(InvertCheck)),
                  TkChecked(Ctl(AlignCheck)), view.corners[0], view.corners[1], view.corners[2], view.corners[3]);
    return text;
}
