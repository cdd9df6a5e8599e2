// "Save binary..": where the range starts, inversion, the typed count, the
// file name rules, ranges reaching past the data, and failures.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "app/full_viewer.h"
#include "export/export.h"
#include "platform/files.h"
#include "tests/unit/export_test_support.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

using exporttest::FileSizeCap;
using exporttest::LockAgainstWriting;
using exporttest::ReadAll;
using exporttest::StartWithData;
using exporttest::WorkFolder;
using exporttest::WriteAll;

namespace {

using Bytes = std::vector<uint8_t>;

// 0, 1, 2, ... so that a byte tells its own position.
Bytes Counting(size_t n) {
    // The cast keeps only the low eight bits, so positions repeat every 256 bytes (byte 300 holds
    // 44); the tests that compare exact positions stay at 100 bytes or fewer.
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
    return b;
}

// Half-open: from is included and to is not, so Slice(data, 10, 15) holds five bytes; both ends
// must lie within b.
Bytes Slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to); }

// Sets the first byte shown: row position, width (through the width
// handler, which opens the offset's range), then the offset.
void ShowFrom(int row, int width, int offset) {
    // The width goes in first and its handler runs before the offset is set, so the offset lands
    // in the range that width allows; the assertions below show that none of the three values was
    // clamped.
    TkSetScrollPosition(Ctl(WidthScroll), width);
    OnWidthScroll();
    TkSetScrollPosition(Ctl(RowScroll), row);
    TkSetSpinValue(Ctl(OffsetSpin), offset);
    // An ASSERT failure here returns only from this helper, not from the calling test, though
    // gtest still records the failure.
    ASSERT_EQ(TkScrollPosition(Ctl(WidthScroll)), width);
    ASSERT_EQ(TkScrollPosition(Ctl(RowScroll)), row);
    ASSERT_EQ(TkSpinValue(Ctl(OffsetSpin)), offset);
}

// Scripts one export: the typed count, then the dialog's answer.
void Answer(TestBackend& backend, const std::string& count, const std::string& path, int pattern = 1,
            bool overwrite = true) {
    // One entry goes on each of the three answer queues. The default pattern 1 is "All Files",
    // which keeps a typed name such as "cut" without the .bin extension. The default yes lets a
    // repeated save replace its earlier file.
    backend.inputAnswers.push_back(count);
    backend.saveAnswers.push_back({path, pattern});
    backend.yesNoAnswers.push_back(overwrite);
}

// Row 3 at width 4 with offset -2 starts at 3 × 4 - 2 = 10, so a count of 5 writes bytes 10 to 14.
TEST(ByteRange, StartsAtRowTimesWidthPlusOffset) {
    WorkFolder folder;
    const Bytes data = Counting(64);
    TestBackend& backend = StartWithData(folder, data);
    ShowFrom(3, 4, -2);
    Answer(backend, "5", folder.File("cut"));
    // Taken just before the save, so the comparison below counts only the repaints the save itself
    // causes.
    const int presents = backend.presents;
    SaveByteRange();
    EXPECT_EQ(ReadAll(folder.File("cut")), Slice(data, 10, 15));
    EXPECT_TRUE(backend.messageBoxes.empty());  // no word of success either
    EXPECT_EQ(backend.presents, presents);      // and no repaint
    ASSERT_EQ(backend.inputCalls.size(), 1u);
    EXPECT_EQ(backend.inputCalls[0].title, "Title");
    EXPECT_EQ(backend.inputCalls[0].proposed, "size of the file");
    EXPECT_EQ(backend.inputCalls[0].patterns, "0000");
}

// Row 1 at width 2 starts at byte 2, giving 0x00, 0xFF, 0x3C; each is written as 255 minus itself:
// 0xFF, 0x00, 0xC3.
TEST(ByteRange, InvertedWhileInvertIsChecked) {
    WorkFolder folder;
    Bytes data = {0x11, 0x22, 0x00, 0xFF, 0x3C};
    TestBackend& backend = StartWithData(folder, data);
    ShowFrom(1, 2, 0);
    TkSetChecked(Ctl(InvertCheck), true);
    Answer(backend, "3", folder.File("inv"));
    SaveByteRange();
    EXPECT_EQ(ReadAll(folder.File("inv")), (Bytes{0xFF, 0x00, 0xC3}));
}

