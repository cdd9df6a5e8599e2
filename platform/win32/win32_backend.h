// The toolkit layer on Win32, the Windows build's back end: what its files
// share. Real Windows controls (common controls 6) only show what the layer's
// models hold and report what the user did; they never decide a value.
//
//   window.cpp    the main window, its classes, title, status bar and fonts
//   menu.cpp      the menu bar
//   controls.cpp  scroll bars, check boxes, labels, spin boxes, fields, buttons
//   canvas.cpp    the canvas window: the picture and the mouse
//   events.cpp    the wait, the main window's messages, drops, arrow keys and Tab
//   state.cpp     the automation state published on a hidden window
//   dialogs.cpp   file dialogs, input and message boxes
//
// Control ids: a control's window has the id 1000 + its toolkit id; the
// arrows of a spin box 2000 + its toolkit id. Menu commands keep their own
// ids (they arrive without a control window).
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/win32/win32_canvas.h"

namespace win32_backend {

constexpr int kControlBase = 1000;
constexpr int kArrowsBase = 2000;
constexpr int kStateId = 999;
constexpr int kStatusId = 998;
constexpr int kSpinArrowsWidth = 16;
constexpr WORD kIconId = 101;  // the application icon, where the program has one

extern const wchar_t kWindowClass[];
extern const wchar_t kCanvasClass[];
extern const wchar_t kStripClass[];
// The message by which a background thread wakes the wait.
constexpr UINT kWakeMessage = WM_APP + 1;
extern const wchar_t kStateClass[];

struct Control {
    ControlKind kind = KindLabel;
    HWND window = nullptr;  // the control, or the text part of a spin box
    HWND arrows = nullptr;  // a spin box's up-down control
};

class Win32Backend : public Backend {
public:
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND window = nullptr;
    HWND canvas = nullptr;
    HWND statusBar = nullptr;
    HWND stateWindow = nullptr;
    HMENU menuBar = nullptr;
    std::vector<std::wstring> barTexts;  // the menu bar's items, left to right
    int barItemHeight = 0;               // asked for the bar's items while the program draws them
    HFONT font = nullptr;
    std::map<int, HFONT> smallFonts;  // by pixel height
    HFONT checkFont = nullptr;        // the check boxes' font
    std::map<int, Control> controls;
    std::map<int, std::string> menuPaths;
    std::map<MenuShortcut, int> shortcuts;  // the menu item each key runs
    CanvasBand band;                               // where the picture is made for the screen
    const CanvasImage* shownPicture = nullptr;     // the layer's picture last presented
    bool settingText = false;  // the program is writing an edit: its EN_CHANGE is no user's
    std::wstring published;
    int innerWidth = 0, innerHeight = 0;  // the window's inner area as the program states it
    UINT dpi = 96;                        // the window's dots per inch
    int scale = 1;                        // the display scale chosen for them

    // A size the program states, on screen.
    int S(int v) const { return v * scale; }

    // window.cpp
    bool openWindow(const char* title, int w, int h) override;
    void setTitle(const std::string& title) override;
    void acceptDrops() override;
    void createStatusBar() override;
    void setStatusText(const std::string& text) override;
    void shutdown(int) override;
    // Follows a new DPI of the window: a new scale lays everything out again;
    // the window goes to the suggested place (nullptr: centred).
    void changeDpi(UINT newDpi, const RECT* suggested);
    SIZE windowSizeAt(UINT atDpi) const;

    // menu.cpp
    bool createMenuBar(const MenuEntry* entries, int count) override;
    void setMenuItemEnabled(int id, bool enabled) override;
    // The menu bar at the scale: at 1 the system's own; above it drawn by the
    // program, k times as high as the system's at 100 %, in the control font.
    void fitMenuBar();
    bool drawsMenuBar() const;
    bool measureMenuItem(MEASUREITEMSTRUCT& m);
    bool drawMenuItem(const DRAWITEMSTRUCT& d);
    LRESULT menuChar(wchar_t key, HMENU menu);

    // controls.cpp
    void createControl(int id, const ControlModel& m) override;
    void showControl(int id, const ControlModel& m) override;
    void moveCursorToEnd(int id) override;
    int focusedControl() override;
    void focusControl(int id, bool byTab) override;
    int controlIdOf(HWND w) const;
    void scrolled(HWND bar, int code);
    void command(WPARAM wParam, LPARAM lParam);
    LRESULT notify(const NMHDR* hdr);
    void layOutControls();

    // canvas.cpp
    void presentCanvas(const CanvasImage& picture) override;
    void paintCanvas(HWND w);

    // events.cpp
    void waitOnce() override;
    void wakeFromWorker() override;
    bool shortcutKey(const MSG& msg);
    bool pumpWhileBusy() override;
    bool queryArrowKey(ArrowKey key, ArrowKeyState* state) override;
    void dropped(HDROP drop);

    // state.cpp
    void publishState();

    // dialogs.cpp
    std::string openFileDialog(const char* title, const std::string& defaultName, const char* patterns) override;
    std::string saveFileDialog(const char* title, const std::string& proposedPath, const char* patterns,
                               int* chosenPattern) override;
    std::string inputBox(const char* title, const char* prompt, const char* initialText) override;
    void messageBox(const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text) override;

private:
    // window.cpp
    int scaleFor(UINT forDpi, const RECT* at) const;
    std::vector<HFONT> createFonts();
    void placeWindow(const RECT* suggested);
    int menuBarHeight() const;

    // controls.cpp
    HWND child(const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int x, int y, int w, int h,
               int id);
    void fitCheckBoxes(HWND box, const std::wstring& text, int width);
    HFONT fontFitting(const std::wstring& text, int width);
    void setEditText(HWND edit, const std::wstring& text);
    std::wstring keepDigitsOnly(int id, HWND field);
};

extern Win32Backend* backend;

// A function of user32 that older systems lack, or nullptr.
template <class Fn>
Fn User32Function(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// A system metric as it is at the DPI; systems without per-DPI metrics
// answer with the system's.
inline int MetricForDpi(int index, UINT dpi) {
    using ForDpiFn = int(WINAPI*)(int, UINT);
    static const auto forDpi = User32Function<ForDpiFn>("GetSystemMetricsForDpi");
    return forDpi ? forDpi(index, dpi) : GetSystemMetrics(index);
}

// The window procedures (events.cpp, canvas.cpp).
LRESULT CALLBACK MainProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK CanvasProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StripProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace win32_backend
