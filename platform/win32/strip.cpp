// The strip: a column of coloured rows, each a block of the display scale
// high, with a frame round the marked rows; a left press or drag on it is
// reported with the row under the pointer.
#include <windowsx.h>

#include "platform/display_scale.h"

#include "platform/win32/win32_backend.h"

namespace win32_backend {

namespace {

// The frame round the marked rows.
constexpr uint32_t kMarkColour = 0xff3030;

COLORREF ColourOf(uint32_t rgb) { return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

// Fills a rectangle of the strip's client area in a colour.
void Fill(HDC dc, int x, int y, int w, int h, uint32_t rgb) {
    SetBkColor(dc, ColourOf(rgb));
    const RECT r = {x, y, x + w, y + h};
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// The layer's id of a strip window.
int StripId(HWND w) { return static_cast<int>(GetWindowLongPtrW(w, GWLP_ID)) - kControlBase; }

void PaintStrip(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT client;
    GetClientRect(w, &client);
    const int k = backend->scale, width = client.right;
    const ControlModel& m = TkModel(StripId(w));
    Fill(dc, 0, 0, width, client.bottom, 0);
    for (size_t r = 0; r < m.colours.size(); ++r) Fill(dc, 0, static_cast<int>(r) * k, width, k, m.colours[r]);
    if (m.markTo >= m.markFrom) {
        const int top = m.markFrom * k, bottom = (m.markTo + 1) * k;
        Fill(dc, 0, top, width, k, kMarkColour);
        Fill(dc, 0, bottom - k, width, k, kMarkColour);
        Fill(dc, 0, top, k, bottom - top, kMarkColour);
        Fill(dc, width - k, top, k, bottom - top, kMarkColour);
    }
    EndPaint(w, &ps);
}

}  // namespace

LRESULT CALLBACK StripProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int row = Unscale(GET_Y_LPARAM(lParam), backend->scale);
    switch (msg) {
        case WM_PAINT:
            PaintStrip(w);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the rows cover it all
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetCapture(w);  // a drag goes on above and below the strip
            TkUserStrip(StripId(w), EventLeftDown, row);
            return 0;
        case WM_MOUSEMOVE:
            if (wParam & MK_LBUTTON) TkUserStrip(StripId(w), EventMouseMove, row);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == w) ReleaseCapture();
            return 0;
        default:
            return DefWindowProcW(w, msg, wParam, lParam);
    }
}

}  // namespace win32_backend
