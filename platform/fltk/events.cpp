// The wait for the next event, the arrow keys, which are the viewer's
// wherever the focus is, and Tab, which moves the focus.
#include <FL/Fl.H>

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

}  // namespace

void FltkBackend::waitOnce() {
    if (stateDirty || focusedControl() != publishedFocus) publishState();
    Fl::wait(1e20);
}

// Sees every event before any widget: the arrow keys are noted for the
// viewer's poll and given only to a focused text part, never offered to
// other widgets as shortcuts or used to move the focus.
int DispatchHook(int event, Fl_Window* window) {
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
