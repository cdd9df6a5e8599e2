// Deflate streams told by their gzip and zip headers: which headers count,
// where the decoded streams end (whole and checked, or as far as a region
// needs once a mebibyte of them has decoded), and the scan that keeps the diagonal stripes a regular table's
// compressed codes draw out of its regions.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/font_fixture.h"
#include "tests/support/scan_fixture.h"
#include "viewer/compressed_streams.h"

namespace {

using Stretches = std::vector<std::pair<int64_t, int64_t>>;

// A very regular table: 32-bit offsets, most significant byte first, 64
// apart, as a bitmap font's table of its glyphs' places. Deflate codes it
// as the same few matches over and over, drifting by a few bits.
std::vector<uint8_t> OffsetTable() {
    std::vector<uint8_t> table;
    for (uint32_t k = 0; k < 60000; ++k) {
        const uint32_t v = 0x10000 + 64 * k;
        table.insert(table.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    }
    return table;
}

// The bytes as a raw deflate stream, at zlib's best compression.
std::vector<uint8_t> Deflated(const std::vector<uint8_t>& input) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(input.size())));
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void PutLittle(std::vector<uint8_t>& b, uint32_t n) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(n >> (8 * k)));
}

uint32_t Sum(const std::vector<uint8_t>& input) {
    return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), input.data(), static_cast<uInt>(input.size())));
}

// A gzip member of the bytes, with an extra field, a name and a comment.
std::vector<uint8_t> GzipMember(const std::vector<uint8_t>& input, const std::string& name = "table.bin") {
    std::vector<uint8_t> m = {0x1F, 0x8B, 8, 4 | 8 | 16, 0, 0, 0, 0, 2, 3, 5, 0, 'a', 'b', 'c', 'd', 'e'};
    const std::string comment = "offsets";
    m.insert(m.end(), name.begin(), name.end() + 1);
    m.insert(m.end(), comment.begin(), comment.end() + 1);
    const std::vector<uint8_t> stream = Deflated(input);
    m.insert(m.end(), stream.begin(), stream.end());
    PutLittle(m, Sum(input));
    PutLittle(m, static_cast<uint32_t>(input.size()));
    return m;
}

// A zip entry of the bytes whose check sum and sizes follow its stream (as
// jar files have them).
std::vector<uint8_t> ZipEntry(const std::vector<uint8_t>& input) {
    std::vector<uint8_t> e = {'P', 'K', 3, 4, 20, 0, 8, 0, 8, 0};
    e.resize(26, 0);
    const std::string name = "META-INF/table.bin";
    e.insert(e.end(), {static_cast<uint8_t>(name.size()), 0, 4, 0});
    e.insert(e.end(), name.begin(), name.end());
    e.insert(e.end(), {0xFE, 0xCA, 0, 0});  // an extra field, as the jar tool leaves one
    const std::vector<uint8_t> stream = Deflated(input);
    e.insert(e.end(), stream.begin(), stream.end());
    e.insert(e.end(), {'P', 'K', 7, 8});
    PutLittle(e, Sum(input));
    PutLittle(e, static_cast<uint32_t>(stream.size()));
    PutLittle(e, static_cast<uint32_t>(input.size()));
    return e;
}

