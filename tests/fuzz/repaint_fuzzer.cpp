// The repaint of both programs against the plain painter. The fuzzer's bytes
// choose the program, every control's value within its range, the zoom, the
// selection's corners and the loaded bytes; the program repaints as it does
// after any handler, and its canvas, title, status text and displacement
// field must be those the plain rules give. The first difference stops the
// run with the view that shows it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/full_viewer.h"
#include "platform/toolkit.h"
#include "tests/support/plain_view.h"
#include "tests/support/test_backend.h"
#include "variant/compact_viewer.h"
#include "viewer/painter.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"

namespace {

// A value of a scroll bar within its range.
int ScrollValue(FuzzedDataProvider& in, int id) {
    return in.ConsumeIntegralInRange(TkScrollMinimum(id), TkScrollMaximum(id));
}
int SpinValue(FuzzedDataProvider& in, int id) {
    return in.ConsumeIntegralInRange(TkSpinMinimum(id), TkSpinMaximum(id));
}

// A selection corner: mostly on or near the canvas, sometimes far off it.
int Corner(FuzzedDataProvider& in, int extent) {
    if (in.ConsumeBool()) return in.ConsumeIntegralInRange(-100000, 100000);
    return in.ConsumeIntegralInRange(-20, extent + 20);
}

// The texts the rules give for the view.
std::string PlainTitle(const PaintView& v) {
    std::string t = "Vexelor, sprsize:" + std::to_string(v.width);
    if (v.grid) t += ", grid:" + std::to_string(v.gridX) + "x" + std::to_string(v.gridY);
    return t + " disp:" + std::to_string(v.displacement) + " zoom:" + std::to_string(v.zoom);
}
std::string PlainStatus(const SnappedSelection& s, int zoom) {
    if (s.selW <= 0 || s.selH <= 0)
        return "Invalid Selection,w:" + std::to_string(s.selW) + ",h:" + std::to_string(s.selH);
    return "x:" + std::to_string(s.selX) + " y:" + std::to_string(s.selY) + " w:" + std::to_string(s.selW / zoom / 8) +
           " h:" + std::to_string(s.selH / zoom);
}

std::string Describe(bool compact, const PaintView& v, const int corners[4]) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s, %lld bytes%s, width %d, displacement %lld, zoom %d, grid %s %dx%d, columns %d, invert %d, "
                  "align %d, selection %d,%d to %d,%d",
                  compact ? "compact" : "full", static_cast<long long>(v.size), v.data ? "" : " (none loaded)",
                  v.width, static_cast<long long>(v.displacement), v.zoom, v.grid ? "on" : "off", v.gridX, v.gridY,
                  v.columns, v.invert, v.align, corners[0], corners[1], corners[2], corners[3]);
    return text;
}

[[noreturn]] void Differs(const std::string& what, const std::string& view) {
    std::fprintf(stderr, "The repaint differs from the plain painter: %s\n  view: %s\n", what.c_str(), view.c_str());
    std::abort();
}

void CompareCanvas(const CanvasImage& fast, const CanvasImage& plain, const std::string& view) {
    if (std::memcmp(fast.pixels, plain.pixels, sizeof fast.pixels) == 0) return;
    for (int y = 0; y < CanvasImage::kHeight; ++y)
        for (int x = 0; x < CanvasImage::kWidth; ++x) {
            const Rgb a = ReadPixel(fast, x, y), b = ReadPixel(plain, x, y);
            if (a == b) continue;
            char at[160];
            std::snprintf(at, sizeof at, "pixel (%d, %d) is (%d, %d, %d), the rules give (%d, %d, %d)", x, y, a.r,
                          a.g, a.b, b.r, b.g, b.b);
            Differs(at, view);
        }
}

void Expect(const std::string& got, const std::string& want, const char* what, const std::string& view) {
    if (got != want) Differs(std::string(what) + " is \"" + got + "\", the rules give \"" + want + "\"", view);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider in(bytes, size);
    const bool compact = in.ConsumeBool();
    StartTestViewer(compact ? compactViewer : fullViewer);

    // The file: any length up to a few thousand bytes; an empty one loads as none.
    std::vector<uint8_t> data = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 6000));
    viewerState.fileData = data.empty() ? nullptr : data.data();
    viewerState.fileSize = static_cast<int32_t>(data.size());
    TkSetScrollMaximum(Ctl(RowScroll), viewerState.fileSize > 0 ? viewerState.fileSize : 481);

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
    int corners[4] = {0, 0, 0, 0};
    if (!compact && in.ConsumeBool()) {
        corners[0] = Corner(in, CanvasImage::kWidth), corners[1] = Corner(in, CanvasImage::kHeight);
        corners[2] = Corner(in, CanvasImage::kWidth), corners[3] = Corner(in, CanvasImage::kHeight);
    }
    viewerState.selStartX = corners[0], viewerState.selStartY = corners[1];
    viewerState.selEndX = corners[2], viewerState.selEndY = corners[3];

    Redraw();

    // The same view, taken from the controls as they now stand and painted
    // by the rules.
    const PaintView v = PlainViewFromControls();
    static CanvasImage plain;
    PaintPlain(plain, v);

    const std::string view = Describe(compact, v, corners);
    CompareCanvas(TkCanvasPicture(), plain, view);
    Expect(TkTitle(), PlainTitle(v), "the title", view);
    if (!compact) {
        Expect(TkStatusText(), PlainStatus(v.selection, v.zoom), "the status text", view);
        Expect(TkText(Ctl(DispField)), std::to_string(v.displacement), "the displacement field", view);
    }

    viewerState.fileData = nullptr;  // the fuzzer's, not a block of the files layer
    viewerState.fileSize = 0;
    EndViewer();
    return 0;
}
