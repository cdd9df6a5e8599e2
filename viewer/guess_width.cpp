/*
 * Ranks the widths for the bytes a view shows, and puts first the width a one-bit picture's header
 * tells where those bytes start in such a picture.
 */
#include "viewer/guess_width.h"

#include <algorithm>

#include "viewer/file_data.h"
#include "viewer/picture_headers.h"

std::vector<WidthScore> GuessWidths(const FileData& data, int64_t fileSize, int64_t first, int64_t last) {
    ByteWindow window;
    window.Fill(data, first, last, fileSize);
    std::vector<WidthScore> ranked = RankWidths(window.bytes.data(), window.bytes.size());
    HeaderPicture picture;
    if (!window.bytes.empty() && OneBitPictureAt(ReaderOf(data), fileSize, window.from, picture)) {
        // The header's width is dropped from the scored ranking before it goes in front, so it is
        // never listed twice.
        ranked.erase(std::remove_if(ranked.begin(), ranked.end(),
                                    [&picture](const WidthScore& w) { return w.width == picture.width; }),
                     ranked.end());
        ranked.insert(ranked.begin(), WidthScore{picture.width, 1.0f, 0});
    }
    return ranked;
}
