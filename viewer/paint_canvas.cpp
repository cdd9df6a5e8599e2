// The canvas painted off the screen from a plain view of a file: the one
// route from a file's bytes to a picture.
#include <algorithm>

#include "viewer/painter.h"

PaintedSpan PaintCanvas(CanvasImage& img, PaintView view, const FileData* file, int64_t fileSize, ByteWindow& window,
                        FastPainter& painter) {
    view.data = nullptr;
    view.dataFrom = 0;
    view.size = 0;
    const PaintedSpan span = PaintedPositions(view);
    if (file) {
        window.Fill(*file, span.first, span.last, fileSize);
        static const uint8_t kNoByte = 0;  // a file is loaded even where no byte of it is shown
        view.data = window.bytes.empty() ? &kNoByte : window.bytes.data();
        view.dataFrom = window.from;
        // A file shortened since its size was taken ends where the read ended.
        const int64_t readTo = window.from + static_cast<int64_t>(window.bytes.size());
        view.size = readTo < std::min(span.last, fileSize) ? readTo : fileSize;
    }
    painter.Paint(img, view);
    return span;
}

void PaintCanvas(CanvasImage& img, const PaintView& view, const FileData* file, int64_t fileSize) {
    ByteWindow window;
    FastPainter painter;
    PaintCanvas(img, view, file, fileSize, window, painter);
}
