// Files held in memory, read and scanned as the bitmap finder does it.
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/bitmap_regions.h"
#include "viewer/file_scan.h"

// A reader of the bytes of a file held in memory.
ReadBytesAt ReaderOf(const std::vector<uint8_t>& file);

// The findings of a whole scan of the file, its map `mapRows` rows tall;
// not complete where the scan handed nothing over.
ScanFindings ScanWhole(const std::vector<uint8_t>& file, int mapRows);
