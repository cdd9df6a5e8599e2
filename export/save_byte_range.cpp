// "Save binary..": a typed number of the loaded bytes, from the first byte
// shown on, as a raw file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "export/export.h"
#include "platform/files.h"
#include "platform/toolkit.h"
#include "viewer/parse_number.h"
#include "viewer/redraw.h"
#include "viewer/viewer_state.h"

namespace {

// Inverted bytes are staged in pieces of this size: large enough that the
// system sees few writes, small enough to need no buffer of the whole range.
constexpr int64_t kChunk = 1 << 20;

// Complements n bytes (255 - b is ~b for a byte), eight at a time: the
// byte-wise loop is not vectorised at -O2 and would double the export's time.
void Complement(uint8_t* out, const uint8_t* in, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, in + i, 8);
        word = ~word;
        std::memcpy(out + i, &word, 8);
    }
    for (; i < n; ++i) out[i] = static_cast<uint8_t>(255 - in[i]);
}

// Writes the bytes, complemented; stops at the first failed write, which the
// writer keeps for the commit to report.
void WriteInverted(SafeWriter* writer, const uint8_t* bytes, int64_t count) {
    std::vector<uint8_t> staged(static_cast<size_t>(std::min(count, kChunk)));
    for (int64_t done = 0; done < count;) {
        const size_t n = static_cast<size_t>(std::min(count - done, kChunk));
        Complement(staged.data(), bytes + done, n);
        if (!SafeWrite(writer, staged.data(), n)) return;
        done += static_cast<int64_t>(n);
    }
}

// Writes the bytes as they are; stops at the first failed write.
void WritePlain(SafeWriter* writer, const uint8_t* bytes, int64_t count) {
    for (int64_t done = 0; done < count;) {
        const size_t n = static_cast<size_t>(std::min(count - done, kChunk));
        if (!SafeWrite(writer, bytes + done, n)) return;
        done += static_cast<int64_t>(n);
    }
}

// The loaded bytes among count bytes from start on: from .. to - 1, none
// when to <= from. The range is cut to the data rather than read past
// either end of it.
struct LoadedPart {
    int64_t from, to;
};

LoadedPart PartInData(int64_t start, int64_t count) {
    return {std::max<int64_t>(start, 0), std::min<int64_t>(start + count, viewerState.fileSize)};
}

// Writes the loaded part of count bytes from start on into a new file at
// the path. False with the reason on failure; an existing file then stays as
// it was.
bool WriteRange(const std::string& path, int64_t start, int64_t count, bool invert, Placement placement,
                std::string* reason) {
    const auto [from, to] = PartInData(start, count);
    SafeWriter* writer = BeginSafeWrite(path, reason, placement);
    if (!writer) return false;
    if (to > from) {
        const uint8_t* bytes = viewerState.fileData + from;
        if (invert)
            WriteInverted(writer, bytes, to - from);
        else
            WritePlain(writer, bytes, to - from);
    }
    return CommitSafeWrite(writer, reason);
}

}  // namespace

// Asks for a count and a target and writes that many bytes from the first
// byte shown, complemented while the bits are shown inverted.
void SaveByteRange() {
    if (!viewerState.fileData) {
        TkMessageBox("Title", "1st load file!");
        return;
    }
    const int32_t count = ParseNumber32(TkInputBox("Title", "size of the file", "0000"));
    if (count < 1) return;
    // Told before the dialog: the range is fixed once the count is typed
    // (the dialog is modal), and the user should not pick a file, perhaps
    // agree to replace it, only to learn that there is nothing to write.
    const int64_t start = Displacement();
    const LoadedPart part = PartInData(start, count);
    if (part.to <= part.from) {
        TkMessageBox("save binary", "Nothing to save: bytes " + std::to_string(start) + " to " +
                                        std::to_string(start + count - 1) + " lie outside the loaded " +
                                        std::to_string(viewerState.fileSize) + " bytes.");
        return;
    }
    std::string binPath;
    Placement placement;
    if (!ChooseSavePath("Save binary file", "Binary|*.bin|All Files|*.*", ".bin", "save binary", binPath, &placement))
        return;
    const bool invert = TkChecked(Ctl(InvertCheck));
    std::string reason;
    if (!WriteRange(binPath, start, count, invert, placement, &reason))
        TkMessageBox("save binary", "Cannot save " + binPath + ": " + reason);
}
