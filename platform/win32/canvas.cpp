// The canvas window: the layer's picture put on screen in one piece, and the
// mouse over it reported in the picture's own coordinates.
#include <windowsx.h>

#include "platform/display_scale.h"
#include "platform/win32/win32_backend.h"

namespace win32_backend {

namespace {

int Buttons(WPARAM keys) {
    return ((keys & MK_LBUTTON) ? ButtonLeft : 0) | ((keys & MK_RBUTTON) ? ButtonRight : 0) |
           ((keys & MK_MBUTTON) ? ButtonMiddle : 0);
}

}  // namespace

void Win32Backend::presentCanvas(const CanvasImage& picture) {
    if (!canvas) return;
    shownPicture = &picture;
    // On screen at once, also from inside a scroll bar's drag loop.
    HDC dc = GetDC(canvas);
    PresentCanvas(dc, 0, 0, picture, scale, band);
    ReleaseDC(canvas, dc);
    ValidateRect(canvas, nullptr);
}

// A repaint reads the layer's picture again: it changes only between the
// start and end of drawing, with no message handled between.
void Win32Backend::paintCanvas(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    if (shownPicture)
        PresentCanvas(dc, 0, 0, *shownPicture, scale, band);
    else
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(w, &ps);
}

LRESULT CALLBACK CanvasProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Positions are signed: while the canvas holds the mouse they may lie
    // left of or above it. The program counts in picture pixels.
    const int sx = GET_X_LPARAM(lParam), sy = GET_Y_LPARAM(lParam);
    const int x = Unscale(sx, backend->scale), y = Unscale(sy, backend->scale);
    switch (msg) {
        case WM_PAINT:
            backend->paintCanvas(w);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the picture covers it all
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetCapture(w);  // moves keep coming, anywhere on the screen, until the release
            TkUserCanvas(EventLeftDown, x, y, Buttons(wParam));
            return 0;
        case WM_RBUTTONDOWN:
            SetCapture(w);  // the release decides whether it was a click on the canvas
            return 0;
        case WM_MOUSEMOVE:
            TkUserCanvas(EventMouseMove, x, y, Buttons(wParam));
            return 0;
        case WM_LBUTTONUP:
            TkUserCanvas(EventLeftUp, x, y, Buttons(wParam));
            if (!(wParam & (MK_LBUTTON | MK_RBUTTON)) && GetCapture() == w) ReleaseCapture();
            return 0;
        case WM_RBUTTONUP: {
            RECT r;
            GetClientRect(w, &r);
            const POINT p = {sx, sy};
            if (PtInRect(&r, p)) TkUserCanvas(EventRightClick, x, y, Buttons(wParam));
            if (!(wParam & (MK_LBUTTON | MK_RBUTTON)) && GetCapture() == w) ReleaseCapture();
            return 0;
        }
        default:
            return DefWindowProcW(w, msg, wParam, lParam);
    }
}

}  // namespace win32_backend
