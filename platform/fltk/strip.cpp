// The strip: a column of coloured rows, each a block of the display scale
// high, with a frame round the marked rows; a left press or drag on it is
// reported with the row under the pointer.
#include <FL/Fl.H>
#include <cstdint>
#include <FL/fl_draw.H>

#include "platform/fltk/fltk_backend.h"

namespace fltk_backend {

namespace {

// The frame round the marked rows.
constexpr uint32_t kMarkColour = 0xff3030;

Fl_Color ColourOf(uint32_t rgb) {
    return fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8), static_cast<uchar>(rgb));
}

}  // namespace

void StripWidget::Show(const ControlModel& m) {
    colours_ = m.colours;
    markFrom_ = m.markFrom;
    markTo_ = m.markTo;
    redraw();
}

void StripWidget::draw() {
    fl_rectf(x(), y(), w(), h(), FL_BLACK);
    for (size_t r = 0; r < colours_.size(); ++r)
        fl_rectf(x(), y() + static_cast<int>(r) * scale_, w(), scale_, ColourOf(colours_[r]));
    if (markTo_ < markFrom_) return;
    fl_color(ColourOf(kMarkColour));
    const int top = y() + markFrom_ * scale_;
    const int bottom = y() + (markTo_ + 1) * scale_;
    fl_rectf(x(), top, w(), scale_);
    fl_rectf(x(), bottom - scale_, w(), scale_);
    fl_rectf(x(), top, scale_, bottom - top);
    fl_rectf(x() + w() - scale_, top, scale_, bottom - top);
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
