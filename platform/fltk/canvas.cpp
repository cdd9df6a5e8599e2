// The canvas: the layer's picture put on screen in one piece, and the mouse
// over it reported in the picture's own coordinates.
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/extensions/Xrender.h>

#include "platform/display_scale.h"
#include "platform/fltk/fltk_backend.h"

namespace fltk_backend {

namespace {

int Buttons() {
    const int s = Fl::event_state();
    return ((s & FL_BUTTON1) ? ButtonLeft : 0) | ((s & FL_BUTTON3) ? ButtonRight : 0) |
           ((s & FL_BUTTON2) ? ButtonMiddle : 0);
}

}  // namespace

// In one piece: the picture as it is at scale 1; otherwise k times larger,
// each pixel a k x k block.
void CanvasWidget::draw() {
    if (!picture) {
        fl_rectf(x(), y(), w(), h(), FL_BLACK);
        return;
    }
    if (scale == 1) {
        fl_draw_image(picture->pixels, x(), y(), CanvasImage::kWidth, CanvasImage::kHeight, 3, CanvasImage::kStride);
        return;
    }
    if (drawScaledByServer()) return;
    scaled_.resize(static_cast<size_t>(CanvasImage::kStride) * CanvasImage::kHeight * scale * scale);
    ScaleCanvas(*picture, scale, scaled_.data());
    fl_draw_image(scaled_.data(), x(), y(), w(), h(), 3, CanvasImage::kStride * scale);
}

// The picture goes to the X server at its own size, into a pixmap, and is
// made k times larger there (nearest neighbour, in one composite onto the
// window): a quarter of the bytes of the larger picture travel at k = 2.
// False where the server has no render extension.
bool CanvasWidget::drawScaledByServer() {
    static const bool hasRender = [] {
        int events, errors;
        return XRenderQueryExtension(fl_display, &events, &errors) != 0;
    }();
    XRenderPictFormat* format = hasRender ? XRenderFindVisualFormat(fl_display, fl_visual->visual) : nullptr;
    if (!format) return false;
    if (!pixmap_) {
        pixmap_ = fl_create_offscreen(CanvasImage::kWidth, CanvasImage::kHeight);
        source_ = XRenderCreatePicture(fl_display, pixmap_, format, 0, nullptr);
        const XFixed one = XDoubleToFixed(1), part = XDoubleToFixed(1.0 / scale);
        XTransform shrink = {{{part, 0, 0}, {0, part, 0}, {0, 0, one}}};  // from the window to the picture
        XRenderSetPictureTransform(fl_display, source_, &shrink);
        XRenderSetPictureFilter(fl_display, source_, FilterNearest, nullptr, 0);
    }
    fl_begin_offscreen(pixmap_);
    fl_draw_image(picture->pixels, 0, 0, CanvasImage::kWidth, CanvasImage::kHeight, 3, CanvasImage::kStride);
    fl_end_offscreen();
    const Picture target = XRenderCreatePicture(fl_display, fl_window, format, 0, nullptr);
    XRenderComposite(fl_display, PictOpSrc, source_, None, target, 0, 0, 0, 0, x(), y(), w(), h());
    XRenderFreePicture(fl_display, target);
    return true;
}

int CanvasWidget::handle(int event) {
    const int ex = Unscale(Fl::event_x() - x(), scale), ey = Unscale(Fl::event_y() - y(), scale);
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
