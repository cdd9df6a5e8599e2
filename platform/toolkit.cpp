/*
 * Keeps a model of every control, the menu items' enabled states, the title, the status text,
 * arrow keys and a message queue in one Layer that lives for the whole process. Setters change the
 * model and ask the backend to show it. The backend reports user actions through the TkUser
 * functions, which update the model, run bound procedures and queue messages. TkWait pumps the
 * backend until a message is queued and not held, then makes it current for the TkMessageId and
 * TkEvent accessors. Most calls use the backend without checking it, so TkSetBackend must come
 * first.
 */
#include "platform/toolkit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "platform/backend.h"

namespace {

// One queued report, whose kind decides which fields matter: id and type for controls and menus,
// x, y and buttons for the canvas, y and buttons for the strip, and paths for drops.
struct Message {
    MessageKind kind = MessageOther;
    int id = 0;
    ControlEvent type = EventChanged;
    int x = 0, y = 0, buttons = 0;
    std::string paths;
};

// All of the layer's state: held stops TkWait from handing out messages, and down and pressedSince
// track the four arrow keys for TkArrowKey.
struct Layer {
    Backend* backend = nullptr;
    std::map<int, ControlModel> controls;
    std::map<int, bool> menuEnabled;
    std::string menuOrder;  // TkMenuStateLines
    std::deque<Message> queue;
    Message current;
    bool held = false;
    std::string title;
    std::string status;
    bool pressedSince[4] = {};
    bool down[4] = {};
    CanvasImage canvas{};
};

Layer& L() {
    static Layer* layer = new Layer;  // lives to exit; the canvas is large
    return *layer;
}

// An unknown id gets one shared blank model, reset on every miss, so writes through it are lost at
// the next miss and never create a control.
ControlModel& Model(int id) {
    static ControlModel none;
    auto it = L().controls.find(id);
    if (it == L().controls.end()) {
        none = ControlModel{};
        return none;
    }
    return it->second;
}

// The highest position the thumb may take: the maximum less the rows that the page shows beyond
// the first. With minimum 0, maximum 99 and page 10 it is 90; a page of 0 or 1 leaves it at 99.
int64_t ScrollUpper(const ControlModel& m) { return m.maximum - std::max<int64_t>(m.page - 1, 0); }

// Clamps to the upper bound first and the minimum second, so when the page covers everything and
// the upper bound falls below the minimum, the minimum wins.
void ClampScroll(ControlModel& m) {
    m.position = std::min(m.position, ScrollUpper(m));
    m.position = std::max(m.position, m.minimum);
}

bool IsSpin(const ControlModel& m) { return m.kind == KindSpinBox || m.kind == KindNumericSpinBox; }

// Applies a new spin value within the range; a numeric box shows it as text.
void PutSpinValue(ControlModel& m, int64_t value) {
    // If the minimum were above the maximum the maximum would win; the spin setters keep minimum
    // no greater than maximum.
    value = std::max(value, m.minimum);
    value = std::min(value, m.maximum);
    m.value = static_cast<int>(value);
    if (m.kind == KindNumericSpinBox) m.text = std::to_string(m.value);
}

// Does nothing when the model is not marked as existing or no backend is set.
void Show(int id) {
    ControlModel& m = Model(id);
    if (m.exists && L().backend) L().backend->showControl(id, m);
}

void Queue(Message msg) { L().queue.push_back(std::move(msg)); }

void QueueControl(int id, ControlEvent type) {
    Message msg;
    msg.kind = MessageControl;
    msg.id = id;
    msg.type = type;
    Queue(msg);
}

// A user action on a control: run its bound procedure at once, then queue it.
void Raise(int id, ControlEvent type) {
    // The procedure runs before the message is queued, so it already sees the model as the caller
    // changed it.
    ControlModel& m = Model(id);
    if (m.bound) m.bound();
    QueueControl(id, type);
}

// The map is ordered by id, so this is the lowest-numbered canvas; -1 when none exists, and canvas
// messages then carry -1.
int CanvasId() {
    for (auto& [id, m] : L().controls)
        if (m.kind == KindCanvas) return id;
    return -1;
}

}  // namespace

