// The canvas: the layer's picture put on screen in one piece, and the mouse
// over it reported in the picture's own coordinates.
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "platform/fltk/fltk_backend.h"

namespace fltk_backend {

namespace {

int Buttons() {
    const int s = Fl::event_state();
    return ((s & FL_BUTTON1) ? ButtonLeft : 0) | ((s & FL_BUTTON3) ? ButtonRight : 0) |
           ((s & FL_BUTTON2) ? ButtonMiddle : 0);
}

}  // namespace

void CanvasWidget::draw() {
    if (picture)
        fl_draw_image(picture->pixels, x(), y(), CanvasImage::kWidth, CanvasImage::kHeight, 3,
                      CanvasImage::kStride);
    else
        fl_rectf(x(), y(), w(), h(), FL_BLACK);
}

int CanvasWidget::handle(int event) {
    const int ex = Fl::event_x() - x(), ey = Fl::event_y() - y();
    switch (event) {
        case FL_ENTER:
        case FL_LEAVE:
            return 1;  // asked for, so that FL_MOVE comes
        case FL_PUSH:
            if (Fl::event_button() == FL_LEFT_MOUSE) TkUserCanvas(EventLeftDown, ex, ey, Buttons());
            return 1;  // hold the mouse for drags and the right button's release
        case FL_DRAG:
        case FL_MOVE:
            TkUserCanvas(EventMouseMove, ex, ey, Buttons());
            return 1;
        case FL_RELEASE:
            if (Fl::event_button() == FL_LEFT_MOUSE)
                TkUserCanvas(EventLeftUp, ex, ey, Buttons());
            else if (Fl::event_button() == FL_RIGHT_MOUSE && Fl::event_inside(this))
                TkUserCanvas(EventRightClick, ex, ey, Buttons());
            return 1;
        default:
            return 0;
    }
}

void FltkBackend::presentCanvas(const CanvasImage& picture) {
    if (!canvas) return;
    canvas->picture = &picture;
    canvas->redraw();
}

}  // namespace fltk_backend
