// The main window: its window classes, title, status bar and control font.
#include "platform/display_scale.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_backend.h"

namespace win32_backend {

const wchar_t kWindowClass[] = L"VexelorWindow";
const wchar_t kCanvasClass[] = L"VexelorCanvas";
const wchar_t kStripClass[] = L"VexelorStrip";
const wchar_t kStateClass[] = L"VexelorState";

Win32Backend* backend = nullptr;

namespace {

bool RegisterClasses(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (!RegisterClassExW(&wc)) return false;

    // No CS_DBLCLKS: the second press of a double click arrives as a press.
    // Painted whole again when its size changes (with the scale): the blocks
    // of the picture change size with it.
    WNDCLASSEXW cc = {};
    cc.cbSize = sizeof cc;
    cc.style = CS_HREDRAW | CS_VREDRAW;
    cc.lpfnWndProc = CanvasProc;
    cc.hInstance = instance;
    cc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    cc.lpszClassName = kCanvasClass;
    if (!RegisterClassExW(&cc)) return false;
    cc.lpfnWndProc = StripProc;
    cc.lpszClassName = kStripClass;
    if (!RegisterClassExW(&cc)) return false;

    WNDCLASSEXW sc = {};
    sc.cbSize = sizeof sc;
    sc.lpfnWndProc = DefWindowProcW;
    sc.hInstance = instance;
    sc.lpszClassName = kStateClass;
    return RegisterClassExW(&sc) != 0;
}

// The DPI of the window (of its monitor); systems without per-window DPI
// answer with the system's.
UINT WindowDpi(HWND w) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow)
        if (const UINT d = getDpiForWindow(w)) return d;
    HDC dc = GetDC(nullptr);
    const int d = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    return d > 0 ? static_cast<UINT>(d) : 96;
}

void AdjustWindowRectForDpi(RECT* r, DWORD style, UINT dpi) {
    using AdjustFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi =
        User32Function<AdjustFn>("AdjustWindowRectExForDpi");
    if (!adjustForDpi || !adjustForDpi(r, style, FALSE, 0, dpi)) AdjustWindowRectEx(r, style, FALSE, 0);
}

// The work area of the monitor that holds the rectangle (nullptr: the window).
RECT WorkArea(HWND w, const RECT* at) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    HMONITOR monitor = at ? MonitorFromRect(at, MONITOR_DEFAULTTONEAREST) : MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST);
    if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT work;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return work;
}

// The system's message font as it is at 96 DPI.
LOGFONTW MessageFontAt96() {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    using ForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto forDpi = User32Function<ForDpiFn>("SystemParametersInfoForDpi");
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, 96)) return metrics.lfMessageFont;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        // Given for the system's DPI.
        HDC dc = GetDC(nullptr);
        const int systemDpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc) ReleaseDC(nullptr, dc);
        if (systemDpi > 0) metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, 96, systemDpi);
        return metrics.lfMessageFont;
    }
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    return lf;
}

}  // namespace

// Caption and close box; no resizing, minimising or maximising.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

bool Win32Backend::openWindow(const char* title, int w, int h) {
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    if (!RegisterClasses(instance)) return false;
    innerWidth = w;
    innerHeight = h;
    // Made at its size at 100 %, then placed and sized once its DPI tells
    // the scale.
    window = CreateWindowExW(0, kWindowClass, Utf8ToWide(title).c_str(), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                             w, h, nullptr, nullptr, instance, nullptr);
    if (!window) return false;
    changeDpi(WindowDpi(window), nullptr);
    stateWindow = CreateWindowExW(0, kStateClass, L"", WS_CHILD, 0, 0, 0, 0, window,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStateId)), instance, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return true;
}

// The scale for the DPI, lowered while the window would not fit the work
// area of the monitor that holds the rectangle (nullptr: the window's).
int Win32Backend::scaleFor(UINT forDpi, const RECT* at) const {
    const RECT work = WorkArea(window, at);
    return ScaleThatFits(ScaleForDpi(forDpi), innerWidth, innerHeight, work.right - work.left,
                         work.bottom - work.top);
}

