// "Save image..": the canvas, exactly as last painted, written in the
// format of the program's row: one flow for every format.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "export/export.h"
#include "platform/files.h"
#include "platform/toolkit.h"
#include "viewer/viewer_state.h"

// Asks for the target and writes the canvas picture there in the format.
void SaveCanvasAs(const ImageFormat& format) {
    Placement placement;
    if (!ChooseSavePath(format.dialogTitle, format.patterns, format.extension, "CanvasGadget",
                        viewerState.currentPath, &placement))
        return;
    // The picture is taken as it is on screen, without a repaint.
    std::unique_ptr<CanvasImage> picture(new (std::nothrow) CanvasImage);
    if (!picture) return;  // no room for the copy: nothing written, nothing said
    std::memcpy(picture->pixels, TkCanvasPicture().pixels, sizeof picture->pixels);
    std::string reason;
    if (!format.write(viewerState.currentPath, *picture, placement, &reason))
        TkMessageBox("CanvasGadget", "Cannot save image: " + viewerState.currentPath + ": " + reason);
}
