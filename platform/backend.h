// What a window-system back end provides to the toolkit layer, and the calls
// through which it reports what the user did. The layer (toolkit.cpp) owns
// every control's value; a back end shows it and never decides it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit.h"

// The layer's record of one control.
struct ControlModel {
    bool exists = false;
    std::string name;  // the program's name for it, for automation
    ControlKind kind = KindLabel;
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
    int64_t minimum = 0, maximum = 0, page = 0, position = 0;  // scroll bars; a spin box's range
    int value = 0;                                             // spin boxes
    bool checked = false;
    std::vector<uint32_t> colours;  // strips: one per row
    int markFrom = 0, markTo = -1;  // strips: the marked rows
    void (*bound)() = nullptr;
};

// One rectangle of a strip's picture, in the strip's own pixels.
struct StripFill {
    int x, y, w, h;
    uint32_t rgb;  // 0xRRGGBB
};
// A strip's picture, w x h pixels at display scale k, as rectangles for a
// back end to fill in order: black behind, a block k high per row in its
// colour, then a frame k wide round the marked rows.
std::vector<StripFill> StripPicture(const ControlModel& m, int w, int h, int k);

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool openWindow(const char* title, int innerWidth, int innerHeight) = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual bool createMenuBar(const MenuEntry* entries, int count) = 0;
    virtual void setMenuItemEnabled(int id, bool enabled) = 0;
    virtual void acceptDrops() = 0;
    virtual void createStatusBar() = 0;
    virtual void setStatusText(const std::string& text) = 0;
    virtual void createControl(int id, const ControlModel& model) = 0;
    // The program changed a control: show the model as it now is, raising nothing.
    virtual void showControl(int id, const ControlModel& model) = 0;
    virtual void moveCursorToEnd(int id) = 0;
    virtual void presentCanvas(const CanvasImage& picture) = 0;
    // Blocks until at least one message has been handled; reports through the
    // Tk*User* calls below (anything that woke it and reported nothing counts
    // as an "other" message).
    virtual void waitOnce() = 0;
    // Handles what is pending without blocking, while the program is busy:
    // painting and the close request go through, input is dropped. Answers
    // false when Escape was pressed meanwhile. Systems that keep painting
    // without help may leave it as it is.
    virtual bool pumpWhileBusy() { return true; }
    // Makes a waitOnce in progress (or the next one) return; called from
    // another thread, so it touches nothing but the system's wake-up.
    virtual void wakeFromWorker() {}
    virtual std::string openFileDialog(const char* title, const std::string& defaultName, const char* patterns) = 0;
    virtual std::string saveFileDialog(const char* title, const std::string& proposedPath, const char* patterns,
                                       int* chosenPattern) = 0;
    virtual std::string inputBox(const char* title, const char* prompt, const char* initialText) = 0;
    virtual void messageBox(const std::string& title, const std::string& text) = 0;
    virtual bool askYesNo(const std::string& title, const std::string& text) = 0;
    // An arrow key as the system's own asynchronous query tells it, for
    // systems that have one (the query clears the press it reports). Others
    // answer false, and the layer answers from the presses and releases
    // reported to it.
    virtual bool queryArrowKey(ArrowKey key, ArrowKeyState* state) {
        (void)key;
        (void)state;
        return false;
    }
    // The control that has the keyboard focus (its toolkit id), or -1 when
    // none of the program's controls has it; and giving it the focus (with
    // its text all selected when it came there by Tab, as a user expects).
    virtual int focusedControl() { return -1; }
    virtual void focusControl(int id, bool byTab) {
        (void)id;
        (void)byTab;
    }
    // Releases windows and images before the process ends with the code.
    virtual void shutdown(int code) = 0;
};

// Installs the back end; the layer does not own it.
void TkSetBackend(Backend* backend);
// Creates the window system's back end of this build and installs it; each
// back end (platform/fltk, platform/win32) defines it.
void InstallPlatformBackend();
// Forgets every control, menu state, message and key state (tests start afresh with it).
void TkReset();
const ControlModel& TkModel(int id);
// The lines by which automation reads a control's values ("text:", "scroll:",
// "check:", "spin:"), given the text its widget shows (nullptr when it has no
// text part), and, for a named control, where it is ("control:NAME=id,x,y,w,h"
// in the window's inner area below the menu bar): one format for every back
// end's published state.
std::string TkControlStateLines(int id, const char* shownText);
// The lines by which automation finds the items of the drop-down menus:
// "menuitem:TITLE/ITEM=N", N counting the drop-down's items from 1 (the
// separators, which the keyboard passes over, left out).
std::string TkMenuStateLines();

// The control that Tab (or Shift+Tab, backward) moves the focus to from
// the control id: the controls that take the focus (check boxes, spin boxes,
// text fields, buttons) in the order of the layout, row by row, going round
// at the ends; -1 when there is none. From no control it goes to the first
// (backward: the last).
int TkFocusAfter(int id, bool backward);
// The line by which automation reads the focus ("focus=<id>", -1: none).
std::string TkFocusStateLine();

// --- Scroll bars on native controls ---------------------------------------------
// A native scroll bar counts in 32 bits. A range that fits is shown as it is;
// a larger one (the rows of a file of 2 GiB and more) is shown scaled onto
// the native positions 0 .. kNativeScrollSpan with a thumb of the same share
// of the track. The back end then reports arrow and track clicks as steps of
// the layer's own (position +- 1, +- page: exact whatever the scale) and a
// dragged thumb through TkScrollFromNative, which reaches both ends exactly.

constexpr int kNativeScrollSpan = 1 << 30;

struct NativeScroll {
    bool exact;  // the layer's numbers as they are
    int minimum, maximum, page, position;  // for the native control, with the layer's span rule
};
NativeScroll TkNativeScroll(const ControlModel& m);
// The layer's position for a native position of the thumb.
int64_t TkScrollFromNative(const ControlModel& m, int nativePosition);

// --- Reports from the back end -------------------------------------------------
// Each queues one message for the wait (after running a bound procedure).

// An arrow, track or drag step to the position (the layer holds it in the span).
void TkUserScrolled(int id, int64_t position);
void TkUserEndedDrag(int id);                       // thumb released
void TkUserToggled(int id, bool checked);
void TkUserSteppedSpin(int id, int delta);          // arrow button or Up/Down key
void TkUserTyped(int id, const std::string& text);  // the text part's new text
void TkUserPressedButton(int id);
void TkUserCanvas(ControlEvent type, int x, int y, int buttons);
// A left press (EventLeftDown) or a drag (EventMouseMove) on a strip at a row.
void TkUserStrip(int id, ControlEvent type, int row);
void TkUserMenu(int id);
void TkUserDropped(const std::string& paths);
void TkUserClosed();
void TkUserOther();
void TkUserArrowDown(ArrowKey key);
void TkUserArrowUp(ArrowKey key);
// Tab or Shift+Tab in the main window: moves the focus at once (TkFocusAfter)
// and queues nothing; the arrow keys never move it.
void TkUserTabbed(bool backward);
// While held (a thumb is being dragged) the wait does not return; bound
// procedures still run at once.
void TkHoldWait(bool held);
bool TkMessagePending();
