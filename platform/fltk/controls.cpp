// The controls: scroll bars, check boxes, labels, spin boxes, digits fields
// and buttons.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Repeat_Button.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>

#include <cstdint>
#include <string>

#include "platform/fltk/fltk_backend.h"

namespace fltk_backend {

// A scroll bar whose presses hold the wait until the press is over, as a
// native scroll bar's own tracking loop does. The press is over whichever way
// it ends (see EndScrollPress): its release on the bar is only one of them.
class ScrollWidget : public Fl_Scrollbar {
public:
    ScrollWidget(int id, int x, int y, int w, int h) : Fl_Scrollbar(x, y, w, h), id_(id) {}
    ~ScrollWidget() override {
        if (pressed_ == this) pressed_ = nullptr;
    }
    int page = 0;

    static ScrollWidget* Pressed() { return pressed_; }

    // The layer's position after the widget moved to its value: as it is
    // where the range is shown unscaled or the thumb is dragged; one step
    // of the layer's own for an arrow or track click on a scaled range, so
    // that an arrow moves by exactly one and the track by exactly the page.
    int64_t LayerPosition(const ControlModel& m) const {
        const int native = static_cast<int>(value());
        if (TkNativeScroll(m).exact || pressed_ != this || part_ == kThumb) return TkScrollFromNative(m, native);
        const int64_t step = part_ == kTrack ? m.page : 1;
        return native < before_ ? m.position - step : native > before_ ? m.position + step : m.position;
    }
    // Where the widget stands now: the next step of a held click is told from it.
    void Settled() { before_ = static_cast<int>(value()); }

    // Ends the press in progress as its release would: the bar's repeat
    // stops, a thumb drag reports its end, the wait goes free.
    static void EndPress() {
        ScrollWidget* bar = pressed_;
        if (!bar) return;
        pressed_ = nullptr;
        if (Fl::pushed() == bar) Fl::pushed(nullptr);  // the rest of the press goes nowhere
        bar->Fl_Scrollbar::handle(FL_RELEASE);
        TkHoldWait(false);
        if (bar->thumb_) TkUserEndedDrag(bar->id_);
        bar->thumb_ = false;
    }

    int handle(int event) override {
        switch (event) {
            case FL_PUSH: {
                if (pressed_) return 1;  // another button during the press: the press goes on
                const int part = PartUnderMouse();
                if (part == kTrack && page == 0) return 1;  // a track click moves by the page: nothing
                thumb_ = part == kThumb;
                part_ = part;
                before_ = static_cast<int>(value());
                pressed_ = this;
                TkHoldWait(true);
                return Fl_Scrollbar::handle(event);
            }
            case FL_RELEASE:
                if (pressed_ != this) return Fl_Scrollbar::handle(event);
                EndPress();
                return 1;
            case FL_KEYBOARD:
            case FL_SHORTCUT:
                return 0;  // the viewer polls the arrow keys itself
            default:
                return Fl_Scrollbar::handle(event);
        }
    }

private:
    enum { kArrow, kTrack, kThumb };

    // Where a press lands, worked out as Fl_Scrollbar does.
    int PartUnderMouse() {
        int X = x(), Y = y(), W = w(), H = h();
        if (horizontal()) {
            if (W >= 3 * H) { X += H; W -= 2 * H; }
        } else {
            if (H >= 3 * W) { Y += W; H -= 2 * W; }
        }
        const int rel = horizontal() ? Fl::event_x() - X : Fl::event_y() - Y;
        const int ww = horizontal() ? W : H;
        if (rel < 0 || rel >= ww) return kArrow;
        int S = static_cast<int>(slider_size() * ww + .5);
        const int T = (horizontal() ? H : W) / 2 + 1;
        if (S < T) S = T;
        const double span = maximum() - minimum();
        const double val = span ? (value() - minimum()) / span : 0.5;
        int sx = val >= 1.0 ? ww - S : val <= 0.0 ? 0 : static_cast<int>(val * (ww - S) + .5);
        if (rel < sx || rel >= sx + S) return kTrack;
        return kThumb;
    }

