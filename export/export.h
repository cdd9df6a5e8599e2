// The exports: the save-dialog flow, the canvas image, a byte range and the
// selection as packed bit rows.
#pragma once

#include <string>

#include "platform/files.h"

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

// "Save image..": the canvas as a PNG file.
void SaveCanvasImage();
// "Save binary..": a typed number of bytes from the first byte shown.
void SaveByteRange();
// "Save selected": the selection re-packed as bit rows into a numbered file.
void SaveSelectionBits();
