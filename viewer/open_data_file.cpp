// Opening a data file as the viewer's data. Nothing is read here: the
// repaint reads the bytes it shows, the exports the bytes they write, so a
// file of any size opens at once.
#include <cstdint>

#include "platform/files.h"
#include "viewer/file_data.h"
#include "viewer/view_limits.h"
#include "viewer/viewer.h"

namespace {

// The folder part of a path, up to and including its last separator; empty
// when it has none.
std::string FolderPart(const std::string& path) {
    size_t cut = path.rfind(kPathSeparator);
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The row scroll bar of a freshly loaded file: position 0, then the range.
void ResetRowScroll() {
    TkSetScrollPosition(Ctl(RowScroll), kRowMinimum);
    SetRowRange(viewerState.fileSize);
}

}  // namespace

void SetRowRange(int64_t size) {
    const int id = Ctl(RowScroll);
    TkSetScrollMaximum(id, size);
    TkSetScrollMinimum(id, kRowMinimum);
    // A page of one canvas height of rows at width 1, as the division in
    // floating point truncated gives it (exact for every size a file has).
    TkSetScrollPage(id, size / kCanvasHeight);
}

void ReleaseFileData() {
    StopFileScan();  // it reads the data until it has ended
    delete viewerState.fileData;
    viewerState.fileData = nullptr;
    viewerState.fileSize = 0;
    viewerState.sizeAtLoad = 0;
}

void OpenDataFile(const std::string& given) {
    // A relative path names a file as seen from where the caller stood: pin
    // it down before the folder change below moves the current directory.
    const std::string path = AbsolutePath(given);
    ChangeDirectory(FolderPart(given));  // an empty or unreachable folder changes nothing

    ReleaseFileData();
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
            // The size comes from the opened file: it is the one shown, even
            // if the path has been given to another file meanwhile. An empty
            // file holds nothing to show.
            if (size > 0) {
                viewerState.fileData = FileData::OfHandle(handle);
                viewerState.fileSize = viewerState.sizeAtLoad = size;
            } else {
                CloseFile(handle);
            }
            TkSetScrollPosition(Ctl(WidthScroll), 0);  // held at its minimum: width 1
            viewerState.viewedPath = path;  // the selection's files are named after it
        }
    }
    ResetRowScroll();
    StartFileScan();
}
