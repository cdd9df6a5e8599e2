// A file that another program shortens, extends or rewrites while it is in
// view, and files far larger than any memory: what is painted and saved is
// what the file holds at that moment, never bytes from past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "app/full_viewer.h"
#include "export/export.h"
#include "platform/files.h"
#include "tests/support/canvas_check.h"
#include "tests/support/plain_view.h"
#include "tests/support/test_backend.h"
#include "variant/compact_viewer.h"
#include "viewer/file_data.h"
#include "viewer/file_scan.h"
#include "viewer/painter.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"

namespace {

std::vector<uint8_t> Counting(size_t n, int step = 37) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * step + 11);
    return bytes;
}

// The picture the plain painter gives for what the controls hold now.
std::unique_ptr<CanvasImage> Reference() {
    auto img = std::make_unique<CanvasImage>();
    PaintPlain(*img, PlainViewFromControls());
    return img;
}

// Writes the bytes at the position of an existing file, as another program would.
void WriteAt(const std::string& path, int64_t position, const std::vector<uint8_t>& bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.is_open());
    f.seekp(static_cast<std::streamoff>(position));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good());
}

// Gives the file the size, as another program would: a hole where it grows.
void Resize(const std::string& path, int64_t size) {
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_TRUE(f);
    ASSERT_EQ(ftruncate(fileno(f), size), 0);
    std::fclose(f);
}

class FileChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir();
        home = CurrentDirectory();
        path = dir + kPathSeparator + "data.bin";
    }
    void TearDown() override {
        EndViewer();
        ChangeDirectory(home);
        RemoveTree(dir);
    }
    std::string dir, home, path;
};

// Shortened, then extended beyond its old size, then rewritten in place:
// each repaint shows the file as it is, positions past its end blue, the row
// range follows, and the status bar says that the size changed.
TEST_F(FileChangeTest, ARepaintShowsTheFileAsItIsNow) {
    WriteFile(path, Counting(4000));
    StartTestViewer(fullViewer);
    OpenDataFile(path);
    TkSetScrollPosition(Ctl(WidthScroll), 4);
    OnWidthScroll();
    TkSetScrollPosition(Ctl(RowScroll), 20);
    Redraw();
    ExpectCanvasEquals(TkCanvasPicture(), *Reference());
    EXPECT_EQ(TkStatusText(), "Invalid Selection,w:0,h:0");

    struct Step {
        const char* what;
        int64_t size;
    } steps[] = {{"shortened", 150}, {"shortened to nothing", 0}, {"extended", 9000}, {"back to its size", 4000}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Resize(path, s.size);
        if (s.size > 4000) WriteAt(path, 8000, Counting(1000, 5));
        Redraw();
        EXPECT_EQ(viewerState.fileSize, s.size);
        EXPECT_EQ(TkScrollMaximum(Ctl(RowScroll)), s.size);
        EXPECT_EQ(TkScrollPage(Ctl(RowScroll)), s.size / 481);
        ExpectCanvasEquals(TkCanvasPicture(), *Reference());
        const std::string note = " - the file changed size: " + std::to_string(s.size) + " bytes now";
        EXPECT_EQ(TkStatusText(), "Invalid Selection,w:0,h:0" + (s.size == 4000 ? std::string() : note));
    }
    // Rewritten in place at the same size: the next repaint shows the new bytes.
    WriteAt(path, 0, std::vector<uint8_t>(4000, 0xF0));
    TkSetScrollPosition(Ctl(RowScroll), 0);
    Redraw();
    EXPECT_EQ(LoadedBytes(), std::vector<uint8_t>(4000, 0xF0));
    ExpectCanvasEquals(TkCanvasPicture(), *Reference());
}

// The map scores the file as it is now: a change of size that a repaint
// finds starts its scan again over the new size.
TEST_F(FileChangeTest, TheMapFollowsTheFilesSize) {
    WriteFile(path, Counting(4000));
    StartTestViewer(fullViewer);
    OpenDataFile(path);
    Redraw();
    EXPECT_EQ(FileFindings().size, 4000);
    for (int64_t size : {int64_t{9000}, int64_t{1500}}) {
        Resize(path, size);
        Redraw();
        EXPECT_EQ(FileFindings().size, size);
    }
}

