// An object file's tables found by its ELF header and section headers: which
// headers count, in both sizes and byte orders, and the scan that keeps the
// tables of a static library's members out of its regions while it still
// finds the font among their data.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/font_fixture.h"
#include "tests/support/scan_fixture.h"
#include "viewer/object_tables.h"

namespace {

// Section types, as the format numbers them.
constexpr uint32_t kProgram = 1, kSymbols = 2, kStrings = 3, kRela = 4;

// A section as the object holds it: where its bytes lie and its header's fields.
struct Section {
    uint32_t type;
    uint64_t flags;
    size_t at, size;
    uint64_t entry;
};

// An object file as a compiler leaves it, of 64 or 32 bits, in either byte
// order: its header, code, a font among its data, its symbols and their
// names, the code's relocations (offsets one after another, symbols, and
// the addend -4 of a call), the sections' names, and the section headers
// last.
struct Object {
    bool wide = true, bigEnd = false;
    std::vector<uint8_t> bytes;
    std::vector<Section> sections;  // after the null one, in order
    size_t table = 0;               // where the section headers lie
    std::vector<uint8_t> font = MakeFont(1, 256, 21, 16);

    Object(bool isWide, bool isBigEnd) : wide(isWide), bigEnd(isBigEnd) {
        std::mt19937 random(5);
        bytes.assign(wide ? 64 : 52, 0);
        // The code: random bytes.
        std::vector<uint8_t> code(8000);
        for (auto& b : code) b = static_cast<uint8_t>(random());
        Add(kProgram, 6, code, 0);
        Add(kProgram, 2, font, 0);
        // Constants and the unwinding tables, as small sections of data.
        for (size_t k = 0; k < 6; ++k)
            Add(kProgram, 2, std::vector<uint8_t>(code.begin(), code.begin() + static_cast<long>(12 + k * 60)), 0);
        std::vector<uint8_t> symbols, relocations, names(1, 0);
        const size_t symbolSize = wide ? 24 : 16, relaSize = wide ? 24 : 12;
        for (uint32_t k = 0; k < 24; ++k) {
            std::vector<uint8_t> s(symbolSize, 0);
            Put(s, 0, k < 10 ? 0 : names.size(), 4);
            s[wide ? 4 : 12] = k < 10 ? 0x03 : k % 2 ? 0x12 : 0x10;  // a section, a function, or a symbol of no type
            Put(s, wide ? 6 : 14, k < 10 ? k : k % 2, 2);               // its section
            Put(s, wide ? 8 : 4, k < 10 ? 0 : k * 48, wide ? 8 : 4);
            symbols.insert(symbols.end(), s.begin(), s.end());
            if (k < 10) continue;
            const std::string name = k % 3 ? "routine" + std::to_string(k * 7919 % 1000) + "_" : ".LC" + std::to_string(k);
            names.insert(names.end(), name.begin(), name.end() + 1);
        }
        // The calls' relocations: offsets a few instructions apart, to a
        // dozen symbols, mostly of the addend -4.
        uint64_t offset = 0x2C;
        for (uint32_t k = 0; k < 45; ++k) {
            std::vector<uint8_t> r(relaSize, 0);
            const uint64_t symbol = 2 + random() % 14, type = random() % 3 ? 4 : 2;
            const uint64_t addend = k % 7 == 3 ? 4 : ~uint64_t{3};
            Put(r, 0, offset, wide ? 8 : 4);
            Put(r, wide ? 8 : 4, wide ? symbol << 32 | type : symbol << 8 | type, wide ? 8 : 4);
            Put(r, wide ? 16 : 8, addend, wide ? 8 : 4);
            relocations.insert(relocations.end(), r.begin(), r.end());
            offset += 7 + random() % 200;
        }
        Add(kSymbols, 0, symbols, symbolSize);
        Add(kStrings, 0, names, 0);
        Add(kRela, 0x40, relocations, relaSize);
        const std::string sectionNames =
            ".symtab\0.strtab\0.shstrtab\0.rela.text\0.data\0.bss\0.rodata.str1.1\0.rodata\0"
            ".rodata.cst4\0.note.GNU-stack\0.rela.eh_frame";
        Add(kStrings, 0, std::vector<uint8_t>(sectionNames.begin(), sectionNames.end() + 1), 0);
        Write();
    }

