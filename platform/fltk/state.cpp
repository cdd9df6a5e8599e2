// The automation state: what the window shows, as text on the window.
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <string>

#include "platform/fltk/fltk_backend.h"

namespace fltk_backend {

// Publishes what the window shows as text (status, menu items with their
// places and order, controls with their places and values) in the window
// property _VEXELOR_STATE, so that automation can read the screen without
// guessing at pixels of text.
void FltkBackend::publishState() {
    stateDirty = false;
    publishedFocus = focusedControl();
    if (!window || !window->shown()) return;
    std::string s = "status=" + TkStatusText() + "\nscale=" + std::to_string(scale) + "\n";
    if (menuBar && menuBar->menu()) {
        int X = menuBar->x() + 6;  // as Fl_Menu_Bar lays out its items
        for (const Fl_Menu_Item* m = menuBar->menu()->first(); m && m->text; m = m->next()) {
            const int W = m->measure(nullptr, menuBar) + 16;
            s += "menubox:" + std::string(m->text) + "=" + std::to_string(X) + "," + std::to_string(menuBar->y()) +
                 "," + std::to_string(W) + "," + std::to_string(menuBar->h()) + "\n";
            X += W;
        }
        s += TkMenuStateLines();
    }
    for (const auto& [id, path] : menuPaths) {
        const Fl_Menu_Item* item = menuBar ? menuBar->find_item(path.c_str()) : nullptr;
        if (item) s += "menu:" + path + "=" + (item->active() ? "on" : "off") + "\n";
    }
    for (const auto& [id, c] : controls) s += TkControlStateLines(id, c.input ? c.input->value() : nullptr);
    s += TkFocusStateLine();
    static Atom atom = XInternAtom(fl_display, "_VEXELOR_STATE", False);
    XChangeProperty(fl_display, fl_xid(window), atom, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
    XFlush(fl_display);
}

}  // namespace fltk_backend
