#include "app/full_viewer.h"

#include "export/export.h"

// "Save image.." writes PNG.
void SaveCanvasImage() { SaveCanvasAs(kPngImage); }

const ProgramDescription fullViewer = {
    /*windowInnerHeight=*/610,
    /*ids=*/FullViewerIds,
    /*hasStatusBar=*/true,
    /*hasSelection=*/true,
    /*hasMap=*/true,
    /*readsCommandLine=*/true,
    /*pollsArrowKeys=*/true,
    /*bindsScrollRepaint=*/true,
    /*cellShift=*/0,
    /*gridStyle=*/GridWithMajorLines,
    /*saveCanvasImage=*/SaveCanvasImage,
    /*saveByteRange=*/SaveByteRange,
    /*saveSelectionBits=*/SaveSelectionBits,
};