// --- Layer management -------------------------------------------------------------

void TkSetBackend(Backend* backend) { L().backend = backend; }

// Clears all state except the backend, which is saved and put back, and the canvas, which keeps
// its last picture.
void TkReset() {
    Backend* b = L().backend;
    Layer& l = L();
    l.controls.clear();
    l.menuEnabled.clear();
    l.menuOrder.clear();
    l.queue.clear();
    l.current = Message{};
    l.held = false;
    l.title.clear();
    l.status.clear();
    std::fill(std::begin(l.pressedSince), std::end(l.pressedSince), false);
    std::fill(std::begin(l.down), std::end(l.down), false);
    l.backend = b;
}

const ControlModel& TkModel(int id) { return Model(id); }

// Builds one name=value line for each facet that fits the control's kind, keyed by its id. The
// control line appears only for named controls and the text line only when shownText is given. A
// horizontal scroll bar with id 3 at 5 in 0..99 with page 10 adds scroll:3=5,0,99,10.
std::string TkControlStateLines(int id, const char* shownText) {
    const ControlModel& m = Model(id);
    const std::string key = std::to_string(id);
    std::string s;
    if (!m.name.empty())
        s += "control:" + m.name + "=" + key + "," + std::to_string(m.x) + "," + std::to_string(m.y) + "," +
             std::to_string(m.w) + "," + std::to_string(m.h) + "\n";
    if (shownText) s += "text:" + key + "=" + shownText + "\n";
    if (m.kind == KindHScroll || m.kind == KindVScroll)
        s += "scroll:" + key + "=" + std::to_string(m.position) + "," + std::to_string(m.minimum) + "," +
             std::to_string(m.maximum) + "," + std::to_string(m.page) + "\n";
    if (m.kind == KindStrip) s += "strip:" + key + "=" + std::to_string(m.markFrom) + "," + std::to_string(m.markTo) + "\n";
    if (m.kind == KindCheckBox) s += "check:" + key + "=" + (m.checked ? "1" : "0") + "\n";
    if (m.kind == KindSpinBox || m.kind == KindNumericSpinBox)
        s += "spin:" + key + "=" + std::to_string(m.value) + "," + std::to_string(m.minimum) + "," +
             std::to_string(m.maximum) + "\n";
    return s;
}

// --- Main window ----------------------------------------------------------------

bool TkOpenMainWindow(const char* title, int w, int h) {
    // The title is stored even when there is no backend or the window fails to open, so a later
    // TkSetTitle with the same title does nothing.
    L().title = title;
    return L().backend && L().backend->openWindow(title, w, h);
}

void TkSetTitle(const std::string& title) {
    if (title == L().title) return;
    L().title = title;
    L().backend->setTitle(title);
}

std::string TkTitle() { return L().title; }

// Items are recorded only after the backend has built the bar. Every item and bar item starts
// enabled, and each drop-down item gets a line with its 1-based place under the last drop-down
// title, such as menuitem:File/Open=1.
bool TkCreateMenuBar(const MenuEntry* entries, int count) {
    if (!L().backend->createMenuBar(entries, count)) return false;
    std::string title, order;
    int place = 0;
    for (int i = 0; i < count; ++i) {
        const MenuEntry& e = entries[i];
        if (e.kind == EntryItem || e.kind == EntryBarItem) L().menuEnabled[e.id] = true;
        if (e.kind == EntryDropDown) {
            title = e.text;
            // The place restarts at each drop-down; items before any drop-down fall under an empty
            // title.
            place = 0;
        } else if (e.kind == EntryItem) {
            order += "menuitem:" + title + "/" + e.text + "=" + std::to_string(++place) + "\n";
        }
    }
    L().menuOrder = order;
    return true;
}

std::string TkMenuStateLines() { return L().menuOrder; }

