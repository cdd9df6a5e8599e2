// "Save selected": the selected cells of the canvas, read back as bits and
// written eight to a byte into the first free numbered file after the file
// in view.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "export/export.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/toolkit.h"
#include "viewer/painter.h"
#include "viewer/redraw.h"
#include "viewer/viewer_state.h"

namespace {

constexpr int kNumbers = 1000;  // .000 to .999
constexpr const char* kTitle = "Save selected";
// Packed rows are handed to the writer in pieces of about this size.
constexpr size_t kChunk = 1 << 16;

// The selection in cells as the export samples it, worked out from the raw
// corners with the zoom in force now.
struct SampleGrid {
    int64_t originX, originY;  // top-left pixel of the cell the drag began in
    int64_t lastColumn;        // W: samples run i = 0 .. W
    int64_t lastRow;           // H: samples run j = 0 .. H
    int64_t rowBytes;          // B: whole bytes of samples per row
    int32_t zoom;
};

// The path followed by "." and the number filled to three digits.
std::string NumberedName(const std::string& base, int n) {
    char suffix[16];  // room for any int, though n stays below 1000
    std::snprintf(suffix, sizeof suffix, ".%03d", n);
    return base + suffix;
}

// The first free numbered name from number n on; false when every number
// is taken.
bool FindFreeName(const std::string& base, int* n) {
    for (; *n < kNumbers; ++*n)
        if (IsFreeName(NumberedName(base, *n))) return true;
    return false;
}

// Quotients truncate toward zero, as C++ division does; the differences are
// taken in 64 bits so that no corner pair can overflow.
SampleGrid MeasureSelection(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t zoom) {
    SampleGrid g;
    g.zoom = zoom;
    g.lastColumn = (static_cast<int64_t>(x1) - x0) / zoom;
    g.lastRow = (static_cast<int64_t>(y1) - y0) / zoom;
    g.originX = static_cast<int64_t>(zoom) * (x0 / zoom);
    g.originY = static_cast<int64_t>(zoom) * (y0 / zoom);
    g.rowBytes = g.lastColumn < 0 ? 0 : (g.lastColumn + 1) / 8;
    return g;
}

// Packs sample row j into B bytes, first sample in bit 7. Only samples on the
// canvas are read; those left or right of it, and whole rows above or below
// it, give 0.
void PackRow(const CanvasImage& img, const SampleGrid& g, int64_t j, uint8_t* out) {
    std::memset(out, 0, static_cast<size_t>(g.rowBytes));
    const int64_t y = g.originY + j * g.zoom;
    if (y < 0 || y >= CanvasImage::kHeight) return;
    const int64_t samples = g.rowBytes * 8;
    // The samples whose x lies in 0 .. 640.
    int64_t first = 0;
    if (g.originX < 0) first = (-g.originX + g.zoom - 1) / g.zoom;
    const int64_t end =
        g.originX >= CanvasImage::kWidth
            ? 0
            : std::min<int64_t>(samples, (CanvasImage::kWidth - g.originX + g.zoom - 1) / g.zoom);
    if (first >= end) return;
    const uint8_t* row = img.pixels + y * CanvasImage::kStride;
    const int64_t step = static_cast<int64_t>(g.zoom) * 3;
    const uint8_t* p = row + (g.originX + first * g.zoom) * 3;
    // Branch-free: a pixel is white exactly when the AND of its channels is 255.
    for (int64_t i = first; i < end; ++i, p += step) {
        const unsigned white = (p[0] & p[1] & p[2]) == 255;
        out[i >> 3] = static_cast<uint8_t>(out[i >> 3] | (white << (7 - (i & 7))));
    }
}

// Writes the H + 1 packed rows of the picture into a new file at the path,
// placed as asked; under kNewOrEmpty an existing empty file is replaced only
// once all is written, and a file with bytes never (another program may have
// put one there since the name was found: taken is set then). False with the
// reason; nothing is left behind then.
bool WriteSelection(const std::string& path, const CanvasImage& img, const SampleGrid& g, Placement placement,
                    std::string* reason, bool* taken) {
    SafeWriter* writer = BeginSafeWrite(path, reason, placement);
    if (!writer) return false;
    if (g.rowBytes > 0) {
        std::vector<uint8_t> pending;
        pending.reserve(kChunk + static_cast<size_t>(g.rowBytes));
        bool ok = true;
        for (int64_t j = 0; ok && j <= g.lastRow; ++j) {
            const size_t at = pending.size();
            pending.resize(at + static_cast<size_t>(g.rowBytes));
            PackRow(img, g, j, pending.data() + at);
            if (pending.size() >= kChunk) {
                ok = SafeWrite(writer, pending.data(), pending.size());
                pending.clear();
            }
        }
        if (ok) SafeWrite(writer, pending.data(), pending.size());
    }
    return CommitSafeWrite(writer, reason, taken);  // reports a failed write as well
}

}  // namespace

bool WriteSelectionBits(const std::string& path, const CanvasImage& picture, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1, int32_t zoom, Placement placement, std::string* reason, bool* taken) {
    return WriteSelection(path, picture, MeasureSelection(x0, y0, x1, y1, zoom), placement, reason, taken);
}

// Samples the selected cells of the view painted off the screen with the
// grid hidden (the screen and the grid box are left as they are), writes
// them as packed bit rows to the first free numbered file. A file that
// cannot be written is reported, never left half done.
void SaveSelectionBits() {
    // Named after the file in view, however it was loaded: with none, the
    // files would have no name.
    const std::string& base = viewerState.viewedPath;
    if (base.empty()) {
        TkMessageBox(kTitle, "Cannot save the selection: no file is loaded.");
        return;
    }
    // The file as it is now: where another program has changed its size,
    // the screen shows that first, as the picture sampled does.
    if (FollowFileSize()) Redraw();
    std::unique_ptr<CanvasImage> picture(new (std::nothrow) CanvasImage);
    if (!picture) {
        TkMessageBox(kTitle, "Cannot save the selection: out of memory.");
        return;
    }
    PaintView view = ReadPaintView();
    view.grid = false;
    PaintCanvas(*picture, view, viewerState.fileData, viewerState.fileSize);

    // A number taken between the search and the placement (by a second
    // window on the same file, say) is passed over for the next free one.
    std::string message;
    for (int n = 0;; ++n) {
        if (!FindFreeName(base, &n)) {
            message = "Cannot save the selection: " + NumberedName(base, 0) + " to " +
                      NumberedName(base, kNumbers - 1) + " are all taken.";
            break;
        }
        const std::string path = NumberedName(base, n);
        std::string reason;
        bool taken = false;
        const ViewerState& s = viewerState;
        if (WriteSelectionBits(path, *picture, s.selStartX, s.selStartY, s.selEndX, s.selEndY, s.zoom,
                               Placement::kNewOrEmpty, &reason, &taken))
            break;
        if (!taken) {
            message = "Cannot save " + path + ": " + reason;
            break;
        }
    }

    if (!message.empty()) TkMessageBox(kTitle, message);
}
