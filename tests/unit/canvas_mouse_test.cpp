// The canvas's answer to the mouse: the selection drag, checked on the
// canvas pixel by pixel, and the right-click jump.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/full_viewer.h"
#include "platform/backend.h"
#include "tests/support/canvas_check.h"
#include "tests/support/test_backend.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"

namespace {

// Black is the colour the selection overlays: the box check recolours only black pixels inside the
// box.
constexpr Rgb kBlack{0, 0, 0}, kSelection{127, 0, 255};

// One canvas event: its kind, its pixel position and the mouse buttons held.
struct Mouse {
    ControlEvent type;
    int x, y, buttons;
};

Mouse Down(int x, int y) { return {EventLeftDown, x, y, ButtonLeft}; }
Mouse Move(int x, int y, int buttons = ButtonLeft) { return {EventMouseMove, x, y, buttons}; }
// A release reports no button held.
Mouse Up(int x, int y) { return {EventLeftUp, x, y, 0}; }

class CanvasMouseTest : public ::testing::Test {
protected:
    void SetUp() override { backend = &StartTestViewer(fullViewer); }

    // Runs every queued message, including any repaint an event posts, so the checks that follow
    // see its whole effect.
    void Dispatch() {
        while (TkMessagePending()) DispatchMessage(TkWait());
    }
    void Send(const Mouse& m) {
        TkUserCanvas(m.type, m.x, m.y, m.buttons);
        Dispatch();
    }
    // The zoom goes straight into the state and the width only onto its scroll bar. The redraw
    // then brings the canvas in line with both before any mouse event.
    void SetView(int zoom, int width) {
        viewerState.zoom = zoom;
        TkSetScrollPosition(Ctl(WidthScroll), width);
        Redraw();
    }

