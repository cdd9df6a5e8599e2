// The headers of a tar archive. Each member of a tar file (a firmware
// bundle, a source tree, a root file system as packed) stands behind a
// header record of 512 bytes: its name, then its mode, owner, size and time
// in octal digits among bytes of 0, which one byte wide look like the rows
// of glyphs. The header says what it is: "ustar" at its byte 257 (POSIX and
// GNU archives) and a check sum, in octal, of all its bytes. The finder keeps
// such records out of its regions as it keeps out a colour picture's pixels;
// the members' own bytes are scored as any are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "viewer/bitmap_regions.h"
#include "viewer/picture_headers.h"

// The bytes of a header record.
constexpr int64_t kTarHeaderBytes = 512;

// Adds to `found`, in file order, the tar headers that start at
// bytes[0 .. starts) (file position `position` on; the file is `fileSize`
// bytes), as pictures of no bits per pixel (width and bits 0) of
// kTarHeaderBytes each. A header counts where its magic is "ustar" and its
// check sum (the sum of its bytes, the field itself taken as spaces) is the
// octal number its field holds. Bytes past `starts` are read through `read`.
void FindTarHeaders(const uint8_t* bytes, size_t starts, int64_t position, int64_t fileSize,
                    const ReadBytesAt& read, std::vector<HeaderPicture>& found);
