// Files held in memory, read and scanned as the bitmap finder does it.
#include "tests/support/scan_fixture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "viewer/file_data.h"

ReadBytesAt ReaderOf(const std::vector<uint8_t>& file) {
    // The file is captured by reference, so it must outlive the reader.
    return [&file](int64_t position, uint8_t* into, size_t count) {
        // Reads past the end are clipped. For example, a 10-byte file read at position 8 for 4
        // bytes gives 2. The position must not pass the file's size.
        const size_t n = std::min(count, file.size() - static_cast<size_t>(position));
        std::memcpy(into, file.data() + position, n);
        return n;
    };
}

ScanFindings ScanWhole(const std::vector<uint8_t>& file, int mapRows) {
    const std::unique_ptr<FileData> data(FileData::OfBytes(file.data(), static_cast<int64_t>(file.size())));
    FileScan scan;
    scan.Start(data.get(), static_cast<int64_t>(file.size()), mapRows, nullptr);
    // It waits on the scan before taking its findings.
    scan.Wait();
    ScanFindings found;
    scan.Take(found);
    return found;
}