TEST(ByteRange, LargeRangesComeOutWholeBothWays) {
    // More than one staging piece, and a length that is no multiple of eight.
    WorkFolder folder;
    // A fixed seed makes the random data the same on every run.
    std::mt19937 rng(5);
    // 5 << 19 is 2,621,440, so the data holds 2,621,443 bytes, three past a multiple of eight.
    Bytes data((5u << 19) + 3);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    TestBackend& backend = StartWithData(folder, data);
    for (bool invert : {false, true}) {
        SCOPED_TRACE(invert ? "inverted" : "plain");
        TkSetChecked(Ctl(InvertCheck), invert);
        // No ShowFrom here, so the range starts at the first byte and the typed count covers all
        // the data. The second pass finds "all" from the first, and the default yes answer
        // replaces it.
        Answer(backend, std::to_string(data.size()), folder.File("all"));
        SaveByteRange();
        Bytes expected = data;
        if (invert)
            for (uint8_t& b : expected) b = static_cast<uint8_t>(255 - b);
        const Bytes written = ReadAll(folder.File("all"));
        ASSERT_EQ(written.size(), expected.size());
        // Compared as a whole rather than with EXPECT_EQ, which on failure would print both
        // multi-megabyte vectors.
        EXPECT_TRUE(written == expected);
    }
    EXPECT_TRUE(backend.messageBoxes.empty());
}

