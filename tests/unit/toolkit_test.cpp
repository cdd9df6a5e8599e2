// The toolkit layer's rules, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/drop_text.h"
#include "platform/worker_thread.h"
#include "tests/support/test_backend.h"

namespace {

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        TkSetBackend(&backend);
        TkReset();
    }
    TestBackend backend;
};

int boundCalls = 0;
void CountBound() { ++boundCalls; }

TEST_F(ToolkitTest, ScrollPositionStaysInSpan) {
    struct Case {
        int minimum, maximum, page, set, expected;
    } cases[] = {
        {1, 272, 16, 1000, 257},  // highest reachable position is max - (page - 1)
        {1, 272, 16, 0, 1},
        {0, 100, 0, 100, 100},    // page 0 takes nothing off
        {0, 100, 1, 100, 100},
        {0, 962, 2, 962, 961},
        {0, 0, 0, 5, 0},
        {0, 10, 50, 5, 0},        // page larger than the range: held at the minimum
        {0, 481, 32, -3, 0},
    };
    for (const Case& c : cases) {
        TkCreateControl(1, KindHScroll, 0, 0, 10, 10, nullptr);
        TkSetScrollMaximum(1, c.maximum);
        TkSetScrollMinimum(1, c.minimum);
        TkSetScrollPage(1, c.page);
        TkSetScrollPosition(1, c.set);
        EXPECT_EQ(TkScrollPosition(1), c.expected) << c.minimum << ".." << c.maximum << " page " << c.page;
    }
}

