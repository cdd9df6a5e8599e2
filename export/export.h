// The exports: the save-dialog flow, the canvas image, a byte range and the
// selection as packed bit rows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "platform/files.h"

class FileData;

// The save-dialog flow shared by the exports: proposes the file-name part of
// the current path, shows the dialog, appends the extension when the first
// pattern was chosen and the name does not end with it already (letter case
// disregarded on Windows), asks before replacing a regular file. The
// dialog's answer goes into target; true means go on and write. A folder,
// pipe or device at the target brings no question: the write (BeginSafeWrite)
// refuses it with the reason, as it would after a Yes. placement (if given)
// tells how the file may take its name: replacing one only where the user
// has agreed to it, and otherwise only where nothing is there still when it
// is written.
bool ChooseSavePath(const char* dialogTitle, const char* patterns, const char* extension,
                    const char* questionTitle, std::string& target, Placement* placement = nullptr);

// An image format the canvas can be saved in: one row per format, beside
// its encoder (the PNG row in png_writer.cpp, the JPEG row in
// jpeg_writer.cpp, each library linked only where its row is used).
struct ImageFormat {
    const char* dialogTitle;  // the save dialog's title
    const char* patterns;     // its file-type patterns; the first is the format's own
    const char* extension;    // added where the name lacks it and the first pattern was chosen
    // Writes the picture as a new file at the path, placed as asked; false
    // with the reason, the old file kept and nothing left behind.
    bool (*write)(const std::string& path, const CanvasImage& picture, Placement placement, std::string* reason);
};
extern const ImageFormat kPngImage;
extern const ImageFormat kJpegImage;

// "Save image.." in the format: the dialog, the question before replacing
// a file, the canvas as last painted written by the safe writer, and the
// message when it cannot be.
void SaveCanvasAs(const ImageFormat& format);

// "Save image.." of the full viewer: the canvas as a PNG file.
void SaveCanvasImage();
// "Save binary..": a typed number of bytes from the first byte shown.
void SaveByteRange();
// "Save selected": the selection re-packed as bit rows into a numbered file.
void SaveSelectionBits();

// The writers behind the exports, with no dialog and no message: each writes
// a new file at the path with the safe writer and, when it cannot, leaves
// nothing behind and gives the reason.

// The part of count bytes from start on that lies in a file of fileSize
// bytes: from .. to - 1, none when to <= from; a range past the largest
// position is held there, never wrapped.
struct ByteRangePart {
    int64_t from, to;
};
ByteRangePart ByteRangeInFile(int64_t start, int64_t count, int64_t fileSize);
// The position of the last of count (at least 1) bytes from start, held at
// the largest position: what "nothing to save" names as the range's end.
int64_t LastOfRange(int64_t start, int64_t count);

// The file's part of count bytes from start on (cut to the file's size),
// complemented where asked, as "Save binary.." writes it; *written tells how
// many bytes the new file holds.
bool WriteByteRange(const FileData& file, int64_t fileSize, const std::string& path, int64_t start, int64_t count,
                    bool invert, Placement placement, std::string* reason, int64_t* written);
// The cells of the picture under a selection dragged from (x0, y0) to
// (x1, y1) at the zoom, as packed bit rows, as "Save selected" writes them.
// taken (if given) is set when another file took the name meanwhile.
bool WriteSelectionBits(const std::string& path, const CanvasImage& picture, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1, int32_t zoom, Placement placement, std::string* reason, bool* taken = nullptr);
