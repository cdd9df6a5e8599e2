// The repaint of both programs against the plain painter. The fuzzer's bytes
// choose the program, every control's value within its range, the zoom, the
// selection's corners and the loaded bytes; the program repaints as it does
// after any handler, and its canvas, title, status text and displacement
// field must be those the plain rules give. The first difference stops the
// run with the view that shows it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/toolkit.h"
#include "tests/support/plain_view.h"
#include "tests/fuzz/fuzzed_view.h"
#include "viewer/painter.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"

namespace {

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
    FuzzedView fuzzed;
    StartFuzzedView(in, fuzzed, /*fullOnly=*/false, 6000, 100000);
    const bool compact = fuzzed.compact;

    Redraw();

    // The same view, taken from the controls as they now stand and painted
    // by the rules.
    const PaintView v = PlainViewFromControls();
    static CanvasImage plain;
    PaintPlain(plain, v);

    const std::string view = Describe(fuzzed);
    CompareCanvas(TkCanvasPicture(), plain, view);
    Expect(TkTitle(), PlainTitle(v), "the title", view);
    if (!compact) {
        Expect(TkStatusText(), PlainStatus(v.selection, v.zoom), "the status text", view);
        Expect(TkText(Ctl(DispField)), std::to_string(v.displacement), "the displacement field", view);
    }

    EndFuzzedView();
    return 0;
}
