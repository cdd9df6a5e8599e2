// The menu bar: drop-downs, their items and separators, and commands on the bar.
#include "platform/win32/text.h"
#include "platform/win32/win32_backend.h"

namespace win32_backend {

bool Win32Backend::createMenuBar(const MenuEntry* entries, int count) {
    menuBar = CreateMenu();
    if (!menuBar) return false;
    HMENU dropDown = nullptr;
    std::string dropDownText;
    for (int i = 0; i < count; ++i) {
        const MenuEntry& e = entries[i];
        switch (e.kind) {
            case EntryDropDown:
                dropDown = CreatePopupMenu();
                dropDownText = e.text;
                AppendMenuW(menuBar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(dropDown),
                            Utf8ToWide(e.text).c_str());
                break;
            case EntryItem:
                if (!dropDown) break;
                AppendMenuW(dropDown, MF_STRING, static_cast<UINT_PTR>(e.id), Utf8ToWide(e.text).c_str());
                menuPaths[e.id] = dropDownText + "/" + e.text;
                break;
            case EntrySeparator:
                if (dropDown) AppendMenuW(dropDown, MF_SEPARATOR, 0, nullptr);
                break;
            case EntryBarItem:
                AppendMenuW(menuBar, MF_STRING, static_cast<UINT_PTR>(e.id), Utf8ToWide(e.text).c_str());
                menuPaths[e.id] = e.text;
                break;
        }
    }
    if (!SetMenu(window, menuBar)) {
        DestroyMenu(menuBar);
        menuBar = nullptr;
        menuPaths.clear();
        return false;
    }
    return true;
}

void Win32Backend::setMenuItemEnabled(int id, bool enabled) {
    if (!menuBar) return;
    EnableMenuItem(menuBar, static_cast<UINT>(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    DrawMenuBar(window);
}

}  // namespace win32_backend
