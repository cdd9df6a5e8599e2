// An object file's tables, from its ELF header and section headers.
#include "viewer/object_tables.h"

#include <algorithm>
#include <cstring>

namespace {

// The ELF header's bytes read (the 64-bit form's, the longer).
constexpr size_t kHeaderBytes = 64;
// Sections numbered from this on are no sections (the format's reserved
// indexes); a file with more gives its count elsewhere, and is passed over.
constexpr uint32_t kMostSections = 0xFF00;

// Section types (sh_type) the format defines.
constexpr uint32_t kNull = 0, kSymbols = 2, kStrings = 3, kRela = 4, kHash = 5, kDynamic = 6, kNote = 7,
                   kNoBits = 8, kRel = 9, kDynamicSymbols = 11, kInitArray = 14, kRelr = 19;
constexpr uint32_t kGnuHash = 0x6FFFFFF6, kVersionDefinitions = 0x6FFFFFFD, kVersionSymbols = 0x6FFFFFFF;
constexpr uint32_t kUnwind = 0x70000001;  // unwinding tables (x86-64) or index (ARM)
constexpr uint32_t kOsFirst = 0x60000000, kProcessorLast = 0x7FFFFFFF;

// Reads a number of `size` bytes, least significant first or last.
uint64_t Number(const uint8_t* p, size_t size, bool bigEnd) {
    uint64_t n = 0;
    for (size_t k = 0; k < size; ++k) n |= uint64_t{p[bigEnd ? size - 1 - k : k]} << (8 * k);
    return n;
}

// One section header's fields the tables are told by.
struct Section {
    uint32_t type = 0;
    uint64_t offset = 0, size = 0, entrySize = 0;
    bool table = false;  // a table, no code or data of the program
};

// Whether a section's type is one the format defines: its own (12 and 13
// are reserved), or a system's or a processor's.
bool KnownType(uint32_t type) {
    return (type <= kRelr && type != 12 && type != 13) || (type >= kOsFirst && type <= kProcessorLast);
}

// Whether a section of this type is a table (no code, no data of the program).
bool IsTable(uint32_t type) {
    return type == kSymbols || type == kStrings || type == kRela || type == kHash || type == kDynamic ||
           type == kNote || type == kRel || type == kDynamicSymbols || (type >= kInitArray && type <= kRelr) ||
           type == kGnuHash || (type >= kVersionDefinitions && type <= kVersionSymbols) || type == kUnwind;
}

// The record size a table of this type has in a file of 32 or 64 bits, or 0
// where the format leaves it to the file.
uint64_t RecordSize(uint32_t type, bool wide) {
    switch (type) {
        case kSymbols:
        case kDynamicSymbols:
            return wide ? 24 : 16;
        case kRela:
            return wide ? 24 : 12;
        case kRel:
            return wide ? 16 : 8;
        default:
            return 0;
    }
}

// Reads the ELF file whose header is at file position `at` and adds its
// tables to `found`; nothing where its header or section headers are not
// sound.
void ReadObject(int64_t at, int64_t fileSize, const ReadBytesAt& read, std::vector<HeaderPicture>& found) {
    uint8_t h[kHeaderBytes];
    if (read(at, h, sizeof h) < sizeof h) return;
    const bool wide = h[4] == 2, bigEnd = h[5] == 2;
    if ((h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2) || h[6] != 1) return;
    const auto field = [&h, bigEnd](size_t offset, size_t size) { return Number(h + offset, size, bigEnd); };
    const uint64_t tableAt = wide ? field(0x28, 8) : field(0x20, 4);
    const uint64_t entry = field(wide ? 0x3A : 0x2E, 2), count = field(wide ? 0x3C : 0x30, 2);
    if (entry != (wide ? 64u : 40u) || count == 0 || count >= kMostSections || tableAt == 0) return;
    // The file from its header on, and its section headers within it.
    const auto length = static_cast<uint64_t>(fileSize - at);
    if (tableAt > length || count * entry > length - tableAt) return;
    std::vector<uint8_t> table(static_cast<size_t>(count * entry));
    if (read(at + static_cast<int64_t>(tableAt), table.data(), table.size()) < table.size()) return;
    if (std::any_of(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(entry), [](uint8_t b) { return b; }))
        return;
    std::vector<Section> sections;
    for (uint64_t k = 1; k < count; ++k) {
        const uint8_t* s = table.data() + k * entry;
        const auto number = [s, bigEnd, wide](size_t offset32, size_t offset64) {
            return wide ? Number(s + offset64, 8, bigEnd) : Number(s + offset32, 4, bigEnd);
        };
        Section section;
        section.type = static_cast<uint32_t>(Number(s + 4, 4, bigEnd));
        section.offset = number(16, 24);
        section.size = number(20, 32);
        section.entrySize = number(36, 56);
        if (!KnownType(section.type)) return;
        if (section.type == kNull || section.type == kNoBits || section.size == 0) continue;
        if (section.offset > length || section.size > length - section.offset) return;
        const uint64_t record = RecordSize(section.type, wide);
        if (record != 0 && (section.entrySize != record || section.size % record != 0)) return;
        section.table = IsTable(section.type);
        sections.push_back(section);
    }
    sections.push_back(Section{kNull, tableAt, count * entry, entry, true});  // the section headers
    std::sort(sections.begin(), sections.end(),
              [](const Section& a, const Section& b) { return a.offset < b.offset; });
    for (size_t k = 1; k < sections.size(); ++k)
        if (sections[k].offset < sections[k - 1].offset + sections[k - 1].size) return;
    for (const Section& section : sections) {
        if (!section.table) continue;
        const int64_t start = at + static_cast<int64_t>(section.offset);
        found.push_back(HeaderPicture{start, start, static_cast<int64_t>(section.size), 0, 0});
    }
}

}  // namespace

void FindObjectTables(const uint8_t* bytes, size_t starts, int64_t position, int64_t fileSize,
                      const ReadBytesAt& read, std::vector<HeaderPicture>& found) {
    std::vector<HeaderPicture> tables;
    for (const uint8_t* p = bytes; (p = static_cast<const uint8_t*>(std::memchr(p, 0x7F, starts - (p - bytes))));
         ++p) {
        const auto i = static_cast<size_t>(p - bytes);
        if (i + 4 <= starts && std::memcmp(p, "\x7F" "ELF", 4) != 0) continue;
        if (i + 4 > starts) {
            // A magic number across the end of what may start here is read whole.
            uint8_t magic[4];
            if (read(position + static_cast<int64_t>(i), magic, 4) < 4 || std::memcmp(magic, "\x7F" "ELF", 4) != 0)
                continue;
        }
        ReadObject(position + static_cast<int64_t>(i), fileSize, read, tables);
    }
    std::stable_sort(tables.begin(), tables.end(),
                     [](const HeaderPicture& a, const HeaderPicture& b) { return a.header < b.header; });
    found.insert(found.end(), tables.begin(), tables.end());
}
