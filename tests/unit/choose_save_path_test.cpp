// The save-dialog flow: proposed name, extension rule, overwrite question,
// and what the canvas export leaves in currentPath.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "app/full_viewer.h"
#include "export/export.h"
#include "platform/files.h"
#include "tests/unit/export_test_support.h"
#include "viewer/viewer_state.h"

using exporttest::ReadAll;
using exporttest::StartWithData;
using exporttest::WorkFolder;
using exporttest::WriteAll;

namespace {

const std::vector<uint8_t> kOldBytes = {'o', 'l', 'd'};
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const std::vector<uint8_t>& bytes) {
    return bytes.size() > 8 && std::equal(kPngSignature, kPngSignature + 8, bytes.begin());
}

enum Existing { Nothing, FileWithBytes, EmptyFile, Folder };

TEST(ChooseSavePath, ExtensionAndOverwriteRulesThroughSaveImage) {
    struct Case {
        const char* typed;       // what the dialog returns, inside the folder; "" cancels
        int pattern;             // selected when the dialog closed
        Existing existing;       // at the final name beforehand
        bool answer;             // to the overwrite question, if one comes
        const char* finalName;   // currentPath afterwards, inside the folder ("" for empty)
        bool asked;
        bool written;            // a PNG at the final name afterwards
        bool failureMessage;
    } cases[] = {
        {"pic", 0, Nothing, false, "pic.png", false, true, false},
        {"pic.png", 0, Nothing, false, "pic.png", false, true, false},  // no second extension
        {"pic", 1, Nothing, false, "pic", false, true, false},
        {"pic.png", 1, Nothing, false, "pic.png", false, true, false},
        {"pic", 0, FileWithBytes, true, "pic.png", true, true, false},
        {"pic", 0, FileWithBytes, false, "pic.png", true, false, false},
        // The existing file picked in the dialog's list is the one replaced.
        {"pic.png", 0, FileWithBytes, true, "pic.png", true, true, false},
        {"pic.png", 0, FileWithBytes, false, "pic.png", true, false, false},
        {"pic", 0, EmptyFile, true, "pic.png", true, true, false},
        {"pic", 0, EmptyFile, false, "pic.png", true, false, false},
        // A folder is never replaced: refused with the reason, unasked.
        {"pic", 1, Folder, false, "pic", false, false, true},
        {"pic", 1, Folder, true, "pic", false, false, true},
        {"pic.png", 0, Folder, true, "pic.png", false, false, true},
        {"", 0, Nothing, false, "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " pattern " + std::to_string(c.pattern) + " existing " +
                     std::to_string(c.existing) + (c.answer ? " yes" : " no"));
        WorkFolder folder;
        TestBackend& backend = StartWithData(folder, {0x55, 0xAA});
        viewerState.currentPath = folder.File("data.bin");
        const std::string finalPath = *c.finalName ? folder.File(c.finalName) : "";
        if (c.existing == FileWithBytes) WriteAll(finalPath, kOldBytes);
        if (c.existing == EmptyFile) WriteAll(finalPath, {});
        if (c.existing == Folder) mkdir(finalPath.c_str(), 0755);
        backend.saveAnswers.push_back({*c.typed ? folder.File(c.typed) : "", c.pattern});
        backend.yesNoAnswers.push_back(c.answer);

        SaveCanvasImage();

        ASSERT_EQ(backend.saveCalls.size(), 1u);
        EXPECT_EQ(backend.saveCalls[0].title, "Save PNG Image AS...");
        EXPECT_EQ(backend.saveCalls[0].proposed, folder.File("data.bin"));
        EXPECT_EQ(backend.saveCalls[0].patterns, "PNG Images|*.png|All Files|*.*");
        EXPECT_EQ(viewerState.currentPath, finalPath);
        if (c.asked) {
            ASSERT_EQ(backend.questions.size(), 1u);
            EXPECT_EQ(backend.questions[0].first, "CanvasGadget");
            EXPECT_EQ(backend.questions[0].second, "Overwrite this file? " + finalPath);
        } else {
            EXPECT_TRUE(backend.questions.empty());
        }
        const std::vector<uint8_t> after = finalPath.empty() ? std::vector<uint8_t>() : ReadAll(finalPath);
        EXPECT_EQ(IsPng(after), c.written);
        if (!c.written && c.existing == FileWithBytes) {
            EXPECT_EQ(after, kOldBytes);
        }
        if (!c.written && c.existing == EmptyFile) {
            EXPECT_TRUE(after.empty());
        }
        if (c.existing == Folder) {
            EXPECT_EQ(FileSize(finalPath), -2);
        }
        if (c.failureMessage) {
            ASSERT_EQ(backend.messageBoxes.size(), 1u);
            EXPECT_EQ(backend.messageBoxes[0], std::make_pair(std::string("CanvasGadget"),
                                                              "Cannot save image: " + finalPath + ": " + exporttest::FolderReason()));
        } else {
            EXPECT_TRUE(backend.messageBoxes.empty());
        }
        // Nothing but the data file and the final name: no file under the
        // typed name when an extension was added, and no temporary left.
        std::vector<std::string> expected = {"data.bin"};
        if (c.written || c.existing != Nothing) expected.push_back(c.finalName);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.Entries(), expected);
    }
}

