// The files layer on Windows: names in any script, backslash folder parts,
// files other programs hold, devices and pipes, the safe writer's replace and
// failure paths, and the first command-line argument.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/full_viewer.h"
#include "export/export.h"
#include "platform/files.h"
#include "tests/support/canvas_check.h"
#include "tests/support/test_backend.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::wstring W(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0], n);
    return w;
}

std::string U(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

// Files written and read by their UTF-16 names, as another program would.
void Put(const std::string& path, const Bytes& bytes) {
    HANDLE h = CreateFileW(W(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD done = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    ASSERT_EQ(done, bytes.size());
}

Bytes Get(const std::string& path) {
    Bytes bytes;
    HANDLE h = CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    uint8_t buf[65536];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) bytes.insert(bytes.end(), buf, buf + n);
    CloseHandle(h);
    return bytes;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((W(folder) + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring n = found.cFileName;
        if (n != L"." && n != L"..") names.push_back(U(n));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

class WinFiles : public ::testing::Test {
protected:
    void SetUp() override {
        home = CurrentDirectory();
        ASSERT_TRUE(ChangeDirectory(MakeTempDir()));
        dir = CurrentDirectory();  // as the system names it
        StartTestViewer(fullViewer);
    }
    void TearDown() override {
        ReleaseFileData();  // on Windows a folder goes only once no file in it is open
        ChangeDirectory(home);
        RemoveTree(dir);
    }
    std::string In(const std::string& name) const { return dir + "\\" + name; }
    // How a load ended and what it left.
    std::string Load(const std::string& path) {
        CurrentTestBackend().messageBoxes.clear();
        std::string ending = "went on";
        try {
            OpenDataFile(path);
        } catch (const ProcessExit& e) {
            ending = "exit " + std::to_string(e.code);
        }
        const auto& boxes = CurrentTestBackend().messageBoxes;
        for (const auto& box : boxes) ending += ", " + box.first + ": " + box.second;
        return ending + ", size " + std::to_string(viewerState.fileSize);
    }
    std::string dir, home;
};

// Greek, Cyrillic, CJK and an accented Latin letter: none fits one code page.
const char* const kScriptName = "\xCE\xB4\xCE\xB5\xCE\xB4-\xD0\xB4\xD0\xB0\xD0\xBC\xD0\xBF-\xE7\xB2\xBE\xE7\x81\xB5-\xC3\xA9.bin";
const char* const kScriptFolder = "\xC3\x9C\xC3\xB1\xC3\xAE \xE6\x96\x87\xE4\xBB\xB6";

TEST_F(WinFiles, NamesInAnyScriptLoadAndExport) {
    ASSERT_TRUE(CreateDirectoryW(W(In(kScriptFolder)).c_str(), nullptr));
    const std::string folder = In(kScriptFolder);
    const std::string data = folder + "\\" + kScriptName;
    const Bytes bytes = Counting(5000);
    Put(data, bytes);
    EXPECT_EQ(FileSize(data), 5000);

    ChangeDirectory(home);
    EXPECT_EQ(Load(data), "went on, size 5000");
    EXPECT_EQ(LoadedBytes(), bytes);
    EXPECT_EQ(CurrentDirectory(), folder);  // the folder part, named in UTF-8 inside
    viewerState.currentPath = data;
    Redraw();

    // The image, proposed beside the data file and saved under a name in the same scripts.
    TestBackend& backend = CurrentTestBackend();
    const std::string picture = "\xCE\xB5\xCE\xB9\xCE\xBA\xCF\x8C\xCE\xBD\xCE\xB1";  // typed without extension
    const std::string image = folder + "\\" + picture + ".png";
    backend.saveAnswers.push_back({folder + "\\" + picture, 0});
    SaveCanvasImage();
    ASSERT_EQ(backend.saveCalls.size(), 1u);
    EXPECT_EQ(backend.saveCalls[0].proposed, data);
    EXPECT_TRUE(backend.messageBoxes.empty());
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{kScriptName, picture + ".png"}));
    const Bytes png = Get(image);
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 4), (Bytes{0x89, 'P', 'N', 'G'}));

    // A byte range under another such name.
    const std::string piece = "\xD0\xBA\xD1\x83\xD1\x81\xD0\xBE\xD0\xBA";  // typed without extension
    const std::string range = folder + "\\" + piece + ".bin";
    backend.inputAnswers.push_back("16");
    backend.saveAnswers.push_back({folder + "\\" + piece, 0});
    SaveByteRange();
    EXPECT_TRUE(backend.messageBoxes.empty());
    EXPECT_EQ(Get(range), Bytes(bytes.begin(), bytes.begin() + 16));
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{kScriptName, picture + ".png", piece + ".bin"}));
}

