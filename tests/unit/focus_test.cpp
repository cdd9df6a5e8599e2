// The keyboard focus: the order Tab and Shift+Tab follow through the main
// window's controls, and the focus given back after every dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/full_viewer.h"
#include "platform/backend.h"
#include "tests/support/test_backend.h"
#include "variant/compact_viewer.h"
#include "viewer/viewer.h"

namespace {

class FocusTest : public ::testing::Test {
protected:
    void TearDown() override { EndViewer(); }

    // The controls Tab visits from no focus, once round.
    std::vector<int> TabRound(TestBackend& backend, bool backward) {
        std::vector<int> seen;
        backend.focus = -1;
        for (int i = 0; i < GadgetCount; ++i) {
            TkUserTabbed(backward);
            if (!seen.empty() && backend.focus == seen.front()) break;
            seen.push_back(backend.focus);
        }
        return seen;
    }

    std::vector<int> Ids(const std::vector<GadgetId>& gadgets) {
        std::vector<int> ids;
        for (GadgetId g : gadgets) ids.push_back(Ctl(g));
        return ids;
    }
};

// Row by row as the window lays them out: the top row's check boxes, offset
// and grid size X, then the bottom row's, the displacement field and its
// button, grid size Y. The scroll bars, the canvas and the labels are left
// out: the arrow keys stay the viewer's.
TEST_F(FocusTest, TabGoesRowByRowThroughTheControlsThatTakeTheFocus) {
    struct Case {
        const ProgramDescription* program;
        std::vector<GadgetId> order;
    } cases[] = {
        {&fullViewer,
         {GridCheck, ColumnsCheck, OffsetSpin, GridXSpin, InvertCheck, AlignCheck, DispField, DispGoButton,
          GridYSpin}},
        {&compactViewer, {GridCheck, ColumnsCheck, OffsetSpin, GridXSpin, InvertCheck, AlignCheck, GridYSpin}},
    };
    for (const Case& c : cases) {
        TestBackend& backend = StartTestViewer(*c.program);
        const std::vector<int> forward = Ids(c.order);
        EXPECT_EQ(TabRound(backend, false), forward);
        EXPECT_TRUE(backend.focusByTab);
        EXPECT_EQ(TabRound(backend, true), std::vector<int>(forward.rbegin(), forward.rend()));
        // Round the ends, and Shift+Tab undoes Tab from anywhere.
        backend.focus = forward.back();
        TkUserTabbed(false);
        EXPECT_EQ(backend.focus, forward.front());
        TkUserTabbed(true);
        EXPECT_EQ(backend.focus, forward.back());
        EndViewer();
    }
}

TEST_F(FocusTest, TabMovesTheFocusWithoutAMessageForTheProgram) {
    TestBackend& backend = StartTestViewer(fullViewer);
    backend.focus = Ctl(OffsetSpin);
    TkUserTabbed(false);
    EXPECT_EQ(backend.focus, Ctl(GridXSpin));
    EXPECT_FALSE(TkMessagePending());
}

// A system gives the focus to the main window itself when a dialog closes;
// the layer puts it back on the control that had it, whatever the dialog.
TEST_F(FocusTest, EveryDialogGivesTheFocusBackToTheControlThatHadIt) {
    const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
        {"open", [] { TkOpenFileDialog("Open", "", "Any|*.*"); }},
        {"save", [] {
             int pattern = 0;
             TkSaveFileDialog("Save", "a.png", "PNG|*.png", &pattern);
         }},
        {"input", [] { TkInputBox("Bytes", "How many?", "16"); }},
        {"message", [] { TkMessageBox("Note", "Text"); }},
        {"question", [] { TkAskYesNo("Replace?", "Text"); }},
    };
    TestBackend& backend = StartTestViewer(fullViewer);
    for (const auto& [name, run] : dialogs) {
        for (GadgetId had : {DispField, GridCheck, GridYSpin}) {
            backend.focus = Ctl(had);
            run();
            EXPECT_EQ(backend.focus, Ctl(had)) << name;
            EXPECT_FALSE(backend.focusByTab) << name << ": the text keeps its selection";
        }
        // Without a control of the program's focused, none is chosen for the user.
        backend.focus = -1;
        run();
        EXPECT_EQ(backend.focus, -1) << name;
    }
}

TEST_F(FocusTest, AutomationReadsTheFocus) {
    TestBackend& backend = StartTestViewer(fullViewer);
    backend.focus = Ctl(DispField);
    EXPECT_EQ(TkFocusStateLine(), "focus=" + std::to_string(Ctl(DispField)) + "\n");
    backend.focus = -1;
    EXPECT_EQ(TkFocusStateLine(), "focus=-1\n");
}

}  // namespace