// Ids not created by TkCreateMenuBar are ignored, and an unchanged state makes no backend call.
void TkEnableMenuItem(int id, bool enabled) {
    auto it = L().menuEnabled.find(id);
    if (it == L().menuEnabled.end() || it->second == enabled) return;
    it->second = enabled;
    L().backend->setMenuItemEnabled(id, enabled);
}

// Unknown ids count as disabled, so TkUserMenu drops their messages as well.
bool TkMenuItemEnabled(int id) {
    auto it = L().menuEnabled.find(id);
    return it != L().menuEnabled.end() && it->second;
}

void TkAcceptDrops() { L().backend->acceptDrops(); }
void TkCreateStatusBar() { L().backend->createStatusBar(); }

void TkSetStatusText(const std::string& text) {
    // As with the title, only a change reaches the backend.
    if (text == L().status) return;
    L().status = text;
    L().backend->setStatusText(text);
}

std::string TkStatusText() { return L().status; }

// --- Controls ---------------------------------------------------------------------

void TkCreateControl(int id, ControlKind kind, int x, int y, int w, int h, const char* text, const char* name) {
    // Creating an id again replaces its whole model, dropping its bound procedure and its scroll,
    // spin and strip state; a null text or name becomes empty.
    ControlModel m;
    m.name = name ? name : "";
    m.exists = true;
    m.kind = kind;
    m.x = x;
    m.y = y;
    m.w = w;
    m.h = h;
    m.text = text ? text : "";
    L().controls[id] = m;
    L().backend->createControl(id, m);
}

void TkBindProcedure(int id, void (*procedure)()) { Model(id).bound = procedure; }

int64_t TkScrollPosition(int id) { return Model(id).position; }
int64_t TkScrollMinimum(int id) { return Model(id).minimum; }
int64_t TkScrollMaximum(int id) { return Model(id).maximum; }
int64_t TkScrollPage(int id) { return Model(id).page; }

// Each scroll setter clamps the position afterwards, so set the minimum, maximum and page before
// the position, or a position outside the old range is cut back.
void TkSetScrollPosition(int id, int64_t position) {
    ControlModel& m = Model(id);
    m.position = position;
    ClampScroll(m);
    Show(id);
}

void TkSetScrollMinimum(int id, int64_t minimum) {
    ControlModel& m = Model(id);
    m.minimum = minimum;
    ClampScroll(m);
    Show(id);
}

void TkSetScrollMaximum(int id, int64_t maximum) {
    ControlModel& m = Model(id);
    m.maximum = maximum;
    ClampScroll(m);
    Show(id);
}

void TkSetScrollPage(int id, int64_t page) {
    ControlModel& m = Model(id);
    m.page = page;
    ClampScroll(m);
    Show(id);
}

int TkSpinValue(int id) { return Model(id).value; }
int TkSpinMinimum(int id) { return static_cast<int>(Model(id).minimum); }
int TkSpinMaximum(int id) { return static_cast<int>(Model(id).maximum); }

void TkSetSpinValue(int id, int value) {
    ControlModel& m = Model(id);
    PutSpinValue(m, value);
    Show(id);
}

// A minimum above the maximum pulls the maximum up to it, and the value is then clamped into the
// new range.
void TkSetSpinMinimum(int id, int minimum) {
    ControlModel& m = Model(id);
    m.minimum = minimum;
    if (m.maximum < minimum) m.maximum = minimum;
    PutSpinValue(m, m.value);
    Show(id);
}

// A maximum below the minimum pulls the minimum down to it; the value is clamped again.
void TkSetSpinMaximum(int id, int maximum) {
    ControlModel& m = Model(id);
    m.maximum = maximum;
    if (m.minimum > maximum) m.minimum = maximum;
    PutSpinValue(m, m.value);
    Show(id);
}

bool TkChecked(int id) { return Model(id).checked; }

void TkSetChecked(int id, bool checked) {
    Model(id).checked = checked;
    Show(id);
}

