// "Save image.." of the compact viewer: the dialog flow it goes through, the
// JPEG file it leaves, and what it leaves when it cannot save.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/test_backend.h"
#include "tests/unit/variant_test_support.h"
#include "variant/compact_viewer.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"

namespace {

using namespace variant_test;

// Waits for the next toolkit message and dispatches it; each simulated user action is followed by
// one Deliver so its handler runs before the checks.
void Deliver() { DispatchMessage(TkWait()); }

int Big16(const std::vector<uint8_t>& p, size_t at) { return (p[at] << 8) | p[at + 1]; }

class VariantSaveTest : public ::testing::Test {
protected:
    // Starts the compact viewer, writes an 80 * 300 = 24000-byte data file and drops it onto the
    // window, so every test begins with game.rom loaded.
    void SetUp() override {
        backend = &StartTestViewer(compactViewer);
        data = folder.File("game.rom");
        std::vector<uint8_t> bytes(80 * 300);
        // The multiply wraps in unsigned arithmetic and the shift takes middle bits, so the bytes
        // vary and are the same on every run.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
        WriteAll(data, bytes);
        TkUserDropped(data);
        Deliver();
    }
    void TearDown() override { EndViewer(); }

    // Chooses "Save image.." with the dialog answered by the name and pattern.
    void Save(const std::string& path, int pattern, std::vector<bool> answers = {}) {
        // Answers are queued before the menu command because the save dialog and any overwrite
        // question read them while the command runs.
        backend->saveAnswers.push_back({path, pattern});
        for (bool a : answers) backend->yesNoAnswers.push_back(a);
        TkUserMenu(MenuSaveImage);
        Deliver();
    }
    // The failure message: the text, then the path and the system's reason.
    static std::vector<std::pair<std::string, std::string>> CannotSave(const std::string& path,
                                                                       const std::string& reason) {
        // The tests compare the whole list of message boxes with this single CanvasGadget entry,
        // so any extra message fails them.
        return {{"CanvasGadget", "Cannot save image: " + path + ": " + reason}};
    }

    WorkFolder folder;
    TestBackend* backend = nullptr;
    std::string data;
};

TEST_F(VariantSaveTest, DialogProposesTheLoadedFileAndWritesTheCanvasAsJpeg) {
    TkSetChecked(Ctl(GridCheck), true);
    TkSetScrollPosition(Ctl(WidthScroll), 10);
    Redraw();
    const std::string target = folder.File("shot");
    // Counting presents before the save lets the test show that saving does not repaint.
    const int presents = backend->presents;
    Save(target, 0);
    ASSERT_EQ(backend->saveCalls.size(), 1u);
    EXPECT_EQ(backend->saveCalls[0].title, "Save jpg Image...");
    EXPECT_EQ(backend->saveCalls[0].patterns, "JPEG Images|*.jpg|All Files|*.*");
    // The dialog proposes the loaded data file's path unchanged.
    EXPECT_EQ(backend->saveCalls[0].proposed, folder.File("game.rom"));
    EXPECT_TRUE(backend->questions.empty());
    EXPECT_TRUE(backend->messageBoxes.empty());
    // Pattern 0 is the JPEG filter, so ".jpg" is added to the typed name.
    EXPECT_EQ(viewerState.currentPath, target + ".jpg");

    const JpegLayout layout = ParseJpeg(ReadAll(target + ".jpg"));
    ASSERT_TRUE(layout.wellFormed);
    const std::vector<uint8_t> markers = {0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xD9};
    EXPECT_EQ(layout.Markers(), markers);
    const DecodedJpeg decoded = DecodeJpeg(target + ".jpg");
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.width, 641);
    ASSERT_EQ(decoded.height, 481);
    // Compared with the picture the canvas holds, not with the data file.
    EXPECT_LT(MeanDifference(decoded, TkCanvasPicture()), 40.0);
    // The save takes the picture as it is, without repainting it.
    EXPECT_EQ(backend->presents, presents);
    // The title still shows the width set above and the grid settings, so the save changed none of
    // them.
    EXPECT_EQ(TkTitle(), "Vexelor, sprsize:10, grid:8x8 disp:0 zoom:1");
}

TEST_F(VariantSaveTest, FileHoldsExactlyWhatTheCanvasShows) {
    struct Case {
        int zoom;
        bool grid1x1;
    } cases[] = {{1, false}, {2, false}, {8, false}, {1, true}};
    for (const Case& c : cases) {
        SetZoom(c.zoom);
        if (c.grid1x1) {
            TkSetSpinValue(Ctl(GridXSpin), 1);
            TkSetSpinValue(Ctl(GridYSpin), 1);
            TkSetChecked(Ctl(GridCheck), true);
            Redraw();
        }
        // Names such as z2.jpg and z1g.jpg keep each case's file apart.
        const std::string target = folder.File("z" + std::to_string(c.zoom) + (c.grid1x1 ? "g" : "") + ".jpg");
        Save(target, 1);
        ASSERT_TRUE(backend->messageBoxes.empty());
        const std::vector<uint8_t> bytes = ReadAll(target);
        const JpegLayout layout = ParseJpeg(bytes);
        ASSERT_TRUE(layout.wellFormed) << c.zoom;
        const JpegSegment* sof = layout.Find(0xC0);
        ASSERT_NE(sof, nullptr);
        EXPECT_EQ(Big16(sof->payload, 1), 481);
        EXPECT_EQ(Big16(sof->payload, 3), 641);
        EXPECT_EQ(sof->payload[5], 3);
        // 0x22 at index 7 is the luminance sampling, as in the writer test.
        EXPECT_EQ(sof->payload[7], 0x22);
        const DecodedJpeg decoded = DecodeJpeg(target);
        ASSERT_TRUE(decoded.ok);
        const CanvasImage& canvas = TkCanvasPicture();
        if (c.grid1x1) {
            // Lines cover everything: the file is red all over.
            EXPECT_LE(LargestDifference(decoded, canvas, 0, 0, 641, 481), 8);
        } else {
            // The blue rows below the data and the black right of the picture come back flat.
            const int pictureRight = 8 * c.zoom + 1;
            EXPECT_LE(LargestDifference(decoded, canvas, pictureRight + 16, 0, 641, 481), 6) << c.zoom;
        }
        EXPECT_LT(MeanDifference(decoded, canvas), 40.0) << c.zoom;
    }
}

