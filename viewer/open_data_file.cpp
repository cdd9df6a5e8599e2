// Loading a data file whole into the viewer.
#include <cstdint>

#include "platform/files.h"
#include "platform/read_in_pieces.h"
#include "viewer/view_limits.h"
#include "viewer/viewer.h"

namespace {

// The folder part of a path, up to and including its last separator; empty
// when it has none.
std::string FolderPart(const std::string& path) {
    size_t cut = path.rfind(kPathSeparator);
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

void ResetRowScroll() {
    const int id = Ctl(RowScroll);
    TkSetScrollPosition(id, kRowMinimum);
    TkSetScrollMaximum(id, viewerState.fileSize);
    TkSetScrollMinimum(id, kRowMinimum);
    // A page of one canvas height of rows at width 1.
    TkSetScrollPage(id, static_cast<int>(viewerState.fileSize / static_cast<double>(kCanvasHeight)));
}

// Between the pieces of a large file: how far the load is, in the title,
// and the window kept answering; false when the user stops the load.
bool ShowLoadProgress(int64_t done, int64_t total) {
    TkSetTitle("Vexelor, loading " + std::to_string(done * 100 / total) + "% (Esc stops)");
    return TkPumpDuringWork();
}

// Reads the opened file into a fresh block; false when the file cannot be
// held (with a message) or the user stopped the load (the view then stays
// empty, as for a file that is not there).
bool ReadWhole(int handle, int64_t size) {
    if (size > INT32_MAX) {
        TkMessageBox("Information", "The file is too large: files of 2 GiB and more cannot be shown.");
        return false;
    }
    uint8_t* block = AllocateZeroedBlock(size);
    if (!block && size > 0) {
        TkMessageBox("Information", "The file is too large for the memory available.");
        return false;
    }
    viewerState.fileData = block;
    viewerState.fileSize = static_cast<int32_t>(size);
    // Bytes that could not be read stay 0.
    if (ReadInPieces(handle, block, size, ShowLoadProgress) != kReadStopped) return true;
    ReleaseBlock(viewerState.fileData, viewerState.fileSize);
    viewerState.fileData = nullptr;
    viewerState.fileSize = 0;
    return false;
}

}  // namespace

void OpenDataFile(const std::string& given) {
    // A relative path names a file as seen from where the caller stood: pin
    // it down before the folder change below moves the current directory.
    const std::string path = AbsolutePath(given);
    ChangeDirectory(FolderPart(given));  // an empty or unreachable folder changes nothing

    ReleaseBlock(viewerState.fileData, viewerState.fileSize);
    viewerState.fileData = nullptr;
    viewerState.fileSize = 0;
    viewerState.viewedPath.clear();

    if (FileSize(path) != -1) {
        int64_t size = 0;
        const int handle = OpenForReading(path, &size);
        if (handle == kNotAFile) {
            // A pipe, socket or device chosen or dropped by mistake: its size
            // reads as 0 and it holds no bytes to show, so it loads as an
            // empty file would. Ending the program over it would cost the
            // user the whole view for a slip of the hand.
            TkSetScrollPosition(Ctl(WidthScroll), 0);
            viewerState.viewedPath = path;
        } else {
            if (handle < 0) {
                TkMessageBox("Information", "Couldn't open the file!");
                TkEndProcess(1);
            }
            // The size comes from the opened file: it is the one read, even
            // if the path has been given to another file meanwhile.
            const bool read = ReadWhole(handle, size);
            CloseFile(handle);
            if (read) {
                TkSetScrollPosition(Ctl(WidthScroll), 0);  // held at its minimum: width 1
                viewerState.viewedPath = path;             // the selection's files are named after it
            }
        }
    }
    ResetRowScroll();
}