// The row scroll bar of files of every size, shown on a 32-bit native
// control: unscaled below 2^31 - 1 positions, scaled above with both ends
// reachable by the thumb, a step from either end always moving the native
// thumb, and the layer's own steps exact.
TEST_F(ToolkitTest, SixtyFourBitRangesOnANativeControl) {
    struct Case {
        int64_t size;
        bool exact;
    } cases[] = {{0, true},       {1, true},  {481, true},           {int64_t{INT32_MAX} - 1, true},
                 {INT32_MAX, false}, {int64_t{1} << 31, false}, {(int64_t{1} << 32) + 7, false},
                 {int64_t{1} << 36, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TkCreateControl(1, KindVScroll, 0, 0, 10, 10, nullptr);
        TkSetScrollMaximum(1, c.size);
        TkSetScrollPage(1, c.size / 481);
        const int64_t upper = c.size - std::max<int64_t>(c.size / 481 - 1, 0);
        const ControlModel& m = TkModel(1);
        NativeScroll n = TkNativeScroll(m);
        ASSERT_EQ(n.exact, c.exact);
        if (c.exact) {
            TkSetScrollPosition(1, upper);
            n = TkNativeScroll(m);
            EXPECT_EQ(n.maximum, c.size);
            EXPECT_EQ(n.page, c.size / 481);
            EXPECT_EQ(n.position, upper);
            EXPECT_EQ(TkScrollFromNative(m, n.position), upper);
            continue;
        }
        // The native span rule gives the thumb the positions 0 .. span.
        EXPECT_EQ(n.maximum - (n.page - 1), kNativeScrollSpan);
        EXPECT_GE(n.page, 1);
        EXPECT_EQ(TkScrollFromNative(m, 0), 0);
        EXPECT_EQ(TkScrollFromNative(m, kNativeScrollSpan), upper);
        EXPECT_EQ(TkScrollFromNative(m, kNativeScrollSpan + 5), upper);
        EXPECT_EQ(TkScrollFromNative(m, -5), 0);
        for (int64_t at : {int64_t{0}, int64_t{1}, upper / 2, upper - 1, upper}) {
            TkSetScrollPosition(1, at);
            const int native = TkNativeScroll(m).position;
            EXPECT_EQ(native == 0, at == 0) << at;
            EXPECT_EQ(native == kNativeScrollSpan, at == upper) << at;
            // The thumb put back where the layer stands lands within one native step.
            EXPECT_LE(std::abs(TkScrollFromNative(m, native) - at), upper / kNativeScrollSpan + 1) << at;
        }
        // Steps of the user are the layer's own: exactly one row, one page.
        TkSetScrollPosition(1, upper / 2);
        TkUserScrolled(1, upper / 2 + 1);
        EXPECT_EQ(TkScrollPosition(1), upper / 2 + 1);
        TkUserScrolled(1, upper / 2 + 1 - c.size / 481);
        EXPECT_EQ(TkScrollPosition(1), upper / 2 + 1 - c.size / 481);
        TkUserScrolled(1, INT64_MAX);
        EXPECT_EQ(TkScrollPosition(1), upper);
    }
}

TEST_F(ToolkitTest, RangeChangeMovesPositionIntoSpan) {
    TkCreateControl(1, KindVScroll, 0, 0, 10, 10, nullptr);
    TkSetScrollMaximum(1, 481);
    TkSetScrollPosition(1, 400);
    TkSetScrollMaximum(1, 100);
    EXPECT_EQ(TkScrollPosition(1), 100);
    TkSetScrollPage(1, 11);
    EXPECT_EQ(TkScrollPosition(1), 90);
}

TEST_F(ToolkitTest, SpinValueHeldInRangeAndNumericBoxShowsIt) {
    TkCreateControl(2, KindNumericSpinBox, 0, 0, 10, 10, "");
    TkSetSpinMaximum(2, 25);
    TkSetSpinMinimum(2, 1);
    TkSetSpinValue(2, 99);
    EXPECT_EQ(TkSpinValue(2), 25);
    EXPECT_EQ(TkText(2), "25");
    TkSetSpinValue(2, -4);
    EXPECT_EQ(TkSpinValue(2), 1);
    EXPECT_EQ(TkText(2), "1");

    TkCreateControl(3, KindSpinBox, 0, 0, 10, 10, "");
    TkSetSpinMaximum(3, 1);
    TkSetSpinValue(3, 5);
    EXPECT_EQ(TkSpinValue(3), 1);
    EXPECT_EQ(TkText(3), "");  // a box that is not numeric keeps its text
}

TEST_F(ToolkitTest, ProgramChangesRaiseNothing) {
    boundCalls = 0;
    TkCreateControl(1, KindHScroll, 0, 0, 10, 10, nullptr);
    TkBindProcedure(1, CountBound);
    TkSetScrollMaximum(1, 100);
    TkSetScrollPosition(1, 50);
    TkCreateControl(2, KindSpinBox, 0, 0, 10, 10, "");
    TkSetSpinMaximum(2, 9);
    TkSetSpinValue(2, 3);
    TkSetText(2, "abc");
    TkCreateControl(3, KindCheckBox, 0, 0, 10, 10, "x");
    TkSetChecked(3, true);
    EXPECT_EQ(boundCalls, 0);
    EXPECT_FALSE(TkMessagePending());
}

TEST_F(ToolkitTest, UserScrollRunsBoundProcedureFirstThenQueues) {
    boundCalls = 0;
    TkCreateControl(1, KindHScroll, 0, 0, 10, 10, nullptr);
    TkSetScrollMaximum(1, 100);
    TkBindProcedure(1, CountBound);
    TkUserScrolled(1, 10);
    EXPECT_EQ(boundCalls, 1);
    EXPECT_EQ(TkScrollPosition(1), 10);
    TkUserScrolled(1, 10);  // no change, no event
    EXPECT_EQ(boundCalls, 1);
    TkUserScrolled(1, 500);  // past the span: held at its end
    EXPECT_EQ(TkScrollPosition(1), 100);
    ASSERT_EQ(TkWait(), MessageControl);
    EXPECT_EQ(TkMessageId(), 1);
    ASSERT_EQ(TkWait(), MessageControl);
    EXPECT_FALSE(TkMessagePending());
}

TEST_F(ToolkitTest, HeldWaitReturnsOnlyAfterRelease) {
    boundCalls = 0;
    TkCreateControl(1, KindVScroll, 0, 0, 10, 10, nullptr);
    TkSetScrollMaximum(1, 100);
    TkBindProcedure(1, CountBound);
    int step = 0;
    backend.onWait = [&] {
        ++step;
        if (step == 1) TkHoldWait(true);
        if (step <= 3) TkUserScrolled(1, step * 10);
        if (step == 4) {
            TkHoldWait(false);
            TkUserEndedDrag(1);
        }
    };
    ASSERT_EQ(TkWait(), MessageControl);
    EXPECT_EQ(step, 4);        // the wait stayed inside the drag
    EXPECT_EQ(boundCalls, 4);  // three steps and the end, each painted at once
}

TEST_F(ToolkitTest, WaitReturnsOtherForMessagesNotReported) {
    backend.onWait = [] {};
    EXPECT_EQ(TkWait(), MessageOther);
}

TEST_F(ToolkitTest, SpinStepsWithinRangeAndTypingIsTextChanged) {
    TkCreateControl(2, KindNumericSpinBox, 0, 0, 10, 10, "");
    TkSetSpinMaximum(2, 25);
    TkSetSpinMinimum(2, 1);
    TkSetSpinValue(2, 25);
    TkUserSteppedSpin(2, 1);  // at the top: nothing happens
    EXPECT_FALSE(TkMessagePending());
    TkUserSteppedSpin(2, -1);
    EXPECT_EQ(TkSpinValue(2), 24);
    EXPECT_EQ(TkText(2), "24");
    ASSERT_EQ(TkWait(), MessageControl);
    EXPECT_EQ(TkEventType(), EventChanged);
    TkUserTyped(2, "7x");
    ASSERT_EQ(TkWait(), MessageControl);
    EXPECT_EQ(TkEventType(), EventTextChanged);
    EXPECT_EQ(TkText(2), "7x");
    EXPECT_EQ(TkSpinValue(2), 24);  // typing alone sets no value
}

TEST_F(ToolkitTest, DigitsFieldTypingRaisesNothing) {
    TkCreateControl(4, KindDigitsField, 0, 0, 10, 10, "1");
    TkUserTyped(4, "123");
    EXPECT_EQ(TkText(4), "123");
    EXPECT_FALSE(TkMessagePending());
}

constexpr ArrowKeyState kUp{false, false}, kHeld{true, false}, kPressedAndHeld{true, true}, kTapped{false, true};

TEST_F(ToolkitTest, KeyStateCountsPressesSinceLastQuery) {
    EXPECT_EQ(TkArrowKey(KeyUp), kUp);
    TkUserArrowDown(KeyUp);
    EXPECT_EQ(TkArrowKey(KeyUp), kPressedAndHeld);  // down and pressed since
    EXPECT_EQ(TkArrowKey(KeyUp), kHeld);            // held, no new press
    TkUserArrowDown(KeyUp);  // auto-repeat
    EXPECT_EQ(TkArrowKey(KeyUp), kPressedAndHeld);
    TkUserArrowUp(KeyUp);
    EXPECT_EQ(TkArrowKey(KeyUp), kUp);
    TkUserArrowDown(KeyLeft);  // a tap whose release came before the poll still counts
    TkUserArrowUp(KeyLeft);
    EXPECT_EQ(TkArrowKey(KeyLeft), kPressedAndHeld);
    EXPECT_EQ(TkArrowKey(KeyRight), kUp);
}

// A system with its own asynchronous key-state query answers for itself:
// the layer passes its answer through and adds nothing from reported presses.
TEST_F(ToolkitTest, KeyStateComesFromTheSystemQueryWhereThereIsOne) {
    struct SystemKeys : TestBackend {
        ArrowKeyState answers[4] = {kUp, kTapped, kPressedAndHeld, kHeld};
        bool queryArrowKey(ArrowKey key, ArrowKeyState* state) override {
            *state = answers[key];
            answers[key].pressed = false;  // the query clears the press
            return true;
        }
    } system;
    TkSetBackend(&system);
    TkUserArrowDown(KeyLeft);  // not the system's answer: ignored
    EXPECT_EQ(TkArrowKey(KeyLeft), kUp);
    EXPECT_EQ(TkArrowKey(KeyRight), kTapped);  // pressed and already released: not held
    EXPECT_EQ(TkArrowKey(KeyUp), kPressedAndHeld);  // down and pressed since
    EXPECT_EQ(TkArrowKey(KeyUp), kHeld);
    EXPECT_EQ(TkArrowKey(KeyDown), kHeld);
    TkSetBackend(&backend);
}

TEST_F(ToolkitTest, DisabledMenuItemRaisesNothing) {
    const MenuEntry entries[] = {{EntryBarItem, 8, "Save selected"}};
    ASSERT_TRUE(TkCreateMenuBar(entries, 1));
    TkEnableMenuItem(8, false);
    TkUserMenu(8);
    EXPECT_FALSE(TkMessagePending());
    TkEnableMenuItem(8, true);
    TkUserMenu(8);
    EXPECT_TRUE(TkMessagePending());
}

TEST_F(ToolkitTest, StateNamesAControlWithItsIdAndPlace) {
    TkCreateControl(7, KindSpinBox, 240, 520, 80, 20, "", "OffsetSpin");
    TkSetSpinMaximum(7, 4);
    TkSetSpinMinimum(7, -4);
    EXPECT_EQ(TkControlStateLines(7, "0"), "control:OffsetSpin=7,240,520,80,20\ntext:7=0\nspin:7=0,-4,4\n");
    TkCreateControl(3, KindLabel, 1, 2, 3, 4, "offset");  // a control without a name is not placed
    EXPECT_EQ(TkControlStateLines(3, nullptr), "");
}

TEST_F(ToolkitTest, StateGivesEachDropDownItemItsPlaceWithoutSeparators) {
    const MenuEntry entries[] = {
        {EntryDropDown, 0, "Project"}, {EntryItem, 1, "Open.."}, {EntryItem, 2, "Save image.."},
        {EntrySeparator, 0, nullptr},  {EntryItem, 4, "Quit"},   {EntryBarItem, 5, "x1"},
        {EntryDropDown, 0, "More"},    {EntryItem, 6, "Open.."},
    };
    ASSERT_TRUE(TkCreateMenuBar(entries, 8));
    EXPECT_EQ(TkMenuStateLines(),
              "menuitem:Project/Open..=1\nmenuitem:Project/Save image..=2\nmenuitem:Project/Quit=3\n"
              "menuitem:More/Open..=1\n");
    TkReset();
    EXPECT_EQ(TkMenuStateLines(), "");
}

TEST_F(ToolkitTest, DropWithNoUsablePathWakesTheWaitOnly) {
    TkUserDropped("");
    EXPECT_EQ(TkWait(), MessageOther);
    TkUserDropped("/tmp/a.bin\n/tmp/b.bin");
    EXPECT_EQ(TkWait(), MessageDrop);
    EXPECT_EQ(TkDroppedPaths(), "/tmp/a.bin\n/tmp/b.bin");
}

// The pump of a long task answers stop for Escape and for a close request;
// the close request stays queued for the wait.
TEST_F(ToolkitTest, PumpDuringWorkStopsForEscapeOrClose) {
    struct System : TestBackend {
        bool escape = false, close = false;
        bool pumpWhileBusy() override {
            if (close) TkUserClosed();
            return !escape;
        }
    } system;
    TkSetBackend(&system);
    EXPECT_TRUE(TkPumpDuringWork());
    EXPECT_FALSE(TkMessagePending());
    system.escape = true;
    EXPECT_FALSE(TkPumpDuringWork());
    system.escape = false;
    system.close = true;
    EXPECT_FALSE(TkPumpDuringWork());
    EXPECT_EQ(TkWait(), MessageClose);
    TkSetBackend(&backend);
}

// A strip holds its rows and marked stretch as the program sets them, raising
// nothing, and reports a press or drag with the row held within it.
TEST_F(ToolkitTest, StripsHoldTheirRowsAndMarkAndReportTheRowWithinThem) {
    TkCreateControl(16, KindStrip, 658, 0, 16, 481, nullptr, "MapStrip");
    TkSetStripColours(16, std::vector<uint32_t>(481, 0x283040));
    TkSetStripMark(16, 3, 7);
    EXPECT_FALSE(TkMessagePending());
    EXPECT_EQ(TkModel(16).colours.size(), 481u);
    EXPECT_NE(TkControlStateLines(16, nullptr).find("strip:16=3,7\n"), std::string::npos);
    struct Case {
        ControlEvent type;
        int row, reported;
    } cases[] = {{EventLeftDown, 240, 240}, {EventMouseMove, -5, 0}, {EventMouseMove, 9999, 480}};
    for (const Case& c : cases) {
        TkUserStrip(16, c.type, c.row);
        ASSERT_EQ(TkWait(), MessageControl);
        EXPECT_EQ(TkMessageId(), 16);
        EXPECT_EQ(TkEventType(), c.type);
        EXPECT_EQ(TkEventY(), c.reported) << c.row;
    }
}

// The one call another thread may make reaches the back end's wake-up.
TEST_F(ToolkitTest, AWakeFromAnotherThreadReachesTheBackEnd) {
    struct WakeCounting : TestBackend {
        std::atomic<int> wakes{0};
        void wakeFromWorker() override { ++wakes; }
    } counting;
    TkSetBackend(&counting);
    WorkerThread thread;
    ASSERT_TRUE(thread.Start([](void*) { TkWakeFromWorker(); }, nullptr));
    thread.Join();
    EXPECT_EQ(counting.wakes.load(), 1);
    TkSetBackend(&backend);
}

TEST(DropText, DecodesUrisAndPlainPaths) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"file:///tmp/a%20b.bin\r\nfile:///tmp/c.bin\r\n", "/tmp/a b.bin\n/tmp/c.bin"},
        {"file://host/data/x%25y", "/data/x%y"},
        {"/plain/path one.bin\n/second", "/plain/path one.bin\n/second"},
        {"", ""},
        {"file:///bad%zz", "/bad%zz"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeDroppedPaths(c.in), c.out) << c.in;
}

