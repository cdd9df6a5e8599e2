// A files layer held in memory for the fuzzers: it is linked in place of the
// platform's, so that the loader reads and the exports write through the
// same calls as in the programs, with nothing touching the disk. Entries are
// set up by the fuzzer; what an export commits becomes an entry too.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MemoryEntry {
    enum Kind { kFile, kFolder, kNotAFile, kUnopenable } kind = kFile;
    int64_t size = 0;            // the size the entry reports
    std::vector<uint8_t> bytes;  // what reading it gives; shorter than size reads short
};

struct MemoryFiles {
    std::map<std::string, MemoryEntry> entries;  // by absolute path
    int commits = 0;                             // safe writes committed
};

// The one memory file system, emptied by Reset.
MemoryFiles& Files();
void ResetFiles();
