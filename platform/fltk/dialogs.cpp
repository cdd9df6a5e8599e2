#include "platform/fltk/dialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "platform/fltk/fltk_backend.h"
#include "platform/message_text.h"

using fltk_backend::backend;

namespace {

// "Name|*.ext|Name|*.*" as FLTK's chooser wants it: "Name (*.ext)\tName (*)".
std::string ChooserFilter(const char* patterns) {
    std::string in = patterns ? patterns : "", out;
    size_t at = 0;
    while (at < in.size()) {
        size_t bar = in.find('|', at);
        if (bar == std::string::npos) break;
        size_t next = in.find('|', bar + 1);
        if (next == std::string::npos) next = in.size();
        std::string name = in.substr(at, bar - at), pattern = in.substr(bar + 1, next - bar - 1);
        if (pattern == "*.*") pattern = "*";  // every file, dot or not
        if (!out.empty()) out += '\t';
        // The chooser reads the pattern from the first "(" to the last ")" of
        // the entry, so a name that shows a pattern of its own ("Any(*.*)")
        // gets the one that is used in its place, or it would list nothing.
        const size_t open = name.find('(');
        if (open != std::string::npos && !name.empty() && name.back() == ')')
            out += name.substr(0, open) + "(" + pattern + ")";
        else
            out += name + " (" + pattern + ")";
        at = next + 1;
    }
    return out;
}

void Centre(Fl_Window* w) { w->position((Fl::w() - w->w()) / 2, (Fl::h() - w->h()) / 2); }

void RunModal(Fl_Window* w) {
    w->set_modal();
    Centre(w);
    w->show();
    while (w->shown()) Fl::wait();
}

// The dialogs are laid out at the main window's display scale: every size
// below is one at scale 1.
int S(int v) { return v * (backend ? backend->scale : 1); }

// The dialogs' font at the display scale, for the widgets of one dialog.
void ScaleFonts(Fl_Group* dialog) {
    for (int i = 0; i < dialog->children(); ++i) {
        Fl_Widget* w = dialog->child(i);
        w->labelsize(S(FL_NORMAL_SIZE));
        if (auto* input = dynamic_cast<Fl_Input*>(w)) input->textsize(S(FL_NORMAL_SIZE));
    }
}

// Width of a text in the dialogs' font, for laying them out (at scale 1).
int TextWidthOf(const std::string& text) {
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int w = 0, h = 0;
    fl_measure(text.c_str(), w, h, 0);
    return w;
}

// A message's text laid out to keep its box on the screen, and the room it
// takes in the dialogs' font.
struct MessageText {
    std::string text;
    int w = 0, h = 0;
};

MessageText LayOutMessage(const std::string& text) {
    fl_font(FL_HELVETICA, 14);
    const int k = S(1), maxWidth = std::min(560, Fl::w() / k * 3 / 4);
    const int maxLines = std::max(1, std::min(20, (Fl::h() / k - 150) / fl_height()));
    MessageText m;
    m.text = FitMessageText(text, maxWidth, maxLines,
                            [](const std::string& s) { return static_cast<int>(fl_width(s.c_str())); });
    fl_measure(m.text.c_str(), m.w, m.h, 0);  // 0: an '@' is a character, not a symbol
    return m;
}

// The text of a message, drawn as it is (an '@' is no symbol): one line
// centred, several from the left.
class MessageLabel : public Fl_Widget {
public:
    MessageLabel(int x, int y, int w, int h, const std::string& text) : Fl_Widget(x, y, w, h), text_(text) {}
    void draw() override {
        fl_font(FL_HELVETICA, S(14));
        fl_color(FL_FOREGROUND_COLOR);
        const Fl_Align align = text_.find('\n') == std::string::npos ? FL_ALIGN_CENTER : FL_ALIGN_LEFT;
        fl_draw(text_.c_str(), x(), y(), w(), h(), align | FL_ALIGN_INSIDE, nullptr, 0);
    }

private:
    std::string text_;
};

struct Answer {
    Fl_Window* window;
    int value;
};

void Answered(Fl_Widget* w, void* value) {
    Answer* a = static_cast<Answer*>(w->window()->user_data());
    a->value = static_cast<int>(reinterpret_cast<intptr_t>(value));
    a->window->hide();
}

void Closed(Fl_Widget* w, void*) {
    Answer* a = static_cast<Answer*>(w->user_data());
    a->value = 0;
    a->window->hide();
}

// Every widget inside the group, nested groups and their widgets included.
void CollectWidgets(Fl_Group* group, std::vector<Fl_Widget*>& out) {
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* w = group->child(i);
        out.push_back(w);
        if (Fl_Group* inner = w->as_group()) CollectWidgets(inner, out);
    }
}

// FLTK's file chooser, laid out at scale 1 by FLTK, brought to the display
// scale as the program's own dialogs are: its window and every widget k
// times their place and size, their texts k times their size.
void ScaleChooser(Fl_File_Chooser& chooser) {
    const int k = S(1);
    if (k == 1) return;
    Fl_Window* window = chooser.newButton->window();  // the chooser's window is reached through a widget of it
    std::vector<Fl_Widget*> widgets;
    CollectWidgets(window, widgets);
    struct Place {
        int x, y, w, h;
    };
    std::vector<Place> places;
    for (Fl_Widget* w : widgets) places.push_back({w->x(), w->y(), w->w(), w->h()});
    window->size(window->w() * k, window->h() * k);
    window->size_range(window->w() / 2, window->h() / 2);
    // After the window's own resizing, each widget goes where k times its
    // place at scale 1 is; a group is moved alone, its widgets by their own rows.
    for (size_t i = 0; i < widgets.size(); ++i) {
        const Place& p = places[i];
        widgets[i]->Fl_Widget::resize(p.x * k, p.y * k, p.w * k, p.h * k);
        widgets[i]->labelsize(widgets[i]->labelsize() * k);
        if (auto* input = dynamic_cast<Fl_Input_*>(widgets[i])) input->textsize(input->textsize() * k);
        if (auto* menu = dynamic_cast<Fl_Menu_*>(widgets[i])) menu->textsize(menu->textsize() * k);
    }
    window->init_sizes();  // a resize by the user scales from here
    chooser.textsize(static_cast<Fl_Fontsize>(FL_NORMAL_SIZE * k));
}

}  // namespace

