// The bytes of the file in view, reached where they lie: read by position
// when a repaint or an export needs them, never copied whole, so that a file
// of any size opens at once and costs the program no memory of its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class FileData {
public:
    // Takes over a handle of the files layer, open for reading.
    static FileData* OfHandle(int handle);
    // Bytes held in memory by the caller, neither copied nor owned (tests).
    static FileData* OfBytes(const uint8_t* bytes, int64_t size);
    ~FileData();
    FileData(const FileData&) = delete;
    FileData& operator=(const FileData&) = delete;

    // The size the file has now (0 when it cannot be told).
    int64_t SizeNow() const;
    // Reads up to count bytes from the position on; returns the number read,
    // short where the file ends now. Safe to call from several threads.
    int64_t Read(int64_t position, uint8_t* into, int64_t count) const;
    // The first position at or after `position` whose bytes may be other
    // than a hole's zeros (see DataAfter in the files layer): a reader may
    // take the bytes before it for zeros without reading them.
    int64_t DataFrom(int64_t position) const;

private:
    FileData() = default;
    int handle_ = -1;
    const uint8_t* bytes_ = nullptr;
    int64_t size_ = 0;
};

// The file's bytes as the finder reads them (a ReadBytesAt): up to count
// bytes from a position into a buffer, the number read, 0 past the end or on
// an error.
std::function<size_t(int64_t position, uint8_t* into, size_t count)> ReaderOf(const FileData& data);

// The bytes a repaint shows, read for it: the positions from .. from +
// count - 1 of the file, fewer where the file ends.
struct ByteWindow {
    int64_t from = 0;
    std::vector<uint8_t> bytes;
    // Reads the positions first .. last - 1 that lie inside 0 .. size - 1;
    // afterwards the window holds those the file still has.
    void Fill(const FileData& data, int64_t first, int64_t last, int64_t size);
};