// "$20" is hexadecimal 32 and "%101" binary 5. Leading blanks and a plus sign are accepted, and
// trailing letters are ignored. A minus sign, a zero count or no digits at all end the export
// after the input dialog.
TEST(ByteRange, TypedCount) {
    struct Case {
        std::string typed;
        int written;  // -1: stops before the save dialog
    } cases[] = {
        {"$20", 32}, {"%101", 5}, {" 12abc", 12}, {"\t7", 7}, {"+3", 3},
        {"-5", -1}, {"abc", -1}, {"0000", -1}, {"", -1},
        // Counts past the file's end, however long, mean "to its end": never wrapped.
        {"$FFFFFFFF", 100}, {"4294967297", 100}, {"18446744073709551617", 100},
        {std::string(300, '9'), 100}, {"-4294967295", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        WorkFolder folder;
        const Bytes data = Counting(100);
        // Each case starts a fresh viewer, so the single input call counted below belongs to this
        // case alone.
        TestBackend& backend = StartWithData(folder, data);
        Answer(backend, c.typed, folder.File("n"));
        SaveByteRange();
        EXPECT_EQ(backend.inputCalls.size(), 1u);
        if (c.written < 0) {
            EXPECT_TRUE(backend.saveCalls.empty());
            // FileSize reports -1 where no file exists, so nothing was created under the answered
            // name.
            EXPECT_EQ(FileSize(folder.File("n")), -1);
        } else {
            EXPECT_EQ(backend.saveCalls.size(), 1u);
            EXPECT_EQ(ReadAll(folder.File("n")), Slice(data, 0, c.written));
        }
        EXPECT_TRUE(backend.messageBoxes.empty());
    }
}

// Pattern 0 is "Binary", which appends .bin to a name that lacks it; pattern 1 keeps the name as
// typed, so "out.dat" stays "out.dat".
TEST(ByteRange, FileNameRulesLeaveCurrentPathAlone) {
    struct Case {
        const char* typed;  // "" cancels
        int pattern;
        bool existsBefore;
        bool answer;
        const char* finalName;
        bool written;
    } cases[] = {
        {"out", 0, false, false, "out.bin", true},
        {"out.bin", 0, false, false, "out.bin", true},  // no second extension
        {"out.bin", 0, true, true, "out.bin", true},    // the existing file picked is the one replaced
        {"out.dat", 1, false, false, "out.dat", true},
        {"out", 0, true, true, "out.bin", true},    // an existing empty file is asked about
        {"out", 0, true, false, "out.bin", false},
        {"", 0, false, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " pattern " + std::to_string(c.pattern));
        WorkFolder folder;
        const Bytes data = Counting(16);
        TestBackend& backend = StartWithData(folder, data, "game.rom");
        // Set so the dialog's proposed path can be checked, and so the check near the end shows
        // the export leaves it unchanged.
        viewerState.currentPath = folder.File("game.rom");
        const std::string finalPath = *c.finalName ? folder.File(c.finalName) : "";
        // The file placed beforehand is empty, which is still enough to bring the overwrite
        // question.
        if (c.existsBefore) WriteAll(finalPath, {});
        Answer(backend, "4", *c.typed ? folder.File(c.typed) : "", c.pattern, c.answer);
        SaveByteRange();
        ASSERT_EQ(backend.saveCalls.size(), 1u);
        EXPECT_EQ(backend.saveCalls[0].title, "Save binary file");
        EXPECT_EQ(backend.saveCalls[0].proposed, folder.File("game.rom"));
        EXPECT_EQ(backend.saveCalls[0].patterns, "Binary|*.bin|All Files|*.*");
        if (c.existsBefore) {
            ASSERT_EQ(backend.questions.size(), 1u);
            EXPECT_EQ(backend.questions[0], std::make_pair(std::string("save binary"),
                                                           "Overwrite this file? " + finalPath));
        } else {
            EXPECT_TRUE(backend.questions.empty());
        }
        if (c.written) {
            EXPECT_EQ(ReadAll(finalPath), Slice(data, 0, 4));
        }
        if (c.existsBefore && !c.written) {
            EXPECT_EQ(FileSize(finalPath), 0);
        }
        EXPECT_EQ(viewerState.currentPath, folder.File("game.rom"));
        // The loaded file is one entry. The final name adds a second when it was written or
        // existed before, so a cancel leaves one.
        size_t expectedEntries = 1 + ((c.written || c.existsBefore) ? 1 : 0);
        EXPECT_EQ(folder.Entries().size(), expectedEntries);
    }
}

// A range that reaches past the data writes the loaded part of it; one that
// holds no loaded byte at all says so before the dialog and touches no file
// (a file of that name keeps its bytes).
TEST(ByteRange, RangeIsCutToTheData) {
    // Each range starts at row × width + offset and spans count bytes. With 0, 4, -2, 5 it covers
    // -2 to 2 and keeps bytes 0 to 2. With 3, 4, 0, 10 it covers 12 to 21 and keeps 12 to 15. With
    // 16, 257, 0, 8 it starts at 16 × 257 = 4112.
    struct Case {
        int row, width, offset, count;
        size_t from, to;  // of the 16 data bytes, what the file holds; none: nothing written
        const char* message;
    } cases[] = {
        {0, 4, -2, 5, 0, 3, nullptr},         // starts 2 before the data
        {3, 4, 0, 10, 12, 16, nullptr},       // runs past the end
        {0, 1, 0, 2147483647, 0, 16, nullptr},  // the largest count
        {0, 4, -3, 2, 0, 0, "Nothing to save: bytes -3 to -2 lie outside the loaded 16 bytes."},
        {4, 4, 1, 3, 0, 0, "Nothing to save: bytes 17 to 19 lie outside the loaded 16 bytes."},
        {16, 257, 0, 8, 0, 0, "Nothing to save: bytes 4112 to 4119 lie outside the loaded 16 bytes."},
        {4, 4, 0, 100, 0, 0, "Nothing to save: bytes 16 to 115 lie outside the loaded 16 bytes."},
    };
    // Three bytes already under the target name show whether a case left that file alone.
    const Bytes old = {'o', 'l', 'd'};
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " width " + std::to_string(c.width) + " offset " +
                     std::to_string(c.offset) + " count " + std::to_string(c.count));
        WorkFolder folder;
        const Bytes data = Counting(16);
        TestBackend& backend = StartWithData(folder, data);
        WriteAll(folder.File("clip"), old);
        ShowFrom(c.row, c.width, c.offset);
        Answer(backend, std::to_string(c.count), folder.File("clip"));
        SaveByteRange();
        if (c.message) {
            ASSERT_EQ(backend.messageBoxes.size(), 1u);
            EXPECT_EQ(backend.messageBoxes[0], std::make_pair(std::string("save binary"), std::string(c.message)));
            EXPECT_TRUE(backend.saveCalls.empty()) << "no dialog for nothing to write";
            EXPECT_EQ(ReadAll(folder.File("clip")), old);
        } else {
            EXPECT_EQ(ReadAll(folder.File("clip")), Slice(data, c.from, c.to));
            EXPECT_TRUE(backend.messageBoxes.empty());
        }
        // Only the data file and the target remain, so neither a written nor a refused save leaves
        // another file behind.
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"clip", "data.bin"}));
    }
}