std::string TkText(int id) { return Model(id).text; }

// Raises nothing: only TkUserTyped queues EventTextChanged.
void TkSetText(int id, const std::string& text) {
    Model(id).text = text;
    Show(id);
}

void TkMoveCursorToEnd(int id) {
    if (Model(id).exists) L().backend->moveCursorToEnd(id);
}

// --- Canvas -----------------------------------------------------------------------

CanvasImage& TkBeginDrawing() { return L().canvas; }

// Nothing drawn into the shared canvas reaches the screen until this call.
void TkEndDrawing() {
    if (L().backend) L().backend->presentCanvas(L().canvas);
}

const CanvasImage& TkCanvasPicture() { return L().canvas; }

// --- The wait ---------------------------------------------------------------------

MessageKind TkWait() {
    Layer& l = L();
    // While held, messages pile up in the queue but none is handed out.
    while (l.queue.empty() || l.held) {
        size_t before = l.queue.size();
        l.backend->waitOnce();
        // A pass that queued nothing adds an empty Other message, so the caller regains control
        // after every backend pass; while held none is added and the loop keeps waiting.
        if (!l.held && l.queue.size() == before) TkUserOther();
    }
    // The message stays current for the accessors below until the next TkWait.
    l.current = std::move(l.queue.front());
    l.queue.pop_front();
    return l.current.kind;
}

bool TkPumpDuringWork() {
    Layer& l = L();
    // False when the backend reports that the user wants to stop, or when a close is waiting; the
    // close message itself stays in the queue for TkWait.
    const bool escape = l.backend && !l.backend->pumpWhileBusy();
    const bool closing = std::any_of(l.queue.begin(), l.queue.end(),
                                     [](const Message& m) { return m.kind == MessageClose; });
    return !escape && !closing;
}

int TkMessageId() { return L().current.id; }
ControlEvent TkEventType() { return L().current.type; }
int TkEventX() { return L().current.x; }
int TkEventY() { return L().current.y; }
int TkEventButtons() { return L().current.buttons; }
const std::string& TkDroppedPaths() { return L().current.paths; }

ArrowKeyState TkArrowKey(ArrowKey key) {
    Layer& l = L();
    ArrowKeyState state;
    // A backend that answers the query itself wins; otherwise the state comes from the events
    // recorded by TkUserArrowDown and TkUserArrowUp.
    if (l.backend && l.backend->queryArrowKey(key, &state)) return state;
    // A press since the last query counts as held now: on X11 a short tap's
    // release often arrives in the same batch as its press.
    state.held = l.down[key] || l.pressedSince[key];
    // Each press is reported once, because this query clears the latch.
    state.pressed = l.pressedSince[key];
    l.pressedSince[key] = false;
    return state;
}

// --- Keyboard focus ---------------------------------------------------------------