// The stretches of compressed data meeting [from, to) in `file`, its
// headers found in its bytes as the scan finds them.
Stretches Meeting(const std::vector<uint8_t>& file, int64_t from, int64_t to) {
    std::vector<int64_t> headers;
    FindCompressedStarts(file.data(), file.size(), file.size(), 0, headers);
    CompressedStreams streams;
    streams.Add(headers);
    const std::atomic<bool> cancel{false};
    return streams.Meeting(from, to, ReaderOf(file), cancel);
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(CompressedStreams, HeadersAreGzipMembersAndZipEntriesOfDeflate) {
    struct Case {
        const char* what;
        std::vector<uint8_t> header;
        bool found;
    };
    const std::vector<Case> cases = {
        {"a gzip member", {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3}, true},
        {"a gzip member with its name", {0x1F, 0x8B, 8, 8, 0, 0, 0, 0, 0, 3}, true},
        {"a gzip member of another method", {0x1F, 0x8B, 7, 0, 0, 0, 0, 0, 0, 3}, false},
        {"a gzip member with a reserved flag", {0x1F, 0x8B, 8, 0x20, 0, 0, 0, 0, 0, 3}, false},
        {"a zip entry of deflate", {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0}, true},
        {"a zip entry of deflate, sizes after it", {'P', 'K', 3, 4, 20, 0, 8, 0, 8, 0}, true},
        {"a zip entry stored", {'P', 'K', 3, 4, 10, 0, 0, 0, 0, 0}, false},
        {"a zip entry encrypted", {'P', 'K', 3, 4, 20, 0, 1, 0, 8, 0}, false},
        {"the zip archive's directory", {'P', 'K', 1, 2, 20, 0, 0, 0, 8, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = RandomBytes(100, 1);
        bytes.erase(std::remove(bytes.begin(), bytes.end(), uint8_t{0x1F}), bytes.end());
        bytes.erase(std::remove(bytes.begin(), bytes.end(), uint8_t{'P'}), bytes.end());
        std::copy(c.header.begin(), c.header.end(), bytes.begin() + 40);
        std::vector<int64_t> found;
        FindCompressedStarts(bytes.data(), bytes.size(), bytes.size(), 1000, found);
        EXPECT_EQ(found, c.found ? std::vector<int64_t>{1040} : std::vector<int64_t>{});
        // Only where it starts before `starts`, its ten bytes within `count`.
        found.clear();
        FindCompressedStarts(bytes.data(), bytes.size(), 40, 1000, found);
        FindCompressedStarts(bytes.data(), 49, bytes.size(), 1000, found);
        EXPECT_TRUE(found.empty());
    }
}

TEST(CompressedStreams, AStreamIsDecodedToItsEndOrAsFarAsTheRegionNeeds) {
    const std::vector<uint8_t> gzip = GzipMember(OffsetTable()), zip = ZipEntry(OffsetTable());
    const std::vector<uint8_t> before = RandomBytes(5000, 2), after = RandomBytes(7000, 3);
    const auto at = static_cast<int64_t>(before.size());
    // Each with where it ends and where a byte of its check sum lies, back from its end.
    for (const auto& [what, member, end, sum] :
         {std::make_tuple("gzip: header, stream and trailer", gzip, at + static_cast<int64_t>(gzip.size()), 7),
          std::make_tuple("zip: header, stream and descriptor", zip, at + static_cast<int64_t>(zip.size()), 10)}) {
        SCOPED_TRACE(what);
        const std::vector<uint8_t> file = Joined({before, member, after});
        EXPECT_EQ(Meeting(file, 100, 4000), Stretches{}) << "before it";
        EXPECT_EQ(Meeting(file, 100, at + 3000), (Stretches{{at, end}})) << "decoded to its end";
        EXPECT_EQ(Meeting(file, at + 50000, end + 3000), (Stretches{{at, end}}));
        EXPECT_EQ(Meeting(file, end, end + 3000), Stretches{}) << "after it";
        // A check sum not right: nothing.
        std::vector<uint8_t> wrong = file;
        wrong[static_cast<size_t>(end - sum)] ^= 1;
        EXPECT_EQ(Meeting(wrong, 100, at + 3000), Stretches{});
    }
}

TEST(CompressedStreams, ALongStreamCountsOnceAMebibyteOfItDecodes) {
    // Random bytes compress to a stream as long as they are.
    const std::vector<uint8_t> member = GzipMember(RandomBytes(3 << 20, 10));
    const std::vector<uint8_t> file = Joined({RandomBytes(1000, 11), member});
    const int64_t end = 1000 + static_cast<int64_t>(member.size());
    const Stretches near = Meeting(file, 2000, 5000);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0].first, 1000);
    EXPECT_GE(near[0].second, 1000 + (1 << 20)) << "known as far as it was decoded";
    EXPECT_LT(near[0].second, end);
    EXPECT_EQ(Meeting(file, end - 100, end), (Stretches{{1000, end}}));
}

TEST(CompressedStreams, SignaturesOfOtherDataAndStreamsCutShortAreNone) {
    const std::vector<uint8_t> noise = RandomBytes(40000, 4);
    // The signatures alone, random bytes after them.
    std::vector<uint8_t> file = noise;
    for (size_t at : {1000, 9000, 17000}) {
        const uint8_t gzip[] = {0x1F, 0x8B, 8, 0};
        std::memcpy(file.data() + at, gzip, 4);
        const uint8_t zip[] = {'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0};
        std::memcpy(file.data() + at + 4000, zip, sizeof zip);
    }
    std::vector<int64_t> headers;
    FindCompressedStarts(file.data(), file.size(), file.size(), 0, headers);
    EXPECT_EQ(headers.size(), 6u);
    EXPECT_EQ(Meeting(file, 0, static_cast<int64_t>(file.size())), Stretches{});
    // A stream the file cuts short.
    const std::vector<uint8_t> gzip = GzipMember(OffsetTable());
    const std::vector<uint8_t> cut = Joined({noise, std::vector<uint8_t>(gzip.begin(), gzip.begin() + 60000)});
    EXPECT_EQ(Meeting(cut, 45000, 49000), Stretches{});
}

TEST(CompressedStreams, StreamsBackToBackAreEachFoundPastASignatureByChance) {
    // Two members; the first's name holds a gzip signature, whose "stream"
    // fails at once. A region across the end of the first meets both.
    const std::vector<uint8_t> first = GzipMember(OffsetTable(), "x\x1F\x8B\x08\x02y.bin");
    std::vector<uint8_t> table = OffsetTable();
    std::reverse(table.begin(), table.end());
    const std::vector<uint8_t> second = GzipMember(table);
    const std::vector<uint8_t> file = Joined({RandomBytes(3000, 5), first, second, RandomBytes(3000, 6)});
    const int64_t end = 3000 + static_cast<int64_t>(first.size()), last = end + static_cast<int64_t>(second.size());
    std::vector<int64_t> headers;
    FindCompressedStarts(file.data(), file.size(), file.size(), 0, headers);
    EXPECT_EQ(headers, (std::vector<int64_t>{3000, 3018, end}));
    EXPECT_EQ(Meeting(file, end - 2000, end + 2000), (Stretches{{3000, end}, {end, last}}));
}

TEST(CompressedStreams, TheScanKeepsCompressedStripesOutOfItsRegionsAndFindsAFontAfterThem) {
    const std::vector<uint8_t> member = GzipMember(OffsetTable());
    const std::vector<uint8_t> font = MakeFont(1, 256, 8, 16);
    std::vector<uint8_t> file = Joined({RandomBytes(100000, 7), member, RandomBytes(20000, 8), font,
                                        RandomBytes(30000, 9)});
    const int64_t at = 100000, end = at + static_cast<int64_t>(member.size());
    const int64_t fontAt = end + 20000;
    const ScanFindings f = ScanWhole(file, 200);
    ASSERT_TRUE(f.complete);
    ASSERT_EQ(f.regions.size(), 1u) << "the font only";
    EXPECT_LE(std::abs(f.regions[0].start - fontAt), 1024);
    // The same bytes with the signature spoilt: the stripes are a region.
    file[static_cast<size_t>(at)] = 0;
    const ScanFindings g = ScanWhole(file, 200);
    ASSERT_TRUE(g.complete);
    ASSERT_EQ(g.regions.size(), 2u);
    EXPECT_TRUE(g.regions[0].start > at && g.regions[0].start < end);
}

}  // namespace
