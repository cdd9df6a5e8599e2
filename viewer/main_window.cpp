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
    viewerState.zoom = 1;
    viewerState.currentPath.clear();
    viewerState.viewedPath.clear();
    viewerState.selStartX = viewerState.selStartY = 0;
    viewerState.selEndX = viewerState.selEndY = 0;
    viewerState.quitRequested = false;
}

namespace {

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
    if (!TkOpenMainWindow("Vexelor", kWindowInnerWidth, program->windowInnerHeight)) return false;
    BuildMenu();
    CreateControls();
    TkAcceptDrops();
    if (program->hasStatusBar) {
        TkCreateStatusBar();
        TkSetStatusText("selection:");
    }
    // Any file with bytes in it goes to the loader, which refuses, with a
    // message, what is too large to show.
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
        viewerState.quitRequested = false;
        DispatchMessage(kind);
        if (kind == MessageClose || viewerState.quitRequested) break;
    }
}

void EndViewer() {
    ReleaseBlock(viewerState.fileData, viewerState.fileSize);
    viewerState.fileData = nullptr;
    viewerState.fileSize = 0;
}

int RunViewer(const ProgramDescription& description, int argc, char** argv) {
    if (!StartViewer(description, FirstCommandLineArgument(argc, argv))) return 0;
    RunEventLoop();
    EndViewer();
    return 0;
}
