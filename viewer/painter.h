// Painting the canvas: what a repaint shows, read once from the controls and
// the state, and the two painters that turn it into pixels. The plain painter
// states the rules cell by cell and line by line; the fast painter gives the
// same picture, pixel for pixel, in the time a repaint may take. Both paint
// the canvas whole and touch nothing but the image they are given.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/canvas.h"
#include "viewer/file_data.h"
#include "viewer/redraw.h"
#include "viewer/viewer_state.h"

// The picture's colours.
namespace paint_colours {
inline constexpr Rgb kBlack{0, 0, 0};            // the background, a clear bit, the row labels' ground
inline constexpr Rgb kWhite{255, 255, 255};      // a set bit
inline constexpr Rgb kBlue{0, 0, 255};           // a byte position at or past the end of the data
inline constexpr Rgb kSelection{127, 0, 255};    // the selection box
inline constexpr Rgb kRed{255, 0, 0};            // a grid line
inline constexpr Rgb kGreen{0, 255, 0};          // a major grid line, a row label
}  // namespace paint_colours

// Everything a repaint's picture depends on.
struct PaintView {
    int32_t width;         // bytes per row, 1 or more
    int32_t zoom;          // screen pixels per bit: 1, 2 or 8
    int64_t displacement;  // byte position of the first byte shown; may be negative
    const uint8_t* data;   // the bytes read for the picture; nullptr when no file is loaded
    int64_t dataFrom;      // the position of data[0]: data holds the positions shown from there to size - 1
    int64_t size;          // the file's size: positions from here on lie past its end
    bool invert;           // bytes shown as their complement
    bool columns;          // as many columns as fit beside each other
    bool align;            // the rows of a column end on the grid
    bool grid;
    int32_t gridX, gridY;  // grid spacings, 1 or more
    GridStyle gridStyle;
    int32_t cellShift;     // pixels the bit picture is moved right
    bool hasSelection;     // the selection box is drawn
    SnappedSelection selection;
};

// What the controls and the state show now; the bytes are not read yet
// (data is nullptr): PaintCanvas reads them.
PaintView ReadPaintView();

// The positions a picture may read: first .. last - 1 (the rows below the
// canvas included, whose bytes are counted but not shown).
struct PaintedSpan {
    int64_t first, last;
};
PaintedSpan PaintedPositions(const PaintView& v);

// Paints the picture straight from the rules, one box per cell and one line
// per grid line: the reference the fast painter is held to.
void PaintPlain(CanvasImage& img, const PaintView& v);

// Paints the same picture fast, keeping the cell patterns it makes for the
// repaints after.
class FastPainter {
public:
    FastPainter();
    ~FastPainter();
    FastPainter(const FastPainter&) = delete;
    FastPainter& operator=(const FastPainter&) = delete;

    void Paint(CanvasImage& img, const PaintView& v);

    struct PatternCache;

private:
    std::unique_ptr<PatternCache> cache_;
};

// Paints the canvas of a view of a file, off the screen: reads the bytes the
// view shows into the window (kept by the caller from one paint to the next)
// and paints them with the painter. No control and no window is involved:
// the repaint, the exports and the command line all paint through here.
// file may be nullptr (nothing loaded); fileSize is the size the view takes
// the file to have, and where the file has since been shortened the picture
// ends where the read ended. Returns the positions the picture may show
// (PaintedPositions), for the map to mark.
PaintedSpan PaintCanvas(CanvasImage& img, PaintView view, const FileData* file, int64_t fileSize, ByteWindow& window,
                        FastPainter& painter);

// The same for a single picture, with a window and painter of its own.
void PaintCanvas(CanvasImage& img, const PaintView& view, const FileData* file, int64_t fileSize);
