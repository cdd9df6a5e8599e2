// The map: the whole file top to bottom beside the row scroll bar, each row
// one share of the file coloured by its bitmap score, the part in view
// framed. Its scores come from a scan in the background, taken after every
// wait; a press or drag on it moves the view there.
#include <algorithm>

#include "viewer/bitmap_score.h"
#include "viewer/file_data.h"
#include "viewer/file_scan.h"
#include "viewer/redraw.h"
#include "viewer/view_limits.h"
#include "viewer/viewer.h"

namespace {

FileScan scan;
ScanFindings findings;

// Colours of a row not scored yet, of one that scored low, and the two ends
// of the scale from a bitmap that just passes to one that scores high.
constexpr uint32_t kUnscored = 0x101010;
constexpr uint32_t kQuiet = 0x283040;
constexpr uint32_t kFaint = 0x3c6090;
constexpr uint32_t kBright = 0xffe840;

// A colour part of the way from one to another.
uint32_t Blend(uint32_t from, uint32_t to, float share) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float a = static_cast<float>((from >> shift) & 0xff), b = static_cast<float>((to >> shift) & 0xff);
        out |= static_cast<uint32_t>(a + (b - a) * share + 0.5f) << shift;
    }
    return out;
}

uint32_t RowColour(float score) {
    if (score < 0) return kUnscored;
    if (score < kBitmapThreshold) return kQuiet;
    return Blend(kFaint, kBright, MapIntensity(score));
}

void ShowScores() {
    std::vector<uint32_t> colours(findings.rows.size());
    std::transform(findings.rows.begin(), findings.rows.end(), colours.begin(), RowColour);
    TkSetStripColours(Ctl(MapStrip), colours);
}

// The map row a file position falls in.
int RowOf(int64_t position) {
    const int64_t size = viewerState.fileSize;
    if (size <= 0) return 0;
    position = std::clamp<int64_t>(position, 0, size - 1);
    return static_cast<int>(position * kMapRows / size);
}

}  // namespace

void StartFileScan() {
    if (!program->hasMap) return;
    scan.Start(viewerState.fileData, viewerState.fileSize, kMapRows, TkWakeFromWorker);
    TakeScanFindings();
}

void StopFileScan() { scan.Stop(); }

void TakeScanFindings() {
    if (!program->hasMap || !scan.Take(findings)) return;
    ShowScores();
}

const ScanFindings& FileFindings() { return findings; }

void ShowViewOnMap(int64_t first, int64_t last) {
    if (!program->hasMap) return;
    if (!viewerState.fileData || last <= first || first >= viewerState.fileSize) {
        TkSetStripMark(Ctl(MapStrip), 0, -1);
        return;
    }
    TkSetStripMark(Ctl(MapStrip), RowOf(first), RowOf(last - 1));
}

// A press or drag on the map: the first byte of the row under the pointer
// comes to the top of the canvas, at the width and offset shown.
void OnMapEvent() {
    if (!viewerState.fileData) return;
    const int64_t position = (TkEventY() * viewerState.fileSize + kMapRows - 1) / kMapRows;
    TkSetScrollPosition(Ctl(RowScroll), position / BytesPerRow());
    Redraw();
}
