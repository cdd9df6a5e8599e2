// The main window: its window classes, title, status bar and control font.
#include "platform/win32/text.h"
#include "platform/win32/win32_backend.h"

namespace win32_backend {

const wchar_t kWindowClass[] = L"VexelorWindow";
const wchar_t kCanvasClass[] = L"VexelorCanvas";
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
    WNDCLASSEXW cc = {};
    cc.cbSize = sizeof cc;
    cc.lpfnWndProc = CanvasProc;
    cc.hInstance = instance;
    cc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    cc.lpszClassName = kCanvasClass;
    if (!RegisterClassExW(&cc)) return false;

    WNDCLASSEXW sc = {};
    sc.cbSize = sizeof sc;
    sc.lpfnWndProc = DefWindowProcW;
    sc.hInstance = instance;
    sc.lpszClassName = kStateClass;
    return RegisterClassExW(&sc) != 0;
}

}  // namespace

bool Win32Backend::openWindow(const char* title, int innerWidth, int innerHeight) {
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    if (!RegisterClasses(instance)) return false;
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    bitmap.reset(new CanvasBitmap);
    InitCanvasBitmap(*bitmap);

    // Caption and close box; no resizing, minimising or maximising. The
    // size is that of the inner area as opened: the menu bar and the
    // status bar, attached later, take their height from it.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    RECT r = {0, 0, innerWidth, innerHeight};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    const int w = r.right - r.left, h = r.bottom - r.top;
    RECT work;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int x = work.left + (work.right - work.left - w) / 2, y = work.top + (work.bottom - work.top - h) / 2;
    window = CreateWindowExW(0, kWindowClass, Utf8ToWide(title).c_str(), style, x, y, w, h, nullptr, nullptr,
                             instance, nullptr);
    if (!window) return false;
    stateWindow = CreateWindowExW(0, kStateClass, L"", WS_CHILD, 0, 0, 0, 0, window,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStateId)), instance, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return true;
}

void Win32Backend::setTitle(const std::string& title) { SetWindowTextW(window, Utf8ToWide(title).c_str()); }

void Win32Backend::acceptDrops() { DragAcceptFiles(window, TRUE); }

void Win32Backend::createStatusBar() {
    statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)), instance, nullptr);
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
