// Loading a file against the loader's size rules, through OpenDataFile and a
// files layer in memory, over fuzzed sizes and kinds of entry: a file of any
// size opens without a message (its bytes are read where they lie, so no
// memory of its size is ever asked for); a pipe or device loads as an empty
// file; an entry that cannot be opened ends the program with code 1; any
// other file reads back as it is. Every load leaves the row scroll bar at 0
// with a range of the size loaded.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/full_viewer.h"
#include "platform/toolkit.h"
#include "tests/fuzz/memory_files.h"
#include "tests/support/test_backend.h"
#include "viewer/file_data.h"
#include "viewer/viewer.h"

namespace {

[[noreturn]] void Differs(const std::string& what, int kind, int64_t size, int64_t largest) {
    std::fprintf(stderr, "Loading differs from the rules: %s\n  entry kind %d, size %lld, largest block %lld\n",
                 what.c_str(), kind, static_cast<long long>(size), static_cast<long long>(largest));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider in(bytes, size);
    ResetFiles();
    MemoryEntry e;
    const int kind = in.ConsumeIntegralInRange(0, 4);  // 4: nothing there
    if (kind < 4) e.kind = static_cast<MemoryEntry::Kind>(kind);
    const int64_t sizes[] = {0, 1, 481, 4096, int64_t{INT32_MAX}, int64_t{INT32_MAX} + 1, int64_t{1} << 40};
    e.size = in.ConsumeBool() ? sizes[in.ConsumeIntegralInRange(0, 6)] : in.ConsumeIntegralInRange<int64_t>(0, 70000);
    // Once the memory at hand; still taken from the input, so that the seeds keep their meaning.
    const int64_t largest = in.ConsumeIntegralInRange<int64_t>(0, 1 << 16);
    e.bytes = in.ConsumeBytes<uint8_t>(static_cast<size_t>(std::min<int64_t>(e.size, 1 << 16)));
    if (kind < 4) Files().entries["/data/file.bin"] = e;

    StartTestViewer(fullViewer);
    TkSetScrollPosition(Ctl(WidthScroll), in.ConsumeIntegralInRange(1, 257));
    const int widthBefore = TkScrollPosition(Ctl(WidthScroll));
    bool ended = false;
    try {
        OpenDataFile("/data/file.bin");
    } catch (const ProcessExit& exit) {
        if (exit.code != 1) Differs("the program ended with code " + std::to_string(exit.code), kind, e.size, largest);
        ended = true;
    }

    // What the rules give.
    const bool there = kind != 4;
    const bool opens = there && (kind == MemoryEntry::kFile || kind == MemoryEntry::kNotAFile);
    const bool file = kind == MemoryEntry::kFile;
    std::string message;
    if (there && !opens) message = "Couldn't open the file!";
    const bool loaded = file && e.size > 0;
    const bool widthReset = kind == MemoryEntry::kNotAFile || file;

    const std::vector<std::pair<std::string, std::string>>& boxes = CurrentTestBackend().messageBoxes;
    const std::string shown = boxes.empty() ? "" : boxes.back().second;
    if (shown != message || boxes.size() > 1) Differs("message \"" + shown + "\", not \"" + message + "\"", kind, e.size, largest);
    if (ended != (there && !opens)) Differs(ended ? "the program ended" : "the program went on", kind, e.size, largest);
    if (!ended) {
        if ((viewerState.fileData != nullptr) != loaded) Differs("data held or not", kind, e.size, largest);
        if (viewerState.fileSize != (loaded ? e.size : 0)) Differs("the size held", kind, e.size, largest);
        if (loaded) {
            // The bytes it carries, then a stretch of the hole after them, and its last byte.
            const int64_t head = std::min<int64_t>(e.size, static_cast<int64_t>(e.bytes.size()) + 64);
            std::vector<uint8_t> got(static_cast<size_t>(head) + 1, 0x5A);
            if (viewerState.fileData->Read(0, got.data(), head) != head) Differs("the bytes read", kind, e.size, largest);
            for (int64_t i = 0; i < head; ++i) {
                const uint8_t want = i < static_cast<int64_t>(e.bytes.size()) ? e.bytes[static_cast<size_t>(i)] : 0;
                if (got[static_cast<size_t>(i)] != want) Differs("byte " + std::to_string(i), kind, e.size, largest);
            }
            if (viewerState.fileData->Read(e.size - 1, got.data(), 2) != 1) Differs("the end", kind, e.size, largest);
        }
        if (TkScrollPosition(Ctl(WidthScroll)) != (widthReset ? 1 : widthBefore)) Differs("the width", kind, e.size, largest);
        const int row = Ctl(RowScroll);
        if (TkScrollPosition(row) != 0 || TkScrollMinimum(row) != 0 || TkScrollMaximum(row) != viewerState.fileSize ||
            TkScrollPage(row) != viewerState.fileSize / 481)
            Differs("the row scroll bar's range", kind, e.size, largest);
    }
    EndViewer();
    return 0;
}