// Only the backslash ends a folder part; a relative path with one still loads
// the file it named from where the load was asked.
TEST_F(WinFiles, BackslashFolderPartsBecomeTheCurrentDirectory) {
    ASSERT_TRUE(CreateDirectoryW(W(In("sub")).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(W(In("sub\\inner")).c_str(), nullptr));
    Put(In("sub\\inner\\d.bin"), Counting(100));
    struct Case {
        std::string path, folderAfter;
    } cases[] = {
        {In("sub\\inner\\d.bin"), In("sub\\inner")},
        {"sub\\inner\\d.bin", In("sub\\inner")},
        {"sub/inner\\d.bin", In("sub\\inner")},
        {".\\sub\\inner\\d.bin", In("sub\\inner")},
        {"sub/inner/d.bin", dir},  // forward slashes only: the folder stays
        {In("sub/inner/d.bin"), dir},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ChangeDirectory(dir));
        EXPECT_EQ(Load(c.path), "went on, size 100") << c.path;
        EXPECT_EQ(CurrentDirectory(), c.folderAfter) << c.path;
    }
    // A bare name stays where it is.
    ASSERT_TRUE(ChangeDirectory(In("sub\\inner")));
    EXPECT_EQ(Load("d.bin"), "went on, size 100");
    EXPECT_EQ(CurrentDirectory(), In("sub\\inner"));
}

