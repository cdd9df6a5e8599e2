#include "variant/compact_viewer.h"

#include "export/export.h"

// "Save image.." writes JPEG.
void SaveCanvasJpeg() { SaveCanvasAs(kJpegImage); }

// The compact viewer numbers its controls differently and has no
// displacement field, ">" button, status bar or selection.
const ProgramDescription compactViewer = {
    /*windowInnerHeight=*/600,
    /*ids=*/CompactViewerIds,
    /*hasStatusBar=*/false,
    /*hasSelection=*/false,
    /*hasMap=*/false,
    /*readsCommandLine=*/false,
    /*pollsArrowKeys=*/false,
    /*bindsScrollRepaint=*/false,
    /*cellShift=*/1,
    /*gridStyle=*/GridWithRowLabels,
    /*saveCanvasImage=*/SaveCanvasJpeg,
    /*saveByteRange=*/SaveByteRange,
    /*saveSelectionBits=*/nullptr,
};