namespace {

bool TakesFocus(const ControlModel& m) {
    switch (m.kind) {
        case KindCheckBox:
        case KindSpinBox:
        case KindNumericSpinBox:
        case KindDigitsField:
        case KindButton:
            return true;
        default:  // the canvas, the scroll bars (the arrow keys are the viewer's) and labels
            return false;
    }
}

// The controls that take the focus, in the order of the layout: row by row
// from the top, left to right in a row.
std::vector<int> FocusOrder() {
    // Sorting (y, x) pairs gives rows from the top and left to right within a row; the id breaks
    // ties between controls at the same place.
    std::vector<std::pair<std::pair<int, int>, int>> placed;
    for (const auto& [id, m] : L().controls)
        if (m.exists && TakesFocus(m)) placed.push_back({{m.y, m.x}, id});
    std::sort(placed.begin(), placed.end());
    std::vector<int> order;
    for (const auto& p : placed) order.push_back(p.second);
    return order;
}

// While a dialog runs the focus moves to it, and when it closes the system
// gives it to the main window itself: this puts it back on the control
// that had it.
class FocusKeeper {
public:
    // The focused control is read when the keeper is built, before the dialog opens; -1 means no
    // focus or no backend, and then nothing is restored.
    FocusKeeper() : had_(L().backend ? L().backend->focusedControl() : -1) {}
    ~FocusKeeper() {
        if (had_ >= 0 && L().backend) L().backend->focusControl(had_, false);
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    int had_;
};

}  // namespace

// Steps through FocusOrder in a circle. An id not in it, such as -1 or a control that takes no
// focus, starts at the first control, or at the last going backward. With the order 4, 7, 9: after
// 9 forward comes 4, and before 4 comes 9.
int TkFocusAfter(int id, bool backward) {
    const std::vector<int> order = FocusOrder();
    if (order.empty()) return -1;
    const auto at = std::find(order.begin(), order.end(), id);
    if (at == order.end()) return backward ? order.back() : order.front();
    const size_t i = static_cast<size_t>(at - order.begin());
    // Adding the size before subtracting one keeps the unsigned index from wrapping below zero.
    return order[backward ? (i + order.size() - 1) % order.size() : (i + 1) % order.size()];
}

void TkUserTabbed(bool backward) {
    Backend* b = L().backend;
    const int next = TkFocusAfter(b->focusedControl(), backward);
    if (next >= 0) b->focusControl(next, true);
}

std::string TkFocusStateLine() {
    return "focus=" + std::to_string(L().backend ? L().backend->focusedControl() : -1) + "\n";
}

// --- Dialogs ----------------------------------------------------------------------

std::string TkOpenFileDialog(const char* title, const std::string& defaultName, const char* patterns) {
    FocusKeeper keep;
    return L().backend->openFileDialog(title, defaultName, patterns);
}

std::string TkSaveFileDialog(const char* title, const std::string& proposedPath, const char* patterns,
                             int* chosenPattern) {
    *chosenPattern = 0;
    FocusKeeper keep;
    return L().backend->saveFileDialog(title, proposedPath, patterns, chosenPattern);
}

std::string TkInputBox(const char* title, const char* prompt, const char* initialText) {
    FocusKeeper keep;
    return L().backend->inputBox(title, prompt, initialText);
}

void TkMessageBox(const std::string& title, const std::string& text) {
    FocusKeeper keep;
    L().backend->messageBox(title, text);
}

bool TkAskYesNo(const std::string& title, const std::string& text) {
    FocusKeeper keep;
    return L().backend->askYesNo(title, text);
}

// --- Process ----------------------------------------------------------------------

void TkEndProcess(int code) {
    // The backend shuts down first with the same code; std::exit does not return.
    if (L().backend) L().backend->shutdown(code);
    std::exit(code);
}

// --- Reports from the back end --------------------------------------------------------

void TkUserScrolled(int id, int64_t position) {
    ControlModel& m = Model(id);
    const int64_t before = m.position;
    m.position = position;
    ClampScroll(m);
    // The widget went past the span, or shows a scaled range whose native
    // position follows the layer's.
    if (m.position != position || !TkNativeScroll(m).exact) Show(id);
    // Only a real change after clamping raises the control, so a report at the current position,
    // or one clamped back to it, stays silent.
    if (m.position != before) Raise(id, EventChanged);
}

// --- Scroll bars on native controls -------------------------------------------------

namespace {

// Whether the native control can take the numbers as they are: the count
// of positions, maximum - minimum + 1, must fit as well, as some controls
// take that.
bool FitsNatively(const ControlModel& m) {
    // With minimum -1 and maximum INT32_MAX the count of positions exceeds INT32_MAX, so the
    // scaled mapping is used.
    return m.minimum >= INT32_MIN && m.maximum <= INT32_MAX && m.maximum - m.minimum <= INT32_MAX - 1 &&
           m.page >= 0 && m.page <= INT32_MAX;
}

// a x b / c, rounded down, for 0 <= a, b and c > 0 without overflow.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
    // The 128-bit product of two non-negative 64-bit values cannot overflow, and each caller here
    // keeps the quotient no larger than one of the factors, so it fits back in 64 bits.
    return static_cast<int64_t>(static_cast<unsigned __int128>(a) * static_cast<unsigned __int128>(b) /
                                static_cast<unsigned __int128>(c));
}

}  // namespace

