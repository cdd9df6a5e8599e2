// Carrying out vexelor's command line: the view set as a user would set it
// in the window, painted off the screen and written by the exports' own
// writers; no display is opened.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/full_viewer.h"
#include "export/export.h"
#include "platform/files.h"
#include "variant/compact_viewer.h"
#include "viewer/bitmap_regions.h"
#include "viewer/file_data.h"
#include "viewer/file_scan.h"
#include "viewer/guess_width.h"
#include "viewer/painter.h"
#include "viewer/redraw.h"
#include "viewer/view_limits.h"

#ifndef VEXELOR_VERSION
#define VEXELOR_VERSION "unknown"
#endif

namespace {

// Tells the user on standard error, in the GNU way.
void Complain(const std::string& text) { std::fprintf(stderr, "vexelor: %s\n", text.c_str()); }

// The loaded file.
struct OpenFile {
    std::unique_ptr<FileData> data;
    int64_t size = 0;
};

// Opens the file for reading where it lies; false (and said why) when it cannot.
bool Open(const std::string& path, OpenFile* file) {
    if (TargetKind(path) == EntryKind::kFolder) {
        Complain("cannot read " + path + ": it is a folder");
        return false;
    }
    const int handle = OpenForReading(path, &file->size);
    if (handle < 0) {
        Complain("cannot read " + path);
        return false;
    }
    file->data.reset(FileData::OfHandle(handle));
    return true;
}

// The row scroll bar's highest position for a file of the size: the range is
// 0 .. size with a page of size / 481 rows, which keeps the thumb short of
// the end.
int64_t LastRow(int64_t size) {
    const int64_t page = size / kCanvasHeight;
    return size - (page > 1 ? page - 1 : 0);
}

// The view the window shows after the user has set it as the command line
// says: the width by its scroll bar (once it has moved, the offset box
// ranges over -width .. width; before, 0 .. 1), the displacement typed into "disp" and
// ">" pressed (its row, the remainder dropped, held in the row bar's range),
// then the offset typed into its box, the zoom from the menu, the boxes.
PaintView CommandView(const CommandLine& c, int64_t fileSize, const ProgramDescription& program) {
    PaintView v{};
    v.width = static_cast<int32_t>(c.width);
    v.zoom = c.zoom;
    int64_t row = 0;
    if (c.hasDisp) row = std::min(std::max<int64_t>(c.disp / c.width, kRowMinimum), LastRow(fileSize));
    int64_t offset = 0;
    if (c.hasOffset) {
        const bool widthMoved = c.width != kWidthMinimum;  // the bar starts there
        const int64_t lowest = widthMoved ? -c.width : kOffsetMinimumAtStart;
        const int64_t highest = widthMoved ? c.width : kOffsetMaximumAtStart;
        offset = std::min(c.offset, c.width);
        offset = std::min(std::max(offset, lowest), highest);
    }
    v.displacement = row * c.width + offset;
    v.invert = c.invert;
    v.columns = c.columns;
    v.align = c.align;
    v.grid = c.grid;
    v.gridX = static_cast<int32_t>(c.gridX);
    v.gridY = static_cast<int32_t>(c.gridY);
    v.gridStyle = program.gridStyle;
    v.cellShift = program.cellShift;
    v.hasSelection = program.hasSelection;
    return v;
}

// A picture of the view, painted off the screen; nullptr when there is no room.
std::unique_ptr<CanvasImage> Paint(const PaintView& view, const OpenFile& file) {
    std::unique_ptr<CanvasImage> picture(new (std::nothrow) CanvasImage);
    if (picture) PaintCanvas(*picture, view, file.data.get(), file.size);
    else Complain("out of memory");
    return picture;
}

// Reports a failed write and gives the exit code.
int WriteResult(bool ok, const std::string& path, const std::string& reason) {
    if (ok) return kExitOk;
    Complain("cannot write " + path + ": " + reason);
    return kExitFileError;
}

// --render: "Save image.." of the view, or vexelor-jpeg's save.
int Render(const CommandLine& c, const OpenFile& file) {
    const ProgramDescription& program = c.jpeg ? compactViewer : fullViewer;
    const auto picture = Paint(CommandView(c, file.size, program), file);
    if (!picture) return kExitFileError;
    const ImageFormat& format = c.jpeg ? kJpegImage : kPngImage;
    std::string reason;
    return WriteResult(format.write(c.out, *picture, Placement::kReplace, &reason), c.out, reason);
}

// --select: "Save selected" for the drag, sampled with the grid off.
int Select(const CommandLine& c, const OpenFile& file) {
    PaintView view = CommandView(c, file.size, fullViewer);
    view.selection = SnapDrag(c.select[0], c.select[1], c.select[2], c.select[3], c.zoom);
    view.grid = false;
    const auto picture = Paint(view, file);
    if (!picture) return kExitFileError;
    std::string reason;
    const bool ok = WriteSelectionBits(c.out, *picture, c.select[0], c.select[1], c.select[2], c.select[3], c.zoom,
                                       Placement::kReplace, &reason);
    return WriteResult(ok, c.out, reason);
}

// --cut: "Save binary.." of count bytes from the first byte shown.
int Cut(const CommandLine& c, const OpenFile& file) {
    const int64_t start = CommandView(c, file.size, fullViewer).displacement;
    const ByteRangePart part = ByteRangeInFile(start, c.count, file.size);
    if (part.to <= part.from) {
        Complain("nothing to save: bytes " + std::to_string(start) + " to " +
                 std::to_string(LastOfRange(start, c.count)) + " lie outside the loaded " + std::to_string(file.size) +
                 " bytes");
        return kExitFileError;
    }
    std::string reason;
    int64_t written = 0;
    const bool ok = WriteByteRange(*file.data, file.size, c.out, start, c.count, c.invert, Placement::kReplace,
                                   &reason, &written);
    return WriteResult(ok, c.out, reason);
}

// Writes standard output out; false (and said why) when it cannot.
bool FlushOutput() {
    if (std::fflush(stdout) == 0) return true;
    Complain("cannot write the standard output");
    return false;
}

// Draws the scan's progress on standard error, where that is a terminal.
void ShowProgress(int64_t done, int64_t total) {
    constexpr int kBar = 40;
    const int filled = total > 0 ? static_cast<int>(done * kBar / total) : kBar;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(), std::string(kBar - filled, ' ').c_str(),
                 total > 0 ? static_cast<int>(done * 100 / total) : 100);
    std::fflush(stderr);
}

