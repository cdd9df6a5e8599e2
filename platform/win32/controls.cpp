// The controls: scroll bars, check boxes, labels, spin boxes, digits fields
// and buttons, and what the user does with them.
#include <algorithm>
#include <cstdlib>

#include "platform/win32/text.h"
#include "platform/win32/win32_backend.h"

namespace win32_backend {

namespace {

LRESULT CALLBACK ScrollSubclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
LRESULT CALLBACK DigitsSubclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
LRESULT CALLBACK SpinTextSubclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

bool IsArrowKey(WPARAM key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

int heightOf(HFONT f) {
    LOGFONTW lf;
    return GetObjectW(f, sizeof lf, &lf) ? std::abs(lf.lfHeight) : 0;
}

}  // namespace

// A control at the place and size the program states, shown k times as large.
HWND Win32Backend::child(const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int x, int y, int w,
                         int h, int id) {
    HWND c = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, S(x), S(y), S(w),
                             S(h), window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!c) return c;
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // A control created later lies over the ones before it (the ">"
    // button over the label beside it), and shows at once: the window is
    // already on screen.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(c, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    return c;
}

// All check boxes share the largest font in which every one's text fits
// beside its box (the box and the gap after it take a menu check mark's
// width and a few pixels), down to 9 pixels at 100 %: smaller is no longer
// read at a glance, and a last letter cut short is.
void Win32Backend::fitCheckBoxes(HWND box, const std::wstring& text, int width) {
    const int room = S(width) - MetricForDpi(SM_CXMENUCHECK, dpi) - S(5);
    HFONT fitting = fontFitting(text, room);
    if (!checkFont || heightOf(fitting) < heightOf(checkFont)) {
        checkFont = fitting;
        for (const auto& [id, c] : controls)
            if (c.kind == KindCheckBox)
                SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(checkFont), TRUE);
    }
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(checkFont), TRUE);
}