    TestBackend* backend = nullptr;
};

// What the canvas must show: the cells of the view as painted without a
// selection, and the selection colour wherever they leave the box black.
void ExpectSelectionBox(int x, int y, int w, int h) {
    // Captured first, since the steps below repaint the canvas.
    auto shown = std::make_unique<CanvasImage>(TkCanvasPicture());
    const int sx = viewerState.selStartX, sy = viewerState.selStartY;
    const int ex = viewerState.selEndX, ey = viewerState.selEndY;
    // With all four corners at zero the redraw paints no box, giving the cells alone. The corners
    // are then restored and the canvas is repainted as it was.
    viewerState.selStartX = viewerState.selStartY = viewerState.selEndX = viewerState.selEndY = 0;
    Redraw();
    auto expected = std::make_unique<CanvasImage>(TkCanvasPicture());
    viewerState.selStartX = sx;
    viewerState.selStartY = sy;
    viewerState.selEndX = ex;
    viewerState.selEndY = ey;
    Redraw();
    // The loops are held to the canvas, because a box may reach outside it, as from -30,-20 or to
    // 700,600.
    for (int py = std::max(y, 0); py < std::min(y + h, CanvasImage::kHeight); ++py)
        for (int px = std::max(x, 0); px < std::min(x + w, CanvasImage::kWidth); ++px)
            if (ReadPixel(*expected, px, py) == kBlack) FillBox(*expected, px, py, 1, 1, kSelection);
    ExpectCanvasEquals(*shown, *expected);
}

// At zoom 1 a drag from 100,50 to 140,66 spans 40 by 16 pixels and reads w:5 h:16. At zoom 2 one
// of 65 by 11 reads w:4 h:5 and is drawn 64 by 10. Right after a press the end corner sits at 0,0,
// so the status gives -100,-50.
TEST_F(CanvasMouseTest, LeftButtonMarksTheSelection) {
    struct Box {
        int x, y, w, h;
    };
    struct Case {
        const char* what;
        int zoom, width;
        std::vector<Mouse> mice;
        bool lastRepaints;   // did the last event repaint?
        std::string status;  // the status bar afterwards
        bool saveEnabled;
        int endX, endY;
        Box box;  // the selection box, as the next repaint shows it at the latest
    } cases[] = {
        {"press", 1, 8, {Down(100, 50)}, true, "Invalid Selection,w:-100,h:-50", false, 0, 0, {0, 0, 100, 50}},
        {"press and drag", 1, 8, {Down(100, 50), Move(120, 60), Move(140, 66)}, true, "x:100 y:50 w:5 h:16", true, 140,
         66, {100, 50, 40, 16}},
        {"drag wider than a row of 32 cells", 1, 4, {Down(100, 50), Move(140, 66)}, false,
         "Invalid Selection,w:-100,h:-50", false, 140, 66, {100, 50, 40, 16}},
        {"exactly a row of 64 cells", 1, 8, {Down(100, 50), Move(164, 60)}, true, "x:100 y:50 w:8 h:10", true, 164, 60,
         {100, 50, 64, 10}},
        {"one cell more than a row", 1, 8, {Down(100, 50), Move(165, 60)}, false, "Invalid Selection,w:-100,h:-50",
         false, 165, 60, {100, 50, 65, 10}},
        {"zoom 2, one cell more than a row", 2, 4, {Down(100, 50), Move(166, 60)}, false,
         "Invalid Selection,w:-100,h:-50", false, 166, 60, {100, 50, 66, 10}},
        {"zoom 2, a row", 2, 4, {Down(100, 50), Move(165, 61)}, true, "x:100 y:50 w:4 h:5", true, 165, 61,
         {100, 50, 64, 10}},
        {"dragged back left of the start", 1, 8, {Down(100, 50), Move(140, 66), Move(60, 70)}, true,
         "Invalid Selection,w:-40,h:20", true, 60, 70, {60, 50, 40, 20}},
        {"zoom 8, five by five", 8, 8, {Down(100, 50), Move(105, 55)}, true, "Invalid Selection,w:0,h:0", true, 105, 55,
         {96, 48, 0, 0}},
        {"press and release", 1, 8, {Down(100, 50), Up(100, 50)}, false, "Invalid Selection,w:-100,h:-50", false, 0, 0,
         {0, 0, 100, 50}},
        {"release after a drag", 1, 8, {Down(100, 50), Move(140, 66), Up(200, 200)}, false, "x:100 y:50 w:5 h:16",
         true, 140, 66, {100, 50, 40, 16}},
        {"movement without the left button", 1, 8, {Down(100, 50), Move(140, 66, 0)}, false,
         "Invalid Selection,w:-100,h:-50", false, 0, 0, {0, 0, 100, 50}},
        {"movement with only the right button", 1, 8, {Down(100, 50), Move(140, 66, ButtonRight)}, false,
         "Invalid Selection,w:-100,h:-50", false, 0, 0, {0, 0, 100, 50}},
        {"dragged below and right of the canvas", 1, 257, {Down(100, 50), Move(700, 600)}, true,
         "x:100 y:50 w:75 h:550", true, 700, 600, {100, 50, 600, 550}},
        {"dragged above and left of the canvas", 1, 8, {Down(100, 50), Move(-30, -20)}, true,
         "Invalid Selection,w:-130,h:-70", false, -30, -20, {-30, -20, 130, 70}},
        {"a new press disables again", 1, 8, {Down(100, 50), Move(140, 66), Down(10, 12)}, true,
         "Invalid Selection,w:-10,h:-12", false, 0, 0, {0, 0, 10, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case restarts the viewer so no selection carries over, and the backend pointer is
        // read again after the restart.
        StartTestViewer(fullViewer);
        backend = &CurrentTestBackend();
        SetView(c.zoom, c.width);
        auto before = std::make_unique<CanvasImage>();
        int presents = 0;
        for (const Mouse& m : c.mice) {
            *before = TkCanvasPicture();
            presents = backend->presents;
            Send(m);
        }
        EXPECT_EQ(backend->presents, presents + (c.lastRepaints ? 1 : 0));
        EXPECT_EQ(TkStatusText(), c.status);
        EXPECT_EQ(TkMenuItemEnabled(MenuSaveSelected), c.saveEnabled);
        EXPECT_EQ(viewerState.selEndX, c.endX);
        EXPECT_EQ(viewerState.selEndY, c.endY);
        // An event that did not repaint must leave the canvas exactly as it was; the box is then
        // checked after a forced repaint.
        if (!c.lastRepaints) {
            ExpectCanvasEquals(TkCanvasPicture(), *before);
            Redraw();  // some later action repaints
        }
        ExpectSelectionBox(c.box.x, c.box.y, c.box.w, c.box.h);
    }
}

TEST_F(CanvasMouseTest, PressPutsTheStartCorner) {
    SetView(1, 8);
    Send(Down(100, 50));
    EXPECT_EQ(viewerState.selStartX, 100);
    EXPECT_EQ(viewerState.selStartY, 50);
    // Proven by pixels: the box reaches from the origin up to the press point.
    EXPECT_EQ(ReadPixel(TkCanvasPicture(), 99, 49), kSelection);
    // Point 99,49 lies inside the box while 100,49 and 99,50 lie outside, so the box ends just
    // before the press point in both directions.
    EXPECT_EQ(ReadPixel(TkCanvasPicture(), 100, 49), kBlack);
    EXPECT_EQ(ReadPixel(TkCanvasPicture(), 99, 50), kBlack);
}

// The new row is the old row plus y plus the rows of the clicked column. For that term, x is taken
// down to a multiple of 8, multiplied by 60 and divided by the width, rounded down. At width 10, x
// 83, y 20 from row 100: 80 × 60 / 10 = 480, so 100 + 20 + 480 = 600.
TEST_F(CanvasMouseTest, RightClickMovesTheRowsForward) {
    struct Case {
        int width, zoom, row, rowMaximum, rowPage, x, y, expected;
    } cases[] = {
        {10, 1, 100, 10000, 0, 3, 20, 120},
        {10, 1, 100, 10000, 0, 83, 20, 600},   // 80 x 60 / 10 = 480
        {7, 1, 0, 10000, 0, 100, 0, 822},      // 96 x 60 / 7 = 822.8
        {7, 1, 10, 10000, 0, 100, 5, 837},
        {1, 1, 30, 10000, 0, 7, 20, 50},       // the leftmost 8 pixels: the clicked row comes first
        {1, 1, 0, 10000, 0, 8, 0, 480},       // the next 8 pixels at width 1: a column of 480 rows on
        {8, 1, 0, 10000, 0, 64, 3, 483},       // the second column's edge: 480 rows on
        {10, 8, 100, 10000, 0, 3, 20, 120},    // the zoom does not enter
        {10, 2, 100, 10000, 0, 83, 20, 600},
        {1, 1, 0, 962, 2, 640, 480, 961},      // past the end: held at the last position
        {1, 1, 900, 1000, 0, 0, 150, 1000},
    };
    for (const Case& c : cases) {
        StartTestViewer(fullViewer);
        backend = &CurrentTestBackend();
        SetView(c.zoom, c.width);
        // Maximum and page bound the result: it is held at 961 for maximum 962 with page 2, and at
        // 1000 for maximum 1000 with page 0.
        TkSetScrollMaximum(Ctl(RowScroll), c.rowMaximum);
        TkSetScrollPage(Ctl(RowScroll), c.rowPage);
        TkSetScrollPosition(Ctl(RowScroll), c.row);
        const int presents = backend->presents;
        Send({EventRightClick, c.x, c.y, 0});
        EXPECT_EQ(TkScrollPosition(Ctl(RowScroll)), c.expected) << c.width << " " << c.x << "," << c.y;
        EXPECT_EQ(backend->presents, presents + 1);
        // The title shows the position times the width, for example 600 × 10 = 6000 in the second
        // case.
        EXPECT_EQ(TkTitle(), "Vexelor, sprsize:" + std::to_string(c.width) +
                                 " disp:" + std::to_string(c.expected * c.width) + " zoom:" + std::to_string(c.zoom));
        EXPECT_EQ(viewerState.selEndX, 0);  // the selection is not touched
    }
}

TEST_F(CanvasMouseTest, RightClickTakesTheWidthFromItsScrollBar) {
    SetView(1, 1);
    TkSetScrollMaximum(Ctl(RowScroll), 10000);
    TkSetScrollPage(Ctl(RowScroll), 0);
    TkSetScrollPosition(Ctl(WidthScroll), 10);  // not yet repainted
    // The width bar reads 10 without a repaint, and the jump uses it: 80 × 60 / 10 = 480, plus y
    // 20 from row 0, gives 500.
    Send({EventRightClick, 83, 20, 0});
    EXPECT_EQ(TkScrollPosition(Ctl(RowScroll)), 500);
}

}  // namespace
