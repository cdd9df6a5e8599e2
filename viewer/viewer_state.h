// The viewer's one global state record, the ids of its controls and menu
// items, and the description that tells the two programs apart.
#pragma once

#include <cstdint>
#include <string>

class FileData;

struct ViewerState {
    FileData* fileData;       // the loaded file, read where it lies; nullptr when none
    int64_t fileSize;         // its size as the view last saw it; 0 when nothing is loaded
    int64_t sizeAtLoad;       // its size when it was loaded: a change since is told to the user
    int32_t zoom;             // screen pixels per bit: 1, 2 or 8
    std::string currentPath;  // last path from the open dialog, a drop or the image save dialog
    std::string viewedPath;   // the file in view, made absolute, however it was loaded; empty when none
    int32_t selStartX, selStartY;  // canvas pixel where the selection drag began
    int32_t selEndX, selEndY;      // the selection's opposite corner
    bool quitRequested;       // set by "Quit", cleared after every wait
};

extern ViewerState viewerState;

// Controls of the main window, numbered as in the full viewer.
enum GadgetId {
    CanvasView = 0,
    RowScroll = 1,
    WidthScroll = 2,
    GridCheck = 3,
    ColumnsCheck = 4,
    OffsetLabel = 5,
    OffsetSpin = 6,
    GridXLabel = 7,
    GridXSpin = 8,
    GridYLabel = 9,
    GridYSpin = 10,
    InvertCheck = 11,
    AlignCheck = 12,
    DispLabel = 13,
    DispField = 14,
    DispGoButton = 15,
    MapStrip = 16,
    GadgetCount,  // one past the last; each control also has its row in window_table.cpp
};

enum MenuId {
    MenuOpen = 1,
    MenuSaveImage = 2,
    MenuSaveBinary = 3,
    MenuQuit = 4,
    MenuZoom1 = 5,
    MenuZoom2 = 6,
    MenuZoom8 = 7,
    MenuSaveSelected = 8,
    MenuNextBitmap = 9,
    MenuPreviousBitmap = 10,
    MenuGuessWidth = 11,
};

enum GridStyle {
    GridWithMajorLines,  // lines from the first spacing on, every spacing-squared one green
    GridWithRowLabels,   // red lines from 0 on, every other row line labelled in green
};

// The programs built on the viewer: each row of the window's control table
// gives a control's toolkit id in each of them.
enum IdSet { FullViewerIds, CompactViewerIds, IdSetCount };

// What one program is: which of the control table's ids it uses, and which of
// the viewer's features it carries.
struct ProgramDescription {
    int windowInnerHeight;
    IdSet ids;
    bool hasStatusBar;
    bool hasSelection;       // canvas mouse, selection box, "Save selected"
    bool hasMap;             // the map beside the row scroll bar, "Find" and its keys
    bool readsCommandLine;
    bool pollsArrowKeys;
    bool bindsScrollRepaint;
    int cellShift;           // pixels the bit picture is moved right
    GridStyle gridStyle;
    void (*saveCanvasImage)();    // the "Save image.." export
    void (*saveByteRange)();      // the "Save binary.." export
    void (*saveSelectionBits)();  // the "Save selected" export, where there is a selection
};

// The description of the program that is running.
extern const ProgramDescription* program;

// The toolkit id of a control in this program; -1 where it has none.
int Ctl(GadgetId g);

// Sets every field to its initial value, releasing nothing.
void ResetViewerState();
// Lets go of the loaded file: no data, size 0.
void ReleaseFileData();