// The scan --scan runs, for the wake that draws its progress on the scan's
// own thread, and what it has handed over: each region is handed over once,
// so the wake and the last hand-over fill the same findings (the command
// line waits for the scan meanwhile and does not touch them).
FileScan* progressScan = nullptr;
ScanFindings scanFound;

void DrawScanProgress() {
    if (progressScan && progressScan->Take(scanFound)) ShowProgress(scanFound.scored, scanFound.size);
}

// --scan: the regions that score as bitmaps, in file order, found by the
// window's own scan (which keeps no score per slice: any size of file).
int Scan(const CommandLine& c, const OpenFile& file) {
    const bool progress = IsTerminal(2);
    FileScan scan;
    progressScan = &scan;
    scan.Start(file.data.get(), file.size, 1, progress ? DrawScanProgress : nullptr);
    scan.Wait();
    progressScan = nullptr;
    if (progress) std::fprintf(stderr, "\n");
    scan.Take(scanFound);
    const ScanFindings& found = scanFound;
    if (!found.complete) {
        Complain("cannot start the scan");
        return kExitFileError;
    }
    const std::vector<BitmapRegion>& regions = found.regions;
    for (const BitmapRegion* r = regions.empty() ? nullptr : &regions[0]; r; r = NextRegion(regions, r->start)) {
        if (c.json)
            std::printf("{\"start\": %" PRId64 ", \"length\": %" PRId64 ", \"width\": %d, \"score\": %.3f}\n", r->start,
                        r->length, r->width, r->score);
        else
            std::printf("%" PRId64 "\t%" PRId64 "\t%d\t%.3f\n", r->start, r->length, r->width, r->score);
    }
    return FlushOutput() ? kExitOk : kExitFileError;
}

