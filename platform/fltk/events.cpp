// The wait for the next event, the end of a scroll bar's press, the pump
// while the program is busy, the arrow keys, which are the viewer's
// wherever the focus is, and Tab, which moves the focus.
#include <FL/Fl.H>
#include <FL/x.H>

#include "platform/fltk/fltk_backend.h"

namespace fltk_backend {

namespace {

bool ArrowOf(int key, ArrowKey* arrow) {
    switch (key) {
        case FL_Left: *arrow = KeyLeft; return true;
        case FL_Right: *arrow = KeyRight; return true;
        case FL_Up: *arrow = KeyUp; return true;
        case FL_Down: *arrow = KeyDown; return true;
        default: return false;
    }
}

// Whether a mouse button is down now, as the X server sees it. Events sent
// before the answer are handled first: a release among them ends the press
// the usual way.
bool AnyButtonDown(Fl_Window* window) {
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask = 0;
    if (!XQueryPointer(fl_display, fl_xid(window), &root, &child, &rx, &ry, &wx, &wy, &mask)) return true;
    if (XPending(fl_display) > 0) return true;
    return (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) != 0;
}

// Whether the event ends a scroll bar's press that has not seen its own
// release: a button released elsewhere, the focus or the pointer taken by a
// grab, the window hidden, or the pointer gone with no button down.
bool EndsScrollPress(int event) {
    switch (event) {
        case FL_RELEASE:
        case FL_UNFOCUS:
        case FL_HIDE:
            return true;
        case FL_LEAVE:
            return (fl_xevent && fl_xevent->type == LeaveNotify && fl_xevent->xcrossing.mode == NotifyGrab) ||
                   (Fl::event_state() & FL_BUTTONS) == 0;
        default:
            return false;
    }
}

// Input while the program is busy: set aside, apart from Escape, which asks
// to stop the work, and the release of an arrow key, which the key poll must
// not miss.
bool TakenWhileBusy(int event) {
    ArrowKey arrow;
    switch (event) {
        case FL_KEYDOWN:
            if (Fl::event_key() == FL_Escape) backend->escapeWhileBusy = true;
            return true;
        case FL_KEYUP:
            if (ArrowOf(Fl::event_key(), &arrow)) TkUserArrowUp(arrow);
            return true;
        case FL_PUSH:
        case FL_RELEASE:
        case FL_DRAG:
        case FL_MOVE:
        case FL_MOUSEWHEEL:
        case FL_SHORTCUT:
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_LEAVE:
        case FL_DND_RELEASE:
        case FL_PASTE:
            return true;
        default:
            return false;
    }
}

}  // namespace

void FltkBackend::waitOnce() {
    if (stateDirty || focusedControl() != publishedFocus) publishState();
    // While a scroll bar holds the wait, look at the buttons now and then:
    // the release may have gone to another program.
    Fl::wait(ScrollPressInProgress() ? 0.1 : 1e20);
    if (ScrollPressInProgress() && !AnyButtonDown(window)) EndScrollPress();
}

// While the program is busy: painting, the title and the close box are
// served, Escape is noted, other input is set aside (see DispatchHook).
bool FltkBackend::pumpWhileBusy() {
    busy = true;
    escapeWhileBusy = false;
    Fl::check();
    busy = false;
    return !escapeWhileBusy;
}

namespace {

// Runs on the main thread in whichever Fl::wait takes the wake, a dialog's
// included: the message is queued for the program's own wait all the same.
void OnWake(void*) { TkUserOther(); }

}  // namespace

// Fl::awake is the one FLTK call meant for other threads: it makes the
// main thread's Fl::wait return (the lock taken in openWindow arms it).
void FltkBackend::wakeFromWorker() { Fl::awake(OnWake, nullptr); }

// Sees every event before any widget: the arrow keys are noted for the
// viewer's poll and given only to a focused text part, never offered to
// other widgets as shortcuts or used to move the focus.
int DispatchHook(int event, Fl_Window* window) {
    if (backend && backend->busy && TakenWhileBusy(event)) return 1;
    if (ScrollPressInProgress() && EndsScrollPress(event)) {
        const int handled = Fl::handle_(event, window);
        EndScrollPress();
        return handled;
    }
    // Tab and Shift+Tab move the focus in the layout's order, not FLTK's.
    if (backend && window == backend->window && event == FL_KEYDOWN && Fl::event_key() == FL_Tab &&
        !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
        TkUserTabbed((Fl::event_state() & FL_SHIFT) != 0);
        return 1;
    }
    ArrowKey arrow;
    if (backend && window == backend->window && (event == FL_KEYDOWN || event == FL_KEYUP) &&
        ArrowOf(Fl::event_key(), &arrow)) {
        if (event == FL_KEYUP) {
            TkUserArrowUp(arrow);
            return Fl::handle_(event, window);
        }
        TkUserArrowDown(arrow);
        Fl_Widget* focus = Fl::focus();
        for (const auto& [id, c] : backend->controls)
            if (c.input && c.input == focus) {
                focus->handle(FL_KEYBOARD);
                break;
            }
        return 1;
    }
    return Fl::handle_(event, window);
}

}  // namespace fltk_backend
