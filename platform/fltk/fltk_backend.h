// The toolkit layer on FLTK 1.3, the Linux build's back end: what its files
// share. Widgets only show what the layer's models hold and report what the
// user did; they never decide a value.
//
//   window.cpp    the main window, its title, icons, status bar and drops
//   menu.cpp      the menu bar
//   controls.cpp  scroll bars, check boxes, labels, spin boxes, fields, buttons
//   canvas.cpp    the canvas widget: the picture and the mouse
//   strip.cpp     the strip widget: rows of colour and the mouse
//   events.cpp    the wait, the arrow keys and Tab
//   state.cpp     the automation state published on the window
//   dialogs.cpp   file choosers, input and message boxes
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace fltk_backend {

constexpr int kMenuHeight = 25;
constexpr int kStatusHeight = 22;

// The main window: takes dropped files itself, before any child sees them,
// and turns the close box into a close request.
class MainWindow : public Fl_Window {
public:
    MainWindow(int w, int h, const char* title) : Fl_Window(w, h, title) {}
    bool acceptsDrops = false;
    int handle(int event) override;

private:
    bool dropPending_ = false;
};

// The canvas: shows the layer's picture, each pixel a block of the display
// scale, and reports the mouse in the picture's own pixels.
class SharedCanvasImage;

class CanvasWidget : public Fl_Widget {
public:
    CanvasWidget(int x, int y, int scale);
    ~CanvasWidget() override;
    const CanvasImage* picture = nullptr;
    const int scale;
    void draw() override;
    int handle(int event) override;

private:
    bool drawShared();
    bool drawScaledByServer();
    std::unique_ptr<SharedCanvasImage> shared_;  // the picture at the display scale, in memory shared with the server
    bool sharedTried_ = false;
    std::vector<uint8_t> scaled_;  // the picture at the display scale, made here when the server cannot
    unsigned long pixmap_ = 0;     // the picture at scale 1 on the server
    unsigned long source_ = 0;     // that pixmap as a picture to scale from
};

class ScrollWidget;

// A strip: the rows of colour the layer holds, the marked ones framed.
class StripWidget : public Fl_Widget {
public:
    StripWidget(int id, int x, int y, int w, int h, int scale) : Fl_Widget(x, y, w, h), id_(id), scale_(scale) {}
    void Show(const ControlModel& m);
    void draw() override;
    int handle(int event) override;

private:
    int id_;
    int scale_;
    ControlModel model_;  // as last shown
};

struct Control {
    ControlKind kind;
    Fl_Widget* widget = nullptr;  // the widget, or the text part of a spin box
    Fl_Input* input = nullptr;
    ScrollWidget* scroll = nullptr;
};

class FltkBackend : public Backend {
public:
    MainWindow* window = nullptr;
    Fl_Menu_Bar* menuBar = nullptr;
    Fl_Box* statusBar = nullptr;
    CanvasWidget* canvas = nullptr;
    std::map<int, Control> controls;
    std::map<int, std::string> menuPaths;
    int innerHeight = 0;  // as the program states it, at scale 1
    int scale = 1;        // the display scale, chosen when the window opens
    bool stateDirty = true;
    int publishedFocus = -2;  // the focus the published state names
    int lastFocus = -1;       // the control that had the focus last

    // A size the program states, on screen.
    int S(int v) const { return v * scale; }

    // window.cpp
    bool openWindow(const char* title, int w, int h) override;
    void setTitle(const std::string& title) override;
    void acceptDrops() override;
    void createStatusBar() override;
    void setStatusText(const std::string& text) override;
    void shutdown(int) override;

    // menu.cpp
    bool createMenuBar(const MenuEntry* entries, int count) override;
    void setMenuItemEnabled(int id, bool enabled) override;

    // controls.cpp
    void createControl(int id, const ControlModel& m) override;
    void showControl(int id, const ControlModel& m) override;
    void moveCursorToEnd(int id) override;
    int focusedControl() override;
    void focusControl(int id, bool byTab) override;
    void fitCheckBoxes();

    // canvas.cpp
    void presentCanvas(const CanvasImage& picture) override;

    // events.cpp
    void waitOnce() override;
    bool pumpWhileBusy() override;
    void wakeFromWorker() override;
    bool busy = false;             // in pumpWhileBusy: input is set aside
    bool escapeWhileBusy = false;  // Escape was pressed meanwhile

    // state.cpp
    void publishState();

    // dialogs.cpp
    std::string openFileDialog(const char* title, const std::string& defaultName, const char* patterns) override;
    std::string saveFileDialog(const char* title, const std::string& proposedPath, const char* patterns,
                               int* chosenPattern) override;
    std::string inputBox(const char* title, const char* prompt, const char* initialText) override;
    void messageBox(const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text) override;
};

extern FltkBackend* backend;

// Sees every event before any widget (events.cpp).
int DispatchHook(int event, Fl_Window* window);
// Whether a scroll bar's press holds the wait, and its end however the press
// ended: its own release, the release of any button elsewhere (FLTK sends the
// bar nothing more of the press then), the focus or the pointer taken away,
// or no button down any more (controls.cpp).
bool ScrollPressInProgress();
void EndScrollPress();
// A menu item's callback; its user data is the item's id (menu.cpp).
void OnMenuItem(Fl_Widget*, void* data);

}  // namespace fltk_backend
