#include "tests/fuzz/fuzzed_view.h"

#include <cstdio>

#include "app/full_viewer.h"
#include "platform/toolkit.h"
#include "tests/support/test_backend.h"
#include "variant/compact_viewer.h"
#include "viewer/file_data.h"
#include "viewer/viewer.h"

namespace {

// A value within lo..hi from the next four bytes (a 32-bit number, least
// significant byte first in the input), taken as it is where it lies in the
// range, else folded into it: a value the code compares with can be put
// into the input as it stands, which is how the fuzzer's comparison tracing
// reaches the values that matter.
int InRange(FuzzedDataProvider& in, int lo, int hi) {
    const int64_t raw = static_cast<int32_t>(in.ConsumeIntegral<uint32_t>());
    if (raw >= lo && raw <= hi) return static_cast<int>(raw);
    const int64_t span = int64_t{hi} - lo + 1;
    return static_cast<int>(lo + ((raw - lo) % span + span) % span);
}

int ScrollValue(FuzzedDataProvider& in, int id) {
    return InRange(in, static_cast<int>(TkScrollMinimum(id)), static_cast<int>(TkScrollMaximum(id)));
}
int SpinValue(FuzzedDataProvider& in, int id) { return InRange(in, TkSpinMinimum(id), TkSpinMaximum(id)); }

// A selection corner: mostly on or near the canvas, sometimes far off it.
int Corner(FuzzedDataProvider& in, int extent, int reach) {
    if (in.ConsumeBool()) return InRange(in, -reach, reach);
    return InRange(in, -20, extent + 20);
}

// The file's bytes: those left in the input, repeated to the length asked
// for, or with none left a scramble of the length; so a short input stands
// for a long file and the fuzzer's changes fall on the view more often.
std::vector<uint8_t> FileBytes(std::vector<uint8_t> given, size_t length) {
    std::vector<uint8_t> bytes(length);
    uint32_t scramble = static_cast<uint32_t>(length) * 2654435761u + 1;
    for (size_t i = 0; i < length; ++i) {
        scramble ^= scramble << 13, scramble ^= scramble >> 17, scramble ^= scramble << 5;
        bytes[i] = given.empty() ? static_cast<uint8_t>(scramble >> 24) : given[i % given.size()];
    }
    return bytes;
}

}  // namespace

void StartFuzzedView(FuzzedDataProvider& in, FuzzedView& view, bool fullOnly, size_t maxBytes, int reach) {
    view.compact = !fullOnly && in.ConsumeBool();
    StartTestViewer(view.compact ? compactViewer : fullViewer);

    // The file's length (0 loads nothing), and the row scroll bar's range as
    // a load of it leaves it.
    const size_t length = static_cast<size_t>(InRange(in, 0, static_cast<int>(maxBytes)));
    TkSetScrollMaximum(Ctl(RowScroll), length > 0 ? static_cast<int>(length) : CanvasImage::kHeight);

    // The controls, each within its range, set as their handlers leave them.
    TkSetScrollPosition(Ctl(WidthScroll), ScrollValue(in, Ctl(WidthScroll)));
    OnWidthScroll();  // gives the offset its range
    TkSetScrollPosition(Ctl(RowScroll), ScrollValue(in, Ctl(RowScroll)));
    TkSetSpinValue(Ctl(OffsetSpin), SpinValue(in, Ctl(OffsetSpin)));
    TkSetSpinValue(Ctl(GridXSpin), SpinValue(in, Ctl(GridXSpin)));
    TkSetSpinValue(Ctl(GridYSpin), SpinValue(in, Ctl(GridYSpin)));
    TkSetChecked(Ctl(GridCheck), in.ConsumeBool());
    TkSetChecked(Ctl(ColumnsCheck), in.ConsumeBool());
    TkSetChecked(Ctl(InvertCheck), in.ConsumeBool());
    TkSetChecked(Ctl(AlignCheck), in.ConsumeBool());
    const int zooms[] = {1, 2, 8};
    viewerState.zoom = zooms[InRange(in, 0, 2)];
    if (!view.compact && in.ConsumeBool()) {
        view.corners[0] = Corner(in, CanvasImage::kWidth, reach);
        view.corners[1] = Corner(in, CanvasImage::kHeight, reach);
        view.corners[2] = Corner(in, CanvasImage::kWidth, reach);
        view.corners[3] = Corner(in, CanvasImage::kHeight, reach);
    }
    viewerState.selStartX = view.corners[0], viewerState.selStartY = view.corners[1];
    viewerState.selEndX = view.corners[2], viewerState.selEndY = view.corners[3];

    view.data = FileBytes(in.ConsumeRemainingBytes<uint8_t>(), length);
    const int64_t size = static_cast<int64_t>(view.data.size());
    viewerState.fileData = view.data.empty() ? nullptr : FileData::OfBytes(view.data.data(), size);
    viewerState.fileSize = viewerState.sizeAtLoad = size;
}

void EndFuzzedView() {
    EndViewer();  // the bytes stay the fuzzer's
}

std::string Describe(const FuzzedView& view) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s, %zu bytes, width %lld, row %lld, offset %d, zoom %d, grid %s %dx%d, columns %d, invert %d, "
                  "align %d, selection %d,%d to %d,%d",
                  view.compact ? "compact" : "full", view.data.size(),
                  static_cast<long long>(TkScrollPosition(Ctl(WidthScroll))),
                  static_cast<long long>(TkScrollPosition(Ctl(RowScroll))), TkSpinValue(Ctl(OffsetSpin)), viewerState.zoom,
                  TkChecked(Ctl(GridCheck)) ? "on" : "off", TkSpinValue(Ctl(GridXSpin)),
                  TkSpinValue(Ctl(GridYSpin)), TkChecked(Ctl(ColumnsCheck)), TkChecked(Ctl(InvertCheck)),
                  TkChecked(Ctl(AlignCheck)), view.corners[0], view.corners[1], view.corners[2], view.corners[3]);
    return text;
}