// Without a status bar the change is told once in a message, after the
// repaint that found it, and again only for a new size.
TEST_F(FileChangeTest, TheCompactViewerTellsAChangeOnce) {
    WriteFile(path, Counting(4000));
    TestBackend& b = StartTestViewer(compactViewer);
    OpenDataFile(path);
    Resize(path, 1000);
    for (int i = 0; i < 3; ++i) TkUserMenu(MenuZoom2);
    TkUserMenu(MenuQuit);
    RunEventLoop();
    ASSERT_EQ(b.messageBoxes.size(), 1u);
    EXPECT_EQ(b.messageBoxes[0].second, "The file changed size: it holds 1000 bytes now.");
}

// "Save binary.." writes only bytes the file has at the time: a count past a
// shortened end is cut there, and from past it nothing is written.
TEST_F(FileChangeTest, SaveBinaryWritesOnlyBytesThatExist) {
    const std::vector<uint8_t> data = Counting(4000);
    WriteFile(path, data);
    TestBackend& b = StartTestViewer(fullViewer);
    OpenDataFile(path);
    TkSetScrollPosition(Ctl(RowScroll), 100);
    Redraw();
    Resize(path, 300);
    const std::string out = dir + kPathSeparator + "cut.bin";
    b.inputAnswers.push_back("1000");
    b.saveAnswers.push_back({out, 1});
    SaveByteRange();
    EXPECT_EQ(ReadFileBytes(out), std::vector<uint8_t>(data.begin() + 100, data.begin() + 300));
    // Shortened below the first byte shown: the row range follows the file
    // (the view, repainted, now starts at its end) and nothing is written.
    Resize(path, 50);
    b.inputAnswers.push_back("1000");
    b.saveAnswers.push_back({dir + kPathSeparator + "none.bin", 1});
    SaveByteRange();
    EXPECT_EQ(FileSize(dir + kPathSeparator + "none.bin"), -1);
    EXPECT_EQ(TkTitle(), "Vexelor, sprsize:1 disp:50 zoom:1");
    ASSERT_EQ(b.messageBoxes.size(), 1u);
    EXPECT_EQ(b.messageBoxes[0].second, "Nothing to save: bytes 50 to 1049 lie outside the loaded 50 bytes.");
}

// A file of 64 GiB, all of it a hole but for a few known bytes: the far
// views are painted as the plain painter paints them, and a count typed for
// "Save binary.." near the end writes exactly the bytes there.
TEST_F(FileChangeTest, SixtyFourGibibytesAreShownAndCutAnywhere) {
    const int64_t size = int64_t{1} << 36;
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    Resize(path, size);
    const std::vector<uint8_t> known = Counting(100, 13);
    for (int64_t at : {int64_t{1000}, size / 2, size - 100}) WriteAt(path, at, known);
    TestBackend& b = StartTestViewer(fullViewer);
    OpenDataFile(path);
    struct View {
        int width;
        int64_t row;
        bool columns;
        int zoom;
    } views[] = {{2, (size - 100) / 2, false, 1}, {8, size / 16, true, 2}, {1, size / 2 - 20, true, 1},
                 {4, (size - 100) / 4 - 3, false, 8}, {1, INT64_MAX, true, 1}, {3, INT64_MAX, false, 1}};
    for (const View& v : views) {
        SCOPED_TRACE(v.row);
        TkSetScrollPosition(Ctl(WidthScroll), v.width);
        OnWidthScroll();
        TkSetScrollPosition(Ctl(RowScroll), v.row);
        TkSetChecked(Ctl(ColumnsCheck), v.columns);
        viewerState.zoom = v.zoom;
        Redraw();
        ExpectCanvasEquals(TkCanvasPicture(), *Reference());
        EXPECT_EQ(TkText(Ctl(DispField)), std::to_string(Displacement()));
    }
    // At width 1 the row range ends a page of rows short of the file's end;
    // at width 2 every position is a row away.
    TkSetScrollPosition(Ctl(WidthScroll), 2);
    OnWidthScroll();
    TkSetScrollPosition(Ctl(RowScroll), (size - 100) / 2);
    Redraw();
    EXPECT_EQ(TkTitle(), "Vexelor, sprsize:2 disp:" + std::to_string(size - 100) + " zoom:" +
                             std::to_string(viewerState.zoom));
    const std::string out = dir + kPathSeparator + "end.bin";
    b.inputAnswers.push_back("4294967397");  // far more than there is: cut at the end
    b.saveAnswers.push_back({out, 1});
    SaveByteRange();
    EXPECT_EQ(ReadFileBytes(out), known);
}

}  // namespace
