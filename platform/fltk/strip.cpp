// The strip: a column of coloured rows, each a block of the display scale
// high, with a frame round the marked rows; a left press or drag on it is
// reported with the row under the pointer.
#include <FL/Fl.H>
#include <cstdint>
#include <FL/fl_draw.H>

#include "platform/fltk/fltk_backend.h"

namespace fltk_backend {

namespace {

Fl_Color ColourOf(uint32_t rgb) {
    return fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8), static_cast<uchar>(rgb));
}

}  // namespace

void StripWidget::Show(const ControlModel& m) {
    model_ = m;
    redraw();
}

void StripWidget::draw() {
    for (const StripFill& f : StripPicture(model_, w(), h(), scale_))
        fl_rectf(x() + f.x, y() + f.y, f.w, f.h, ColourOf(f.rgb));
}

int StripWidget::handle(int event) {
    const int row = (Fl::event_y() - y()) / scale_;
    switch (event) {
        case FL_PUSH:
            if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
            TkUserStrip(id_, EventLeftDown, row);
            return 1;
        case FL_DRAG:
            if (!(Fl::event_state() & FL_BUTTON1)) return 1;
            TkUserStrip(id_, EventMouseMove, row);
            return 1;
        case FL_RELEASE:
            return 1;
        default:
            return Fl_Widget::handle(event);
    }
}

}  // namespace fltk_backend
