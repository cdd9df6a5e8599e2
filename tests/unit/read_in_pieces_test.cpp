// Reading a file in pieces with word of the progress between them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/read_in_pieces.h"

namespace {

class ReadInPiecesTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = (std::filesystem::temp_directory_path() /
                ("vexelor-pieces-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".bin"))
                   .string();
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void TearDown() override { std::remove(path.c_str()); }

    std::string path;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(1000);
};

// Progress comes between pieces only, with the bytes read so far; the block
// gets the whole file whatever the piece size.
TEST_F(ReadInPiecesTest, ReportsBetweenPiecesOnly) {
    struct Case {
        int64_t size, piece;
        std::vector<int64_t> reports;
        int64_t result;
    } cases[] = {
        {1000, 300, {300, 600, 900}, 1000},
        {1000, 500, {500}, 1000},
        {1000, 1000, {}, 1000},
        {1000, 4096, {}, 1000},
        {600, 300, {300}, 600},
        {1100, 400, {400, 800}, 1000},  // the file is shorter than asked: no report after the short piece
        {0, 300, {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block(static_cast<size_t>(c.size) + 16, 0);
        int64_t size = 0;
        const int handle = OpenForReading(path, &size);
        ASSERT_GE(handle, 0);
        std::vector<int64_t> reports;
        const int64_t got = ReadInPieces(handle, block.data(), c.size,
                                         [&](int64_t done, int64_t total) {
                                             EXPECT_EQ(total, c.size);
                                             reports.push_back(done);
                                             return true;
                                         },
                                         c.piece);
        CloseFile(handle);
        EXPECT_EQ(got, c.result) << c.size << "/" << c.piece;
        EXPECT_EQ(reports, c.reports) << c.size << "/" << c.piece;
        EXPECT_TRUE(std::equal(block.begin(), block.begin() + got, bytes.begin()));
        EXPECT_EQ(block[static_cast<size_t>(c.size)], 0);  // nothing past the size asked for
    }
}

TEST_F(ReadInPiecesTest, StopsWhenTheProgressSaysSo) {
    std::vector<uint8_t> block(1000, 0);
    int64_t size = 0;
    const int handle = OpenForReading(path, &size);
    ASSERT_GE(handle, 0);
    int calls = 0;
    const int64_t got = ReadInPieces(handle, block.data(), 1000, [&](int64_t, int64_t) { return ++calls < 2; }, 300);
    CloseFile(handle);
    EXPECT_EQ(got, kReadStopped);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(block[599], bytes[599]);
    EXPECT_EQ(block[600], 0);  // no piece is read after the answer
}

}  // namespace