// The control font, made smaller where a check box's text would not fit
// beside its box (the texts are long for their 80 pixels).
HFONT Win32Backend::fontFitting(const std::wstring& text, int width) {
    LOGFONTW lf;
    if (!GetObjectW(font, sizeof lf, &lf)) return font;
    HDC dc = GetDC(window);
    HFONT chosen = font;
    for (int height = std::abs(lf.lfHeight); height >= S(9); --height) {
        HFONT f = font;
        if (height != std::abs(lf.lfHeight)) {
            auto it = smallFonts.find(height);
            if (it == smallFonts.end()) {
                LOGFONTW small = lf;
                small.lfHeight = lf.lfHeight < 0 ? -height : height;
                small.lfWidth = 0;
                it = smallFonts.emplace(height, CreateFontIndirectW(&small)).first;
            }
            f = it->second;
        }
        if (!f) continue;
        HGDIOBJ old = SelectObject(dc, f);
        SIZE size = {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        chosen = f;
        if (size.cx <= width) break;
    }
    ReleaseDC(window, dc);
    return chosen;
}

void Win32Backend::createControl(int id, const ControlModel& m) {
    Control c;
    c.kind = m.kind;
    const std::wstring text = Utf8ToWide(m.text);
    const int cid = kControlBase + id;
    switch (m.kind) {
        case KindCanvas:
            canvas = c.window = child(kCanvasClass, L"", 0, 0, m.x, m.y, m.w, m.h, cid);
            break;
        case KindHScroll:
        case KindVScroll:
            // No tab stop: a click leaves the keyboard focus where it was,
            // and the arrow keys stay the viewer's.
            c.window = child(L"SCROLLBAR", L"", m.kind == KindHScroll ? SBS_HORZ : SBS_VERT, 0, m.x, m.y, m.w,
                             m.h, cid);
            SetWindowSubclass(c.window, ScrollSubclass, static_cast<UINT_PTR>(id), 0);
            break;
        case KindCheckBox:
            c.window = child(L"BUTTON", text.c_str(), BS_AUTOCHECKBOX | WS_TABSTOP, 0, m.x, m.y, m.w, m.h, cid);
            fitCheckBoxes(c.window, text, m.w);
            break;
        case KindLabel:
            c.window = child(L"STATIC", text.c_str(), SS_RIGHT | SS_CENTERIMAGE | SS_NOPREFIX, 0, m.x, m.y, m.w,
                             m.h, cid);
            break;
        case KindSpinBox:
        case KindNumericSpinBox: {
            // The text is the program's: the arrows change nothing by
            // themselves and only report their steps.
            c.window = child(L"EDIT", text.c_str(), ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, m.x, m.y,
                             m.w - kSpinArrowsWidth, m.h, cid);
            SetWindowSubclass(c.window, SpinTextSubclass, static_cast<UINT_PTR>(id), 0);
            c.arrows = child(UPDOWN_CLASSW, L"", 0, 0, m.x + m.w - kSpinArrowsWidth, m.y, kSpinArrowsWidth, m.h,
                             kArrowsBase + id);
            SendMessageW(c.arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(c.window), 0);
            // Some up-down controls take a width of their own when given a
            // buddy: theirs is the program's, at the scale.
            MoveWindow(c.arrows, S(m.x + m.w - kSpinArrowsWidth), S(m.y), S(kSpinArrowsWidth), S(m.h), TRUE);
            SendMessageW(c.arrows, UDM_SETRANGE32, static_cast<WPARAM>(-1000000), 1000000);
            SendMessageW(c.arrows, UDM_SETPOS32, 0, 0);
            UDACCEL once = {0, 1};  // a held arrow steps by 1 however long it is held
            SendMessageW(c.arrows, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&once));
            break;
        }
        case KindDigitsField:
            c.window = child(L"EDIT", text.c_str(), ES_AUTOHSCROLL | ES_NUMBER | WS_TABSTOP, WS_EX_CLIENTEDGE,
                             m.x, m.y, m.w, m.h, cid);
            SetWindowSubclass(c.window, DigitsSubclass, static_cast<UINT_PTR>(id), 0);
            break;
        case KindButton:
            c.window = child(L"BUTTON", text.c_str(), BS_PUSHBUTTON | WS_TABSTOP, 0, m.x, m.y, m.w, m.h, cid);
            break;
        case KindStrip:
            c.window = child(kStripClass, L"", 0, 0, m.x, m.y, m.w, m.h, cid);
            break;
    }
    controls[id] = c;
    showControl(id, m);
}

