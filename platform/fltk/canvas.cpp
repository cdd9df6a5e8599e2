// The canvas: the layer's picture put on screen in one piece, and the mouse
// over it reported in the picture's own coordinates.
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

#include "platform/display_scale.h"
#include "platform/fltk/fltk_backend.h"

namespace fltk_backend {

namespace {

int Buttons() {
    const int s = Fl::event_state();
    return ((s & FL_BUTTON1) ? ButtonLeft : 0) | ((s & FL_BUTTON3) ? ButtonRight : 0) |
           ((s & FL_BUTTON2) ? ButtonMiddle : 0);
}

bool attachFailed = false;

int NoteAttachFailure(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

}  // namespace

// The picture at the display scale in memory the X server reads directly: no
// copy through the connection. Made in bands of rows, each band handed to the
// server as soon as it is made, so that the server copies one band to the
// screen while the next is being made.
class SharedCanvasImage {
public:
    // Null where the server shares no memory with us (a display on another
    // machine) or its pixels are not 32-bit 0x00RRGGBB in our byte order.
    static std::unique_ptr<SharedCanvasImage> Make(int k) {
        int major, minor;
        Bool pixmaps;
        if (!XShmQueryVersion(fl_display, &major, &minor, &pixmaps)) return nullptr;
        const Visual* v = fl_visual->visual;
        if (v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF) return nullptr;
        std::unique_ptr<SharedCanvasImage> s(new SharedCanvasImage);
        s->image_ = XShmCreateImage(fl_display, fl_visual->visual, fl_visual->depth, ZPixmap, nullptr, &s->info_,
                                    CanvasImage::kWidth * k, CanvasImage::kHeight * k);
        const uint32_t one = 1;
        const int ourOrder = *reinterpret_cast<const uint8_t*>(&one) == 1 ? LSBFirst : MSBFirst;
        if (!s->image_ || s->image_->bits_per_pixel != 32 || s->image_->byte_order != ourOrder) return nullptr;
        s->info_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(s->image_->bytes_per_line) * s->image_->height,
                                IPC_CREAT | 0600);
        if (s->info_.shmid < 0) return nullptr;
        void* at = shmat(s->info_.shmid, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(s->info_.shmid, IPC_RMID, nullptr);
            return nullptr;
        }
        s->info_.shmaddr = s->image_->data = static_cast<char*>(at);
        s->info_.readOnly = True;
        // The server says whether it can reach the memory only as an error.
        XSync(fl_display, False);
        attachFailed = false;
        XErrorHandler before = XSetErrorHandler(NoteAttachFailure);
        const bool sent = XShmAttach(fl_display, &s->info_);
        XSync(fl_display, False);
        XSetErrorHandler(before);
        shmctl(s->info_.shmid, IPC_RMID, nullptr);  // gone once both sides let go of it
        s->attached_ = sent && !attachFailed;
        if (!s->attached_) return nullptr;
        s->scale_ = k;
        return s;
    }

    ~SharedCanvasImage() {
        if (attached_ && fl_display) {
            XShmDetach(fl_display, &info_);
            XSync(fl_display, False);
        }
        if (info_.shmaddr) shmdt(info_.shmaddr);
        if (image_) {
            image_->data = nullptr;  // not ours to free
            XDestroyImage(image_);
        }
    }

    // Puts the picture on the drawable with its corner at (x, y), through the
    // graphics context's clipping; returns once the server has read it all,
    // so that the memory may be written again.
    void put(const CanvasImage& picture, Drawable to, GC gc, int x, int y) {
        const int k = scale_;
        auto* data = reinterpret_cast<uint8_t*>(image_->data);
        const size_t stride = static_cast<size_t>(image_->bytes_per_line);
        for (int first = 0; first < CanvasImage::kHeight; first += kBandRows) {
            const int end = std::min(first + kBandRows, CanvasImage::kHeight);
            CanvasRowsToXrgb(picture, k, first, end, data + stride * k * first, stride);
            XShmPutImage(fl_display, to, gc, image_, 0, first * k, x, y + first * k, CanvasImage::kWidth * k,
                         (end - first) * k, False);
            XFlush(fl_display);
        }
        XSync(fl_display, False);
    }

private:
    static constexpr int kBandRows = 32;  // 16 bands: small enough to keep both sides busy
    SharedCanvasImage() = default;
    XShmSegmentInfo info_ = {};
    XImage* image_ = nullptr;
    bool attached_ = false;
    int scale_ = 1;
};

CanvasWidget::CanvasWidget(int x, int y, int scale)
    : Fl_Widget(x, y, CanvasImage::kWidth * scale, CanvasImage::kHeight * scale), scale(scale) {}

CanvasWidget::~CanvasWidget() = default;

// In one piece, each pixel a k x k block: through shared memory where the
// server offers it; else the picture goes through the connection at its own
// size and, above scale 1, is made larger by the server, or failing that here.
void CanvasWidget::draw() {
    if (!picture) {
        fl_rectf(x(), y(), w(), h(), FL_BLACK);
        return;
    }
    if (drawShared()) return;
    if (scale == 1) {
        fl_draw_image(picture->pixels, x(), y(), CanvasImage::kWidth, CanvasImage::kHeight, 3, CanvasImage::kStride);
        return;
    }
    if (drawScaledByServer()) return;
    scaled_.resize(static_cast<size_t>(CanvasImage::kStride) * CanvasImage::kHeight * scale * scale);
    ScaleCanvas(*picture, scale, scaled_.data());
    fl_draw_image(scaled_.data(), x(), y(), w(), h(), 3, CanvasImage::kStride * scale);
}

bool CanvasWidget::drawShared() {
    if (!sharedTried_) {
        sharedTried_ = true;
        shared_ = SharedCanvasImage::Make(scale);
    }
    if (!shared_) return false;
    shared_->put(*picture, fl_window, fl_gc, x(), y());
    return true;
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
