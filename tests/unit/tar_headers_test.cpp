// Tar header records told by their magic and check sum, and the scan that
// keeps them out of its regions while it finds a font packed in the archive.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/font_fixture.h"
#include "tests/support/scan_fixture.h"
#include "viewer/tar_headers.h"

namespace {

// Writes a field's text at `at` of the header.
void Text(std::vector<uint8_t>& h, size_t at, const std::string& text) { std::memcpy(h.data() + at, text.data(), text.size()); }

// A header as GNU tar writes one (POSIX's magic where `posix`): a member of
// `size` bytes, or a symbolic link to `link`, owned by root.
std::vector<uint8_t> Header(const std::string& name, size_t size, const std::string& link = "", bool posix = false) {
    std::vector<uint8_t> h(512, 0);
    char number[16];
    Text(h, 0, name);
    Text(h, 100, "0000644");
    Text(h, 108, "0000000");
    Text(h, 116, "0000000");
    std::snprintf(number, sizeof number, "%011o", static_cast<unsigned>(size));
    Text(h, 124, number);
    Text(h, 136, "14533066400");
    h[156] = link.empty() ? '0' : '2';
    Text(h, 157, link);
    Text(h, 257, posix ? std::string("ustar\0" "00", 8) : std::string("ustar  \0", 8));
    Text(h, 265, "root");
    Text(h, 297, "root");
    unsigned sum = 8 * ' ';
    for (const uint8_t b : h) sum += b;
    std::snprintf(number, sizeof number, "%06o", sum);
    Text(h, 148, number);
    h[154] = 0, h[155] = ' ';
    return h;
}

// The headers found in `file` that start at bytes [from, to).
std::vector<int64_t> Find(const std::vector<uint8_t>& file, size_t from, size_t to) {
    std::vector<HeaderPicture> found;
    FindTarHeaders(file.data() + from, to - from, static_cast<int64_t>(from), static_cast<int64_t>(file.size()),
                   ReaderOf(file), found);
    std::vector<int64_t> at;
    for (const HeaderPicture& p : found) {
        EXPECT_EQ(p.start, p.header);
        EXPECT_EQ(p.length, kTarHeaderBytes);
        EXPECT_EQ(p.bits, 0);
        at.push_back(p.start);
    }
    return at;
}

TEST(TarHeaders, AHeaderCountsByItsMagicAndCheckSum) {
    struct Case {
        const char* what;
        std::vector<uint8_t> header;
        bool found;
    };
    std::vector<uint8_t> wrongSum = Header("usr/share/doc/copyright", 1000);
    wrongSum[0] ^= 1;
    std::vector<uint8_t> spacedSum = Header("usr/share/doc/copyright", 1000);
    std::memmove(spacedSum.data() + 149, spacedSum.data() + 148, 6);  // " 12345\0": as old archives have it
    spacedSum[148] = ' ';
    std::vector<uint8_t> noMagic = Header("usr/share/doc/copyright", 1000);
    noMagic[261] = 'X';
    const std::vector<Case> cases = {
        {"GNU's magic", Header("usr/share/doc/copyright", 1000), true},
        {"POSIX's magic", Header("usr/share/doc/copyright", 1000, "", true), true},
        {"a symbolic link", Header("usr/bin/x", 0, "../lib/x"), true},
        {"a check sum not right", wrongSum, false},
        {"a check sum behind a space", spacedSum, true},
        {"no magic", noMagic, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = RandomBytes(3000, 1);
        std::copy(c.header.begin(), c.header.end(), file.begin() + 700);
        EXPECT_EQ(Find(file, 0, file.size()), c.found ? std::vector<int64_t>{700} : std::vector<int64_t>{});
    }
}

TEST(TarHeaders, AHeaderIsFoundWhereItStartsThoughItsMagicLiesPastTheBytesGiven) {
    std::vector<uint8_t> file = RandomBytes(3000, 2);
    const std::vector<uint8_t> h = Header("a/b", 10);
    std::copy(h.begin(), h.end(), file.begin() + 1000);
    EXPECT_EQ(Find(file, 0, 1001), std::vector<int64_t>{1000}) << "its first byte only within";
    EXPECT_EQ(Find(file, 0, 1200), std::vector<int64_t>{1000}) << "its magic past the bytes given";
    EXPECT_EQ(Find(file, 0, 1260), std::vector<int64_t>{1000}) << "its magic across their end";
    EXPECT_EQ(Find(file, 0, 1000), std::vector<int64_t>{});
    EXPECT_EQ(Find(file, 1001, 3000), std::vector<int64_t>{});
    const std::vector<uint8_t> cut(file.begin(), file.begin() + 1511);
    EXPECT_EQ(Find(cut, 0, cut.size()), std::vector<int64_t>{}) << "cut short by the file's end";
}

TEST(TarHeaders, TheScanKeepsAnArchivesHeadersOutOfItsRegionsAndFindsAFontInIt) {
    // Manual pages as packed: a link to each, then the page, compressed
    // (random bytes here), and a font among them.
    std::vector<uint8_t> tar;
    const auto add = [&tar](const std::vector<uint8_t>& bytes) {
        tar.insert(tar.end(), bytes.begin(), bytes.end());
        tar.resize((tar.size() + 511) / 512 * 512, 0);
    };
    const std::vector<uint8_t> font = MakeFont(1, 256, 4, 16);
    int64_t fontAt = 0;
    for (int k = 0; k < 300; ++k) {
        const std::string page = "usr/share/man/man3/function" + std::to_string(k) + ".3.gz";
        add(Header("usr/share/man/man3/alias" + std::to_string(k) + ".3.gz", 0, "function" + std::to_string(k) + ".3.gz"));
        const std::vector<uint8_t> bytes = RandomBytes(300 + static_cast<size_t>(k * 37 % 900), static_cast<uint32_t>(k));
        add(Header(page, bytes.size()));
        add(bytes);
        if (k == 150) {
            add(Header("usr/share/consolefonts/font.psf", font.size()));
            fontAt = static_cast<int64_t>(tar.size());
            add(font);
        }
    }
    tar.resize(tar.size() + 1024, 0);
    const ScanFindings f = ScanWhole(tar, 300);
    ASSERT_TRUE(f.complete);
    ASSERT_EQ(f.regions.size(), 1u) << "the font only";
    EXPECT_LE(std::abs(f.regions[0].start - fontAt), 512);
    // With the magic spoilt, pairs of headers are regions of their own.
    for (size_t at = 0; at + 512 <= tar.size(); at += 512)
        if (std::memcmp(tar.data() + at + 257, "ustar", 5) == 0) tar[at + 261] = 'X';
    const ScanFindings g = ScanWhole(tar, 300);
    ASSERT_TRUE(g.complete);
    EXPECT_GT(g.regions.size(), 3u);
}

}  // namespace