    // Writes the number n in `size` bytes at `at`, in the object's byte order.
    void Put(std::vector<uint8_t>& b, size_t at, uint64_t n, size_t size) const {
        for (size_t k = 0; k < size; ++k) b[at + (bigEnd ? size - 1 - k : k)] = static_cast<uint8_t>(n >> (8 * k));
    }

    void Add(uint32_t type, uint64_t flags, const std::vector<uint8_t>& content, uint64_t entry) {
        while (bytes.size() % 8) bytes.push_back(0);
        sections.push_back(Section{type, flags, bytes.size(), content.size(), entry});
        bytes.insert(bytes.end(), content.begin(), content.end());
    }

    // The header and the section headers, after the sections.
    void Write() {
        while (bytes.size() % 8) bytes.push_back(0);
        table = bytes.size();
        const size_t entry = wide ? 64 : 40, count = sections.size() + 1;
        bytes.resize(table + count * entry, 0);
        std::memcpy(bytes.data(), "\x7F" "ELF", 4);
        bytes[4] = wide ? 2 : 1, bytes[5] = bigEnd ? 2 : 1, bytes[6] = 1;
        Put(bytes, 16, 1, 2);  // a relocatable file
        Put(bytes, wide ? 0x28 : 0x20, table, wide ? 8 : 4);
        Put(bytes, wide ? 0x3A : 0x2E, entry, 2);
        Put(bytes, wide ? 0x3C : 0x30, count, 2);
        Put(bytes, wide ? 0x3E : 0x32, count - 1, 2);
        for (size_t k = 0; k < sections.size(); ++k) WriteSection(k + 1, sections[k]);
    }

    void WriteSection(size_t index, const Section& s) {
        const size_t h = table + index * (wide ? 64 : 40);
        Put(bytes, h + 4, s.type, 4);
        Put(bytes, h + 8, s.flags, wide ? 8 : 4);
        Put(bytes, h + (wide ? 24 : 16), s.at, wide ? 8 : 4);
        Put(bytes, h + (wide ? 32 : 20), s.size, wide ? 8 : 4);
        Put(bytes, h + (wide ? 56 : 36), s.entry, wide ? 8 : 4);
    }