TEST_F(VariantSaveTest, NamesFollowThePatternChosen) {
    struct Case {
        const char* typed;
        int pattern;
        const char* written;
    } cases[] = {{"pic", 0, "pic.jpg"}, {"cut.jpg", 0, "cut.jpg"}, {"pic", 1, "pic"}, {"pic.png", 1, "pic.png"}};
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // A yes answer is queued for each save in case an overwrite question is asked.
        Save(folder.File(c.typed), c.pattern, {true});
        EXPECT_EQ(viewerState.currentPath, folder.File(c.written)) << c.typed;
        EXPECT_TRUE(ParseJpeg(ReadAll(folder.File(c.written))).wellFormed) << c.written;
        expected.push_back(c.written);
    }
    EXPECT_TRUE(backend->messageBoxes.empty());
    expected.push_back("game.rom");
    // Sorted to match the name order of folder.Entries as the other expected lists give it.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Entries(), expected);
    // The next dialog proposes the name saved last.
    Save("", 0);
    EXPECT_EQ(backend->saveCalls.back().proposed, folder.File("pic.png"));
}

TEST_F(VariantSaveTest, CancelWritesNothing) {
    Save("", 0);
    // Cancelling leaves currentPath as it was and writes no file.
    EXPECT_EQ(viewerState.currentPath, "");
    EXPECT_TRUE(backend->messageBoxes.empty());
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"game.rom"});
}

TEST_F(VariantSaveTest, ExistingFileIsReplacedOnlyAfterYes) {
    const std::string target = folder.File("old.jpg");
    const std::vector<uint8_t> old(50, 'x');
    WriteAll(target, old);
    // Answering no to the overwrite question keeps the old file byte for byte.
    Save(target, 1, {false});
    ASSERT_EQ(backend->questions.size(), 1u);
    EXPECT_EQ(backend->questions[0].first, "CanvasGadget");
    EXPECT_EQ(backend->questions[0].second, "Overwrite this file? " + target);
    EXPECT_EQ(ReadAll(target), old);
    Save(target, 1, {true});
    EXPECT_TRUE(ParseJpeg(ReadAll(target)).wellFormed);
    EXPECT_TRUE(backend->messageBoxes.empty());
    // Replacing leaves no extra file beside old.jpg.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"game.rom", "old.jpg"}));
}

TEST_F(VariantSaveTest, ReadOnlyTargetIsRefusedAndKept) {
    const std::string target = folder.File("locked.jpg");
    const std::vector<uint8_t> old = {9, 8, 7, 6};
    WriteAll(target, old);
    if (!LockAgainstWriting(target)) GTEST_SKIP() << "this file system cannot make a file read-only for root";
    Save(target, 1, {true});
    // The message carries the system's reason for a locked file, and the file keeps its content.
    EXPECT_EQ(backend->messageBoxes, CannotSave(target, exporttest::LockedReason()));
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"game.rom", "locked.jpg"}));
}

TEST_F(VariantSaveTest, FolderAsTargetIsRefused) {
    const std::string target = folder.File("pics");
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    Save(target, 1, {true});
    EXPECT_EQ(backend->messageBoxes, CannotSave(target, exporttest::FolderReason()));
    EXPECT_EQ(FileSize(target), -2);
}

// The disk fills up while libjpeg writes: the save says so, the older file
// of that name is intact and no partial file is left.
TEST_F(VariantSaveTest, WriteErrorKeepsTheOldFileAndLeavesNoPartialOne) {
    const std::string target = folder.File("shot.jpg");
    const std::vector<uint8_t> old(3000, 'o');
    // Skips before the old file is written, so a skipped run leaves nothing behind.
    SKIP_WITHOUT_FILE_SIZE_CAP();
    WriteAll(target, old);
    {
        // The 2000-byte cap holds only inside the braces; the old 3000-byte file was written
        // before it.
        FileSizeCap limit(2000);
        Save(target, 1, {true});
    }
    EXPECT_EQ(backend->messageBoxes, CannotSave(target, "File too large"));
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"game.rom", "shot.jpg"}));

    const std::string fresh = folder.File("fresh.jpg");
    {
        FileSizeCap limit(2000);
        // No older file this time, so no overwrite question comes up.
        Save(fresh, 1);
    }
    // A second failure message was shown, this one for fresh.jpg.
    EXPECT_EQ(backend->messageBoxes.size(), 2u);
    EXPECT_EQ(FileSize(fresh), -1);
    // fresh.jpg is absent: the partial file was removed and the older shot.jpg is still there.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"game.rom", "shot.jpg"}));
}

}  // namespace
