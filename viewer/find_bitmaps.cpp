// "Next bitmap" (F3), "Previous bitmap" (Shift+F3) and "Guess width" (F4):
// the view moved to the regions the scan found, and the width worked out
// for the bytes in view.
#include <cstdio>
#include <string>
#include <vector>

#include "viewer/bitmap_score.h"
#include "viewer/file_data.h"
#include "viewer/file_scan.h"
#include "viewer/guess_width.h"
#include "viewer/painter.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"

namespace {

// The widths "Guess width" names in the status bar.
constexpr size_t kWidthsShown = 3;

// Shows the position at the top left of the canvas at the width: the row
// and offset that give it, the offset's range that of the width.
void ShowAt(int64_t position, int width) {
    TkSetScrollPosition(Ctl(WidthScroll), width);
    const int offset = static_cast<int>(position % width);
    const int id = Ctl(OffsetSpin);
    TkSetSpinMinimum(id, -width);
    TkSetSpinMaximum(id, width);
    TkSetSpinValue(id, offset);
    TkSetText(id, std::to_string(offset));
    TkSetScrollPosition(Ctl(RowScroll), position / width);
    Redraw();
}

// A score as the status bar shows it: two decimals.
std::string ScoreText(float score) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(score));
    return text;
}

// What the status bar says when no region lies that way: whether the scan
// may still find one.
std::string NoneFound(const char* way) {
    const ScanFindings& f = FileFindings();
    std::string text = std::string("no bitmap ") + way + " this one";
    if (!f.complete && f.size > 0)
        text += " yet: " + std::to_string(f.scored * 100 / f.size) + "% of the file scored";
    return text;
}

// Moves to a region, or says there is none and stays.
void GoTo(const BitmapRegion* region, const char* way) {
    if (!viewerState.fileData) return;
    if (!region) {
        TkSetStatusText(NoneFound(way));
        return;
    }
    ShowAt(region->start, region->width);
    TkSetStatusText("bitmap at " + std::to_string(region->start) + ", width " + std::to_string(region->width) +
                    ", score " + ScoreText(region->score));
}

// The positions "Guess width" scores: those of the selection's rows where
// there is a selection, else all the canvas shows.
PaintedSpan SpanToGuess() {
    PaintView v = ReadPaintView();
    PaintedSpan span = PaintedPositions(v);
    const SnappedSelection s = v.selection;
    if (v.hasSelection && s.selW > 0 && s.selH > 0) {
        const int64_t from = v.displacement + static_cast<int64_t>(s.selY / v.zoom) * v.width;
        span = {from, from + static_cast<int64_t>(s.selH / v.zoom) * v.width};
    }
    return span;
}

}  // namespace

void OnNextBitmap() { GoTo(NextRegion(FileFindings().regions, Displacement()), "after"); }

void OnPreviousBitmap() { GoTo(PreviousRegion(FileFindings().regions, Displacement()), "before"); }

void OnGuessWidth() {
    if (!viewerState.fileData) return;
    const PaintedSpan span = SpanToGuess();
    const std::vector<WidthScore> ranked =
        GuessWidths(*viewerState.fileData, viewerState.fileSize, span.first, span.last);
    if (ranked.empty() || ranked[0].score <= 0.0f) {
        TkSetStatusText("no width fits these bytes");
        return;
    }
    ShowAt(Displacement(), ranked[0].width);
    std::string text = "best widths:";
    for (size_t k = 0; k < ranked.size() && k < kWidthsShown; ++k)
        text += std::string(k ? ", " : " ") + std::to_string(ranked[k].width) + " (" + ScoreText(ranked[k].score) + ")";
    TkSetStatusText(text);
}