NativeScroll TkNativeScroll(const ControlModel& m) {
    // When the numbers fit, the native control takes them unchanged and the result is exact.
    if (FitsNatively(m)) {
        return {true, static_cast<int>(m.minimum), static_cast<int>(m.maximum), static_cast<int>(m.page),
                static_cast<int>(m.position)};
    }
    // The number of steps the thumb can move; zero or less when the page covers the whole range.
    const int64_t reach = ScrollUpper(m) - m.minimum;
    if (reach <= 0) return {false, 0, kNativeScrollSpan, kNativeScrollSpan + 1, 0};  // the page is all of it
    // A page of 0 counts as one row for the thumb's size.
    const int64_t page = std::max<int64_t>(m.page, 1);
    // The thumb takes the share of the track that the page takes of all rows.
    const int nativePage = static_cast<int>(std::max<int64_t>(1, MulDiv(page, kNativeScrollSpan, reach + page)));
    // Only the ends map to the ends, so that one step from an end always
    // moves the native thumb and every position can be stepped to.
    const int64_t from = m.position - m.minimum;
    // The minimum maps to native 0 and the upper position to the span, and any position in between
    // lands from 1 to span - 1, even when the scaled value rounds down to 0.
    int native = 0;
    if (from >= reach)
        native = kNativeScrollSpan;
    else if (from > 0)
        native = static_cast<int>(std::clamp<int64_t>(MulDiv(from, kNativeScrollSpan, reach), 1, kNativeScrollSpan - 1));
    // The native maximum is span + page - 1, so by ScrollUpper's rule the highest native thumb
    // position is exactly the span.
    return {false, 0, kNativeScrollSpan + nativePage - 1, nativePage, native};
}

// The inverse of the scaled mapping: native 0 gives the minimum and the span gives the upper
// position, with values in between rounded down; exact controls pass through unchanged.
int64_t TkScrollFromNative(const ControlModel& m, int nativePosition) {
    const NativeScroll n = TkNativeScroll(m);
    if (n.exact) return nativePosition;
    const int64_t reach = std::max<int64_t>(ScrollUpper(m) - m.minimum, 0);
    // Native values outside 0..span are clamped first, so the result never leaves the layer's
    // range.
    const int64_t native = std::clamp<int64_t>(nativePosition, 0, kNativeScrollSpan);
    return m.minimum + MulDiv(native, reach, kNativeScrollSpan);
}

void TkUserEndedDrag(int id) { Raise(id, EventDragEnd); }

void TkUserToggled(int id, bool checked) {
    // The model takes the widget's state before the bound procedure runs.
    Model(id).checked = checked;
    Raise(id, EventChanged);
}

void TkUserSteppedSpin(int id, int delta) {
    ControlModel& m = Model(id);
    // Steps on a control that is not a spin box are ignored.
    if (!IsSpin(m)) return;
    int before = m.value;
    // Widened to 64 bits so that value + delta cannot overflow before the clamp.
    PutSpinValue(m, int64_t{m.value} + delta);
    if (m.value == before) return;  // at a bound: nothing changed
    // Only the numeric box has new text to show.
    if (m.kind == KindNumericSpinBox) Show(id);
    Raise(id, EventChanged);
}

void TkUserTyped(int id, const std::string& text) {
    ControlModel& m = Model(id);
    // The text is stored for every kind, digits fields included.
    m.text = text;
    if (m.kind == KindDigitsField) return;  // raises no action in this program
    Raise(id, EventTextChanged);
}

void TkUserPressedButton(int id) { Raise(id, EventChanged); }

