// The menu bar: drop-downs, their items and separators, and commands on the bar.
#include <cstdint>

#include "platform/fltk/fltk_backend.h"

namespace fltk_backend {

namespace {

// FLTK's key for a shortcut: the menu bar takes it whichever widget has the
// focus, as none of them uses the function keys.
int ShortcutKey(MenuShortcut key) {
    switch (key) {
        case ShortcutF3: return FL_F + 3;
        case ShortcutShiftF3: return FL_SHIFT + FL_F + 3;
        case ShortcutF4: return FL_F + 4;
        default: return 0;
    }
}

}  // namespace

bool FltkBackend::createMenuBar(const MenuEntry* entries, int count) {
    window->begin();
    menuBar = new Fl_Menu_Bar(0, 0, window->w(), S(kMenuHeight));
    window->end();
    menuBar->textsize(S(FL_NORMAL_SIZE));
    std::string dropDown;
    for (int i = 0; i < count; ++i) {
        const MenuEntry& e = entries[i];
        void* data = reinterpret_cast<void*>(static_cast<intptr_t>(e.id));
        switch (e.kind) {
            case EntryDropDown:
                dropDown = e.text;
                menuBar->add(dropDown.c_str(), 0, nullptr, nullptr, FL_SUBMENU);
                break;
            case EntryItem:
                menuPaths[e.id] = dropDown + "/" + e.text;
                menuBar->add(menuPaths[e.id].c_str(), ShortcutKey(e.shortcut), OnMenuItem, data);
                break;
            case EntrySeparator: {
                // FLTK draws a divider below an item: mark the item before.
                const int last = menuBar->size() - 2;  // the terminator of the drop-down comes after it
                Fl_Menu_Item* items = const_cast<Fl_Menu_Item*>(menuBar->menu());
                for (int k = last; k >= 0; --k)
                    if (items[k].label()) {
                        items[k].flags |= FL_MENU_DIVIDER;
                        break;
                    }
                break;
            }
            case EntryBarItem:
                menuPaths[e.id] = e.text;
                menuBar->add(e.text, 0, OnMenuItem, data);
                break;
        }
    }
    return true;
}

void FltkBackend::setMenuItemEnabled(int id, bool enabled) {
    auto it = menuPaths.find(id);
    if (it == menuPaths.end() || !menuBar) return;
    Fl_Menu_Item* item = const_cast<Fl_Menu_Item*>(menuBar->find_item(it->second.c_str()));
    if (!item) return;
    if (enabled)
        item->activate();
    else
        item->deactivate();
    menuBar->redraw();
    stateDirty = true;
}

void OnMenuItem(Fl_Widget*, void* data) { TkUserMenu(static_cast<int>(reinterpret_cast<intptr_t>(data))); }

}  // namespace fltk_backend
