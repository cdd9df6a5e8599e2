// A view of either program made from a fuzzer's bytes: the loaded bytes,
// every control's value within its range, the zoom and the selection.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

struct FuzzedView {
    bool compact = false;
    std::vector<uint8_t> data;  // loaded as the viewer's data; none when empty
    int corners[4] = {0, 0, 0, 0};  // selStartX, selStartY, selEndX, selEndY
};

// Starts the program the bytes choose, sets the controls, the zoom and (in
// the full viewer) the selection, whose corners lie within `reach` pixels of
// the canvas now and then, and loads a file of up to maxBytes made from the
// bytes left: a fuzzer reads its own values before it calls this. The data
// stays the fuzzer's: EndFuzzedView takes it back before the viewer ends.
void StartFuzzedView(FuzzedDataProvider& in, FuzzedView& view, bool fullOnly, size_t maxBytes, int reach);
void EndFuzzedView();

// The view in words, for the report of a difference.
std::string Describe(const FuzzedView& view);