    // The tables as FindObjectTables gives them for the object at `at`: the
    // symbols, their names, the relocations, the sections' names and the
    // section headers.
    std::vector<std::pair<int64_t, int64_t>> Tables(int64_t at) const {
        std::vector<std::pair<int64_t, int64_t>> tables;
        for (const Section& s : sections)
            if (s.type != kProgram) tables.emplace_back(at + static_cast<int64_t>(s.at), static_cast<int64_t>(s.size));
        tables.emplace_back(at + static_cast<int64_t>(table), static_cast<int64_t>(bytes.size() - table));
        return tables;
    }
};

// The tables found in `file` for headers starting at bytes [from, to).
std::vector<std::pair<int64_t, int64_t>> Find(const std::vector<uint8_t>& file, size_t from, size_t to) {
    std::vector<HeaderPicture> found;
    FindObjectTables(file.data() + from, to - from, static_cast<int64_t>(from), static_cast<int64_t>(file.size()),
                     ReaderOf(file), found);
    std::vector<std::pair<int64_t, int64_t>> tables;
    for (const HeaderPicture& p : found) {
        EXPECT_EQ(p.header, p.start);
        EXPECT_EQ(p.bits, 0);
        EXPECT_EQ(p.width, 0);
        tables.emplace_back(p.start, p.length);
    }
    return tables;
}

// The object at `at` in random bytes.
std::vector<uint8_t> InRandomBytes(const std::vector<uint8_t>& object, size_t at, size_t size) {
    std::vector<uint8_t> file = RandomBytes(size, static_cast<uint32_t>(at));
    std::memcpy(file.data() + at, object.data(), object.size());
    return file;
}

TEST(ObjectTables, AnObjectFilesTablesAreFoundByItsSectionHeadersInEitherSizeAndByteOrder) {
    for (const bool wide : {true, false}) {
        for (const bool bigEnd : {false, true}) {
            SCOPED_TRACE(std::string(wide ? "64" : "32") + (bigEnd ? " bits, big end first" : " bits, little end first"));
            const Object object(wide, bigEnd);
            const std::vector<uint8_t> file = InRandomBytes(object.bytes, 777, object.bytes.size() + 2000);
            EXPECT_EQ(Find(file, 0, file.size()), object.Tables(777));
            // The file ending right after the section headers.
            const std::vector<uint8_t> exact(file.begin(), file.begin() + 777 + object.bytes.size());
            EXPECT_EQ(Find(exact, 0, exact.size()), object.Tables(777));
        }
    }
}

TEST(ObjectTables, UnsoundHeadersOrSectionHeadersTellNothing) {
    const Object object(true, false);
    // The section headers of the table of symbols and of the code's relocations.
    const size_t table = object.table, count = object.sections.size();
    const size_t symbols = table + (count - 3) * 64, rela = table + (count - 1) * 64;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const auto put = [&object](std::vector<uint8_t>& b, size_t at, uint64_t n, size_t size) {
        object.Put(b, at, n, size);
    };
    const std::vector<Case> cases = {
        {"a class other than 32 or 64 bits", [](std::vector<uint8_t>& b) { b[4] = 3; }},
        {"a byte order other than the two", [](std::vector<uint8_t>& b) { b[5] = 0; }},
        {"a version other than 1", [](std::vector<uint8_t>& b) { b[6] = 2; }},
        {"section headers of the other size's length", [&](std::vector<uint8_t>& b) { put(b, 0x3A, 40, 2); }},
        {"no section headers", [&](std::vector<uint8_t>& b) { put(b, 0x3C, 0, 2); }},
        {"section headers past the file's end", [&](std::vector<uint8_t>& b) { put(b, 0x3C, count + 2, 2); }},
        {"a first section header not all 0", [&](std::vector<uint8_t>& b) { b[table + 20] = 1; }},
        {"a reserved section type", [&](std::vector<uint8_t>& b) { put(b, rela + 4, 12, 4); }},
        {"a type no system defines", [&](std::vector<uint8_t>& b) { put(b, rela + 4, 0x9000, 4); }},
        {"a section past the file's end", [&](std::vector<uint8_t>& b) { put(b, rela + 32, 1 << 20, 8); }},
        {"relocations of another record size", [&](std::vector<uint8_t>& b) { put(b, rela + 56, 16, 8); }},
        {"symbols not a whole number of records", [&](std::vector<uint8_t>& b) {
             put(b, symbols + 32, 120 * 24 - 4, 8);
         }},
        {"two sections over the same bytes", [&](std::vector<uint8_t>& b) {
             put(b, rela + 24, object.sections[1].at, 8);
         }},
    };
    ASSERT_EQ(Find(object.bytes, 0, object.bytes.size()), object.Tables(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> spoilt = object.bytes;
        c.spoil(spoilt);
        EXPECT_TRUE(Find(spoilt, 0, spoilt.size()).empty());
    }
}

TEST(ObjectTables, AHeaderCountsWhereItStartsWithinTheBytesGivenThoughItEndsPastThem) {
    const Object object(true, false);
    const std::vector<uint8_t> file = InRandomBytes(object.bytes, 3000, object.bytes.size() + 4000);
    EXPECT_EQ(Find(file, 0, 3001), object.Tables(3000)) << "only its first byte within";
    EXPECT_EQ(Find(file, 0, 3002), object.Tables(3000));
    EXPECT_TRUE(Find(file, 0, 3000).empty());
    EXPECT_TRUE(Find(file, 3001, file.size()).empty());
}

TEST(ObjectTables, TheScanKeepsAStaticLibrarysTablesOutOfItsRegionsAndFindsItsFont) {
    // Three members, each an object file, in random bytes: far apart, so
    // that the section headers of each lie in another span than its header.
    const Object object(true, false);
    std::vector<uint8_t> file = RandomBytes(3 << 20, 3);
    const std::vector<size_t> members = {200000, (1 << 20) - 5000, 2200000};
    for (size_t at : members) std::memcpy(file.data() + at, object.bytes.data(), object.bytes.size());
    const ScanFindings f = ScanWhole(file, 400);
    ASSERT_TRUE(f.complete);
    ASSERT_EQ(f.regions.size(), members.size()) << "the font of each member, nothing else";
    for (size_t k = 0; k < members.size(); ++k) {
        SCOPED_TRACE(members[k]);
        const int64_t font = static_cast<int64_t>(members[k] + object.sections[1].at);
        EXPECT_LE(std::abs(f.regions[k].start - font), 1024);
        EXPECT_EQ(f.regions[k].width, 1);
    }
    // Without their headers the same tables make regions of their own.
    for (size_t at : members) file[at] = 0;
    const ScanFindings g = ScanWhole(file, 400);
    ASSERT_TRUE(g.complete);
    EXPECT_GT(g.regions.size(), members.size());
}

}  // namespace
