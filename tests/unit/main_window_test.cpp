// The full viewer's window as start-up builds it: its sixteen controls with
// their ids, places, settings and names, and its menu bar.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "app/full_viewer.h"
#include "tests/support/test_backend.h"
#include "variant/compact_viewer.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"

namespace {

// Each test starts its own viewer with StartTestViewer, and TearDown ends it afterwards, so no
// control or menu state carries from one test into the next.
class MainWindowTest : public ::testing::Test {
protected:
    void TearDown() override { EndViewer(); }
};

// Only the full viewer is checked here; the table holds sixteen controls and leaves out MapStrip,
// whose id and place this test does not fix.
TEST_F(MainWindowTest, ControlsAreTheSixteenInTheirPlaces) {
    StartTestViewer(fullViewer);
    struct Place {
        GadgetId gadget;
        ControlKind kind;
        int x, y, w, h;
        const char* text;
    } places[] = {
        {CanvasView, KindCanvas, 0, 0, 641, 481, ""},
        {RowScroll, KindVScroll, 641, 0, 14, 470, ""},
        {WidthScroll, KindHScroll, 0, 500, 640, 17, ""},
        {GridCheck, KindCheckBox, 0, 520, 80, 20, "Grid"},
        {ColumnsCheck, KindCheckBox, 80, 520, 80, 20, "MultiColumns"},
        {OffsetLabel, KindLabel, 160, 520, 80, 20, "offset"},
        {OffsetSpin, KindSpinBox, 240, 520, 80, 20, ""},
        {GridXLabel, KindLabel, 320, 520, 80, 20, "grid sizeX"},
        {GridXSpin, KindNumericSpinBox, 400, 520, 80, 20, "8"},
        {GridYLabel, KindLabel, 320, 540, 80, 20, "grid sizeY"},
        {GridYSpin, KindNumericSpinBox, 400, 540, 80, 20, "8"},
        {InvertCheck, KindCheckBox, 0, 540, 80, 20, "Invert"},
        {AlignCheck, KindCheckBox, 80, 540, 80, 20, "Align to grid"},
        {DispLabel, KindLabel, 170, 540, 70, 20, "disp"},
        {DispField, KindDigitsField, 240, 540, 80, 20, "0"},  // the first repaint wrote it
        {DispGoButton, KindButton, 320, 540, 20, 20, ">"},
    };
    // The full viewer must number each control by its GadgetId value, so Ctl(g) and the plain enum
    // value are the same id; the checks on the scroll and spin ranges further down depend on this.
    for (const Place& p : places) {
        const int id = static_cast<int>(p.gadget);  // numbered as in the full viewer
        EXPECT_EQ(Ctl(p.gadget), id);
        const ControlModel& m = TkModel(id);
        ASSERT_TRUE(m.exists) << id;
        EXPECT_EQ(m.kind, p.kind) << id;
        EXPECT_EQ(m.x, p.x) << id;
        EXPECT_EQ(m.y, p.y) << id;
        EXPECT_EQ(m.w, p.w) << id;
        EXPECT_EQ(m.h, p.h) << id;
        EXPECT_EQ(m.text, p.text) << id;
        EXPECT_FALSE(m.checked) << id;
        const bool scroll = p.kind == KindHScroll || p.kind == KindVScroll;
        // Of all these controls, only the two scroll bars carry Redraw as their bound callback,
        // which is why moving a bar repaints at once, before the loop dispatches its message.
        EXPECT_EQ(m.bound, scroll ? &Redraw : nullptr) << id;
    }
    // The enum value is passed straight in as the id, relying on the equality checked above, so
    // the width bar starts at 1 and offers 1 to 272 in pages of 16.
    EXPECT_EQ(TkScrollPosition(WidthScroll), 1);
    EXPECT_EQ(TkScrollMinimum(WidthScroll), 1);
    EXPECT_EQ(TkScrollMaximum(WidthScroll), 272);
    EXPECT_EQ(TkScrollPage(WidthScroll), 16);
    EXPECT_EQ(TkScrollPosition(RowScroll), 0);
    EXPECT_EQ(TkScrollMinimum(RowScroll), 0);
    EXPECT_EQ(TkScrollMaximum(RowScroll), 481);
    EXPECT_EQ(TkScrollPage(RowScroll), 32);
    // With the width still 1, the offset box holds only 0 and 1; it gets the range -width to width
    // only once the width bar is moved.
    EXPECT_EQ(TkSpinValue(OffsetSpin), 0);
    EXPECT_EQ(TkSpinMinimum(OffsetSpin), 0);
    EXPECT_EQ(TkSpinMaximum(OffsetSpin), 1);
    for (int id : {GridXSpin, GridYSpin}) {
        EXPECT_EQ(TkSpinValue(id), 8);
        EXPECT_EQ(TkSpinMinimum(id), 1);
        EXPECT_EQ(TkSpinMaximum(id), 25);
    }
}

// Automation finds a control by its name in either program, whatever its id.
TEST_F(MainWindowTest, EachControlCarriesItsNameInBothPrograms) {
    // The names are indexed by GadgetId, so their order must follow the enum; there are
    // GadgetCount entries, MapStrip included.
    const char* names[GadgetCount] = {
        "CanvasView", "RowScroll",  "WidthScroll", "GridCheck",   "ColumnsCheck", "OffsetLabel",
        "OffsetSpin", "GridXLabel", "GridXSpin",   "GridYLabel",  "GridYSpin",    "InvertCheck",
        "AlignCheck", "DispLabel",  "DispField",   "DispGoButton", "MapStrip",
    };
    for (const ProgramDescription* p : {&fullViewer, &compactViewer}) {
        StartTestViewer(*p);
        for (int g = 0; g < GadgetCount; ++g) {
            const int id = Ctl(static_cast<GadgetId>(g));
            // Ctl gives -1 for a gadget the running program lacks, such as MapStrip in the compact
            // viewer, and that gadget is skipped rather than looked up.
            if (id < 0) continue;  // not in this program
            EXPECT_EQ(TkModel(id).name, names[g]) << id;
        }
        EndViewer();
    }
}

TEST_F(MainWindowTest, MenuBarHasTheProjectDropDownFourCommandsAndFind) {
    TestBackend& b = StartTestViewer(fullViewer);
    struct Entry {
        MenuEntryKind kind;
        int id;
        const char* text;
        // Left at ShortcutNone unless an entry sets it, so only the three Find items are expected
        // to show a shortcut.
        MenuShortcut shortcut = ShortcutNone;
    } expected[] = {
        {EntryDropDown, 0, "Project"},
        {EntryItem, MenuOpen, "Open.."},
        {EntryItem, MenuSaveImage, "Save image.."},
        {EntryItem, MenuSaveBinary, "Save binary.."},
        {EntrySeparator, 0, nullptr},
        {EntryItem, MenuQuit, "Quit"},
        {EntryBarItem, MenuZoom1, "x1"},
        {EntryBarItem, MenuZoom2, "x2"},
        {EntryBarItem, MenuZoom8, "x8"},
        {EntryBarItem, MenuSaveSelected, "Save selected"},
        {EntryDropDown, 0, "Find"},
        {EntryItem, MenuNextBitmap, "Next bitmap", ShortcutF3},
        {EntryItem, MenuPreviousBitmap, "Previous bitmap", ShortcutShiftF3},
        {EntryItem, MenuGuessWidth, "Guess width", ShortcutF4},
    };
    // The entries are compared index by index, so both the count and the order must match,
    // separators and drop-down headers included.
    ASSERT_EQ(b.menu.size(), std::size(expected));
    for (size_t i = 0; i < b.menu.size(); ++i) {
        EXPECT_EQ(b.menu[i].kind, expected[i].kind) << i;
        EXPECT_EQ(b.menu[i].id, expected[i].id) << i;
        EXPECT_STREQ(b.menu[i].text, expected[i].text) << i;
        EXPECT_EQ(b.menu[i].shortcut, expected[i].shortcut) << i;
    }
    // Every id from MenuOpen through MenuZoom8 must start out enabled.
    for (int id = MenuOpen; id <= MenuZoom8; ++id) EXPECT_TRUE(TkMenuItemEnabled(id)) << id;
    EXPECT_FALSE(TkMenuItemEnabled(MenuSaveSelected)) << "greyed until there is a selection";
    // Checks the greyed state the back end was actually told to show, not only the enabled flag
    // that TkMenuItemEnabled reads.
    EXPECT_EQ(b.menuEnabledShown[MenuSaveSelected], false);
}

// Messages for ids that name no control or menu item change nothing.
TEST_F(MainWindowTest, UnknownIdsAreIgnored) {
    TestBackend& b = StartTestViewer(compactViewer);
    const int presents = b.presents;
    for (int id : {3, 13, 15, 16, -1}) DispatchControl(id);  // no such control in this program
    for (int id : {0, static_cast<int>(MenuSaveSelected), 9}) DispatchMenu(id);
    // An unchanged presents count shows that none of the ids caused a repaint, and quitRequested
    // staying false shows that none of them reached Quit.
    EXPECT_EQ(b.presents, presents);
    EXPECT_FALSE(viewerState.quitRequested);
}

}  // namespace
