// The menu bar: drop-downs, their items and separators, and commands on the bar.
#include "platform/win32/text.h"
#include "platform/win32/win32_backend.h"

namespace win32_backend {

namespace {

// The key an item shows after a tab, right-aligned in its drop-down.
std::string ShortcutText(MenuShortcut key) {
    switch (key) {
        case ShortcutF3: return "\tF3";
        case ShortcutShiftF3: return "\tShift+F3";
        case ShortcutF4: return "\tF4";
        default: return "";
    }
}

}  // namespace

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
                barTexts.push_back(Utf8ToWide(e.text));
                break;
            case EntryItem:
                if (!dropDown) break;
                AppendMenuW(dropDown, MF_STRING, static_cast<UINT_PTR>(e.id),
                            Utf8ToWide(std::string(e.text) + ShortcutText(e.shortcut)).c_str());
                if (e.shortcut != ShortcutNone) shortcuts[e.shortcut] = e.id;
                menuPaths[e.id] = dropDownText + "/" + e.text;
                break;
            case EntrySeparator:
                if (dropDown) AppendMenuW(dropDown, MF_SEPARATOR, 0, nullptr);
                break;
            case EntryBarItem:
                AppendMenuW(menuBar, MF_STRING, static_cast<UINT_PTR>(e.id), Utf8ToWide(e.text).c_str());
                barTexts.push_back(Utf8ToWide(e.text));
                menuPaths[e.id] = e.text;
                break;
        }
    }
    if (!SetMenu(window, menuBar)) {
        DestroyMenu(menuBar);
        menuBar = nullptr;
        menuPaths.clear();
        barTexts.clear();
        return false;
    }
    fitMenuBar();
    return true;
}

void Win32Backend::setMenuItemEnabled(int id, bool enabled) {
    if (!menuBar) return;
    EnableMenuItem(menuBar, static_cast<UINT>(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    DrawMenuBar(window);
}

// The system draws its menu bar in its own menu font and height for the DPI
// (about 1.5 times at 150 % where everything else is twice as large, and
// not at all larger after a move to a monitor of another DPI under some
// systems). Above scale 1 the bar's items are drawn here instead, as
// call-back bitmaps without text: the system still lays them out, tracks
// the mouse and the keyboard over them and paints their background and
// highlight; only the text is the program's. (Wholly owner-drawn items get
// the system's bar height whatever they ask for, on some systems.) So too at
// scale 1 on a monitor of more than 100 % (a window too large at its
// monitor's scale for the screen is shown at scale 1): the system's bar
// would be taller than the program's and push the controls below it under
// the status bar. At scale 1 and 100 % the bar is the system's, as it
// always was. The drop-down items stay the system's: they float over the
// window and line up with nothing in it.
bool Win32Backend::drawsMenuBar() const {
    return scale > 1 || MetricForDpi(SM_CYMENU, dpi) != MetricForDpi(SM_CYMENU, 96);
}

// The bar's items as the program or the system draws them, k times the bar's
// height at 100 %.
void Win32Backend::fitMenuBar() {
    if (!menuBar) return;
    const bool drawn = drawsMenuBar();
    const auto apply = [&] {
        for (size_t i = 0; i < barTexts.size(); ++i) {
            MENUITEMINFOW mi = {};
            mi.cbSize = sizeof mi;
            mi.fMask = MIIM_STRING | MIIM_BITMAP | MIIM_DATA;
            mi.dwTypeData = drawn ? nullptr : const_cast<wchar_t*>(barTexts[i].c_str());
            mi.cch = drawn ? 0 : static_cast<UINT>(barTexts[i].size());
            mi.hbmpItem = drawn ? HBMMENU_CALLBACK : nullptr;
            mi.dwItemData = i;
            SetMenuItemInfoW(menuBar, static_cast<UINT>(i), TRUE, &mi);
        }
        DrawMenuBar(window);  // laid out again, the window's inner area shared anew
    };
    // k times the bar at 100 %; the bar's items are a little lower than the
    // bar itself (a line above them): what that is shows once laid out.
    const int wanted = S(MetricForDpi(SM_CYMENU, 96));
    barItemHeight = wanted - 1;
    apply();
    if (drawn && menuBarHeight() != wanted) {
        barItemHeight += wanted - menuBarHeight();
        apply();
    }
    // A system that keeps its bar taller than asked (its own height at a
    // monitor of more than 100 %, while the window is at scale 1) would take
    // the difference from the controls at the bottom, under the status bar:
    // the window grows by it instead.
    RECT client;
    if (drawn && menuBarHeight() > wanted && GetClientRect(window, &client)) {
        const int missing = S(innerHeight) - wanted - (client.bottom - client.top);
        RECT outer;
        if (missing > 0 && GetWindowRect(window, &outer))
            SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + missing,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

bool Win32Backend::measureMenuItem(MEASUREITEMSTRUCT& m) {
    if (m.CtlType != ODT_MENU || m.itemData >= barTexts.size()) return false;
    const std::wstring& text = barTexts[m.itemData];
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    // An average letter of room on each side, as the system gives its texts.
    static const wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    SIZE letters = {};
    GetTextExtentPoint32W(dc, kLetters, 52, &letters);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    m.itemWidth = static_cast<UINT>(r.right - r.left + 2 * ((letters.cx / 26 + 1) / 2));
    m.itemHeight = static_cast<UINT>(barItemHeight);
    return true;
}

// The text only, over the background and highlight the system has painted:
// grey where the item is off; on a flat menu bar, whose highlight is filled,
// in the highlight's text colour while the item is hot or open.
bool Win32Backend::drawMenuItem(const DRAWITEMSTRUCT& d) {
    if (d.CtlType != ODT_MENU || d.itemData >= barTexts.size()) return false;
    const std::wstring& text = barTexts[d.itemData];
    BOOL flat = FALSE;
    SystemParametersInfoW(SPI_GETFLATMENU, 0, &flat, 0);
    int colour = COLOR_MENUTEXT;
    if (d.itemState & (ODS_GRAYED | ODS_DISABLED))
        colour = COLOR_GRAYTEXT;
    else if (flat && (d.itemState & (ODS_SELECTED | ODS_HOTLIGHT)))
        colour = COLOR_HIGHLIGHTTEXT;
    HDC dc = d.hDC;
    const COLORREF oldColour = SetTextColor(dc, GetSysColor(colour));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT r = d.rcItem;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | ((d.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0));
    SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    return true;
}

namespace {

wchar_t Upper(wchar_t c) {
    return static_cast<wchar_t>(
        reinterpret_cast<UINT_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c)))));
}

}  // namespace

// A key pressed over the menu bar that the system found no item for (the
// items drawn here have no text the system could search): the item whose
// text marks that key with '&', as the system would have chosen. -1: none,
// the system's own answer stands.
LRESULT Win32Backend::menuChar(wchar_t key, HMENU menu) {
    if (menu != menuBar || !drawsMenuBar()) return -1;
    for (size_t i = 0; i < barTexts.size(); ++i) {
        const wchar_t m = MnemonicOf(barTexts[i]);
        if (m && Upper(m) == Upper(key)) return MAKELRESULT(i, MNC_EXECUTE);
    }
    return -1;
}

}  // namespace win32_backend