TEST(ByteRange, FailureIsReportedWithPathAndReason) {
    WorkFolder folder;
    // 200,000 bytes give the later cap of 50,000 a save that cannot finish under it.
    TestBackend& backend = StartWithData(folder, Counting(200000));
    // The folder is missing.
    const std::string missing = folder.File("gone/cut.bin");
    Answer(backend, "10", missing);
    SaveByteRange();
    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    EXPECT_EQ(backend.messageBoxes[0],
              std::make_pair(std::string("save binary"), "Cannot save " + missing + ": " + exporttest::MissingFolderReason()));

    // The disk fills midway over an existing file: the old file survives.
    SKIP_WITHOUT_FILE_SIZE_CAP();
    const std::string target = folder.File("cut.bin");
    const Bytes old = {'o', 'l', 'd'};
    WriteAll(target, old);
    Answer(backend, "200000", target);
    {
        // The cap holds only inside this block, so it is lifted before the later saves run.
        FileSizeCap full(50000);
        SaveByteRange();
    }
    // Message boxes accumulate across the saves in this test, so the second report sits at index
    // 1.
    ASSERT_EQ(backend.messageBoxes.size(), 2u);
    EXPECT_EQ(backend.messageBoxes[1], std::make_pair(std::string("save binary"),
                                                      "Cannot save " + target + ": File too large"));
    EXPECT_EQ(ReadAll(target), old);
    // The listing shows no partly written file remains beside the target.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"cut.bin", "data.bin"}));

    // The target cannot be written.
    if (!LockAgainstWriting(target)) GTEST_SKIP() << "this file system cannot lock a file";
    Answer(backend, "10", target);
    SaveByteRange();
    ASSERT_EQ(backend.messageBoxes.size(), 3u);
    EXPECT_EQ(backend.messageBoxes[2].first, "save binary");
    // rfind from position 0 can only match at the front, so this is a starts-with check. The
    // reason text differs between systems, so the next check only requires it to be non-empty.
    EXPECT_EQ(backend.messageBoxes[2].second.rfind("Cannot save " + target + ": ", 0), 0u);
    EXPECT_GT(backend.messageBoxes[2].second.size(), ("Cannot save " + target + ": ").size());
    EXPECT_EQ(ReadAll(target), old);
}

// Both passes share one folder. In each, the refusal comes before the count is asked, so "x" is
// never created.
TEST(ByteRange, WithoutDataAsksForAFileFirst) {
    WorkFolder folder;
    for (bool emptyFile : {false, true}) {
        SCOPED_TRACE(emptyFile ? "an empty file loaded" : "nothing loaded");
        // One pass loads an empty file, the other starts with nothing loaded; both count as having
        // no data.
        TestBackend& backend = emptyFile ? StartWithData(folder, {}) : StartTestViewer(fullViewer);
        Answer(backend, "10", folder.File("x"));
        SaveByteRange();
        ASSERT_EQ(backend.messageBoxes.size(), 1u);
        EXPECT_EQ(backend.messageBoxes[0], std::make_pair(std::string("Title"), std::string("1st load file!")));
        EXPECT_TRUE(backend.inputCalls.empty());
        EXPECT_TRUE(backend.saveCalls.empty());
        EXPECT_EQ(FileSize(folder.File("x")), -1);
    }
}

}  // namespace
