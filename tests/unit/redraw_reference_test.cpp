// The repaint of both programs against the plain painter, which draws the
// picture one box per cell and one line per grid line in the order the rules
// give, over a table of random views: sizes, widths, zooms, offsets,
// columns, alignment, inversion, grid spacings and selections.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/full_viewer.h"
#include "platform/canvas.h"
#include "tests/support/canvas_check.h"
#include "tests/support/font_fixture.h"
#include "tests/support/plain_view.h"
#include "tests/support/test_backend.h"
#include "variant/compact_viewer.h"
#include "viewer/painter.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"

namespace {

// One view to paint: what the controls and the state are set to.
struct RandomView {
    bool compact;
    int dataSize;  // -1: nothing loaded
    int width, row, offset, zoom, gridX, gridY;
    bool grid, columns, invert, align;
    int selStartX, selStartY, selEndX, selEndY;
};

std::string Describe(const RandomView& v) {
    return std::string(v.compact ? "compact" : "full") + " size " + std::to_string(v.dataSize) + " width " +
           std::to_string(v.width) + " row " + std::to_string(v.row) + " offset " + std::to_string(v.offset) +
           " zoom " + std::to_string(v.zoom) + " grid " + (v.grid ? "on " : "off ") + std::to_string(v.gridX) + "x" +
           std::to_string(v.gridY) + (v.columns ? " columns" : "") + (v.invert ? " invert" : "") +
           (v.align ? " align" : "") + " selection " + std::to_string(v.selStartX) + "," +
           std::to_string(v.selStartY) + " to " + std::to_string(v.selEndX) + "," + std::to_string(v.selEndY);
}

// Random views, with the values where the picture changes its shape drawn
// more often than the rest: width 1, the widths around 80 columns' limit,
// grid spacing 1, selections reaching past the canvas or backwards.
std::vector<RandomView> MakeViews(int count, unsigned seed) {
    std::mt19937 gen(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    auto chance = [&](int percent) { return pick(1, 100) <= percent; };
    const int widths[] = {1, 1, 2, 3, 5, 8, 11, 16, 33, 79, 80, 81, 100, 257};
    const int sizes[] = {-1, 1, 10, 700, 5000, 38481, 60000};
    std::vector<RandomView> views;
    for (int i = 0; i < count; ++i) {
        RandomView v{};
        v.compact = i % 3 == 2;
        v.dataSize = sizes[pick(0, 6)];
        v.width = chance(70) ? widths[pick(0, 13)] : pick(1, 300);
        v.zoom = std::vector<int>{1, 2, 8}[pick(0, 2)];
        v.row = chance(30) ? 0 : pick(0, v.dataSize < 0 ? 50 : v.dataSize / v.width + 5);
        v.offset = pick(-v.width, v.width);
        v.grid = chance(50);
        v.gridX = chance(20) ? 1 : pick(1, 25);
        v.gridY = chance(20) ? 1 : pick(1, 25);
        v.columns = chance(50);
        v.invert = chance(30);
        v.align = chance(30);
        switch (pick(0, 4)) {
            case 0: break;  // no selection yet: all corners 0
            case 1: v.selEndX = 641, v.selEndY = 481; break;  // the whole canvas
            default:
                v.selStartX = pick(-20, 660), v.selStartY = pick(-20, 500);
                v.selEndX = pick(-20, 660), v.selEndY = pick(-20, 500);
        }
        views.push_back(v);
    }
    return views;
}

// Paints the picture with the plain painter, from the values the controls hold.
std::unique_ptr<CanvasImage> ReferencePicture() {
    auto img = std::make_unique<CanvasImage>();
    PaintPlain(*img, PlainViewFromControls());
    return img;
}

// Sets the program's controls and state to the view and repaints.
void Show(const RandomView& v) {
    TkSetScrollPosition(Ctl(WidthScroll), v.width);
    OnWidthScroll();  // gives the offset its range
    TkSetScrollPosition(Ctl(RowScroll), v.row);
    TkSetSpinValue(Ctl(OffsetSpin), v.offset);
    TkSetSpinValue(Ctl(GridXSpin), v.gridX);
    TkSetSpinValue(Ctl(GridYSpin), v.gridY);
    TkSetChecked(Ctl(GridCheck), v.grid);
    TkSetChecked(Ctl(ColumnsCheck), v.columns);
    TkSetChecked(Ctl(InvertCheck), v.invert);
    TkSetChecked(Ctl(AlignCheck), v.align);
    viewerState.zoom = v.zoom;
    if (!v.compact) {
        viewerState.selStartX = v.selStartX, viewerState.selStartY = v.selStartY;
        viewerState.selEndX = v.selEndX, viewerState.selEndY = v.selEndY;
    }
    Redraw();
}

class RedrawReferenceTest : public ::testing::Test {
protected:
    void SetUp() override { dir = MakeTempDir(); }
    void TearDown() override {
        EndViewer();
        RemoveTree(dir);
    }
    // Starts the view's program with its data loaded (or none).
    std::vector<uint8_t> Start(const RandomView& v, unsigned seed) {
        StartTestViewer(v.compact ? compactViewer : fullViewer);
        if (v.dataSize < 0) return {};
        std::vector<uint8_t> bytes = RandomBytes(v.dataSize, seed);
        const std::string path = dir + "/data.bin";
        WriteFile(path, bytes);
        OpenDataFile(path);
        return bytes;
    }
    std::string dir;
};

TEST_F(RedrawReferenceTest, RandomViewsOfBothProgramsMatchThePlainPainter) {
    const std::vector<RandomView> views = MakeViews(150, 12);
    for (size_t i = 0; i < views.size(); ++i) {
        const RandomView& v = views[i];
        SCOPED_TRACE("view " + std::to_string(i) + ": " + Describe(v));
        Start(v, static_cast<unsigned>(i));
        Show(v);
        ExpectCanvasEquals(TkCanvasPicture(), *ReferencePicture());
        if (HasFailure()) break;  // one picture's report is enough to go on
    }
}

// The canvas painted off the screen, by a painter and a byte window of its
// own, from the plain view the controls describe: the picture the repaint
// put on the screen, whatever the program's painter kept from the views
// before.
TEST_F(RedrawReferenceTest, OffScreenPaintOfTheControlsViewIsTheRepaint) {
    const std::vector<RandomView> views = MakeViews(150, 47);
    auto offscreen = std::make_unique<CanvasImage>();
    for (size_t i = 0; i < views.size(); ++i) {
        const RandomView& v = views[i];
        SCOPED_TRACE("view " + std::to_string(i) + ": " + Describe(v));
        Start(v, static_cast<unsigned>(i));
        Show(v);
        PaintCanvas(*offscreen, ReadPaintView(), viewerState.fileData, viewerState.fileSize);
        ExpectCanvasEquals(*offscreen, TkCanvasPicture());
        if (HasFailure()) break;  // one picture's report is enough to go on
    }
}

// Every column spacing up to 25 at each zoom in both programs: the column
// lines go in with the cells by different routes, by how they fall on them.
TEST_F(RedrawReferenceTest, GridsOfEverySpacingMatchThePlainPainter) {
    std::vector<RandomView> views = MakeViews(150, 31);
    for (size_t i = 0; i < views.size(); ++i) {
        RandomView& v = views[i];
        v.grid = true;
        v.gridX = static_cast<int>(i % 25) + 1;
        v.zoom = std::vector<int>{1, 2, 8}[i / 25 % 3];
        v.compact = i / 75 == 1;
        SCOPED_TRACE("view " + std::to_string(i) + ": " + Describe(v));
        Start(v, static_cast<unsigned>(i));
        Show(v);
        ExpectCanvasEquals(TkCanvasPicture(), *ReferencePicture());
        if (HasFailure()) break;  // one picture's report is enough to go on
    }
}

}  // namespace
