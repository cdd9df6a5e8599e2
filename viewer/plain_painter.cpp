// The picture of a repaint, painted the plain way: a black canvas, the
// selection box, one box per cell of every byte in the order the bytes are
// counted, then the grid's lines one by one. Written to be read, not to be
// fast; the fast painter must give the same pixels.
#include <string>

#include "viewer/painter.h"
#include "viewer/view_limits.h"

namespace {

using namespace paint_colours;

// The number of columns of cells: as many as fit into the canvas's width at
// zoom 1 with the columns check box on (0 once a row is wider than 80 bytes),
// else 1.
int32_t ColumnCount(const PaintView& v) { return v.columns ? kCanvasWidth / (kBitsPerByte * v.width) : 1; }

// The largest y at which a row of cells starts: the canvas's last pixel row,
// or with the rows aligned to the grid (480 / (spacing - 1)) x spacing, 0 at
// spacing 1.
int32_t RowLimit(const PaintView& v) {
    if (!v.align) return kLastCanvasRow;
    return v.gridY == 1 ? 0 : (kLastCanvasRow / (v.gridY - 1)) * v.gridY;
}

// The value a byte position shows, and whether it lies past the data's end.
struct Shown {
    int value;
    bool pastEnd;
};

Shown ByteAt(const PaintView& v, int64_t position, int y) {
    if (v.data == nullptr) return {y & 0xFF, position >= 0};  // nothing loaded: the row's y
    if (position < 0) return {0, false};  // before the data: nothing to read, shown clear
    if (position >= v.size) return {0, true};
    const int byte = v.data[position - v.dataFrom];
    return {v.invert ? 255 - byte : byte, false};
}

// The cells: columns 1, 1 + zoom, ... up to the column count, in each the
// rows y = 0, zoom, ... up to the row limit, in each row the bytes left to
// right and in each byte its bits from the most significant on. A clear bit
// leaves what is beneath it; a set bit is white, a position past the end blue.
void PaintCells(CanvasImage& img, const PaintView& v) {
    const int32_t z = v.zoom;
    const int32_t side = CellSize(z);
    const int32_t columnCount = ColumnCount(v), rowLimit = RowLimit(v);
    int64_t position = v.displacement;
    for (int32_t column = 1; column <= columnCount; column += z) {
        const int64_t edge = int64_t{column - 1} * v.width * kBitsPerByte;
        for (int32_t y = 0; y <= rowLimit; y += z)
            for (int32_t j = 0; j < v.width; ++j, ++position) {
                const Shown byte = ByteAt(v, position, y);
                for (int k = 0; k < kBitsPerByte; ++k) {
                    const bool set = byte.value & (0x80 >> k);
                    if (!set && !byte.pastEnd) continue;
                    const int64_t x = edge + int64_t{j} * kBitsPerByte * z + k * z + v.cellShift;
                    if (x >= kCanvasWidth || y >= kCanvasHeight) continue;  // off the canvas
                    FillBox(img, static_cast<int>(x), y, side, side, byte.pastEnd ? kBlue : kWhite);
                }
            }
    }
}

// The full viewer's grid: lines from the first spacing on, green where the
// coordinate is a multiple of the spacing squared.
void PaintGridWithMajorLines(CanvasImage& img, const PaintView& v) {
    for (int x = v.gridX; x <= kCanvasWidth; x += v.gridX)
        DrawLine(img, x, 0, x, kCanvasHeight, x % (v.gridX * v.gridX) == 0 ? kGreen : kRed);
    for (int y = v.gridY; y <= kCanvasHeight; y += v.gridY)
        DrawLine(img, 0, y, kCanvasWidth, y, y % (v.gridY * v.gridY) == 0 ? kGreen : kRed);
}

// The compact viewer's grid: red lines from 0 on; before each odd-numbered
// row line a green label, the pixel row times the width, at the right edge
// of the first column of cells.
void PaintGridWithRowLabels(CanvasImage& img, const PaintView& v) {
    for (int x = 0; x <= kCanvasWidth; x += v.gridX) DrawLine(img, x, 0, x, kCanvasHeight, kRed);
    int line = 1;
    for (int y = 0; y <= kCanvasHeight; y += v.gridY, ++line) {
        if (line % 2 == 1)
            DrawText(img, v.width * kBitsPerByte * v.zoom, y, std::to_string(int64_t{y} * v.width), kGreen, kBlack);
        DrawLine(img, 0, y, kCanvasWidth, y, kRed);
    }
}

}  // namespace

PaintedSpan PaintedPositions(const PaintView& v) {
    const int64_t columnsDrawn = ColumnCount(v) < 1 ? 0 : (ColumnCount(v) - 1) / v.zoom + 1;
    const int64_t rowsPerColumn = RowLimit(v) / v.zoom + 1;
    return {v.displacement, v.displacement + columnsDrawn * rowsPerColumn * v.width};
}

void PaintPlain(CanvasImage& img, const PaintView& v) {
    FillBox(img, 0, 0, kCanvasWidth, kCanvasHeight, kBlack);
    if (v.hasSelection) {
        const SnappedSelection& s = v.selection;
        FillBox(img, s.selX, s.selY, s.selW, s.selH, kSelection);
    }
    PaintCells(img, v);
    if (!v.grid) return;
    if (v.gridStyle == GridWithMajorLines)
        PaintGridWithMajorLines(img, v);
    else
        PaintGridWithRowLabels(img, v);
}