// The extension is appended only to a name that does not end with it:
// letter case disregarded on Windows, where pic.PNG and pic.png are one
// file, and exactly elsewhere. Under "All Files" the name stays as typed.
TEST(ChooseSavePath, ExtensionIsAppendedOnlyWhereTheNameLacksIt) {
#ifdef _WIN32
    const char* upperCase = "pic.PNG";
#else
    const char* upperCase = "pic.PNG.png";
#endif
    struct Case {
        const char* typed;
        int pattern;
        const char* finalName;
    } cases[] = {
        {"pic", 0, "pic.png"},
        {"pic.png", 0, "pic.png"},
        {"pic.PNG", 0, upperCase},
        {"pic.png.png", 0, "pic.png.png"},
        {".png", 0, ".png"},
        {"pic.pn", 0, "pic.pn.png"},
        {"picpng", 0, "picpng.png"},
        {"pic", 1, "pic"},
        {"pic.png", 1, "pic.png"},
        {"pic.PNG", 1, "pic.PNG"},
        {"pic.png.png", 1, "pic.png.png"},
        {".png", 1, ".png"},
    };
    WorkFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " pattern " + std::to_string(c.pattern));
        TestBackend& backend = StartTestViewer(fullViewer);
        backend.saveAnswers.push_back({folder.File(c.typed), c.pattern});
        std::string target;
        Placement placement = Placement::kReplace;
        EXPECT_TRUE(ChooseSavePath("Save", "PNG Images|*.png|All Files|*.*", ".png", "asked by", target, &placement));
        EXPECT_EQ(target, folder.File(c.finalName));
        EXPECT_TRUE(backend.questions.empty());  // nothing is there
        EXPECT_EQ(placement, Placement::kNew);
    }
    EXPECT_TRUE(folder.Entries().empty());
}

