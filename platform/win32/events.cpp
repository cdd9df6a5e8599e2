// The wait for the next message, the main window's messages, dropped files,
// the arrow keys and Tab.
#include <cstdint>

#include "platform/win32/text.h"
#include "platform/win32/win32_backend.h"

namespace win32_backend {

void Win32Backend::waitOnce() {
    publishState();
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Tab and Shift+Tab move the focus in the layout's order. The
        // system's dialog keys (IsDialogMessage) would do that too, but would
        // also move the focus with the arrow keys, which are the viewer's.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && (msg.hwnd == window || IsChild(window, msg.hwnd)) &&
            GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
            TkUserTabbed(GetKeyState(VK_SHIFT) < 0);
            return;
        }
        if (shortcutKey(msg)) return;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// PostMessage is safe from any thread; the message itself reports nothing,
// so the wait returns an "other" message.
void Win32Backend::wakeFromWorker() {
    if (window) PostMessageW(window, kWakeMessage, 0, 0);
}

// F3, Shift+F3 and F4 in the main window run their menu items, whichever
// control has the focus.
bool Win32Backend::shortcutKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !(msg.hwnd == window || IsChild(window, msg.hwnd))) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    MenuShortcut key = ShortcutNone;
    if (msg.wParam == VK_F3) key = shift ? ShortcutShiftF3 : ShortcutF3;
    if (msg.wParam == VK_F4 && !shift) key = ShortcutF4;
    auto it = shortcuts.find(key);
    if (key == ShortcutNone || it == shortcuts.end()) return false;
    TkUserMenu(it->second);
    return true;
}

namespace {

// Input that waits while the program is busy is dropped: the keys, the mouse
// over the window and its menu bar, and drops. Painting, the close box and
// moving the window go through.
bool SetAsideWhileBusy(const MSG& msg) {
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) return true;
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) return true;
    switch (msg.message) {
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
            return msg.wParam != HTCLOSE && msg.wParam != HTCAPTION;
        case WM_DROPFILES:
            DragFinish(reinterpret_cast<HDROP>(msg.wParam));
            return true;
        default:
            return false;
    }
}

}  // namespace

// Between the pieces of a long task: the queue is emptied without waiting,
// so the window keeps painting and the system never takes it for hung.
bool Win32Backend::pumpWhileBusy() {
    bool goOn = true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) goOn = false;
        if (SetAsideWhileBusy(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return goOn;
}

// The system's key state: the most significant bit while the key is down,
// the least when it was pressed since the previous query of it (which
// clears it).
bool Win32Backend::queryArrowKey(ArrowKey key, ArrowKeyState* state) {
    static const int keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
    const auto bits = static_cast<uint16_t>(GetAsyncKeyState(keys[key]));
    state->held = (bits & 0x8000) != 0;
    state->pressed = (bits & 0x0001) != 0;
    return true;
}

void Win32Backend::dropped(HDROP drop) {
    std::string paths;
    const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
        const UINT len = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(len + 1, L'\0');
        DragQueryFileW(drop, i, &path[0], len + 1);
        path.resize(len);
        // The paths travel one to a line: a name holding a line end (which
        // Wine can hand over from a Unix folder) would load some other file.
        if (path.empty() || path.find_first_of(L"\r\n") != std::wstring::npos) continue;
        if (!paths.empty()) paths += '\n';
        paths += WideToUtf8(path);
    }
    DragFinish(drop);
    if (!paths.empty()) TkUserDropped(paths);
}

LRESULT CALLBACK MainProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (backend && backend->window == w) {
        switch (msg) {
            case WM_CLOSE:
                TkUserClosed();  // the program decides; the window stays until it ends
                return 0;
            case WM_COMMAND:
                backend->command(wParam, lParam);
                return 0;
            case WM_NOTIFY:
                return backend->notify(reinterpret_cast<const NMHDR*>(lParam));
            case WM_HSCROLL:
            case WM_VSCROLL:
                // The arrows of a spin box report here too; only scroll bars count.
                if (lParam) backend->scrolled(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
                return 0;
            case WM_GETDPISCALEDSIZE: {  // about to move to a monitor of another scale
                *reinterpret_cast<SIZE*>(lParam) = backend->windowSizeAt(HIWORD(wParam));
                return TRUE;
            }
            case WM_DPICHANGED:  // moved to a monitor of another scale
                backend->changeDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
                return 0;
            case WM_MEASUREITEM:
                if (backend->measureMenuItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
                break;
            case WM_DRAWITEM:
                if (backend->drawMenuItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
                break;
            case WM_MENUCHAR:
                if (HIWORD(wParam) != MF_POPUP && HIWORD(wParam) != MF_SYSMENU) {
                    const LRESULT r = backend->menuChar(LOWORD(wParam), reinterpret_cast<HMENU>(lParam));
                    if (r != -1) return r;
                }
                break;
            case WM_SIZE:  // the status bar keeps to the bottom
                if (backend->statusBar) SendMessageW(backend->statusBar, WM_SIZE, 0, 0);
                return 0;
            case WM_DROPFILES:
                backend->dropped(reinterpret_cast<HDROP>(wParam));
                return 0;
            case kWakeMessage:  // dispatched by a dialog's loop too: queued for the program's wait
                TkUserOther();
                return 0;
            default:
                break;
        }
    }
    return DefWindowProcW(w, msg, wParam, lParam);
}

}  // namespace win32_backend