std::string RunFileChooser(const char* title, const std::string& start, const char* patterns, int* chosenPattern) {
    std::string path = start;
    if (path.empty() || path[0] != kPathSeparator) path = CurrentDirectory() + kPathSeparator + path;
    // The chooser keeps paths in buffers of FL_PATH_MAX bytes and would cut a
    // longer one anywhere: it opens in the nearest folder that fits, with
    // room for the proposed name.
    if (path.size() >= FL_PATH_MAX - 1) {
        const size_t cut = path.rfind(kPathSeparator);
        std::string name = path.substr(cut + 1);
        if (name.size() > FL_PATH_MAX / 4) name.clear();
        const std::string folder = DialogStartFolder(path.substr(0, cut), FL_PATH_MAX - 2 - name.size());
        path = folder + (folder.empty() || folder.back() == kPathSeparator ? "" : "/") + name;
    }
    const std::string filter = ChooserFilter(patterns);
    Fl_File_Chooser chooser(path.c_str(), filter.c_str(), Fl_File_Chooser::CREATE, title);
    chooser.preview(0);
    chooser.filter_value(0);
    chooser.value(path.c_str());
    ScaleChooser(chooser);
    chooser.show();
    while (chooser.shown()) Fl::wait();
    *chosenPattern = chooser.filter_value();
    const char* answer = chooser.count() > 0 ? chooser.value() : nullptr;
    return answer ? std::string(answer) : std::string();
}

std::string RunInputBox(const char* title, const char* prompt, const char* initialText) {
    const int w = std::max(300, TextWidthOf(prompt) + 30);
    Fl_Window win(S(w), S(105));
    win.copy_label(title);
    Answer answer{&win, 0};
    win.user_data(&answer);
    win.callback(Closed, &answer);
    Fl_Box label(S(10), S(8), S(w - 20), S(20), prompt);
    label.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    Fl_Input input(S(10), S(32), S(w - 20), S(25));
    input.value(initialText);
    input.position(input.size(), 0);  // all selected: typing replaces it
    Fl_Return_Button ok(S(w - 180), S(68), S(80), S(25), "OK");
    ok.callback(Answered, reinterpret_cast<void*>(1));
    Fl_Button cancel(S(w - 90), S(68), S(80), S(25), "Cancel");
    cancel.callback(Answered, reinterpret_cast<void*>(0));
    win.end();
    ScaleFonts(&win);
    RunModal(&win);
    return answer.value == 1 ? std::string(input.value()) : std::string();
}

// A message with its buttons: "OK", or "Yes" and "No" for a question. The
// answer is 1 for OK or Yes; No, Escape and the close box answer 0.
int RunMessageWindow(const std::string& title, const std::string& text, bool question) {
    const MessageText m = LayOutMessage(text);
    const int w = std::max(question ? 260 : 240, m.w + 40), h = std::max(35, m.h) + 55;
    Fl_Window win(S(w), S(h));
    win.copy_label(title.c_str());
    Answer answer{&win, 0};
    win.user_data(&answer);
    win.callback(Closed, &answer);
    new MessageLabel(S(20), S(10), S(w - 40), S(h - 55), m.text);
    if (question) {
        (new Fl_Button(S(w / 2 - 90), S(h - 35), S(80), S(25), "Yes"))->callback(Answered, reinterpret_cast<void*>(1));
        (new Fl_Button(S(w / 2 + 10), S(h - 35), S(80), S(25), "No"))->callback(Answered, reinterpret_cast<void*>(0));
    } else {
        (new Fl_Return_Button(S((w - 80) / 2), S(h - 35), S(80), S(25), "OK"))
            ->callback(Answered, reinterpret_cast<void*>(1));
    }
    win.end();  // the window deletes its widgets
    ScaleFonts(&win);
    RunModal(&win);
    return answer.value;
}

void RunMessageBox(const std::string& title, const std::string& text) { RunMessageWindow(title, text, false); }

bool RunYesNo(const std::string& title, const std::string& text) { return RunMessageWindow(title, text, true) == 1; }

// --- The back end's dialogs ---------------------------------------------------

namespace fltk_backend {

std::string FltkBackend::openFileDialog(const char* title, const std::string& defaultName, const char* patterns) {
    int chosen = 0;
    return RunFileChooser(title, defaultName, patterns, &chosen);
}

std::string FltkBackend::saveFileDialog(const char* title, const std::string& proposedPath, const char* patterns,
                                         int* chosenPattern) {
    return RunFileChooser(title, proposedPath, patterns, chosenPattern);
}

std::string FltkBackend::inputBox(const char* title, const char* prompt, const char* initialText) {
    return RunInputBox(title, prompt, initialText);
}

void FltkBackend::messageBox(const std::string& title, const std::string& text) { RunMessageBox(title, text); }

bool FltkBackend::askYesNo(const std::string& title, const std::string& text) { return RunYesNo(title, text); }

}  // namespace fltk_backend
