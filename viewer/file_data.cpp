// The file in view, read by position.
#include "viewer/file_data.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

FileData* FileData::OfHandle(int handle) {
    FileData* d = new FileData;
    d->handle_ = handle;
    return d;
}

FileData* FileData::OfBytes(const uint8_t* bytes, int64_t size) {
    FileData* d = new FileData;
    d->bytes_ = bytes;
    d->size_ = size;
    return d;
}

FileData::~FileData() { CloseFile(handle_); }

int64_t FileData::SizeNow() const {
    // Bytes in memory keep the size given; a file's size is asked anew on each call, and a
    // negative answer becomes 0.
    if (handle_ < 0) return size_;
    return std::max<int64_t>(OpenFileSize(handle_), 0);
}

std::function<size_t(int64_t, uint8_t*, size_t)> ReaderOf(const FileData& data) {
    // The function holds a reference to data, so the FileData must outlive it; a negative Read
    // result becomes 0.
    return [&data](int64_t position, uint8_t* into, size_t count) {
        return static_cast<size_t>(std::max<int64_t>(data.Read(position, into, static_cast<int64_t>(count)), 0));
    };
}

int64_t FileData::DataFrom(int64_t position) const {
    // Without a handle no position lies in a hole, so the position itself is returned.
    return handle_ >= 0 ? DataAfter(handle_, position) : position;
}

int64_t FileData::Read(int64_t position, uint8_t* into, int64_t count) const {
    if (position < 0 || count <= 0) return 0;
    if (handle_ >= 0) return ReadAt(handle_, position, into, count);
    // Memory reads stop at size_: with size 100, position 90 and count 20 give 10 bytes, and
    // position 120 gives 0.
    const int64_t n = std::min(count, size_ - position);
    if (n <= 0) return 0;
    std::memcpy(into, bytes_ + position, static_cast<size_t>(n));
    return n;
}

void ByteWindow::Fill(const FileData& data, int64_t first, int64_t last, int64_t size) {
    // First -5, last 10 and size 8 ask for positions 0 .. 7; the second resize keeps only the
    // bytes Read returned.
    from = std::clamp<int64_t>(first, 0, size);
    const int64_t to = std::clamp<int64_t>(last, from, size);
    bytes.resize(static_cast<size_t>(to - from));
    bytes.resize(static_cast<size_t>(data.Read(from, bytes.data(), to - from)));
}
