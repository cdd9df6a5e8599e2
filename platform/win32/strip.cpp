// The strip: a column of coloured rows, each a block of the display scale
// high, with a frame round the marked rows; a left press or drag on it is
// reported with the row under the pointer.
#include <windowsx.h>

#include "platform/display_scale.h"

#include "platform/win32/win32_backend.h"

namespace win32_backend {

namespace {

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
    for (const StripFill& f : StripPicture(TkModel(StripId(w)), client.right, client.bottom, backend->scale))
        Fill(dc, f.x, f.y, f.w, f.h, f.rgb);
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
