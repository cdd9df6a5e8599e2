// "Save selected" against the rules, through the menu item's own procedure
// and a files layer in memory: over any view and selection, the file written
// must hold the samples of the plain painter's picture (grid hidden) packed
// as the rules pack them, under the first free numbered name.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/toolkit.h"
#include "tests/fuzz/fuzzed_view.h"
#include "tests/fuzz/memory_files.h"
#include "tests/support/plain_view.h"
#include "viewer/painter.h"
#include "viewer/viewer.h"

namespace {

bool IsWhite(const CanvasImage& img, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= CanvasImage::kWidth || y >= CanvasImage::kHeight) return false;
    return ReadPixel(img, static_cast<int>(x), static_cast<int>(y)) == Rgb{255, 255, 255};
}

// The rows of samples (i, j), i = 0 .. W, j = 0 .. H, of the picture, each
// cut to its whole bytes, first sample in bit 7.
std::vector<uint8_t> PlainSelection(const CanvasImage& img, const int c[4], int zoom) {
    const int64_t w = (int64_t{c[2]} - c[0]) / zoom, h = (int64_t{c[3]} - c[1]) / zoom;
    const int64_t originX = int64_t{zoom} * (c[0] / zoom), originY = int64_t{zoom} * (c[1] / zoom);
    std::vector<uint8_t> out;
    for (int64_t j = 0; j <= h; ++j) {
        int mask = 0x80, acc = 0;
        for (int64_t i = 0; i <= w; ++i) {
            if (IsWhite(img, originX + i * zoom, originY + j * zoom)) acc += mask;
            mask >>= 1;
            if (mask == 0) {
                out.push_back(static_cast<uint8_t>(acc));
                mask = 0x80, acc = 0;
            }
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider in(bytes, size);
    ResetFiles();
    // The first numbers are taken by files with bytes, the next perhaps by an empty one.
    const int taken = in.ConsumeIntegralInRange(0, 3);
    const bool emptyNext = in.ConsumeBool();
    FuzzedView view;
    StartFuzzedView(in, view, /*fullOnly=*/true, 4000, 2000);
    viewerState.viewedPath = "/sel/data.bin";
    char name[64];
    for (int n = 0; n <= taken; ++n) {
        std::snprintf(name, sizeof name, "/sel/data.bin.%03d", n);
        MemoryEntry e;
        e.size = n < taken ? 1 : 0;
        e.bytes.assign(static_cast<size_t>(e.size), 7);
        if (n < taken || emptyNext) Files().entries[name] = e;
    }
    const bool gridShown = TkChecked(Ctl(GridCheck));

    program->saveSelectionBits();

    PaintView plainView = PlainViewFromControls();
    plainView.grid = false;
    static CanvasImage plain;
    PaintPlain(plain, plainView);
    const std::vector<uint8_t> want = PlainSelection(plain, view.corners, viewerState.zoom);
    std::snprintf(name, sizeof name, "/sel/data.bin.%03d", taken);
    const auto file = Files().entries.find(name);
    const bool wrote = file != Files().entries.end() && Files().commits == 1;
    if (!wrote || file->second.bytes != want || TkChecked(Ctl(GridCheck)) != gridShown) {
        std::fprintf(stderr, "Save selected differs from the rules: %s %zu bytes, the rules give %zu%s\n",
                     wrote ? "wrote" : "did not write", wrote ? file->second.bytes.size() : 0, want.size(),
                     TkChecked(Ctl(GridCheck)) != gridShown ? "; the grid was not put back" : "");
        std::fprintf(stderr, "  view: %s\n", Describe(view).c_str());
        std::abort();
    }
    EndFuzzedView();
    return 0;
}