void Win32Backend::changeDpi(UINT newDpi, const RECT* suggested) {
    dpi = newDpi;
    const int k = scaleFor(dpi, suggested);
    if (k != scale || !font) {
        scale = k;
        const std::vector<HFONT> old = createFonts();
        layOutControls();
        for (HFONT f : old) DeleteObject(f);  // no control shows them any more
    }
    placeWindow(suggested);
    fitMenuBar();
    InvalidateRect(window, nullptr, TRUE);
}

// The window's size at a DPI: its inner area k times the program's, in the
// frame the system draws at that DPI. What a move to a monitor of that DPI
// asks for, so that the system's suggestion is of a whole scale.
SIZE Win32Backend::windowSizeAt(UINT atDpi) const {
    const int k = scaleFor(atDpi, nullptr);
    RECT r = {0, 0, innerWidth * k, innerHeight * k};
    AdjustWindowRectForDpi(&r, kWindowStyle, atDpi);
    return {r.right - r.left, r.bottom - r.top};
}

// The size of the inner area as opened is k times the program's: the menu
// bar and the status bar, attached later, take their height from it. The
// frame is as the system draws it, at the window's own DPI (which the
// window has already taken when it is told of a change).
void Win32Backend::placeWindow(const RECT* suggested) {
    RECT r = {0, 0, S(innerWidth), S(innerHeight)};
    AdjustWindowRectForDpi(&r, kWindowStyle, WindowDpi(window));
    const int w = r.right - r.left, h = r.bottom - r.top;
    int x, y;
    if (suggested) {
        x = suggested->left;
        y = suggested->top;
    } else {
        const RECT work = WorkArea(window, nullptr);
        x = work.left + (work.right - work.left - w) / 2;
        y = work.top + (work.bottom - work.top - h) / 2;
    }
    SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The height of the menu bar: what lies between the frame's top part and
// the client area.
int Win32Backend::menuBarHeight() const {
    RECT frame = {0, 0, 0, 0}, outer;
    AdjustWindowRectForDpi(&frame, kWindowStyle, WindowDpi(window));
    GetWindowRect(window, &outer);
    POINT client = {0, 0};
    ClientToScreen(window, &client);
    return client.y - (outer.top - frame.top);
}

// The control font: the system's message font as it is at 100 %, at k times
// its pixel height. Gives back the fonts made before, for the caller to
// delete once no control shows them.
std::vector<HFONT> Win32Backend::createFonts() {
    std::vector<HFONT> old;
    for (auto& [height, f] : smallFonts) old.push_back(f);
    smallFonts.clear();
    checkFont = nullptr;
    if (font) old.push_back(font);
    LOGFONTW lf = MessageFontAt96();
    lf.lfHeight *= scale;
    lf.lfWidth = 0;
    font = CreateFontIndirectW(&lf);
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return old;
}

void Win32Backend::setTitle(const std::string& title) { SetWindowTextW(window, Utf8ToWide(title).c_str()); }

void Win32Backend::acceptDrops() { DragAcceptFiles(window, TRUE); }

void Win32Backend::createStatusBar() {
    statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)), instance, nullptr);
    SendMessageW(statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(statusBar, WM_SIZE, 0, 0);  // its height follows the font
    int whole = -1;
    SendMessageW(statusBar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&whole));
}

void Win32Backend::setStatusText(const std::string& text) {
    if (statusBar) SendMessageW(statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(Utf8ToWide(text).c_str()));
}

void Win32Backend::shutdown(int) {
    if (window) DestroyWindow(window);
    window = nullptr;
    if (menuBar) menuBar = nullptr;  // destroyed with the window
    if (font) DeleteObject(font);
    font = nullptr;
    for (auto& [height, f] : smallFonts) DeleteObject(f);
    smallFonts.clear();
}

}  // namespace win32_backend

void InstallPlatformBackend() {
    win32_backend::backend = new win32_backend::Win32Backend;
    TkSetBackend(win32_backend::backend);
}
