// The main window's controls and menu items, one row each. Creation, the
// dispatch of their events and the toolkit ids are all worked out from these
// rows; the toolkit layer is given the rows' places, texts and menu order and
// publishes them for automation. Adding a control is adding its row here
// (and its name to GadgetId); the checks below refuse a row without a name or
// a name without a row.
#include <array>
#include <iterator>
#include <vector>

#include "viewer/redraw.h"
#include "viewer/view_limits.h"
#include "viewer/viewer.h"

namespace {

// A handler of a control's events, given the control that raised one.
using ControlHandler = void (*)(GadgetId);

// The handler that runs a procedure which needs no control.
template <void (*Procedure)()>
void Run(GadgetId) {
    Procedure();
}

// A scroll bar's or spin box's settings right after its creation.
struct Range {
    int minimum, maximum;
    int page;   // scroll bars
    int start;  // scroll bar position, spin box value
};

struct ControlRow {
    GadgetId gadget;
    const char* name;        // the gadget's name, published for automation
    int ids[IdSetCount];     // its toolkit id in each program; -1 where it has none
    ControlKind kind;
    int x, y, w, h;          // inside the window's inner area, below the menu bar
    const char* text;        // caption, or the first text of a text part
    Range range;             // {} for other kinds
    bool boundRepaint;       // Redraw bound to it, where the program binds scroll repaints
    ControlHandler handler;  // its events; nullptr: they change nothing
};

#define GADGET(g) g, #g

// In the order of creation. Ids: vexelor, vexelor-jpeg.
constexpr ControlRow kControlRows[] = {
    // gadget, ids, kind, x, y, w, h, text, range, bound repaint, handler
    {GADGET(CanvasView), {0, 0}, KindCanvas, 0, 0, kCanvasWidth, kCanvasHeight, nullptr, {}, false, Run<OnCanvasEvent>},
    {GADGET(WidthScroll), {2, 2}, KindHScroll, 0, 500, 640, 17, nullptr,
     {kWidthMinimum, kWidthMaximum, kWidthPage, kWidthMinimum}, true, Run<OnWidthScroll>},
    {GADGET(RowScroll), {1, 1}, KindVScroll, 641, 0, 14, 470, nullptr,
     {kRowMinimum, kRowMaximumAtStart, kRowPageAtStart, kRowMinimum}, true, Run<Redraw>},
    {GADGET(GridCheck), {3, 4}, KindCheckBox, 0, 520, 80, 20, "Grid", {}, false, Run<Redraw>},
    {GADGET(InvertCheck), {11, 12}, KindCheckBox, 0, 540, 80, 20, "Invert", {}, false, Run<Redraw>},
    {GADGET(ColumnsCheck), {4, 5}, KindCheckBox, 80, 520, 80, 20, "MultiColumns", {}, false, Run<Redraw>},
    {GADGET(AlignCheck), {12, 14}, KindCheckBox, 80, 540, 80, 20, "Align to grid", {}, false, Run<Redraw>},
    {GADGET(OffsetLabel), {5, 6}, KindLabel, 160, 520, 80, 20, "offset", {}, false, nullptr},
    {GADGET(OffsetSpin), {6, 7}, KindSpinBox, 240, 520, 80, 20, "",
     {kOffsetMinimumAtStart, kOffsetMaximumAtStart, 0, 0}, false, Run<OnOffsetSpin>},
    {GADGET(GridXLabel), {7, 8}, KindLabel, 320, 520, 80, 20, "grid sizeX", {}, false, nullptr},
    {GADGET(GridXSpin), {8, 9}, KindNumericSpinBox, 400, 520, 80, 20, "",
     {kGridMinimum, kGridMaximum, 0, kGridAtStart}, false, OnGridSpin},
    {GADGET(GridYLabel), {9, 10}, KindLabel, 320, 540, 80, 20, "grid sizeY", {}, false, nullptr},
    {GADGET(GridYSpin), {10, 11}, KindNumericSpinBox, 400, 540, 80, 20, "",
     {kGridMinimum, kGridMaximum, 0, kGridAtStart}, false, OnGridSpin},
    {GADGET(DispLabel), {13, -1}, KindLabel, 170, 540, 70, 20, "disp", {}, false, nullptr},
    {GADGET(DispField), {14, -1}, KindDigitsField, 240, 540, 80, 20, "1234567", {}, false, nullptr},
    {GADGET(DispGoButton), {15, -1}, KindButton, 320, 540, 20, 20, ">", {}, false, Run<OnDispGo>},
    {GADGET(MapStrip), {16, -1}, KindStrip, kMapX, 0, kMapWidth, kMapRows, nullptr, {}, false, Run<OnMapEvent>},
};

#undef GADGET

// The row of each gadget, worked out at compile time.
struct RowIndex {
    std::array<int, GadgetCount> of{};
    bool sound = true;  // every gadget has exactly one row, its full viewer id its GadgetId
};

constexpr RowIndex IndexRows() {
    RowIndex index;
    for (int& r : index.of) r = -1;
    for (int r = 0; r < static_cast<int>(std::size(kControlRows)); ++r) {
        const ControlRow& row = kControlRows[r];
        if (row.gadget < 0 || row.gadget >= GadgetCount || row.ids[FullViewerIds] != row.gadget ||
            index.of[row.gadget] != -1) {
            index.sound = false;
            continue;
        }
        index.of[row.gadget] = r;
    }
    for (int r : index.of)
        if (r == -1) index.sound = false;
    return index;
}

constexpr RowIndex kRows = IndexRows();
static_assert(kRows.sound, "each GadgetId needs one row, with the full viewer's id equal to it");

// The settings a control takes right after its creation.
void SetUp(const ControlRow& row, int id) {
    switch (row.kind) {
        case KindHScroll:
        case KindVScroll:
            TkSetScrollMaximum(id, row.range.maximum);
            TkSetScrollMinimum(id, row.range.minimum);
            TkSetScrollPage(id, row.range.page);
            TkSetScrollPosition(id, row.range.start);
            if (row.boundRepaint && program->bindsScrollRepaint) TkBindProcedure(id, Redraw);
            break;
        case KindSpinBox:
        case KindNumericSpinBox:
            // A numeric box shows the value as its text; the other keeps the
            // text it was created with.
            TkSetSpinMaximum(id, row.range.maximum);
            TkSetSpinMinimum(id, row.range.minimum);
            TkSetSpinValue(id, row.range.start);
            break;
        default:
            break;
    }
}

// --- Menu ------------------------------------------------------------------------

template <int Zoom>
void ZoomTo() {
    SetZoom(Zoom);
}
void SaveImage() { program->saveCanvasImage(); }
void SaveBinary() { program->saveByteRange(); }
void SaveSelected() {
    if (program->saveSelectionBits) program->saveSelectionBits();
}
void RequestQuit() { viewerState.quitRequested = true; }

struct MenuRow {
    MenuEntryKind place;  // the drop-down's title, an item in it, a separator, or a command on the bar
    int id;               // its MenuId; 0 for a title or separator
    const char* text;
    bool needsSelection;  // only in a program with the selection, and disabled until there is one
    void (*handler)();
    bool needsMap = false;  // only in a program with the map
    MenuShortcut shortcut = ShortcutNone;
};

// In the order of the bar, left to right, each drop-down's items below it.
constexpr MenuRow kMenuRows[] = {
    {EntryDropDown, 0, "Project", false, nullptr},
    {EntryItem, MenuOpen, "Open..", false, OnMenuOpen},
    {EntryItem, MenuSaveImage, "Save image..", false, SaveImage},
    {EntryItem, MenuSaveBinary, "Save binary..", false, SaveBinary},
    {EntrySeparator, 0, nullptr, false, nullptr},
    {EntryItem, MenuQuit, "Quit", false, RequestQuit},
    {EntryBarItem, MenuZoom1, "x1", false, ZoomTo<1>},
    {EntryBarItem, MenuZoom2, "x2", false, ZoomTo<2>},
    {EntryBarItem, MenuZoom8, "x8", false, ZoomTo<8>},
    {EntryBarItem, MenuSaveSelected, "Save selected", true, SaveSelected},
    {EntryDropDown, 0, "Find", false, nullptr, true},
    {EntryItem, MenuNextBitmap, "Next bitmap", false, OnNextBitmap, true, ShortcutF3},
    {EntryItem, MenuPreviousBitmap, "Previous bitmap", false, OnPreviousBitmap, true, ShortcutShiftF3},
    {EntryItem, MenuGuessWidth, "Guess width", false, OnGuessWidth, true, ShortcutF4},
};

bool InThisProgram(const MenuRow& row) {
    return (!row.needsSelection || program->hasSelection) && (!row.needsMap || program->hasMap);
}

}  // namespace

