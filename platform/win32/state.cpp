// The automation state: what the window shows, as text on a hidden window.
#include "platform/win32/text.h"
#include "platform/win32/win32_backend.h"

namespace win32_backend {

// Publishes what the window shows as text (status, menu items with their
// places and order, controls with their places and values) as the text of
// the hidden "VexelorState" window, so that automation can read the screen
// without guessing at pixels of text.
void Win32Backend::publishState() {
    if (!stateWindow) return;
    std::string s = "status=" + TkStatusText() + "\nscale=" + std::to_string(scale) + "\n";
    if (menuBar) {
        for (size_t i = 0; i < barTexts.size(); ++i) {
            RECT r;
            if (!GetMenuItemRect(window, menuBar, static_cast<UINT>(i), &r)) continue;
            s += "menubox:" + WideToUtf8(barTexts[i]) + "=" + std::to_string(r.left) + "," + std::to_string(r.top) +
                 "," + std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top) + "\n";
        }
        for (const auto& [id, path] : menuPaths) {
            const UINT state = GetMenuState(menuBar, static_cast<UINT>(id), MF_BYCOMMAND);
            if (state == static_cast<UINT>(-1)) continue;
            s += "menu:" + path + "=" + ((state & (MF_GRAYED | MF_DISABLED)) ? "off" : "on") + "\n";
        }
        s += TkMenuStateLines();
    }
    for (const auto& [id, c] : controls) {
        const bool hasText = c.kind == KindSpinBox || c.kind == KindNumericSpinBox || c.kind == KindDigitsField;
        s += TkControlStateLines(id, hasText ? WideToUtf8(WindowText(c.window)).c_str() : nullptr);
    }
    s += TkFocusStateLine();
    std::wstring wide = Utf8ToWide(s);
    if (wide == published) return;
    published = std::move(wide);
    SetWindowTextW(stateWindow, published.c_str());
}

}  // namespace win32_backend