    static ScrollWidget* pressed_;
    int id_;
    bool thumb_ = false;
    int part_ = kArrow;
    int before_ = 0;  // the widget's value before the step being reported
};

ScrollWidget* ScrollWidget::pressed_ = nullptr;

bool ScrollPressInProgress() { return ScrollWidget::Pressed() != nullptr; }
void EndScrollPress() { ScrollWidget::EndPress(); }

namespace {

// The text part of a spin box: Up and Down step the box.
class SpinInput : public Fl_Input {
public:
    SpinInput(int id, int x, int y, int w, int h) : Fl_Input(x, y, w, h), id_(id) {}
    int handle(int event) override {
        if (event == FL_KEYBOARD && (Fl::event_key() == FL_Up || Fl::event_key() == FL_Down)) {
            TkUserSteppedSpin(id_, Fl::event_key() == FL_Up ? 1 : -1);
            return 1;
        }
        return Fl_Input::handle(event);
    }

private:
    int id_;
};

// A one-line field that takes only decimal digits, typed or pasted.
class DigitsInput : public Fl_Input {
public:
    DigitsInput(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}
    int handle(int event) override {
        if (event == FL_KEYBOARD || event == FL_PASTE) {
            const char* t = Fl::event_text();
            const int n = Fl::event_length();
            bool text = n > 0 && t && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META));
            if (event == FL_PASTE || text) {
                std::string digits;
                for (int i = 0; i < n; ++i)
                    if (t[i] >= '0' && t[i] <= '9') digits += t[i];
                if (event == FL_KEYBOARD && digits.empty()) return 1;  // swallow the key
                if (digits.size() != static_cast<size_t>(n)) {
                    replace(position(), mark(), digits.c_str(), static_cast<int>(digits.size()));
                    do_callback();
                    return 1;
                }
            }
        }
        return Fl_Input::handle(event);
    }
};

void OnControl(Fl_Widget* w, void* data) {
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(data));
    backend->stateDirty = true;
    const ControlModel& m = TkModel(id);
    switch (m.kind) {
        case KindHScroll:
        case KindVScroll: {
            ScrollWidget* bar = static_cast<ScrollWidget*>(w);
            TkUserScrolled(id, bar->LayerPosition(m));
            bar->Settled();
            break;
        }
        case KindCheckBox:
            TkUserToggled(id, static_cast<Fl_Check_Button*>(w)->value() != 0);
            break;
        case KindSpinBox:
        case KindNumericSpinBox:
        case KindDigitsField:
            TkUserTyped(id, static_cast<Fl_Input*>(w)->value());
            break;
        case KindButton:
            TkUserPressedButton(id);
            break;
        default:
            break;
    }
}

void OnSpinArrow(Fl_Widget*, void* data) {
    const int code = static_cast<int>(reinterpret_cast<intptr_t>(data));
    TkUserSteppedSpin(code / 2, (code & 1) ? 1 : -1);
}

}  // namespace

void FltkBackend::createControl(int id, const ControlModel& m) {
    Control c;
    c.kind = m.kind;
    const int x = S(m.x), y = S(m.y + kMenuHeight), w = S(m.w), h = S(m.h);
    void* data = reinterpret_cast<void*>(static_cast<intptr_t>(id));
    window->begin();
    switch (m.kind) {
        case KindCanvas:
            canvas = new CanvasWidget(x, y, scale);  // the picture's size, whatever the layout says
            c.widget = canvas;
            break;
        case KindHScroll:
        case KindVScroll:
            c.scroll = new ScrollWidget(id, x, y, w, h);
            c.scroll->type(m.kind == KindHScroll ? FL_HORIZONTAL : FL_VERTICAL);
            c.scroll->linesize(1);
            c.scroll->clear_visible_focus();
            c.widget = c.scroll;
            break;
        case KindCheckBox:
            c.widget = new Fl_Check_Button(x, y, w, h);  // takes the focus: Tab goes through it
            c.widget->copy_label(m.text.c_str());
            c.widget->labelsize(S(12));
            break;
        case KindLabel:
            c.widget = new Fl_Box(x, y, w, h);
            c.widget->copy_label(m.text.c_str());
            c.widget->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
            c.widget->labelsize(S(12));
            break;
        case KindSpinBox:
        case KindNumericSpinBox: {
            const int bw = S(16);
            c.input = new SpinInput(id, x, y, w - bw, h);
            auto* up = new Fl_Repeat_Button(x + w - bw, y, bw, h / 2, "@8>");
            auto* down = new Fl_Repeat_Button(x + w - bw, y + h / 2, bw, h - h / 2, "@2>");
            up->labelsize(S(7));
            down->labelsize(S(7));
            up->clear_visible_focus();
            down->clear_visible_focus();
            // The arrow's user data is the box's id times two, plus one for up.
            up->callback(OnSpinArrow, reinterpret_cast<void*>(static_cast<intptr_t>(id * 2 + 1)));
            down->callback(OnSpinArrow, reinterpret_cast<void*>(static_cast<intptr_t>(id * 2)));
            c.widget = c.input;
            break;
        }
        case KindDigitsField:
            c.input = new DigitsInput(x, y, w, h);
            c.widget = c.input;
            break;
        case KindButton:
            c.widget = new Fl_Button(x, y, w, h);  // takes the focus: Tab goes through it
            c.widget->copy_label(m.text.c_str());
            c.widget->labelsize(S(FL_NORMAL_SIZE));
            break;
        case KindStrip:
            c.widget = new StripWidget(id, x, y, w, h, scale);
            break;
    }
    window->end();
    if (c.input) {
        c.input->textsize(S(12));
        c.input->when(FL_WHEN_CHANGED);
    }
    if (c.widget && m.kind != KindCanvas && m.kind != KindLabel && m.kind != KindStrip) c.widget->callback(OnControl, data);
    controls[id] = c;
    if (m.kind == KindCheckBox) fitCheckBoxes();
    showControl(id, m);
}