// Only a regular file brings the overwrite question: nothing there and a
// folder go on unasked (the write refuses the folder with its reason).
TEST(ChooseSavePath, OnlyARegularFileBringsTheQuestion) {
    struct Case {
        Existing existing;
        bool asked;
        Placement placement;
    } cases[] = {
        {Nothing, false, Placement::kNew},
        {EmptyFile, true, Placement::kReplace},
        {FileWithBytes, true, Placement::kReplace},
        {Folder, false, Placement::kNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        WorkFolder folder;
        TestBackend& backend = StartTestViewer(fullViewer);
        const std::string path = folder.File("cut.x");
        if (c.existing == FileWithBytes) WriteAll(path, kOldBytes);
        if (c.existing == EmptyFile) WriteAll(path, {});
        if (c.existing == Folder) mkdir(path.c_str(), 0755);
        backend.saveAnswers.push_back({path, 0});
        backend.yesNoAnswers.push_back(true);
        std::string target;
        Placement placement = Placement::kNewOrEmpty;
        EXPECT_TRUE(ChooseSavePath("Save", "X|*.x|All Files|*.*", ".x", "asked by", target, &placement));
        EXPECT_EQ(target, path);
        EXPECT_EQ(backend.questions.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(placement, c.placement);
    }
}

TEST(ChooseSavePath, ProposesTheFileNamePartInTheWorkingFolder) {
    struct Case {
        const char* currentPath;
        const char* proposedName;
    } cases[] = {
        {"/data/roms/game.rom", "game.rom"},
        {"C:\\data\\game.rom", "game.rom"},
        {"mixed/part\\tiles.chr", "tiles.chr"},
        {"plain.bin", "plain.bin"},
        {"/data/folder/", ""},
        {"", ""},
    };
    WorkFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentPath);
        TestBackend& backend = StartTestViewer(fullViewer);
        viewerState.currentPath = c.currentPath;
        std::string target = "left over";
        EXPECT_FALSE(ChooseSavePath("Title of it", "A|*.a|All Files|*.*", ".a", "question", target));
        ASSERT_EQ(backend.saveCalls.size(), 1u);
        EXPECT_EQ(backend.saveCalls[0].title, "Title of it");
        EXPECT_EQ(backend.saveCalls[0].proposed, folder.File(c.proposedName));
        EXPECT_EQ(backend.saveCalls[0].patterns, "A|*.a|All Files|*.*");
        EXPECT_EQ(target, "");  // the cancelled dialog's answer is stored too
        EXPECT_EQ(viewerState.currentPath, c.currentPath);
    }
}

TEST(ChooseSavePath, GoesOnWithTheChosenNameForItsCaller) {
    WorkFolder folder;
    TestBackend& backend = StartTestViewer(fullViewer);
    viewerState.currentPath = "/somewhere/else.rom";
    WriteAll(folder.File("cut.x"), {});
    backend.saveAnswers.push_back({folder.File("cut"), 0});
    backend.yesNoAnswers.push_back(true);
    std::string target;
    EXPECT_TRUE(ChooseSavePath("Save", "X|*.x|All Files|*.*", ".x", "asked by", target));
    EXPECT_EQ(target, folder.File("cut.x"));
    ASSERT_EQ(backend.questions.size(), 1u);
    EXPECT_EQ(backend.questions[0].first, "asked by");
    EXPECT_EQ(viewerState.currentPath, "/somewhere/else.rom");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"cut.x"});  // asking writes nothing
}

// File dialogs that take paths of a limited length open in the nearest
// folder that fits, never in one cut short in the middle of a name.
TEST(DialogStartFolder, NearestFolderThatFits) {
    const std::string fits = "/" + std::string(200, 'f');
    const std::string longer = fits + "/" + std::string(100, 'g');
    struct Case {
        std::string folder, expected;
    } cases[] = {
        {"/data", "/data"},
        {"/data/", "/data"},
        {"/", "/"},
        {fits, fits},
        {longer, fits},
        {longer + "/" + std::string(30, 'h') + "/", fits},
        {"/" + std::string(300, 'x'), "/"},
        {"C:\\data\\", "C:\\data"},
        {"C:\\" + std::string(300, 'x'), "C:\\"},
        {"C:\\" + std::string(200, 'f') + "\\" + std::string(100, 'g'), "C:\\" + std::string(200, 'f')},
        {std::string(300, 'x'), ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string got = DialogStartFolder(c.folder, 259);
        EXPECT_EQ(got, c.expected) << c.folder.size();
        EXPECT_LT(got.size(), 259u);
    }
}

}  // namespace
