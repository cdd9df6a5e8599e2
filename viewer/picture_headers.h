// Pictures whose headers say what they are. Executables keep their icons,
// cursors and bitmaps, and icon, cursor and bitmap files theirs, behind the
// bitmap header of the Windows formats: its size (40 bytes, or 52, 56, 108,
// 124 for its later forms), the picture's width and height in pixels, one
// plane, the bits per pixel, how the pixels are stored. Where such a header
// stands, the finder knows the picture exactly instead of guessing from its
// bytes: a picture of 1 bit per pixel is a region of its own, starting at its
// first row, at its own bytes per row; the pixels of a colour picture are no
// bitmap of this kind, whatever they score (at width 1 the pixels of a
// black and white cursor in 32-bit colour look like glyphs). Nor is a PNG
// image, whose opening chunks score as pictures too (icons of 256 x 256
// pixels are kept so): it is found by its signature and the chunks after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "viewer/bitmap_regions.h"

// A picture found by its header.
struct HeaderPicture {
    int64_t header = 0;  // file position of its header; its palette follows
    int64_t start = 0;   // file position of its first pixel byte
    int64_t length = 0;  // bytes of its pixels (for an icon, with its mask)
    int width = 0;       // bytes per row of its pixels (0 for a PNG image)
    int bits = 0;        // bits per pixel: 1, or a colour picture's 4, 8, 16, 24 or 32; 0 for a PNG image

    int64_t End() const { return start + length; }  // file position after its last pixel byte
};

// The bytes of a header and what follows it that tell a picture: the header
// and the two colours of a picture of 1 bit per pixel.
constexpr size_t kPictureHeaderBytes = 48;

// Adds to `found`, in file order, the pictures whose headers (or PNG
// signatures) start at bytes[0 .. starts) (file positions from `position` on). `count` bytes are
// readable, `starts` of them or more; a header is judged on the bytes up to
// kPictureHeaderBytes on that lie within count. A picture counts where every
// field of its header is one the format allows, the colours of its palette
// that lie within count end in a byte of 0 each, and its pixels end within
// the file of `fileSize` bytes; pictures of 1 bit per pixel also where their
// rows fit the view's widest (272 bytes). A colour picture's length is at
// most 1 MiB: a header kept apart from its pixels (a program's memory holds
// many) hides no more. Where a picture's height is even and its
// header does not give the size of the whole, a colour picture is taken as
// an icon is stored, the upper half of the rows its colours and the lower
// half its mask of 1 bit per pixel: a plain picture then keeps some of its
// rows out, which only leaves them to the score.
void FindPictureHeaders(const uint8_t* bytes, size_t count, size_t starts, int64_t position, int64_t fileSize,
                        std::vector<HeaderPicture>& found);

// The picture of 1 bit per pixel whose pixels hold the byte at `position` of
// a file of `fileSize` bytes, found as the scan finds and places pictures,
// from the headers of the bytes before it that such a picture may span; false
// where there is none.
bool OneBitPictureAt(const ReadBytesAt& read, int64_t fileSize, int64_t position, HeaderPicture& picture);

// The longest stretch of [from, to) that no colour picture (header, palette
// and pixels) or PNG image among `pictures` covers: its start and length.
std::pair<int64_t, int64_t> LongestOutsideColour(const std::vector<HeaderPicture>& pictures, int64_t from,
                                                 int64_t to);

// Fits the pictures into the regions found by their scores: regions lose
// the bytes of every picture, header, palette and pixels (a palette of 256
// colours scores as glyphs at width 1 too; what is left of one on either side stays a
// region where it keeps 512 bytes or more), and each picture of 1 bit per
// pixel becomes a region of its own, at its width, with the score 1 (its
// header leaves no doubt). Both lists are in file order; pictures that
// start inside the one before them are left out (a header that is no header
// among the pixels). The result is in file order, its regions apart.
void PlacePictures(std::vector<BitmapRegion>& regions, const std::vector<HeaderPicture>& pictures);