// Every control again at k times the place and size the program states, in
// the font for k (after a change of the display scale).
void Win32Backend::layOutControls() {
    for (auto& [id, c] : controls) {
        const ControlModel& m = TkModel(id);
        const int w = c.arrows ? m.w - kSpinArrowsWidth : m.w;
        MoveWindow(c.window, S(m.x), S(m.y), S(w), S(m.h), TRUE);
        if (c.arrows) MoveWindow(c.arrows, S(m.x + w), S(m.y), S(kSpinArrowsWidth), S(m.h), TRUE);
        if (c.kind != KindCheckBox) SendMessageW(c.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    for (auto& [id, c] : controls)
        if (c.kind == KindCheckBox) fitCheckBoxes(c.window, WindowText(c.window), TkModel(id).w);
    if (statusBar) {
        SendMessageW(statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        SendMessageW(statusBar, WM_SIZE, 0, 0);
    }
}

void Win32Backend::setEditText(HWND edit, const std::wstring& text) {
    if (WindowText(edit) == text) return;
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    settingText = true;
    SetWindowTextW(edit, text.c_str());
    settingText = false;
    const DWORD at = std::min<DWORD>(end, static_cast<DWORD>(text.size()));
    SendMessageW(edit, EM_SETSEL, at, at);  // the cursor stays where it was, as far as the text reaches
}

void Win32Backend::showControl(int id, const ControlModel& m) {
    auto it = controls.find(id);
    if (it == controls.end() || !it->second.window) return;
    Control& c = it->second;
    switch (m.kind) {
        case KindHScroll:
        case KindVScroll: {
            // The system's span rule for a page is the layer's: the last
            // position is maximum - (page - 1).
            const NativeScroll n = TkNativeScroll(m);
            SCROLLINFO si = {};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            si.nMin = n.minimum;
            si.nMax = n.maximum;
            si.nPage = static_cast<UINT>(n.page > 0 ? n.page : 0);
            si.nPos = n.position;
            SetScrollInfo(c.window, SB_CTL, &si, TRUE);
            break;
        }
        case KindCheckBox:
            SendMessageW(c.window, BM_SETCHECK, m.checked ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        case KindSpinBox:
        case KindNumericSpinBox:
        case KindDigitsField:
            setEditText(c.window, Utf8ToWide(m.text));
            break;
        case KindLabel:
        case KindButton:
            SetWindowTextW(c.window, Utf8ToWide(m.text).c_str());
            break;
        case KindStrip:
            InvalidateRect(c.window, nullptr, FALSE);
            break;
        case KindCanvas:
            break;
    }
}

void Win32Backend::moveCursorToEnd(int id) {
    auto it = controls.find(id);
    if (it != controls.end() && it->second.window) SendMessageA(it->second.window, WM_KEYDOWN, VK_END, 0);
}

int Win32Backend::focusedControl() {
    HWND focus = GetFocus();
    return focus ? controlIdOf(focus) : -1;
}

void Win32Backend::focusControl(int id, bool byTab) {
    auto it = controls.find(id);
    if (it == controls.end() || !it->second.window) return;
    SetFocus(it->second.window);
    const ControlKind kind = it->second.kind;
    if (byTab && (kind == KindSpinBox || kind == KindNumericSpinBox || kind == KindDigitsField))
        SendMessageW(it->second.window, EM_SETSEL, 0, -1);  // all selected: typing replaces it, as in a dialog
}

int Win32Backend::controlIdOf(HWND w) const {
    const int id = GetDlgCtrlID(w) - kControlBase;
    auto it = controls.find(id);
    return it != controls.end() && it->second.window == w ? id : -1;
}

// --- What the user did ------------------------------------------------------------

void Win32Backend::scrolled(HWND bar, int code) {
    const int id = controlIdOf(bar);
    if (id < 0) return;
    const ControlModel& m = TkModel(id);
    int64_t position = m.position;
    switch (code) {
        case SB_LINEUP: position = m.position - 1; break;
        case SB_LINEDOWN: position = m.position + 1; break;
        case SB_PAGEUP: position = m.position - m.page; break;
        case SB_PAGEDOWN: position = m.position + m.page; break;
        case SB_TOP: position = m.minimum; break;
        case SB_BOTTOM: position = m.maximum; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The full 32-bit position: the message itself carries only 16 bits.
            SCROLLINFO si = {};
            si.cbSize = sizeof si;
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(bar, SB_CTL, &si);
            position = TkScrollFromNative(m, si.nTrackPos);
            break;
        }
        default:
            return;  // SB_ENDSCROLL: nothing moved
    }
    TkUserScrolled(id, position);
    // The bar shows the layer's position; while the thumb is tracked the
    // system draws it under the pointer itself.
    if (code != SB_THUMBTRACK) {
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_POS;
        si.nPos = TkNativeScroll(TkModel(id)).position;
        SetScrollInfo(bar, SB_CTL, &si, TRUE);
    }
    if (code == SB_THUMBPOSITION) TkUserEndedDrag(id);
}

void Win32Backend::command(WPARAM wParam, LPARAM lParam) {
    HWND from = reinterpret_cast<HWND>(lParam);
    if (!from) {
        if (HIWORD(wParam) == 0) TkUserMenu(LOWORD(wParam));  // a menu command (accelerators: none)
        return;
    }
    const int id = controlIdOf(from);
    if (id < 0) return;
    const Control& c = controls[id];
    const int code = HIWORD(wParam);
    switch (c.kind) {
        case KindCheckBox:
            if (code == BN_CLICKED)
                TkUserToggled(id, SendMessageW(from, BM_GETCHECK, 0, 0) == BST_CHECKED);
            break;
        case KindButton:
            if (code == BN_CLICKED) TkUserPressedButton(id);
            break;
        case KindSpinBox:
        case KindNumericSpinBox:
            if (code == EN_CHANGE && !settingText) TkUserTyped(id, WideToUtf8(WindowText(from)));
            break;
        case KindDigitsField:
            if (code == EN_CHANGE && !settingText) TkUserTyped(id, WideToUtf8(keepDigitsOnly(id, from)));
            break;
        default:
            break;
    }
}

// Whatever way text got into the digits field (typed, pasted, from the
// edit's own menu), only its digits stay. The program's own text (a
// displacement may be negative) is left as it was: only what was put in
// since counts, found as the part between what the old and new texts
// share at their start and end.
std::wstring Win32Backend::keepDigitsOnly(int id, HWND field) {
    const std::wstring before = Utf8ToWide(TkModel(id).text), now = WindowText(field);
    size_t head = 0;
    while (head < before.size() && head < now.size() && before[head] == now[head]) ++head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < now.size() - head &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    std::wstring digits;
    for (size_t i = head; i < now.size() - tail; ++i)
        if (now[i] >= L'0' && now[i] <= L'9') digits += now[i];
    if (digits.size() == now.size() - tail - head) return now;
    const std::wstring kept = now.substr(0, head) + digits + now.substr(now.size() - tail);
    settingText = true;
    SetWindowTextW(field, kept.c_str());
    settingText = false;
    const WPARAM at = head + digits.size();
    SendMessageW(field, EM_SETSEL, at, static_cast<LPARAM>(at));
    return kept;
}

LRESULT Win32Backend::notify(const NMHDR* hdr) {
    if (hdr->code != UDN_DELTAPOS) return 0;
    const int id = static_cast<int>(hdr->idFrom) - kArrowsBase;
    auto it = controls.find(id);
    if (it == controls.end() || it->second.arrows != hdr->hwndFrom) return 0;
    const auto* step = reinterpret_cast<const NMUPDOWN*>(hdr);
    if (step->iDelta != 0) TkUserSteppedSpin(id, step->iDelta > 0 ? 1 : -1);
    return TRUE;  // the arrows keep their own position: the value is the layer's
}

namespace {

// Scroll bars: a press runs the system's own tracking loop inside this call
// (the bound repaint follows the thumb from there); the wait is held for its
// length. The arrow keys are the viewer's, never the bar's.
LRESULT CALLBACK ScrollSubclass(HWND w, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            TkHoldWait(true);
            const LRESULT r = DefSubclassProc(w, msg, wParam, lParam);
            TkHoldWait(false);
            return r;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (IsArrowKey(wParam)) return 0;
            break;
        default:
            break;
    }
    return DefSubclassProc(w, msg, wParam, lParam);
}

// The text part of a spin box: Up and Down step the box (by 1, also when
// repeated). Done here rather than by the arrows' own key handling, whose
// press timer steps once more, backwards, while the pointer rests on them.
LRESULT CALLBACK SpinTextSubclass(HWND w, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
    if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
        TkUserSteppedSpin(static_cast<int>(id), wParam == VK_UP ? 1 : -1);
        return 0;
    }
    return DefSubclassProc(w, msg, wParam, lParam);
}

// The digits field: only 0 to 9 get in, typed or pasted.
LRESULT CALLBACK DigitsSubclass(HWND w, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    switch (msg) {
        case WM_CHAR:
            if (wParam >= 0x20 && !(wParam >= L'0' && wParam <= L'9')) return 0;  // control keys pass
            break;
        case WM_PASTE: {
            std::wstring digits;
            if (OpenClipboard(w)) {
                if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                        for (const wchar_t* p = text; *p; ++p)
                            if (*p >= L'0' && *p <= L'9') digits += *p;
                        GlobalUnlock(data);
                    }
                }
                CloseClipboard();
            }
            if (!digits.empty()) SendMessageW(w, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(digits.c_str()));
            return 0;
        }
        default:
            break;
    }
    return DefSubclassProc(w, msg, wParam, lParam);
}

}  // namespace

}  // namespace win32_backend