int Ctl(GadgetId g) { return kControlRows[kRows.of[g]].ids[program->ids]; }

void CreateControls() {
    for (const ControlRow& row : kControlRows) {
        const int id = row.ids[program->ids];
        if (id < 0) continue;  // not in this program
        TkCreateControl(id, row.kind, row.x, row.y, row.w, row.h, row.text, row.name);
        SetUp(row, id);
    }
}

void DispatchControl(int id) {
    for (const ControlRow& row : kControlRows)
        if (row.ids[program->ids] == id) {
            if (row.handler) row.handler(row.gadget);
            return;
        }
}

void BuildMenu() {
    std::vector<MenuEntry> entries;
    for (const MenuRow& row : kMenuRows)
        if (InThisProgram(row)) entries.push_back({row.place, row.id, row.text, row.shortcut});
    if (!TkCreateMenuBar(entries.data(), static_cast<int>(entries.size()))) return;  // the window goes on without menus
    for (const MenuRow& row : kMenuRows)
        if (row.needsSelection && InThisProgram(row)) TkEnableMenuItem(row.id, false);  // no selection yet
}

void DispatchMenu(int id) {
    for (const MenuRow& row : kMenuRows)
        if (row.id == id && row.handler && InThisProgram(row)) {
            row.handler();
            return;
        }
}
