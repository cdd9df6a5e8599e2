// Start-up, the event loop and its dispatch by kind of message, and shutdown.
#include <cstdint>

#include "platform/files.h"
#include "viewer/redraw.h"
#include "viewer/view_limits.h"
#include "viewer/viewer.h"

ViewerState viewerState;
const ProgramDescription* program = nullptr;

void ResetViewerState() {
    viewerState.fileData = nullptr;
    viewerState.fileSize = 0;
    viewerState.sizeAtLoad = 0;
    viewerState.zoom = 1;
    viewerState.currentPath.clear();
    viewerState.viewedPath.clear();
    viewerState.selStartX = viewerState.selStartY = 0;
    viewerState.selEndX = viewerState.selEndY = 0;
    viewerState.quitRequested = false;
}

namespace {

// The changed size of the loaded file the user was last told of, where there
// is no status bar to show it; -1 while it has its size at the load.
int64_t toldSize = -1;

// Without a status bar, a change of the file's size that a repaint found is
// told in a message, once for each new size.
void TellSizeChange() {
    if (program->hasStatusBar) return;
    if (!viewerState.fileData || viewerState.fileSize == viewerState.sizeAtLoad) {
        toldSize = -1;
        return;
    }
    if (viewerState.fileSize == toldSize) return;
    toldSize = viewerState.fileSize;
    TkMessageBox("Information",
                 "The file changed size: it holds " + std::to_string(viewerState.fileSize) + " bytes now.");
}

void DispatchDrop() {
    const std::string& paths = TkDroppedPaths();
    viewerState.currentPath = paths.substr(0, paths.find('\n'));
    OpenDataFile(viewerState.currentPath);
    Redraw();
}

}  // namespace

bool StartViewer(const ProgramDescription& description, const std::string& commandLineFile) {
    program = &description;
    ResetViewerState();
    const int width = kWindowInnerWidth + (program->hasMap ? kMapWidth : 0);
    if (!TkOpenMainWindow("Vexelor", width, program->windowInnerHeight)) return false;
    BuildMenu();
    CreateControls();
    TkAcceptDrops();
    if (program->hasStatusBar) {
        TkCreateStatusBar();
        TkSetStatusText("selection:");
    }
    // Any file with bytes in it goes to the loader, whatever its size.
    if (program->readsCommandLine && FileSize(commandLineFile) > 0) OpenDataFile(commandLineFile);
    Redraw();
    return true;
}

void DispatchMessage(MessageKind kind) {
    switch (kind) {
        case MessageDrop: DispatchDrop(); break;
        case MessageControl: DispatchControl(TkMessageId()); break;
        case MessageMenu: DispatchMenu(TkMessageId()); break;
        default: break;
    }
}

void RunEventLoop() {
    for (;;) {
        if (program->pollsArrowKeys) PollArrowKeys();
        MessageKind kind = TkWait();
        TakeScanFindings();  // a wake from the scan comes as any other message
        viewerState.quitRequested = false;
        DispatchMessage(kind);
        TellSizeChange();
        if (kind == MessageClose || viewerState.quitRequested) break;
    }
}

void EndViewer() { ReleaseFileData(); }

int RunViewer(const ProgramDescription& description, int argc, char** argv) {
    return RunViewer(description, FirstCommandLineArgument(argc, argv));
}

int RunViewer(const ProgramDescription& description, const std::string& commandLineFile) {
    if (!StartViewer(description, commandLineFile)) return 0;
    RunEventLoop();
    EndViewer();
    return 0;
}