// All check boxes share the largest label size (which is also their box's
// size) at which every one's text fits beside its box, down to 9 pixels at
// scale 1: the texts are long for their 80 pixels, and smaller is no longer
// read at a glance.
void FltkBackend::fitCheckBoxes() {
    int size = S(12);
    for (; size > S(9); --size) {
        bool fits = true;
        for (const auto& [id, c] : controls) {
            if (c.kind != KindCheckBox || !c.widget->label()) continue;
            fl_font(c.widget->labelfont(), size);
            // The box and the gaps around it take the label size and 4 pixels.
            if (fl_width(c.widget->label()) > c.widget->w() - size - 4) {
                fits = false;
                break;
            }
        }
        if (fits) break;
    }
    for (const auto& [id, c] : controls)
        if (c.kind == KindCheckBox && c.widget->labelsize() != size) {
            c.widget->labelsize(size);
            c.widget->redraw();
        }
}

void FltkBackend::showControl(int id, const ControlModel& m) {
    auto it = controls.find(id);
    if (it == controls.end()) return;
    stateDirty = true;
    Control& c = it->second;
    switch (m.kind) {
        case KindHScroll:
        case KindVScroll: {
            const NativeScroll n = TkNativeScroll(m);
            const int window = n.page > 1 ? n.page : 1;
            const int total = n.maximum - n.minimum + 1;
            c.scroll->page = n.page;
            c.scroll->value(n.position, window, n.minimum, total > window ? total : window);
            c.scroll->Settled();
            break;
        }
        case KindCheckBox:
            static_cast<Fl_Check_Button*>(c.widget)->value(m.checked ? 1 : 0);
            break;
        case KindSpinBox:
        case KindNumericSpinBox:
        case KindDigitsField:
            if (m.text != c.input->value()) {
                const int at = c.input->position();
                c.input->value(m.text.c_str());
                c.input->position(at < c.input->size() ? at : c.input->size());
            }
            break;
        case KindLabel:
        case KindButton:
            c.widget->copy_label(m.text.c_str());
            break;
        case KindStrip:
            static_cast<StripWidget*>(c.widget)->Show(m);
            break;
        case KindCanvas:
            break;
    }
}

// FLTK drops the focus of every widget while the window is without the
// keyboard (a menu or a dialog has it): then the control that had it last
// is the one that gets it back.
int FltkBackend::focusedControl() {
    const Fl_Widget* focus = Fl::focus();
    if (!focus) return lastFocus;
    lastFocus = -1;
    for (const auto& [id, c] : controls)
        if (c.widget == focus) lastFocus = id;
    return lastFocus;
}

void FltkBackend::focusControl(int id, bool byTab) {
    auto it = controls.find(id);
    if (it == controls.end() || !it->second.widget) return;
    Control& c = it->second;
    c.widget->take_focus();
    if (byTab && c.input) c.input->position(c.input->size(), 0);  // all selected: typing replaces it
    stateDirty = true;
}

void FltkBackend::moveCursorToEnd(int id) {
    auto it = controls.find(id);
    if (it != controls.end() && it->second.input) it->second.input->position(it->second.input->size());
}

}  // namespace fltk_backend