// A name that decodes to a line feed or a NUL cannot travel in the list: cut
// at either, it would name another file ("new" for "new\nline.bin"). Such an
// entry is left out whole, and the entries around it stay in order.
TEST(DropText, RefusesEntriesThatDecodeToLineFeedOrNul) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"file:///tmp/new%0Aline.bin\r\n", ""},
        {"file:///tmp/new%0aline.bin", ""},
        {"file:///tmp/nul%00.bin\r\n", ""},
        {"file:///tmp/new%0Aline.bin\r\nfile:///tmp/ok.bin\r\n", "/tmp/ok.bin"},
        {"file:///tmp/a.bin\r\nfile:///tmp/x%00y\r\nfile:///tmp/b.bin", "/tmp/a.bin\n/tmp/b.bin"},
        {std::string("/plain/nul\0name\n/plain/ok", 25), "/plain/ok"},
        // Encoded carriage returns and encoded line ends in a host part are
        // no line ends of the list.
        {"file:///tmp/cr%0D.bin", "/tmp/cr\r.bin"},
        {"file://host%0A/tmp/h.bin", "/tmp/h.bin"},
        // An entry that names no path at all is left out too.
        {"file://hostonly\r\nfile:///tmp/c.bin", "/tmp/c.bin"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeDroppedPaths(c.in), c.out) << c.in;
}

}  // namespace