// --guess: "Guess width" on the bytes the view shows, every width ranked.
int Guess(const CommandLine& c, const OpenFile& file) {
    const PaintedSpan span = PaintedPositions(CommandView(c, file.size, fullViewer));
    const std::vector<WidthScore> ranked = GuessWidths(*file.data, file.size, span.first, span.last);
    if (ranked.empty() || ranked[0].score <= 0.0f) {
        Complain("no width fits these bytes");
        return kExitOk;
    }
    for (const WidthScore& w : ranked) {
        if (c.json)
            std::printf("{\"width\": %d, \"score\": %.3f}\n", w.width, static_cast<double>(w.score));
        else
            std::printf("%d\t%.3f\n", w.width, static_cast<double>(w.score));
    }
    return FlushOutput() ? kExitOk : kExitFileError;
}

}  // namespace

std::string UsageText() {
    return "Usage: vexelor [FILE]\n"
           "  or:  vexelor --render OUT.png [VIEW OPTIONS] [--jpeg] FILE\n"
           "  or:  vexelor --cut OUT --count N [VIEW OPTIONS] FILE\n"
           "  or:  vexelor --select X0 Y0 X1 Y1 OUT [VIEW OPTIONS] FILE\n"
           "  or:  vexelor --scan [--json] FILE\n"
           "  or:  vexelor --guess [VIEW OPTIONS] [--json] FILE\n"
           "Shows a file's bytes as 1-bit pixels; without options, in the window.\n"
           "\n"
           "  --render OUT     write the canvas of the view as a PNG image, as \"Save image..\" does\n"
           "  --jpeg           write it as vexelor-jpeg saves it (also when OUT ends in .jpg)\n"
           "  --cut OUT        write --count bytes from the first byte shown, as \"Save binary..\" does\n"
           "  --count N        the number of bytes --cut writes (to the file's end at most)\n"
           "  --select X0 Y0 X1 Y1 OUT\n"
           "                   write the cells of a selection dragged from canvas pixel\n"
           "                   (X0, Y0) to (X1, Y1) as packed bits, as \"Save selected\" does\n"
           "  --scan           list the regions that score as bitmaps: start, length,\n"
           "                   best width and score, tab-separated\n"
           "  --guess          rank every width of 1 to 32 bytes on the bytes the view shows,\n"
           "                   as \"Guess width\" does: width and score, best first\n"
           "  --json           --scan's or --guess's lines as JSON objects\n"
           "\n"
           "View options, set as in the window:\n"
           "  --width N        bytes per row, 1 to 257 (the width scroll bar)\n"
           "  --disp N         go to byte N (typed into \"disp\" and \">\" pressed)\n"
           "  --offset N       the offset box, -width to width\n"
           "  --zoom 1|2|8     the zoom\n"
           "  --columns        \"MultiColumns\"\n"
           "  --invert         \"Invert\"\n"
           "  --grid X Y       \"Grid\" with spacings X and Y, 1 to 25\n"
           "  --align          \"Align to grid\"\n"
           "Numbers are decimal, or hexadecimal after 0x or $, or binary after %.\n"
           "\n"
           "  -h, --help       show this help and exit\n"
           "  --version        show the version and exit\n"
           "  --               take what follows as file names, even when it starts with -\n"
           "\n"
           "Exit status: 0 on success, 1 when a file cannot be read or written, 2 when\n"
           "the command line is wrong.\n";
}

int RunCommandLine(const CommandLine& c) {
    if (!c.error.empty()) {
        Complain(c.error);
        std::fprintf(stderr, "Try 'vexelor --help' for more information.\n");
        return kExitUsageError;
    }
    if (c.mode == CommandMode::kHelp) {
        std::fputs(UsageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? kExitOk : kExitFileError;
    }
    if (c.mode == CommandMode::kVersion) {
        std::printf("vexelor %s\n", VEXELOR_VERSION);
        return std::fflush(stdout) == 0 ? kExitOk : kExitFileError;
    }
    OpenFile file;
    if (!Open(c.file, &file)) return kExitFileError;
    switch (c.mode) {
        case CommandMode::kRender: return Render(c, file);
        case CommandMode::kCut: return Cut(c, file);
        case CommandMode::kSelect: return Select(c, file);
        case CommandMode::kScan: return Scan(c, file);
        case CommandMode::kGuess: return Guess(c, file);
        default: return kExitUsageError;
    }
}
