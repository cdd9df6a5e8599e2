// The main window: its title, icons, status bar, close box and dropped files.
#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/x.H>

#include <cerrno>  // program_invocation_short_name
#include <cstdlib>

#include "app_icon.h"  // made at build time by tools/make_icon.py
#include "platform/display_scale.h"
#include "platform/drop_text.h"
#include "platform/fltk/fltk_backend.h"

namespace fltk_backend {

FltkBackend* backend = nullptr;

namespace {

// The application icon for every window the program opens (_NET_WM_ICON).
void SetWindowIcons() {
    static bool done = false;
    if (done) return;
    done = true;
    const Fl_RGB_Image* images[kAppIconCount];
    for (int i = 0; i < kAppIconCount; ++i)
        images[i] = new Fl_RGB_Image(kAppIcons[i].rgba, kAppIcons[i].size, kAppIcons[i].size, 4);
    Fl_Window::default_icons(images, kAppIconCount);  // copies them
    for (const Fl_RGB_Image* image : images) delete image;
}

// The display scale for a window of the inner size (at scale 1): the
// VEXELOR_SCALE variable where it holds a whole number, otherwise the
// desktop's Xft.dpi resource (none: 96 dpi), then lowered while the window
// would not fit the screen's work area.
int ChooseScale(int innerWidth, int innerHeight) {
    int k = ParseScale(std::getenv("VEXELOR_SCALE"));
    if (k == 0) {
        const char* dpi = XGetDefault(fl_display, "Xft", "dpi");
        k = ScaleForDpi(dpi ? std::strtod(dpi, nullptr) : 96.0);
    }
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h);
    return ScaleThatFits(k, innerWidth, innerHeight, w, h);
}

void OnCloseBox(Fl_Widget*, void*) {
    // Escape is no way to close the viewer; the close box and the window
    // manager's close command are.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    TkUserClosed();
}

}  // namespace

int MainWindow::handle(int event) {
    switch (event) {
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_LEAVE:
            if (!acceptsDrops) break;
            Fl::belowmouse(this);
            return 1;
        case FL_DND_RELEASE:
            if (!acceptsDrops) break;
            dropPending_ = true;
            return 1;
        case FL_PASTE:
            if (!dropPending_) break;
            dropPending_ = false;
            TkUserDropped(DecodeDroppedPaths(Fl::event_text() ? Fl::event_text() : ""));
            return 1;
        default:
            break;
    }
    return Fl_Window::handle(event);
}

bool FltkBackend::openWindow(const char* title, int w, int h) {
    Fl::visual(FL_RGB);
    if (!fl_display) fl_open_display();
    if (!fl_display) return false;
    innerHeight = h;
    scale = ChooseScale(w, h);
    w = S(w);
    h = S(h);
    SetWindowIcons();
    window = new MainWindow(w, h, nullptr);
    window->copy_label(title);
    // The program's own name ("vexelor", "vexelor-jpeg"): desktops match
    // the window to its desktop entry's StartupWMClass by it.
    window->xclass(program_invocation_short_name);
    window->size_range(w, h, w, h);
    window->position((Fl::w() - w) / 2, (Fl::h() - h) / 2);
    window->callback(OnCloseBox);
    window->end();
    Fl::event_dispatch(DispatchHook);
    Fl::lock();  // arms Fl::awake, by which a background thread wakes the wait
    window->show();
    return window->shown();
}

void FltkBackend::setTitle(const std::string& title) { window->copy_label(title.c_str()); }

void FltkBackend::acceptDrops() { window->acceptsDrops = true; }

void FltkBackend::createStatusBar() {
    window->begin();
    statusBar = new Fl_Box(0, S(innerHeight - kStatusHeight), window->w(), S(kStatusHeight));
    window->end();
    statusBar->box(FL_THIN_DOWN_BOX);
    statusBar->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    statusBar->labelsize(S(13));
}

void FltkBackend::setStatusText(const std::string& text) {
    statusBar->copy_label((" " + text).c_str());
    stateDirty = true;
}

void FltkBackend::shutdown(int) {
    while (Fl_Window* w = Fl::first_window()) w->hide();
    Fl::flush();
}

}  // namespace fltk_backend

void InstallPlatformBackend() {
    fltk_backend::backend = new fltk_backend::FltkBackend;
    TkSetBackend(fltk_backend::backend);
}
