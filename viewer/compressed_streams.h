// Compressed data is no picture, whatever it scores. But where the input was
// very regular (a table of one record repeated, a font's metrics), the
// codes of a deflate stream repeat with a drift of a few bits a row, and at
// some width that looks like the strokes of a picture, drawn diagonally. A
// gzip member and an entry of a zip archive (and of the jar, docx, apk and
// other files built on it) compressed with deflate say where their stream
// starts; decoding it (its output dropped) tells where it ends. The finder
// decodes a stream only as far as a region found after its start needs,
// and the regions lose its bytes: files without regions decode nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/worker_thread.h"
#include "viewer/bitmap_regions.h"

// Adds to `found`, in file order, the file positions of the gzip members'
// and zip entries' headers that start at bytes[0 .. starts) (file positions
// from `position` on), judged by their first four bytes, which lie within
// `count` bytes (starts or more): the signature, deflate as the method, no
// reserved flag of gzip set.
void FindCompressedStarts(const uint8_t* bytes, size_t count, size_t starts, int64_t position,
                          std::vector<int64_t>& found);

// The compressed streams of a file, as the scan meets their headers. One
// thread may add headers while another decodes: Meeting decodes alone,
// Add waits only for the list.
class CompressedStreams {
public:
    CompressedStreams();
    ~CompressedStreams();
    CompressedStreams(const CompressedStreams&) = delete;
    CompressedStreams& operator=(const CompressedStreams&) = delete;

    // Forgets every stream, for a new file.
    void Clear();
    // Adds headers found after those added before (file positions, in order).
    void Add(const std::vector<int64_t>& headers);
    // The stretches of compressed data (header, stream and a gzip member's
    // trailer or a zip entry's descriptor) that meet [from, to), in file
    // order, each known up to `to` at least: the streams of the last headers
    // before `to` are decoded as far as that, the latest first, back to one
    // that starts before `from`. A header counts where its stream decodes to
    // its end with its check sum right, or decodes without fault for a
    // mebibyte and more (random bytes after a signature by chance decode a
    // few blocks at most), then as far as it decodes; a shorter stream cut
    // short or damaged counts for nothing.
    // Reads through `read`; stops early, with what it has, once `cancel` is
    // set.
    std::vector<std::pair<int64_t, int64_t>> Meeting(int64_t from, int64_t to, const ReadBytesAt& read,
                                                     const std::atomic<bool>& cancel);

private:
    struct Stream;
    std::vector<std::unique_ptr<Stream>> streams_;  // by their headers, in file order; under listLock_
    WorkerLock listLock_;
    WorkerLock decodeLock_;  // held by the one Meeting that decodes
};
