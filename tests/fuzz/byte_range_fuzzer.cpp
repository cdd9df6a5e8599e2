// "Save binary.." against the rules, through the menu item's own procedure
// and a files layer in memory: the count typed (any text, read as a number
// held at the 64-bit ends), the loaded bytes and the view choose the range
// from the first byte shown on; the file must hold exactly the range's bytes
// that lie in the data, complemented while the view is inverted, and a range
// that holds none of them, no data, or a count below 1 must write no file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/toolkit.h"
#include "tests/fuzz/fuzzed_view.h"
#include "tests/fuzz/memory_files.h"
#include "tests/support/test_backend.h"
#include "viewer/parse_number.h"
#include "viewer/viewer.h"

namespace {

const char* const kTarget = "/out/range.bin";

// The bytes the rules give, or false where no file is written; `told` says
// whether the user is told why (no data, or no loaded byte in the range).
bool PlainRange(const FuzzedView& view, const std::string& typed, std::vector<uint8_t>* out, bool* told) {
    *told = view.data.empty();
    if (view.data.empty()) return false;  // nothing loaded
    // The count as typed, held at the largest 64-bit number rather than wrapped.
    const int64_t count = ParseNumberHeld(typed);
    if (count < 1) return false;
    const int64_t start =
        int64_t{TkScrollPosition(Ctl(RowScroll))} * TkScrollPosition(Ctl(WidthScroll)) + TkSpinValue(Ctl(OffsetSpin));
    const bool invert = TkChecked(Ctl(InvertCheck));
    const int64_t size = static_cast<int64_t>(view.data.size());
    for (int64_t p = std::max<int64_t>(start, 0); p - start < count && p < size; ++p)
        out->push_back(invert ? static_cast<uint8_t>(255 - view.data[p]) : view.data[p]);
    *told = out->empty();
    return !out->empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider in(bytes, size);
    ResetFiles();
    const std::string typed = in.ConsumeRandomLengthString(24);
    FuzzedView view;
    StartFuzzedView(in, view, /*fullOnly=*/false, 4000, 1000);
    TestBackend& backend = CurrentTestBackend();
    backend.inputAnswers.push_back(typed);
    backend.saveAnswers.push_back(SaveAnswer{"/out/range", 0});  // "Binary": .bin is added

    program->saveByteRange();

    std::vector<uint8_t> want;
    bool told = false;
    const bool written = PlainRange(view, typed, &want, &told);
    const auto file = Files().entries.find(kTarget);
    const bool wrote = file != Files().entries.end();
    const bool messaged = !backend.messageBoxes.empty();
    if (wrote != written || (wrote && file->second.bytes != want) || messaged != told) {
        std::fprintf(stderr,
                     "Save binary differs from the rules: %s %zu bytes, %s; the rules give %s %zu bytes, %s\n",
                     wrote ? "a file of" : "no file,", wrote ? file->second.bytes.size() : 0,
                     messaged ? "a message" : "no message", written ? "a file of" : "no file,", want.size(),
                     told ? "a message" : "no message");
        std::fprintf(stderr, "  typed \"%s\"; view: %s\n", typed.c_str(), Describe(view).c_str());
        std::abort();
    }
    EndFuzzedView();
    return 0;
}
