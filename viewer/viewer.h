// The viewer's procedures: start-up, the event loop, loading, and the
// handlers of the controls, keys, menu and canvas.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit.h"
#include "viewer/viewer_state.h"

// Start-up up to the first repaint: state, window, menu, controls, drops,
// status bar, the command-line file. False when the window cannot be opened.
bool StartViewer(const ProgramDescription& description, const std::string& commandLineFile);
// Runs until a close request or "Quit".
void RunEventLoop();
// Hands one message, already taken by the wait, to its handler.
void DispatchMessage(MessageKind kind);
// Releases the data block.
void EndViewer();
// The whole program: start-up, loop, shutdown; returns the exit code.
int RunViewer(const ProgramDescription& description, int argc, char** argv);
// The same with the file to show named ("" for none).
int RunViewer(const ProgramDescription& description, const std::string& commandLineFile);

// The sprite width in bytes. WidthScroll holds it; there is no copy of it.
inline int32_t BytesPerRow() { return static_cast<int32_t>(TkScrollPosition(Ctl(WidthScroll))); }

// The main window's controls and menu, built and dispatched from their rows
// (window_table.cpp).
void CreateControls();
void BuildMenu();
// Runs the handler of the control or menu item with the toolkit id, if any.
void DispatchControl(int id);
void DispatchMenu(int id);

// Opens the file as the viewer's data (its bytes are read where they lie,
// when shown) and resets the row scroll bar; ends the program when the file
// exists but cannot be opened. The file it shows (its path made absolute)
// becomes viewedPath; none leaves it empty.
void OpenDataFile(const std::string& path);
// The row scroll bar's range for a file of the size: 0 .. size, a page of
// size / 481 rows; the position stays where it is, within the range.
void SetRowRange(int64_t size);

// Handlers.
void OnWidthScroll();
void OnOffsetSpin();
void OnGridSpin(GadgetId box);
void OnDispGo();
void OnMenuOpen();
void SetZoom(int zoom);
void PollArrowKeys();
void OnCanvasEvent();

// The map and its scan (bitmap_map.cpp), in programs that have it.
struct ScanFindings;
// Starts scoring the loaded file in the background (a scan before stopped).
void StartFileScan();
// Stops the scan and waits for it: before the file's data is released.
void StopFileScan();
// After every wait: what the scan found since, shown on the map.
void TakeScanFindings();
// What the scan has found so far, as last taken.
const ScanFindings& FileFindings();
// Marks the positions first .. last - 1, the bytes in view, on the map.
void ShowViewOnMap(int64_t first, int64_t last);
void OnMapEvent();

// "Next bitmap", "Previous bitmap" and "Guess width" (find_bitmaps.cpp).
void OnNextBitmap();
void OnPreviousBitmap();
void OnGuessWidth();
