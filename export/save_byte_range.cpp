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
#include "viewer/file_data.h"
#include "viewer/parse_number.h"
#include "viewer/redraw.h"
#include "viewer/viewer_state.h"

namespace {

// The bytes go through a buffer of this size: large enough that the system
// sees few requests, small enough to need no buffer of the whole range.
constexpr int64_t kChunk = 1 << 20;

// Complements n bytes (255 - b is ~b for a byte), eight at a time: the
// byte-wise loop is not vectorised at -O2 and would double the export's time.
void Complement(uint8_t* bytes, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        word = ~word;
        std::memcpy(bytes + i, &word, 8);
    }
    for (; i < n; ++i) bytes[i] = static_cast<uint8_t>(255 - bytes[i]);
}

// Copies the file's bytes from .. to - 1 into the writer, a chunk at a time,
// complemented where asked; stops at the first failed write (the writer
// keeps it for the commit to report) or where the file ends now, which may
// be before `to` when another program has shortened it meanwhile. Returns
// the number of bytes copied.
int64_t CopyRange(const FileData& file, SafeWriter* writer, int64_t from, int64_t to, bool invert) {
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min(to - from, kChunk)));
    int64_t done = 0;
    while (from + done < to) {
        const int64_t want = std::min(to - from - done, kChunk);
        const int64_t got = file.Read(from + done, chunk.data(), want);
        if (got <= 0) break;
        if (invert) Complement(chunk.data(), static_cast<size_t>(got));
        if (!SafeWrite(writer, chunk.data(), static_cast<size_t>(got))) break;
        done += got;
        if (got < want) break;
    }
    return done;
}

// start + n, held at the largest position.
int64_t HeldSum(int64_t start, int64_t n) { return start > 0 && n > INT64_MAX - start ? INT64_MAX : start + n; }

}  // namespace

ByteRangePart ByteRangeInFile(int64_t start, int64_t count, int64_t fileSize) {
    return {std::max<int64_t>(start, 0), std::min<int64_t>(HeldSum(start, count), fileSize)};
}

int64_t LastOfRange(int64_t start, int64_t count) { return HeldSum(start, count - 1); }

bool WriteByteRange(const FileData& file, int64_t fileSize, const std::string& path, int64_t start, int64_t count,
                    bool invert, Placement placement, std::string* reason, int64_t* written) {
    const auto [from, to] = ByteRangeInFile(start, count, fileSize);
    *written = 0;
    SafeWriter* writer = BeginSafeWrite(path, reason, placement);
    if (!writer) return false;
    if (to > from) *written = CopyRange(file, writer, from, to, invert);
    return CommitSafeWrite(writer, reason);
}

// Asks for a count and a target and writes that many bytes from the first
// byte shown, complemented while the bits are shown inverted.
void SaveByteRange() {
    if (!viewerState.fileData) {
        TkMessageBox("Title", "1st load file!");
        return;
    }
    // A count past the file's end, or too long for any file, means "to the
    // end": it is held, never wrapped to a small number.
    const int64_t count = ParseNumberHeld(TkInputBox("Title", "size of the file", "0000"));
    if (count < 1) return;
    // Told before the dialog: the range is fixed once the count is typed
    // (the dialog is modal), and the user should not pick a file, perhaps
    // agree to replace it, only to learn that there is nothing to write.
    // The file as it is now: where another program has changed its size,
    // the view shows that first, and the range is cut to what it holds.
    if (FollowFileSize()) Redraw();
    const int64_t start = Displacement();
    const ByteRangePart part = ByteRangeInFile(start, count, viewerState.fileSize);
    if (part.to <= part.from) {
        TkMessageBox("save binary", "Nothing to save: bytes " + std::to_string(start) + " to " +
                                        std::to_string(LastOfRange(start, count)) + " lie outside the loaded " +
                                        std::to_string(viewerState.fileSize) + " bytes.");
        return;
    }
    std::string binPath;
    Placement placement;
    if (!ChooseSavePath("Save binary file", "Binary|*.bin|All Files|*.*", ".bin", "save binary", binPath, &placement))
        return;
    const bool invert = TkChecked(Ctl(InvertCheck));
    std::string reason;
    int64_t written = 0;
    if (!WriteByteRange(*viewerState.fileData, viewerState.fileSize, binPath, start, count, invert, placement,
                        &reason, &written)) {
        TkMessageBox("save binary", "Cannot save " + binPath + ": " + reason);
    } else if (written < part.to - part.from) {
        // Another program shortened the file while it was being saved: what
        // it still had is saved, and the user is told the rest is missing.
        if (FollowFileSize()) Redraw();
        TkMessageBox("save binary", "The file changed size while it was saved: " + binPath + " holds " +
                                        std::to_string(written) + " of the " + std::to_string(part.to - part.from) +
                                        " bytes.");
    }
}