TEST_F(WinFiles, AbsolutePathCompletesRelativeForms) {
    const std::string drive = dir.substr(0, 2);  // "C:"
    struct Case {
        std::string given, expected;
    } cases[] = {
        {"b.bin", In("b.bin")},
        {"a\\b.bin", In("a\\b.bin")},
        {"a/b.bin", In("a\\b.bin")},
        {"..\\" + dir.substr(dir.rfind('\\') + 1) + "\\b.bin", In("b.bin")},
        {"\\top\\b.bin", drive + "\\top\\b.bin"},
        {"C:\\abs\\b.bin", "C:\\abs\\b.bin"},
        {"\\\\server\\share\\b.bin", "\\\\server\\share\\b.bin"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AbsolutePath(c.given), c.expected) << c.given;
}

// Run in a child process: holds the file named in the environment open for
// writing until the parent says so.
TEST(WinFilesChild, HoldForWriting) {
    const char* path = std::getenv("VEXELOR_HOLD_FOR_WRITING");
    if (!path) GTEST_SKIP() << "only run by WinFiles.AFileHeldForWritingElsewhereDoesNotOpen";
    HANDLE h = CreateFileW(W(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"vexelor-test-held");
    HANDLE done = OpenEventW(SYNCHRONIZE, FALSE, L"vexelor-test-done");
    ASSERT_TRUE(held && done);
    SetEvent(held);
    WaitForSingleObject(done, 30000);
    CloseHandle(h);
}

// Run in a child process: writes the first command-line argument to a file.
TEST(WinFilesChild, EchoFirstArgument) {
    const char* out = std::getenv("VEXELOR_ECHO_ARGUMENT_TO");
    if (!out) GTEST_SKIP() << "only run by WinFiles.FirstArgumentComesFromTheWideCommandLine";
    const std::string first = FirstCommandLineArgument(0, nullptr);
    Put(out, Bytes(first.begin(), first.end()));
}

// Starts this test program again with the arguments and one variable set.
PROCESS_INFORMATION StartChild(const std::wstring& arguments, const char* variable, const std::string& value) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" " + arguments;
    SetEnvironmentVariableW(W(variable).c_str(), W(value).c_str());
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    const BOOL started = CreateProcessW(self, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(W(variable).c_str(), nullptr);
    EXPECT_TRUE(started);
    return pi;
}

TEST_F(WinFiles, AFileHeldForWritingElsewhereDoesNotOpen) {
    const std::string path = In("held.bin");
    Put(path, Counting(300));
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, L"vexelor-test-held");
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, L"vexelor-test-done");
    PROCESS_INFORMATION child =
        StartChild(L"--gtest_filter=WinFilesChild.HoldForWriting", "VEXELOR_HOLD_FOR_WRITING", path);
    ASSERT_EQ(WaitForSingleObject(held, 30000), WAIT_OBJECT_0);

    int64_t size = -1;
    EXPECT_EQ(OpenForReading(path, &size), -1);
    EXPECT_EQ(Load(path), "exit 1, Information: Couldn't open the file!, size 0");

    SetEvent(done);
    WaitForSingleObject(child.hProcess, 30000);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    CloseHandle(held);
    CloseHandle(done);
    // Once let go, it opens, and while it is open others may still read it.
    StartTestViewer(fullViewer);
    EXPECT_EQ(Load(path), "went on, size 300");
    const int handle = OpenForReading(path, &size);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(size, 300);
    EXPECT_EQ(Get(path).size(), 300u);
    // Once opened it stays open while it is shown, and others may write it
    // meanwhile: the view reads what the file holds at each repaint.
    HANDLE writer = CreateFileW(W(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    CloseFile(handle);
}

TEST_F(WinFiles, FirstArgumentComesFromTheWideCommandLine) {
    const std::string out = In("argument.txt");
    const std::string given = std::string("C:\\some folder\\") + kScriptName;
    PROCESS_INFORMATION child = StartChild(L"\"" + W(given) + L"\" --gtest_filter=WinFilesChild.EchoFirstArgument",
                                           "VEXELOR_ECHO_ARGUMENT_TO", out);
    WaitForSingleObject(child.hProcess, 30000);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    const Bytes echoed = Get(out);
    EXPECT_EQ(std::string(echoed.begin(), echoed.end()), given);
}

// Device names and pipes hold no bytes to read whole: they load as an empty
// file would, at once, and the program goes on.
TEST_F(WinFiles, DevicesAndPipesLoadAsEmptyWithoutWaiting) {
    HANDLE pipe = CreateNamedPipeW(L"\\\\.\\pipe\\vexelor-test-pipe", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 4,
                                   4096, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    Put(In("small.bin"), Counting(2000));
    for (const std::string& path : {std::string("NUL"), std::string("nul.txt"), std::string("CON"),
                                    In("COM1"), In("aux.bin"), std::string("\\\\.\\pipe\\vexelor-test-pipe")}) {
        OpenDataFile(In("small.bin"));
        TkSetScrollPosition(Ctl(WidthScroll), 9);
        int64_t size = -7;
        EXPECT_EQ(OpenForReading(path, &size), kNotAFile) << path;
        EXPECT_EQ(size, -7) << path;
        EXPECT_EQ(Load(path), "went on, size 0") << path;
        EXPECT_EQ(viewerState.fileData, nullptr) << path;
        EXPECT_EQ(TkScrollPosition(Ctl(WidthScroll)), 1) << path;
        EXPECT_EQ(TkScrollMaximum(Ctl(RowScroll)), 0) << path;
    }
    CloseHandle(pipe);
    // A folder and a drive's root still end the program; nothing there empties the view.
    EXPECT_EQ(FileSize(dir), -2);
    EXPECT_EQ(FileSize(dir.substr(0, 3)), -2);
    EXPECT_EQ(Load(dir), "exit 1, Information: Couldn't open the file!, size 0");
    EXPECT_EQ(Load(dir.substr(0, 3)), "exit 1, Information: Couldn't open the file!, size 0");
    EXPECT_EQ(FileSize(In("missing.bin")), -1);
    EXPECT_EQ(Load(In("missing.bin")), "went on, size 0");
}

// Reads by position leave the handle's own position alone and end where the
// file ends now; while the viewer holds the file open, other programs may
// still shorten and extend it (a file read, not mapped, can be cut short on
// Windows too), and the size read from the handle follows them.
TEST_F(WinFiles, ReadsByPositionFollowTheFileAsOthersChangeIt) {
    const std::string path = In("changing.bin");
    Put(path, Counting(1000));
    int64_t size = 0;
    const int handle = OpenForReading(path, &size);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(size, 1000);
    Bytes into(600, 0xEE);
    const Bytes all = Counting(1000);
    EXPECT_EQ(ReadAt(handle, 700, into.data(), 600), 300);
    EXPECT_EQ(Bytes(into.begin(), into.begin() + 300), Bytes(all.begin() + 700, all.end()));
    EXPECT_EQ(ReadAt(handle, 1000, into.data(), 10), 0);
    EXPECT_EQ(ReadAt(handle, int64_t{1} << 40, into.data(), 10), 0);

    HANDLE other = CreateFileW(W(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE) << "the viewer keeps others from writing the file";
    for (int64_t length : {int64_t{100}, int64_t{5} << 32, int64_t{2000}}) {
        LARGE_INTEGER end;
        end.QuadPart = length;
        ASSERT_TRUE(SetFilePointerEx(other, end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(other)) << length;
        EXPECT_EQ(OpenFileSize(handle), length);
        EXPECT_EQ(ReadAt(handle, 50, into.data(), 600), std::min<int64_t>(600, length - 50)) << length;
    }
    CloseHandle(other);
    CloseFile(handle);
}

// The file in view, which the viewer holds open, saved over with "Save
// binary..": the new bytes take its place, and the next repaint shows them.
TEST_F(WinFiles, TheFileInViewCanBeSavedOver) {
    const std::string path = In("shown.bin");
    const Bytes all = Counting(1000);
    Put(path, all);
    TestBackend& b = StartTestViewer(fullViewer);
    EXPECT_EQ(Load(path), "went on, size 1000");
    TkSetScrollPosition(Ctl(RowScroll), 10);
    Redraw();
    b.inputAnswers.push_back("100");
    b.saveAnswers.push_back({path, 2});
    b.yesNoAnswers.push_back(true);
    SaveByteRange();
    EXPECT_TRUE(b.messageBoxes.empty()) << (b.messageBoxes.empty() ? "" : b.messageBoxes[0].second);
    EXPECT_EQ(Get(path), Bytes(all.begin() + 10, all.begin() + 110));
    TkSetScrollPosition(Ctl(RowScroll), 0);
    Redraw();
    EXPECT_EQ(viewerState.fileSize, 100);
    EXPECT_EQ(LoadedBytes(), Bytes(all.begin() + 10, all.begin() + 110));
}

TEST_F(WinFiles, LargeReads) {
    // Short reads leave the rest of the block as it was.
    Put(In("short.bin"), Counting(1000));
    int64_t size = 0;
    const int handle = OpenForReading(In("short.bin"), &size);
    ASSERT_GE(handle, 0);
    Bytes into(4000, 0);
    EXPECT_EQ(ReadAt(handle, 0, into.data(), 4000), 1000);
    CloseFile(handle);
    EXPECT_EQ(Bytes(into.begin(), into.begin() + 1000), Counting(1000));
    EXPECT_EQ(std::count(into.begin() + 1000, into.end(), 0), 3000);
}

// --- The safe writer ---------------------------------------------------------------

std::string Save(const std::string& target, const Bytes& bytes, bool commit = true,
                 Placement placement = Placement::kReplace) {
    std::string reason;
    SafeWriter* w = BeginSafeWrite(target, &reason, placement);
    if (!w) return "refused: " + reason;
    if (!SafeWrite(w, bytes.data(), bytes.size())) return "write failed";
    if (!commit) {
        AbortSafeWrite(w);
        return "abandoned";
    }
    bool taken = false;
    if (CommitSafeWrite(w, &reason, &taken)) return "saved";
    return taken ? "taken" : "failed: " + reason;
}

TEST_F(WinFiles, SafeWriterReplacesAndKeepsTheFilesAttributes) {
    const std::string target = In("out.bin");
    EXPECT_EQ(Save(target, {1, 2, 3}), "saved");
    EXPECT_EQ(Get(target), (Bytes{1, 2, 3}));
    Put(target, Counting(10000));
    ASSERT_TRUE(SetFileAttributesW(W(target).c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(Save(target, {9, 8}), "saved");
    EXPECT_EQ(Get(target), (Bytes{9, 8}));
    EXPECT_TRUE(GetFileAttributesW(W(target).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    // Through the stream, as the image encoders write.
    std::string reason;
    SafeWriter* w = BeginSafeWrite(target, &reason);
    ASSERT_NE(w, nullptr) << reason;
    std::fputs("streamed", SafeWriterStream(w));
    ASSERT_TRUE(CommitSafeWrite(w, &reason)) << reason;
    EXPECT_EQ(Get(target), (Bytes{'s', 't', 'r', 'e', 'a', 'm', 'e', 'd'}));
    // Abandoned: the old bytes stay.
    EXPECT_EQ(Save(target, Counting(50), false), "abandoned");
    EXPECT_EQ(Get(target), (Bytes{'s', 't', 'r', 'e', 'a', 'm', 'e', 'd'}));
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"out.bin"});  // no temporary left
}

TEST_F(WinFiles, SafeWriterFailuresKeepTheOldFileAndLeaveNothing) {
    const Bytes old = {'o', 'l', 'd'};
    const std::string readOnly = In("read-only.bin");
    Put(readOnly, old);
    ASSERT_TRUE(SetFileAttributesW(W(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Save(readOnly, Counting(10)), "refused: The file is read-only");
    EXPECT_EQ(Get(readOnly), old);
    SetFileAttributesW(W(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);

    ASSERT_TRUE(CreateDirectoryW(W(In("folder")).c_str(), nullptr));
    EXPECT_EQ(Save(In("folder"), Counting(10)), "refused: It is a folder");
    EXPECT_EQ(Save("NUL", Counting(10)), "refused: It is a device, not a file");
    const std::string missing = Save(In("gone\\x.bin"), Counting(10));
    EXPECT_EQ(missing.rfind("refused: ", 0), 0u) << missing;
    EXPECT_GT(missing.size(), std::string("refused: ").size());

    // Held open by a program that lets nobody else write: refused with the system's reason.
    const std::string busy = In("busy.bin");
    Put(busy, old);
    HANDLE holder = CreateFileW(W(busy).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const std::string refused = Save(busy, Counting(10));
    EXPECT_EQ(refused.rfind("refused: ", 0), 0u) << refused;
    EXPECT_GT(refused.size(), std::string("refused: ").size());
    CloseHandle(holder);
    EXPECT_EQ(Get(busy), old);

    // Taken by another program between the start and the end of the save:
    // the replacement fails, the old file stays and the temporary goes.
    std::string reason;
    SafeWriter* w = BeginSafeWrite(busy, &reason);
    ASSERT_NE(w, nullptr) << reason;
    ASSERT_TRUE(SafeWrite(w, Counting(100).data(), 100));
    holder = CreateFileW(W(busy).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CommitSafeWrite(w, &reason));
    EXPECT_FALSE(reason.empty());
    CloseHandle(holder);
    EXPECT_EQ(Get(busy), old);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"busy.bin", "folder", "read-only.bin"}));
}

// --- Files that appear meanwhile, devices, long paths ------------------------------

// While it lives, a file with bytes appears at the target of the next
// placement, just before the new file is put there.
struct FileAppears {
    FileAppears() {
        SetBeforePlacingHook([this](const std::string& target) {
            if (!at.empty()) return;
            at = target;
            Put(target, {0xEE});
        });
    }
    ~FileAppears() { SetBeforePlacingHook(nullptr); }
    std::string at;
};

// A new file never replaces one that appeared since its name was chosen; an
// empty one counts as free where the placement allows it, and is replaced.
TEST_F(WinFiles, NewFilesNeverReplaceAFileThatAppearedMeanwhile) {
    struct Case {
        const char* what;
        Placement placement;
        bool emptyFirst, appears;
        const char* outcome;
        Bytes left;  // what the target holds afterwards
    } cases[] = {
        {"new, a file appears", Placement::kNew, false, true, "taken", {0xEE}},
        {"new or empty, a file appears", Placement::kNewOrEmpty, false, true, "taken", {0xEE}},
        {"new or empty, a file takes the empty one's place", Placement::kNewOrEmpty, true, true, "taken", {0xEE}},
        {"new or empty over an empty file", Placement::kNewOrEmpty, true, false, "saved", {1, 2, 3}},
        {"new over an empty file", Placement::kNew, true, false, "taken", {}},
        {"new, nothing in the way", Placement::kNew, false, false, "saved", {1, 2, 3}},
        {"replace, a file appears", Placement::kReplace, false, true, "saved", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = In("sel.000");
        DeleteFileW(W(target).c_str());
        if (c.emptyFirst) Put(target, {});
        std::string outcome;
        {
            std::unique_ptr<FileAppears> other(c.appears ? new FileAppears : nullptr);
            outcome = Save(target, {1, 2, 3}, true, c.placement);
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(Get(target), c.left);
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"sel.000"});  // no temporary left
    }
}

// An empty file that another program has just made at a number and still
// holds, filling it, is reserved: it is no free empty file, and stays as it
// is; once let go empty it counts as free again.
TEST_F(WinFiles, AnEmptyFileHeldByAnotherProgramIsNotFree) {
    const std::string target = In("sel.000");
    HANDLE held = CreateFileW(W(target).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Save(target, {1, 2, 3}, true, Placement::kNewOrEmpty), "taken");
    CloseHandle(held);
    EXPECT_EQ(Get(target), Bytes{});
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"sel.000"});  // no temporary left
    EXPECT_EQ(Save(target, {1, 2, 3}, true, Placement::kNewOrEmpty), "saved");
    EXPECT_EQ(Get(target), (Bytes{1, 2, 3}));
}

// A numbered file is placed as one name of one file: no second name is
// left on it (the hard link that places it takes the temporary name's place).
TEST_F(WinFiles, ANewFileHasOneName) {
    const std::string target = In("sel.000");
    EXPECT_EQ(Save(target, {4, 5}, true, Placement::kNew), "saved");
    HANDLE h = CreateFileW(W(target).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    CloseHandle(h);
    EXPECT_EQ(info.nNumberOfLinks, 1u);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"sel.000"});
}

// Names that open a device, and folders, are refused whatever the
// placement, and nothing is created in their place.
TEST_F(WinFiles, DevicesAndFoldersAreNeverReplaced) {
    ASSERT_TRUE(CreateDirectoryW(W(In("folder")).c_str(), nullptr));
    struct Case {
        std::string target, reason;
    } cases[] = {
        {"NUL", "It is a device, not a file"},
        {In("con.txt"), "It is a device, not a file"},
        {In("COM1"), "It is a device, not a file"},
        {In("lpt2.bin"), "It is a device, not a file"},
        {"\\\\.\\pipe\\vexelor-no-pipe", "It is a device, not a file"},
        {In("folder"), "It is a folder"},
    };
    for (const Case& c : cases)
        for (Placement p : {Placement::kReplace, Placement::kNew, Placement::kNewOrEmpty}) {
            // A numbered file passes a folder at its name over: the name is taken.
            const bool folderTaken = c.target == In("folder") && p == Placement::kNewOrEmpty;
            EXPECT_EQ(Save(c.target, {1}, true, p), folderTaken ? "taken" : "refused: " + c.reason) << c.target;
        }
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"folder"});
}

// --- What stands at a name: the numbering, the question, the extension ---------------

// Makes a symbolic link as Windows does (to a folder when the flag says so);
// false where the system cannot: Windows wants an administrator or developer
// mode, and Wine 8 reports success but makes nothing, so the link is looked
// for afterwards.
bool MakeSymbolicLink(const std::string& at, const std::string& to, bool folder) {
    const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | 0x2;  // ..._ALLOW_UNPRIVILEGED_CREATE
    if (!CreateSymbolicLinkW(W(at).c_str(), W(to).c_str(), flags)) return false;
    const DWORD attributes = GetFileAttributesW(W(at).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

TEST_F(WinFiles, TargetKindAndEntryKind) {
    Put(In("empty"), {});
    Put(In("full"), {1, 2, 3});
    ASSERT_TRUE(CreateDirectoryW(W(In("dir")).c_str(), nullptr));
    struct Case {
        std::string path;
        EntryKind target, entry;
        int64_t size;  // from EntryKindAt; -7 when it gives none
    } cases[] = {
        {In("missing"), EntryKind::kNothing, EntryKind::kNothing, -7},
        {In("gone\\missing"), EntryKind::kNothing, EntryKind::kNothing, -7},
        {In("empty"), EntryKind::kFile, EntryKind::kFile, 0},
        {In("full"), EntryKind::kFile, EntryKind::kFile, 3},
        {In("dir"), EntryKind::kFolder, EntryKind::kFolder, -7},
        {"NUL", EntryKind::kOther, EntryKind::kOther, -7},
        {In("con.txt"), EntryKind::kOther, EntryKind::kOther, -7},
        {"\\\\.\\pipe\\vexelor-no-pipe", EntryKind::kOther, EntryKind::kOther, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TargetKind(c.path), c.target);
        int64_t size = -7;
        EXPECT_EQ(EntryKindAt(c.path, &size), c.entry);
        EXPECT_EQ(size, c.size);
    }
    if (!MakeSymbolicLink(In("to-full"), In("full"), false)) {
        GTEST_SKIP() << "no symbolic links here (error " << GetLastError() << ")";
    }
    ASSERT_TRUE(MakeSymbolicLink(In("dangling"), In("nowhere"), false));
    ASSERT_TRUE(MakeSymbolicLink(In("to-dir"), In("dir"), true));
    EXPECT_EQ(TargetKind(In("to-full")), EntryKind::kFile);
    EXPECT_EQ(EntryKindAt(In("to-full")), EntryKind::kLink);
    EXPECT_EQ(TargetKind(In("to-dir")), EntryKind::kFolder);
    EXPECT_EQ(EntryKindAt(In("to-dir")), EntryKind::kLink);
    EXPECT_EQ(TargetKind(In("dangling")), EntryKind::kOther);  // the save refuses it
    EXPECT_EQ(EntryKindAt(In("dangling")), EntryKind::kLink);
}

// Windows compares names without regard to case: pic.PNG already ends with
// ".png", and the dialog's extension is not added to it.
TEST_F(WinFiles, NamesEndWithAnExtensionWhateverItsCase) {
    struct Case {
        const char* name;
        bool ends;
    } cases[] = {
        {"pic.png", true},   {"pic.PNG", true},  {"PIC.Png", true}, {".png", true},    {"pic.png.png", true},
        {"pic", false},      {"pic.pn", false},  {"png", false},    {"pic.png ", false}, {"", false},
        {"C:\\x\\\xC3\x9C.PNG", true},  // a name in another script
    };
    for (const Case& c : cases) EXPECT_EQ(NameEndsWith(c.name, ".png"), c.ends) << c.name;
}

// Each kind of entry Windows has at number 000: nothing and an empty file
// leave it free; a file with bytes, a folder, and a symbolic link of any
// kind (where the system can make one) take it, and stay as they were; a
// link's target is neither created nor changed.
TEST_F(WinFiles, TheNumberingPassesOverWhatIsThere) {
    const bool links = MakeSymbolicLink(In("probe"), In("nowhere"), false);
    if (links) DeleteFileW(W(In("probe")).c_str());
    ASSERT_TRUE(CreateDirectoryW(W(In("away")).c_str(), nullptr));
    Put(In("away\\empty"), {});
    ASSERT_TRUE(CreateDirectoryW(W(In("data")).c_str(), nullptr));
    const std::string file = In("data\\game.rom");
    Put(file, Bytes(4000, 0xFF));
    struct Case {
        const char* what;
        std::function<bool(const std::string& at)> make;  // false: this system cannot
        const char* written;
    } cases[] = {
        {"nothing", [](const std::string&) { return true; }, ".000"},
        {"an empty file", [](const std::string& at) { Put(at, {}); return true; }, ".000"},
        {"a file with bytes", [](const std::string& at) { Put(at, {'x'}); return true; }, ".001"},
        {"a folder", [](const std::string& at) { return CreateDirectoryW(W(at).c_str(), nullptr) != 0; }, ".001"},
        {"a link that leads nowhere",
         [&](const std::string& at) { return links && MakeSymbolicLink(at, In("away\\nothing"), false); }, ".001"},
        {"a link to an empty file",
         [&](const std::string& at) { return links && MakeSymbolicLink(at, In("away\\empty"), false); }, ".001"},
        {"a link to a folder", [&](const std::string& at) { return links && MakeSymbolicLink(at, In("away"), true); },
         ".001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string at = file + ".000";
        if (!c.make(at)) {
            std::printf("[  SKIPPED ] %s: no symbolic links here\n", c.what);
            continue;
        }
        Load(file);
        viewerState.currentPath.clear();  // as after a load from the command line
        Redraw();
        TestBackend& backend = CurrentTestBackend();
        backend.messageBoxes.clear();
        viewerState.selStartX = viewerState.selStartY = 0;
        viewerState.selEndX = 7;
        viewerState.selEndY = 1;
        SaveSelectionBits();
        EXPECT_TRUE(backend.messageBoxes.empty());
        EXPECT_EQ(Get(file + c.written), (Bytes{0xFF, 0xFF}));
        EXPECT_EQ(Entries(In("away")), std::vector<std::string>{"empty"});
        EXPECT_EQ(Get(In("away\\empty")), Bytes{});
        std::vector<std::string> names = {"game.rom", "game.rom.000"};
        if (std::string(c.written) == ".001") names.push_back("game.rom.001");
        EXPECT_EQ(Entries(In("data")), names);
        // Cleared for the next case.
        for (const char* n : {".000", ".001"}) {
            const std::wstring w = W(file + n);
            if (!DeleteFileW(w.c_str())) RemoveDirectoryW(w.c_str());
        }
    }
}

// A device picked in a save dialog is refused before any question, with
// the reason it gives after a Yes; a folder likewise.
TEST_F(WinFiles, DevicesAndFoldersAreRefusedBeforeTheQuestion) {
    Put(In("data.bin"), Counting(100));
    Load(In("data.bin"));
    ASSERT_TRUE(CreateDirectoryW(W(In("out.bin")).c_str(), nullptr));
    struct Case {
        std::string chosen;
        int pattern;
        std::string reason;
    } cases[] = {
        {In("con.bin"), 1, "It is a device, not a file"},
        {In("NUL"), 1, "It is a device, not a file"},
        {In("out.bin"), 0, "It is a folder"},
        {In("out"), 0, "It is a folder"},
        {In("OUT.BIN"), 0, "It is a folder"},  // the same name to Windows
    };
    TestBackend& backend = CurrentTestBackend();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        backend.messageBoxes.clear();
        backend.questions.clear();
        backend.inputAnswers.push_back("10");
        backend.saveAnswers.push_back({c.chosen, c.pattern});
        backend.yesNoAnswers.assign({true});
        SaveByteRange();
        EXPECT_TRUE(backend.questions.empty());
        const std::string path = c.pattern == 0 && !NameEndsWith(c.chosen, ".bin") ? c.chosen + ".bin" : c.chosen;
        ASSERT_EQ(backend.messageBoxes.size(), 1u);
        EXPECT_EQ(backend.messageBoxes[0].second, "Cannot save " + path + ": " + c.reason);
    }
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"data.bin", "out.bin"}));
}

// A folder path far beyond the classic limit of 260 characters.
std::string MakeDeepFolder(const std::string& from) {
    std::string at = from;
    for (int i = 0; i < 12; ++i) {
        at += "\\" + std::string(40, static_cast<char>('a' + i));
        EXPECT_TRUE(CreateDirectoryW((L"\\\\?\\" + W(at)).c_str(), nullptr)) << at.size();
    }
    return at;
}

TEST_F(WinFiles, PathsLongerThanTheClassicLimitWork) {
    const std::string deep = MakeDeepFolder(dir);
    ASSERT_GT(deep.size(), 400u);
    const std::string file = deep + "\\data.bin";
    EXPECT_EQ(FileSize(deep), -2);
    EXPECT_EQ(FileSize(file), -1);
    EXPECT_EQ(Save(file, Counting(5000)), "saved");
    EXPECT_EQ(FileSize(file), 5000);
    EXPECT_EQ(Save(file, Counting(300)), "saved");  // replaced
    EXPECT_EQ(Save(file, {9}, true, Placement::kNew), "taken");
    EXPECT_EQ(Get("\\\\?\\" + file), Counting(300));
    int64_t size = 0;
    const int handle = OpenForReading(file, &size);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(size, 300);
    CloseFile(handle);

    // Loaded from there, and a selection saved beside it.
    EXPECT_EQ(Load(file), "went on, size 300");
    viewerState.currentPath = file;
    Redraw();
    viewerState.selStartX = viewerState.selStartY = 0;
    viewerState.selEndX = 7;
    viewerState.selEndY = 1;
    SaveSelectionBits();
    EXPECT_TRUE(CurrentTestBackend().messageBoxes.empty());
    EXPECT_EQ(FileSize(file + ".000"), 2);
    EXPECT_EQ(Entries("\\\\?\\" + deep), (std::vector<std::string>{"data.bin", "data.bin.000"}));
}

// A file of several names is rewritten in place: every name sees the new
// bytes, and it stays the same file with the same attributes.
TEST_F(WinFiles, AFileWithSeveralNamesIsRewrittenInPlace) {
    const std::string file = In("out.bin"), other = In("other.bin");
    Put(file, {'o', 'l', 'd'});
    ASSERT_TRUE(CreateHardLinkW(W(other).c_str(), W(file).c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesW(W(file).c_str(), FILE_ATTRIBUTE_HIDDEN));
    auto index = [](const std::string& path) {
        HANDLE h = CreateFileW(W(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        BY_HANDLE_FILE_INFORMATION info = {};
        GetFileInformationByHandle(h, &info);
        CloseHandle(h);
        return (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    };
    const uint64_t before = index(file);
    for (size_t n : {20000u, 7u}) {  // longer, then shorter: no tail of the longer bytes stays
        EXPECT_EQ(Save(file, Counting(n)), "saved");
        EXPECT_EQ(Get(file), Counting(n));
        EXPECT_EQ(Get(other), Counting(n));
        EXPECT_EQ(index(file), before);
    }
    EXPECT_TRUE(GetFileAttributesW(W(file).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    // Abandoned, the bytes stay as they were.
    EXPECT_EQ(Save(file, Counting(50), false), "abandoned");
    EXPECT_EQ(Get(other), Counting(7));
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"other.bin", "out.bin"}));
}

}  // namespace