// Canvas events skip Raise, so no bound procedure runs; the id is looked up on each event.
void TkUserCanvas(ControlEvent type, int x, int y, int buttons) {
    Message msg;
    msg.kind = MessageControl;
    msg.id = CanvasId();
    msg.type = type;
    msg.x = x;
    msg.y = y;
    msg.buttons = buttons;
    Queue(msg);
}

void TkUserMenu(int id) {
    if (!TkMenuItemEnabled(id)) return;
    Message msg;
    msg.kind = MessageMenu;
    msg.id = id;
    Queue(msg);
}

void TkUserDropped(const std::string& paths) {
    if (paths.empty()) {  // nothing usable was dropped: there is no path to load
        TkUserOther();
        return;
    }
    Message msg;
    msg.kind = MessageDrop;
    msg.paths = paths;
    Queue(msg);
}

void TkUserClosed() {
    Message msg;
    msg.kind = MessageClose;
    Queue(msg);
}

// An empty Message is an Other message with id 0; it wakes TkWait without naming any control.
void TkUserOther() { Queue(Message{}); }

// The row is clamped to 0..h-1 of the strip and sent in y, always as a left-button event; a strip
// of height 0 or less gives row 0.
void TkUserStrip(int id, ControlEvent type, int row) {
    const ControlModel& m = Model(id);
    Message msg;
    msg.kind = MessageControl;
    msg.id = id;
    msg.type = type;
    msg.y = std::clamp(row, 0, std::max(m.h - 1, 0));
    msg.buttons = ButtonLeft;
    Queue(msg);
}

void TkWakeFromWorker() {
    Backend* backend = L().backend;
    // Reads only the backend pointer and leaves the queue alone.
    if (backend) backend->wakeFromWorker();
}

// Builds rectangles in painting order: a background of colour 0 over w by h, one band k tall for
// each row colour, then a frame k thick round rows markFrom..markTo. With k 2 and marks 1..2 the
// frame spans y 2 to 6: bars at y 2 and 4, and sides 4 tall.
std::vector<StripFill> StripPicture(const ControlModel& m, int w, int h, int k) {
    constexpr uint32_t kMarkColour = 0xff3030;  // the frame round the marked rows
    std::vector<StripFill> fills = {{0, 0, w, h, 0}};
    for (size_t r = 0; r < m.colours.size(); ++r) fills.push_back({0, static_cast<int>(r) * k, w, k, m.colours[r]});
    // A markTo below markFrom means no mark is drawn.
    if (m.markTo >= m.markFrom) {
        const int top = m.markFrom * k, bottom = (m.markTo + 1) * k;
        fills.push_back({0, top, w, k, kMarkColour});
        fills.push_back({0, bottom - k, w, k, kMarkColour});
        fills.push_back({0, top, k, bottom - top, kMarkColour});
        fills.push_back({w - k, top, k, bottom - top, kMarkColour});
    }
    return fills;
}

void TkSetStripColours(int id, const std::vector<uint32_t>& colours) {
    ControlModel& m = Model(id);
    // Unchanged colours make no backend call; unlike Show, this calls the backend directly.
    if (!m.exists || m.colours == colours) return;
    m.colours = colours;
    L().backend->showControl(id, m);
}

void TkSetStripMark(int id, int from, int to) {
    ControlModel& m = Model(id);
    // An unchanged mark makes no backend call.
    if (!m.exists || (m.markFrom == from && m.markTo == to)) return;
    m.markFrom = from;
    m.markTo = to;
    L().backend->showControl(id, m);
}

void TkUserArrowDown(ArrowKey key) {
    // The press stays latched in pressedSince until TkArrowKey reads it, so a tap released before
    // the query still counts.
    L().down[key] = true;
    L().pressedSince[key] = true;
}

// Clears only down, leaving any latched press for TkArrowKey.
void TkUserArrowUp(ArrowKey key) { L().down[key] = false; }

// While held, TkWait keeps pumping the backend and the queued messages wait.
void TkHoldWait(bool held) { L().held = held; }

bool TkMessagePending() { return !L().queue.empty(); }
