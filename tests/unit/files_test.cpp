// The files layer as a careful user meets it: pipes, sockets and devices
// chosen as data files, saves through symbolic links, the permissions and
// owner of a replaced file, and the path and reason in every failure message.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/full_viewer.h"
#include "export/export.h"
#include "platform/files.h"
#include "tests/support/test_backend.h"
#include "tests/unit/export_test_support.h"
#include "variant/compact_viewer.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

// The order in which a save puts things on the disk is seen by standing in
// for the system's fsync and rename: while a test holds a log, each call is
// written into it (with the path of a synced descriptor) and then made.
std::vector<std::string>* diskLog = nullptr;

extern "C" int fsync(int fd) {
    using Call = int (*)(int);
    static Call real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "fsync"));
    if (diskLog) {
        char path[4096];
        const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
        diskLog->push_back("sync " + std::string(path, n > 0 ? static_cast<size_t>(n) : 0));
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    using Call = int (*)(const char*, const char*);
    static Call real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "rename"));
    if (diskLog) diskLog->push_back(std::string("rename ") + from + " " + to);
    return real(from, to);
}

// A file system without the no-replace and exchanging renames is played by
// refusing them, as the system refuses flags it does not know, while set.
bool renameFlagsUnsupported = false;

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
    using Call = int (*)(int, const char*, int, const char*, unsigned);
    static Call real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "renameat2"));
    if (renameFlagsUnsupported && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return real(fromDir, from, toDir, to, flags);
}

namespace {

using exporttest::FileSizeCap;
using exporttest::ReadAll;
using exporttest::StartWithData;
using exporttest::WorkFolder;
using exporttest::WriteAll;
using Bytes = std::vector<uint8_t>;

// Runs the body in a child process that an alarm ends after the deadline, so
// that a call that waits for ever fails the test instead of holding the whole
// run. Gives what the body returned, or "hung" when the deadline passed.
std::string InChildWithDeadline(const std::function<std::string()>& body, unsigned seconds = 5) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return "no child";
    if (pid == 0) {
        close(fds[0]);
        signal(SIGALRM, SIG_DFL);
        alarm(seconds);
        const std::string out = body();
        const ssize_t written = write(fds[1], out.data(), out.size());
        _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 2);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGALRM ? "hung" : "killed by " + std::to_string(WTERMSIG(status));
    return out;
}

// A unix socket bound at the path, left open by the test while it runs.
int BindSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// --- Loading what is no file of bytes -------------------------------------------------

class SpecialFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fifo = folder.File("pipe");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        socketPath = folder.File("sock");
        socketFd = BindSocket(socketPath);
        ASSERT_EQ(symlink(fifo.c_str(), folder.File("link-to-pipe").c_str()), 0);
    }
    void TearDown() override {
        if (socketFd >= 0) close(socketFd);
    }
    // Every path a user might choose or drop that holds no bytes to read whole.
    std::vector<std::string> SpecialPaths() const {
        std::vector<std::string> paths = {"/dev/null", "/dev/zero", fifo, folder.File("link-to-pipe")};
        if (socketFd >= 0) paths.push_back(socketPath);
        return paths;
    }
    WorkFolder folder;
    std::string fifo, socketPath;
    int socketFd = -1;
};

TEST_F(SpecialFilesTest, OpenForReadingNeitherWaitsNorKeepsAHandle) {
    for (const std::string& path : SpecialPaths()) {
        EXPECT_EQ(InChildWithDeadline([&] {
                      const int before = OpenDescriptors();
                      int64_t size = -7;
                      const int handle = OpenForReading(path, &size);
                      return std::to_string(handle) + (OpenDescriptors() == before ? "" : ", a handle left open");
                  }),
                  std::to_string(kNotAFile))
            << path;
    }
    // A regular file opens with its size; a folder does not open.
    WriteAll(folder.File("data.bin"), Bytes(1234, 7));
    int64_t size = 0;
    const int handle = OpenForReading(folder.File("data.bin"), &size);
    EXPECT_GE(handle, 0);
    EXPECT_EQ(size, 1234);
    CloseFile(handle);
    EXPECT_EQ(OpenForReading(folder.path, &size), -1);
}

// What the viewer shows after a load: how it ended, the messages, the data
// and the two scroll bars.
std::string LoadAndDescribe(const std::string& path) {
    std::string ending = "went on";
    try {
        OpenDataFile(path);
    } catch (const ProcessExit& e) {
        ending = "exit " + std::to_string(e.code);
    }
    std::string out = ending + ", messages " + std::to_string(CurrentTestBackend().messageBoxes.size());
    out += ", size " + std::to_string(viewerState.fileSize) + (viewerState.fileData ? ", data" : ", no data");
    out += ", width " + std::to_string(TkScrollPosition(Ctl(WidthScroll)));
    out += ", rows to " + std::to_string(TkScrollMaximum(Ctl(RowScroll)));
    return out;
}

// A pipe, socket or device loads as an empty file would: no wait, no read,
// no message and the program goes on, with the view emptied and the width
// set back to 1. Folders still end the program as they did.
TEST_F(SpecialFilesTest, LoadingOneEmptiesTheViewAndTheProgramGoesOn) {
    StartWithData(folder, Bytes(2000, 0x5A));
    TkSetScrollPosition(Ctl(WidthScroll), 9);
    const std::string empty = "went on, messages 0, size 0, no data, width 1, rows to 0";
    for (const std::string& path : SpecialPaths())
        EXPECT_EQ(InChildWithDeadline([&] { return LoadAndDescribe(path); }), empty) << path;

    WriteAll(folder.File("small.bin"), Bytes(300, 1));
    struct Case {
        std::string path, seen;
    } controls[] = {
        {folder.File("small.bin"), "went on, messages 0, size 300, data, width 1, rows to 300"},
        {folder.path, "exit 1, messages 1, size 0, no data, width 9, rows to 2000"},
    };
    for (const Case& c : controls) EXPECT_EQ(InChildWithDeadline([&] { return LoadAndDescribe(c.path); }), c.seen);
}

// A pipe that a writer holds open with bytes waiting: the loader reads none
// of them.
TEST_F(SpecialFilesTest, APipeWithAWriterIsNotDrained) {
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // never waits
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "waiting", 7), 7);
    StartTestViewer(fullViewer);
    EXPECT_EQ(InChildWithDeadline([&] { return LoadAndDescribe(fifo); }),
              "went on, messages 0, size 0, no data, width 1, rows to 0");
    char buf[16];
    EXPECT_EQ(read(writer, buf, sizeof buf), 7);
    close(writer);
}

// --- Saving through symbolic links ----------------------------------------------------

// Scripts one "Save binary..": count bytes under the name as typed.
void AnswerBinary(TestBackend& backend, int count, const std::string& path) {
    backend.inputAnswers.push_back(std::to_string(count));
    backend.saveAnswers.push_back({path, 1});
    backend.yesNoAnswers.push_back(true);
}

std::string LinkContents(const std::string& path) {
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? std::string("(no link)") : std::string(buf, static_cast<size_t>(n));
}

TEST(SaveThroughLinks, TheFileALinkLeadsToIsReplacedAndTheLinksStay) {
    struct Link {
        const char* at;  // inside the work folder
        const char* contents;  // "@" stands for the work folder's path
    };
    struct Case {
        const char* name;
        std::vector<Link> links;
        const char* chosen;  // the name typed into the dialog
        const char* file;    // where the bytes must go
        bool exists;         // the file is there beforehand
    } cases[] = {
        {"absolute link", {{"work/out.bin", "@/site/img/out.bin"}}, "work/out.bin", "site/img/out.bin", true},
        {"relative link", {{"work/out.bin", "../site/img/out.bin"}}, "work/out.bin", "site/img/out.bin", true},
        {"chain of links",
         {{"work/a.bin", "b.bin"}, {"work/b.bin", "../site/c.bin"}, {"site/c.bin", "img/out.bin"}},
         "work/a.bin",
         "site/img/out.bin",
         true},
        {"dangling relative link", {{"work/new.bin", "../site/img/new.bin"}}, "work/new.bin", "site/img/new.bin",
         false},
        {"dangling absolute link", {{"work/new.bin", "@/site/img/new.bin"}}, "work/new.bin", "site/img/new.bin",
         false},
    };
    const Bytes data = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    const Bytes old = {'o', 'l', 'd'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFolder folder;
        for (const char* sub : {"work", "site", "site/img"}) ASSERT_EQ(mkdir(folder.File(sub).c_str(), 0755), 0);
        for (const Link& l : c.links) {
            std::string contents = l.contents;
            if (contents[0] == '@') contents = folder.path + contents.substr(1);
            ASSERT_EQ(symlink(contents.c_str(), folder.File(l.at).c_str()), 0);
        }
        const std::string file = folder.File(c.file), chosen = folder.File(c.chosen);
        if (c.exists) WriteAll(file, old);
        const auto entriesBefore = exporttest::EntriesOf(folder.File("site/img"));
        const auto workBefore = exporttest::EntriesOf(folder.File("work"));
        TestBackend& backend = StartWithData(folder, data);

        // A save that fails midway leaves the file and every link as they were.
        AnswerBinary(backend, 10, chosen);
        {
            FileSizeCap full(4);
            SaveByteRange();
        }
        ASSERT_EQ(backend.messageBoxes.size(), 1u);
        EXPECT_EQ(backend.messageBoxes[0].second, "Cannot save " + chosen + ": File too large");
        EXPECT_EQ(FileSize(file), c.exists ? 3 : -1);
        if (c.exists) {
            EXPECT_EQ(ReadAll(file), old);
        }

        // A save that goes through replaces the file the links lead to.
        AnswerBinary(backend, 10, chosen);
        SaveByteRange();
        EXPECT_EQ(backend.messageBoxes.size(), 1u);
        EXPECT_EQ(ReadAll(file), Bytes(data.begin(), data.begin() + 10));
        // An existing file is asked about; a link that leads nowhere is no file.
        EXPECT_EQ(backend.questions.size(), c.exists ? 2u : 0u);
        if (!backend.questions.empty()) {
            EXPECT_EQ(backend.questions[0].second, "Overwrite this file? " + chosen);
        }

        for (const Link& l : c.links) {
            std::string contents = l.contents;
            if (contents[0] == '@') contents = folder.path + contents.substr(1);
            EXPECT_EQ(LinkContents(folder.File(l.at)), contents) << l.at;
        }
        // No temporary file left in either folder.
        auto entriesAfter = entriesBefore;
        if (!c.exists) {
            const std::string name = c.file;
            entriesAfter.push_back(name.substr(name.rfind('/') + 1));
            std::sort(entriesAfter.begin(), entriesAfter.end());
        }
        EXPECT_EQ(exporttest::EntriesOf(folder.File("site/img")), entriesAfter);
        EXPECT_EQ(exporttest::EntriesOf(folder.File("work")), workBefore);
    }
}

// --- What the replaced file keeps -----------------------------------------------------

// The new file is on the disk before it takes the old one's place, and the
// folder that now names it is put on the disk after: the folder of the file
// the link leads to, not the link's.
TEST(SafeWriter, SyncsTheFileBeforeTheRenameAndItsFolderAfter) {
    WorkFolder folder;
    ASSERT_EQ(mkdir(folder.File("site").c_str(), 0755), 0);
    WriteAll(folder.File("site/out.bin"), {1, 2, 3});
    ASSERT_EQ(symlink("site/out.bin", folder.File("out.bin").c_str()), 0);
    std::vector<std::string> log;
    diskLog = &log;
    std::string reason;
    SafeWriter* w = BeginSafeWrite(folder.File("out.bin"), &reason);
    ASSERT_NE(w, nullptr) << reason;
    SafeWrite(w, "new", 3);
    const bool committed = CommitSafeWrite(w, &reason);
    diskLog = nullptr;
    ASSERT_TRUE(committed) << reason;
    ASSERT_EQ(log.size(), 3u);
    const std::string prefix = "rename " + folder.File("site/.out.bin.");
    ASSERT_EQ(log[1].rfind(prefix, 0), 0u) << log[1];
    const std::string temp = log[1].substr(7, log[1].find(' ', 7) - 7);
    EXPECT_EQ(log[0], "sync " + temp);
    EXPECT_EQ(log[1], "rename " + temp + " " + folder.File("site/out.bin"));
    EXPECT_EQ(log[2], "sync " + folder.File("site"));
    EXPECT_EQ(ReadAll(folder.File("site/out.bin")), (Bytes{'n', 'e', 'w'}));
}

// Replaces the file at the path with the bytes through the safe writer.
bool Replace(const std::string& path, const Bytes& bytes, std::string* reason) {
    SafeWriter* w = BeginSafeWrite(path, reason);
    if (!w) return false;
    SafeWrite(w, bytes.data(), bytes.size());
    return CommitSafeWrite(w, reason);
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(SafeWriter, KeepsPermissionsAlsoThroughALink) {
    WorkFolder folder;
    const mode_t savedMask = umask(022);
    for (mode_t mode : {0600, 0640, 0604, 0664, 0755, 0751, 02750}) {
        SCOPED_TRACE(mode);
        for (bool viaLink : {false, true}) {
            const std::string file = folder.File("kept.bin"), link = folder.File("link.bin");
            unlink(file.c_str());
            unlink(link.c_str());
            WriteAll(file, {1, 2, 3});
            ASSERT_EQ(chmod(file.c_str(), mode), 0);
            if (viaLink) {
                ASSERT_EQ(symlink("kept.bin", link.c_str()), 0);
            }
            std::string reason;
            ASSERT_TRUE(Replace(viaLink ? link : file, {4, 5}, &reason)) << reason;
            EXPECT_EQ(ModeOf(file), mode) << (viaLink ? "through the link" : "");
            EXPECT_EQ(ReadAll(file), (Bytes{4, 5}));
        }
    }
    // A new file gets what a plain create gives it.
    std::string reason;
    ASSERT_TRUE(Replace(folder.File("fresh.bin"), {1}, &reason)) << reason;
    EXPECT_EQ(ModeOf(folder.File("fresh.bin")), 0644u);
    umask(savedMask);
}

TEST(SafeWriter, KeepsOwnerAndGroupWhereTheProcessMaySetThem) {
    if (geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file to another user";
    WorkFolder folder;
    const std::string file = folder.File("theirs.bin");
    struct Case {
        uid_t uid;
        gid_t gid;
        mode_t mode;
    } cases[] = {{4321, 8765, 0644}, {0, 8765, 0660}, {4321, 0, 04755}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        WriteAll(file, {1, 2, 3});
        ASSERT_EQ(chown(file.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        std::string reason;
        ASSERT_TRUE(Replace(file, {9}, &reason)) << reason;
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(ReadAll(file), Bytes{9});
    }
}

// --- The path and the reason in every failure message ---------------------------------

enum class Export { Png, Jpeg, Binary, Selection };

const char* NameOf(Export e) {
    switch (e) {
        case Export::Png: return "png";
        case Export::Jpeg: return "jpeg";
        case Export::Binary: return "binary";
        case Export::Selection: return "selection";
    }
    return "";
}

// Starts the program the export belongs to with data loaded, runs the export
// so that it writes the target, and gives the messages it showed.
std::vector<std::pair<std::string, std::string>> RunExport(Export e, const WorkFolder& folder,
                                                           const std::string& base, bool diskFull) {
    const Bytes data(4000, 0xA5);
    TestBackend* backend;
    if (e == Export::Jpeg) {
        backend = &StartTestViewer(compactViewer);
        WriteAll(folder.File("data.bin"), data);
        OpenDataFile(folder.File("data.bin"));
        Redraw();
    } else {
        backend = &StartWithData(folder, data);
    }
    const std::string target = base + ".000";
    if (e == Export::Binary) backend->inputAnswers.push_back("100");
    backend->saveAnswers.push_back({target, 1});
    backend->yesNoAnswers.push_back(true);
    viewerState.currentPath = base;
    viewerState.viewedPath = base;  // the selection's files are numbered after it
    viewerState.selStartX = viewerState.selStartY = 0;
    viewerState.selEndX = 31;  // 4 bytes a row
    viewerState.selEndY = 3;
    {
        FileSizeCap cap(diskFull ? 1 : 1L << 30);
        switch (e) {
            case Export::Png: SaveCanvasImage(); break;
            case Export::Jpeg: SaveCanvasJpeg(); break;
            case Export::Binary: SaveByteRange(); break;
            case Export::Selection: SaveSelectionBits(); break;
        }
    }
    return backend->messageBoxes;
}

TEST(FailureMessages, NameThePathAndTheSystemsReason) {
    struct Failure {
        const char* name;
        // Prepares the failure at base + ".000"; false when this machine cannot.
        std::function<bool(const WorkFolder&, std::string* base)> prepare;
        std::string reason;
        bool diskFull;
        bool optional;  // not every file system can lock a file against its owner
        bool passedOver;  // by the selection's numbering: it writes pic.001 instead
    } failures[] = {
        {"missing folder",
         [](const WorkFolder& f, std::string* base) {
             *base = f.File("gone/pic");
             return true;
         },
         "No such file or directory", false, false, false},
        {"folder in the way",
         [](const WorkFolder& f, std::string* base) {
             *base = f.File("pic");
             return mkdir((*base + ".000").c_str(), 0755) == 0;
         },
         "Is a directory", false, false, true},
        {"links in a circle",
         [](const WorkFolder& f, std::string* base) {
             *base = f.File("pic");
             return symlink("pic.000", (*base + ".000").c_str()) == 0;
         },
         "Too many levels of symbolic links", false, false, true},
        {"full disk",
         [](const WorkFolder& f, std::string* base) {
             *base = f.File("pic");
             return true;
         },
         "File too large", true, false, false},
        {"locked file",
         [](const WorkFolder& f, std::string* base) {
             *base = f.File("pic");
             WriteAll(*base + ".000", {});  // empty: the selection takes it too
             return exporttest::LockAgainstWriting(*base + ".000");
         },
         exporttest::LockedReason(), false, true, false},
    };
    for (Export e : {Export::Png, Export::Jpeg, Export::Binary, Export::Selection}) {
        for (const Failure& f : failures) {
            SCOPED_TRACE(std::string(NameOf(e)) + ", " + f.name);
            WorkFolder folder;
            std::string base;
            if (!f.prepare(folder, &base)) {
                if (!f.optional) ADD_FAILURE() << "could not prepare: " << f.name;
                continue;
            }
            const std::string target = base + ".000";
            const auto boxes = RunExport(e, folder, base, f.diskFull);
            if (e == Export::Selection && f.passedOver) {
                // Taken, as a file with bytes would be: the next number is used.
                EXPECT_TRUE(boxes.empty());
                EXPECT_EQ(FileSize(base + ".001"), 16);
                EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"data.bin", "pic.000", "pic.001"}));
                continue;
            }
            const std::string detail = target + ": " + f.reason;
            std::pair<std::string, std::string> expected;
            switch (e) {
                case Export::Png:
                case Export::Jpeg: expected = {"CanvasGadget", "Cannot save image: " + detail}; break;
                case Export::Binary: expected = {"save binary", "Cannot save " + detail}; break;
                case Export::Selection: expected = {"Save selected", "Cannot save " + detail}; break;
            }
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], expected);
            // Nothing left behind but what was there.
            for (const std::string& entry : folder.Entries())
                EXPECT_TRUE(entry == "data.bin" || entry == "pic.000") << entry;
        }
    }
}

// --- Files that appear meanwhile ------------------------------------------------------

// While it lives, a file with bytes appears at the target of the next
// placement, just before the new file is put there.
struct FileAppears {
    FileAppears() {
        SetBeforePlacingHook([this](const std::string& target) {
            if (!at.empty()) return;
            at = target;
            WriteAll(target, {0xEE});
        });
    }
    ~FileAppears() { SetBeforePlacingHook(nullptr); }
    std::string at;
};

// On a file system without the no-replace rename a new link takes its
// place: a file that appeared meanwhile still keeps its name. An empty file
// cannot be exchanged there, so its number counts as taken.
TEST(NewFiles, WithoutTheNoReplaceRenameALinkPlacesTheFile) {
    struct Case {
        const char* what;
        bool emptyFirst, appears;
        const char* written;
    } cases[] = {
        {"a file appears at 000", false, true, ".001"},
        {"an empty 000 is left alone", true, false, ".001"},
        {"nothing in the way", false, false, ".000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        TestBackend& backend = StartWithData(folder, Bytes(4000, 0xFF));
        viewerState.viewedPath = folder.File("d.bin");
        viewerState.selStartX = viewerState.selStartY = 0;
        viewerState.selEndX = 7;
        viewerState.selEndY = 0;
        if (c.emptyFirst) WriteAll(folder.File("d.bin.000"), {});
        renameFlagsUnsupported = true;
        {
            std::unique_ptr<FileAppears> other(c.appears ? new FileAppears : nullptr);
            SaveSelectionBits();
        }
        renameFlagsUnsupported = false;
        EXPECT_TRUE(backend.messageBoxes.empty());
        EXPECT_EQ(ReadAll(folder.File(std::string("d.bin") + c.written)), Bytes{0xFF});
        if (c.appears) {
            EXPECT_EQ(ReadAll(folder.File("d.bin.000")), Bytes{0xEE});
        }
        if (c.emptyFirst) {
            EXPECT_EQ(FileSize(folder.File("d.bin.000")), 0);
        }
        std::vector<std::string> names = {"d.bin.000", "data.bin"};
        if (std::string(c.written) != ".000") names.push_back("d.bin.001");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(folder.Entries(), names);
    }
}

// A target that was not there when the user confirmed the name is created,
// never replaced: a file that appears there meanwhile keeps its bytes and
// the save says why it failed. One the user agreed to replace is replaced.
TEST(NewFiles, AFileThatAppearsAfterTheDialogIsKept) {
    for (Export e : {Export::Png, Export::Jpeg, Export::Binary}) {
        for (bool existed : {false, true}) {
            SCOPED_TRACE(std::string(NameOf(e)) + (existed ? ", agreed to replace" : ", new"));
            WorkFolder folder;
            const std::string base = folder.File("pic");
            if (existed) WriteAll(base + ".000", {1, 2});
            std::vector<std::pair<std::string, std::string>> boxes;
            std::string appeared;
            {
                FileAppears other;
                boxes = RunExport(e, folder, base, false);
                appeared = other.at;
            }
            EXPECT_EQ(appeared, base + ".000");
            if (existed) {
                EXPECT_TRUE(boxes.empty());
                EXPECT_GT(FileSize(base + ".000"), 2);
            } else {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_NE(boxes[0].second.find(base + ".000: File exists"), std::string::npos) << boxes[0].second;
                EXPECT_EQ(ReadAll(base + ".000"), Bytes{0xEE});
            }
            EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"data.bin", "pic.000"}));
        }
    }
}

// --- Targets that are no regular file -------------------------------------------------

// A device, pipe, socket or folder chosen as the target (under "All Files")
// is refused with the reason before any overwrite question, and stays what
// it was: the node is not replaced by a file.
TEST(SaveOverSpecialFiles, OnlyRegularFilesAreReplaced) {
    WorkFolder folder;
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make;  // false when this machine cannot
        const char* reason;
        mode_t type;
    } cases[] = {
        {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }, "Is a named pipe", S_IFIFO},
        {"char device",
         [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },  // a null device
         "Is a character device", S_IFCHR},
        {"block device", [](const std::string& p) { return mknod(p.c_str(), S_IFBLK | 0666, makedev(7, 200)) == 0; },
         "Is a block device", S_IFBLK},
        {"socket", [](const std::string& p) { return BindSocket(p) >= 0; }, "Is a socket", S_IFSOCK},
        {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }, "Is a directory", S_IFDIR},
    };
    TestBackend& backend = StartWithData(folder, Bytes(100, 0x42));
    for (const Case& c : cases) {
        for (bool viaLink : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (viaLink ? " through a link" : ""));
            const std::string node = folder.File(c.name);
            if (!viaLink && !c.make(node)) {
                if (geteuid() == 0) ADD_FAILURE() << "could not make " << c.name;
                continue;
            }
            struct stat st;
            if (lstat(node.c_str(), &st) != 0) continue;
            std::string chosen = node;
            if (viaLink) {
                chosen = folder.File(std::string(c.name) + ".link");
                ASSERT_EQ(symlink(c.name, chosen.c_str()), 0);
            }
            const auto before = folder.Entries();
            backend.messageBoxes.clear();
            backend.questions.clear();
            backend.inputAnswers.push_back("10");
            backend.saveAnswers.push_back({chosen, 1});
            backend.yesNoAnswers.assign({true});
            SaveByteRange();
            ASSERT_EQ(backend.messageBoxes.size(), 1u);
            EXPECT_EQ(backend.messageBoxes[0].second, "Cannot save " + chosen + ": " + c.reason);
            EXPECT_TRUE(backend.questions.empty()) << "refused before the overwrite question";
            struct stat after;
            ASSERT_EQ(lstat(node.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & S_IFMT, c.type);
            EXPECT_EQ(after.st_ino, st.st_ino);
            EXPECT_EQ(folder.Entries(), before);
        }
    }
}

// Every save with a dialog refuses a pipe or folder picked under either
// pattern before the question, with the reason it gives after a Yes.
TEST(SaveOverSpecialFiles, EverySaveRefusesBeforeTheQuestion) {
    struct Kind {
        const char* name;
        std::function<bool(const std::string&)> make;
        const char* reason;
    } kinds[] = {
        {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }, "Is a named pipe"},
        {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }, "Is a directory"},
        {"link to a fifo",
         [](const std::string& p) { return mkfifo((p + ".fifo").c_str(), 0666) == 0 && symlink((p + ".fifo").c_str(), p.c_str()) == 0; },
         "Is a named pipe"},
    };
    for (Export e : {Export::Png, Export::Jpeg, Export::Binary}) {
        for (const Kind& k : kinds) {
            for (int pattern : {0, 1}) {
                SCOPED_TRACE(std::string(NameOf(e)) + ", " + k.name + ", pattern " + std::to_string(pattern));
                WorkFolder folder;
                const char* extension = e == Export::Png ? ".png" : e == Export::Jpeg ? ".jpg" : ".bin";
                const std::string chosen = folder.File(std::string("out") + extension);
                ASSERT_TRUE(k.make(chosen));
                TestBackend* backend;
                if (e == Export::Jpeg) {
                    backend = &StartTestViewer(compactViewer);
                    WriteAll(folder.File("data.bin"), Bytes(4000, 0xA5));
                    OpenDataFile(folder.File("data.bin"));
                    Redraw();
                } else {
                    backend = &StartWithData(folder, Bytes(4000, 0xA5));
                }
                if (e == Export::Binary) backend->inputAnswers.push_back("100");
                backend->saveAnswers.push_back({chosen, pattern});  // the name ends with the extension
                backend->yesNoAnswers.push_back(true);
                const auto before = folder.Entries();
                switch (e) {
                    case Export::Png: SaveCanvasImage(); break;
                    case Export::Jpeg: SaveCanvasJpeg(); break;
                    default: SaveByteRange(); break;
                }
                EXPECT_TRUE(backend->questions.empty());
                ASSERT_EQ(backend->messageBoxes.size(), 1u);
                const std::string detail = chosen + ": " + k.reason;
                EXPECT_EQ(backend->messageBoxes[0].second,
                          e == Export::Binary ? "Cannot save " + detail : "Cannot save image: " + detail);
                EXPECT_EQ(folder.Entries(), before);
            }
        }
    }
}

// --- Replacing in place ---------------------------------------------------------------

Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

std::pair<ino_t, nlink_t> InodeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? std::make_pair(st.st_ino, st.st_nlink) : std::make_pair(ino_t{0}, nlink_t{0});
}

// A file with a second name, and a writable file in a folder where no file
// can be made, are rewritten in place: every name sees the new bytes, the
// file stays the same file, and a full disk leaves the old bytes whole.
TEST(ReplaceInPlace, HardLinksAndLockedFoldersKeepTheFile) {
    struct Case {
        const char* what;
        bool linked, lockedFolder;
    } cases[] = {
        {"a second name", true, false},
        {"a folder no file can be made in", false, true},
        {"both", true, true},
    };
    const Bytes data = Counting(30000);
    const Bytes old = {'o', 'l', 'd'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        TestBackend& backend = StartWithData(folder, data);
        ASSERT_EQ(mkdir(folder.File("site").c_str(), 0755), 0);
        const std::string file = folder.File("site/out.bin"), other = folder.File("other.bin");
        WriteAll(file, old);
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        if (c.linked) {
            ASSERT_EQ(link(file.c_str(), other.c_str()), 0);
        }
        if (c.lockedFolder && !exporttest::LockAgainstWriting(folder.File("site"))) {
            GTEST_SKIP() << "this file system cannot lock a folder";
        }
        if (c.lockedFolder) chmod(file.c_str(), 0640);  // the file itself stays writable
        const auto inode = InodeOf(file);

        // The disk fills while the new bytes are written: nothing changes.
        AnswerBinary(backend, 20000, file);
        {
            FileSizeCap full(5000);
            SaveByteRange();
        }
        ASSERT_EQ(backend.messageBoxes.size(), 1u);
        EXPECT_EQ(backend.messageBoxes[0].second, "Cannot save " + file + ": File too large");
        EXPECT_EQ(ReadAll(file), old);

        AnswerBinary(backend, 20000, file);
        SaveByteRange();
        EXPECT_EQ(backend.messageBoxes.size(), 1u);
        const Bytes expected(data.begin(), data.begin() + 20000);
        EXPECT_EQ(ReadAll(file), expected);
        EXPECT_EQ(InodeOf(file), inode);
        EXPECT_EQ(ModeOf(file), 0640u);
        if (c.linked) {
            EXPECT_EQ(ReadAll(other), expected);
        }
        // Shorter bytes leave no tail of the longer ones behind.
        AnswerBinary(backend, 7, file);
        SaveByteRange();
        EXPECT_EQ(ReadAll(file), Bytes(data.begin(), data.begin() + 7));
        EXPECT_EQ(exporttest::EntriesOf(folder.File("site")), std::vector<std::string>{"out.bin"});
        if (c.lockedFolder) exporttest::Unlock(folder.File("site"));
    }
}

// --- The numbering of "Save selected" ------------------------------------------------

// What the entry at a path is, as lstat sees it, with the contents of a link
// or a regular file: compared before and after, it shows anything touched.
std::string Describe(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return "nothing";
    const std::string ino = " #" + std::to_string(st.st_ino);
    if (S_ISLNK(st.st_mode)) return "link to " + LinkContents(path) + ino;
    if (S_ISFIFO(st.st_mode)) return "fifo" + ino;
    if (S_ISDIR(st.st_mode)) return "folder of " + std::to_string(exporttest::EntriesOf(path).size()) + ino;
    if (!S_ISREG(st.st_mode)) return "other" + ino;
    const Bytes bytes = ReadAll(path);
    return "file of " + std::string(bytes.begin(), bytes.end()) + ino;
}

// Each kind of entry at number 000: only nothing and an empty regular file
// leave the number free. Every other entry is something and the number is
// taken: the file goes to 001, the entry stays as it was, and a link is
// never followed, so that its target is neither created nor changed.
TEST(Numbering, EachKindOfEntryAtANumber) {
    struct Case {
        const char* what;
        // Puts the entry at the path; the folder "away" is there for targets.
        std::function<bool(const std::string& at, const std::string& away)> make;
        const char* written;  // the numbered name that gets the selection
        EntryKind kind;       // what EntryKindAt reports for the entry itself
    } cases[] = {
        {"nothing", [](const std::string&, const std::string&) { return true; }, ".000", EntryKind::kNothing},
        {"an empty regular file",
         [](const std::string& at, const std::string&) {
             WriteAll(at, {});
             return true;
         },
         ".000", EntryKind::kFile},
        {"a regular file with bytes",
         [](const std::string& at, const std::string&) {
             WriteAll(at, {'x'});
             return true;
         },
         ".001", EntryKind::kFile},
        {"a dangling link into another folder",
         [](const std::string& at, const std::string& away) { return symlink((away + "/nothing").c_str(), at.c_str()) == 0; },
         ".001", EntryKind::kLink},
        {"a dangling relative link",
         [](const std::string& at, const std::string&) { return symlink("../away/nothing", at.c_str()) == 0; },
         ".001", EntryKind::kLink},
        {"a link to an empty file",
         [](const std::string& at, const std::string& away) {
             WriteAll(away + "/empty", {});
             return symlink((away + "/empty").c_str(), at.c_str()) == 0;
         },
         ".001", EntryKind::kLink},
        {"a link to a file with bytes",
         [](const std::string& at, const std::string& away) {
             WriteAll(away + "/full", {'f'});
             return symlink((away + "/full").c_str(), at.c_str()) == 0;
         },
         ".001", EntryKind::kLink},
        {"a link to a folder",
         [](const std::string& at, const std::string& away) { return symlink(away.c_str(), at.c_str()) == 0; },
         ".001", EntryKind::kLink},
        {"a fifo", [](const std::string& at, const std::string&) { return mkfifo(at.c_str(), 0666) == 0; }, ".001",
         EntryKind::kOther},
        {"a folder", [](const std::string& at, const std::string&) { return mkdir(at.c_str(), 0755) == 0; }, ".001",
         EntryKind::kFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        ASSERT_EQ(mkdir(folder.File("data").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(folder.File("away").c_str(), 0755), 0);
        TestBackend& backend = StartTestViewer(fullViewer);
        const std::string file = folder.File("data/game.rom");
        WriteAll(file, Bytes(4000, 0xFF));
        OpenDataFile(file);
        viewerState.currentPath.clear();  // as after a load from the command line
        Redraw();
        const std::string at = file + ".000";
        ASSERT_TRUE(c.make(at, folder.File("away")));
        EXPECT_EQ(EntryKindAt(at), c.kind);
        const std::string entryBefore = Describe(at);
        const auto awayBefore = folder.File("away");
        std::vector<std::string> awayEntries;
        for (const std::string& name : exporttest::EntriesOf(awayBefore))
            awayEntries.push_back(name + ": " + Describe(awayBefore + "/" + name));

        viewerState.selStartX = viewerState.selStartY = 0;
        viewerState.selEndX = 7;
        viewerState.selEndY = 1;
        SaveSelectionBits();

        EXPECT_TRUE(backend.messageBoxes.empty());
        EXPECT_EQ(ReadAll(file + c.written), (Bytes{0xFF, 0xFF}));
        if (std::string(c.written) == ".001") {
            EXPECT_EQ(Describe(at), entryBefore) << "the entry at 000 stays as it was";
        }
        // Nothing appeared or changed where a link leads.
        std::vector<std::string> awayAfter;
        for (const std::string& name : exporttest::EntriesOf(awayBefore))
            awayAfter.push_back(name + ": " + Describe(awayBefore + "/" + name));
        EXPECT_EQ(awayAfter, awayEntries);
        std::vector<std::string> names = {"game.rom", "game.rom.000"};
        if (std::string(c.written) == ".001") names.push_back("game.rom.001");
        EXPECT_EQ(exporttest::EntriesOf(folder.File("data")), names) << "no temporary left";
    }
}

// The numbers taken by entries of every kind, 000 to 999: the export says
// so, and writes nothing anywhere.
TEST(Numbering, AllNumbersTakenByEntriesOfAnyKind) {
    WorkFolder folder;
    TestBackend& backend = StartWithData(folder, Bytes(4000, 0xFF));
    const std::string base = folder.File("data.bin");
    ASSERT_EQ(mkdir(folder.File("away").c_str(), 0755), 0);
    for (int n = 0; n < 1000; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, ".%03d", n);
        const std::string at = base + suffix;
        switch (n % 4) {
            case 0: ASSERT_EQ(symlink(folder.File("away/gone").c_str(), at.c_str()), 0); break;
            case 1: ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); break;
            case 2: ASSERT_EQ(mkdir(at.c_str(), 0755), 0); break;
            default: WriteAll(at, {1}); break;
        }
    }
    viewerState.selStartX = viewerState.selStartY = 0;
    viewerState.selEndX = 7;
    viewerState.selEndY = 1;
    SaveSelectionBits();
    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    EXPECT_EQ(backend.messageBoxes[0], std::make_pair(std::string("Save selected"),
                                                      "Cannot save the selection: " + base + ".000 to " + base +
                                                          ".999 are all taken."));
    EXPECT_TRUE(exporttest::EntriesOf(folder.File("away")).empty());
    EXPECT_EQ(folder.Entries().size(), 1002u);  // data.bin, away and the thousand
}

// What a save meets at a path: links followed as the safe writer follows
// them, for the overwrite question; and what the name itself holds, for the
// numbering.
TEST(Numbering, TargetKindAndEntryKind) {
    WorkFolder folder;
    WriteAll(folder.File("empty"), {});
    WriteAll(folder.File("full"), {1, 2, 3});
    ASSERT_EQ(mkdir(folder.File("dir").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0666), 0);
    ASSERT_EQ(symlink("nowhere", folder.File("dangling").c_str()), 0);
    ASSERT_EQ(symlink("full", folder.File("to-file").c_str()), 0);
    ASSERT_EQ(symlink("dir", folder.File("to-dir").c_str()), 0);
    ASSERT_EQ(symlink("fifo", folder.File("to-fifo").c_str()), 0);
    ASSERT_EQ(symlink("circle", folder.File("circle").c_str()), 0);
    struct Case {
        const char* name;
        EntryKind target, entry;
        int64_t size;  // from EntryKindAt; -7 when it gives none
    } cases[] = {
        {"missing", EntryKind::kNothing, EntryKind::kNothing, -7},
        {"empty", EntryKind::kFile, EntryKind::kFile, 0},
        {"full", EntryKind::kFile, EntryKind::kFile, 3},
        {"dir", EntryKind::kFolder, EntryKind::kFolder, -7},
        {"fifo", EntryKind::kOther, EntryKind::kOther, -7},
        {"dangling", EntryKind::kNothing, EntryKind::kLink, -7},
        {"to-file", EntryKind::kFile, EntryKind::kLink, -7},
        {"to-dir", EntryKind::kFolder, EntryKind::kLink, -7},
        {"to-fifo", EntryKind::kOther, EntryKind::kLink, -7},
        {"circle", EntryKind::kOther, EntryKind::kLink, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TargetKind(folder.File(c.name)), c.target);
        int64_t size = -7;
        EXPECT_EQ(EntryKindAt(folder.File(c.name), &size), c.entry);
        EXPECT_EQ(size, c.size);
    }
    EXPECT_EQ(TargetKind(""), EntryKind::kNothing);
    EXPECT_EQ(EntryKindAt(""), EntryKind::kNothing);
    EXPECT_FALSE(NameEndsWith("pic.PNG", ".png"));  // names are told apart by case here
    EXPECT_TRUE(NameEndsWith("pic.png", ".png"));
}

// --- Links in shared folders ----------------------------------------------------------

// In a folder that is sticky and writable by all, a link chosen in the save
// dialog is followed only when it belongs to the user or to the folder's
// owner, as the system follows links: one planted by another user cannot
// lead a save astray, and is refused before any question. The numbered
// files of "Save selected" follow no link at all: the number is taken.
TEST(SharedFolderLinks, OnlyTheUsersOrTheFolderOwnersLinksAreFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a link to another user";
    struct Case {
        const char* what;
        uid_t folderOwner, linkOwner;
        bool followed;
    } cases[] = {
        {"another user's link", 0, 4321, false},
        {"the user's own link", 0, 0, true},
        {"the folder owner's link", 4321, 4321, true},
        {"a third user's link in another's folder", 4321, 5555, false},
    };
    for (const Case& c : cases) {
        for (bool dangling : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (dangling ? ", leading nowhere" : ", to an empty file"));
            WorkFolder folder;
            TestBackend& backend = StartWithData(folder, Bytes(4000, 0xFF));
            const std::string shared = folder.File("shared"), elsewhere = folder.File("elsewhere.bin");
            ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
            ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
            ASSERT_EQ(chown(shared.c_str(), c.folderOwner, 0), 0);
            if (!dangling) WriteAll(elsewhere, {});
            const std::string planted = shared + "/d.bin.000";
            ASSERT_EQ(symlink(elsewhere.c_str(), planted.c_str()), 0);
            ASSERT_EQ(lchown(planted.c_str(), c.linkOwner, 0), 0);

            // "Save selected" passes over the link, whoever made it.
            viewerState.viewedPath = shared + "/d.bin";
            viewerState.selStartX = viewerState.selStartY = 0;
            viewerState.selEndX = 7;
            viewerState.selEndY = 0;
            SaveSelectionBits();
            EXPECT_TRUE(backend.messageBoxes.empty());
            EXPECT_EQ(ReadAll(shared + "/d.bin.001"), Bytes{0xFF});
            EXPECT_EQ(FileSize(elsewhere), dangling ? -1 : 0);

            // "Save binary.." to the link, chosen in the dialog.
            backend.inputAnswers.push_back("3");
            backend.saveAnswers.push_back({planted, 1});
            backend.yesNoAnswers.push_back(true);
            SaveByteRange();
            if (c.followed) {
                EXPECT_TRUE(backend.messageBoxes.empty());
                EXPECT_EQ(ReadAll(elsewhere), (Bytes{0xFF, 0xFF, 0xFF}));
                EXPECT_EQ(backend.questions.size(), dangling ? 0u : 1u);  // an empty file is asked about
            } else {
                ASSERT_EQ(backend.messageBoxes.size(), 1u);
                EXPECT_EQ(backend.messageBoxes[0].second, "Cannot save " + planted + ": Permission denied");
                EXPECT_EQ(FileSize(elsewhere), dangling ? -1 : 0);
                EXPECT_TRUE(backend.questions.empty());
            }
            EXPECT_EQ(LinkContents(planted), elsewhere);
        }
    }
}

// --- Folders deeper than the path limit -----------------------------------------------

// A working folder deeper than the system takes in one path: the load, the
// dialog's proposal and every export reach exactly that folder, never "."
// or the root.
TEST(DeepFolders, FilesAreWrittenExactlyWhereChosen) {
    WorkFolder folder;
    std::string deep = folder.path;
    for (int i = 0; i < 24; ++i) {  // gone down by relative steps, which always work
        const std::string part(200, static_cast<char>('a' + i));
        ASSERT_EQ(mkdir(part.c_str(), 0755), 0);
        ASSERT_EQ(chdir(part.c_str()), 0);
        deep += "/" + part;
    }
    ASSERT_GT(deep.size(), static_cast<size_t>(PATH_MAX) + 100);
    const Bytes data = Counting(4000);
    WriteAll("data.bin", data);
    ASSERT_EQ(chdir(folder.path.c_str()), 0);

    TestBackend& backend = StartTestViewer(fullViewer);
    OpenDataFile(deep + "/data.bin");
    EXPECT_EQ(viewerState.fileSize, 4000);
    EXPECT_EQ(CurrentDirectory(), deep);
    EXPECT_EQ(AbsolutePath("x.bin"), deep + "/x.bin");
    EXPECT_EQ(FileSize(deep), -2);
    EXPECT_EQ(FileSize(deep + "/data.bin"), 4000);
    viewerState.currentPath = deep + "/data.bin";
    Redraw();

    AnswerBinary(backend, 10, deep + "/cut.bin");
    SaveByteRange();
    ASSERT_EQ(backend.saveCalls.size(), 1u);
    EXPECT_EQ(backend.saveCalls[0].proposed, deep + "/data.bin");
    AnswerBinary(backend, 20, deep + "/cut.bin");  // and once more over it
    SaveByteRange();
    EXPECT_EQ(backend.questions.size(), 1u);
    viewerState.selStartX = viewerState.selStartY = 0;
    viewerState.selEndX = 7;
    viewerState.selEndY = 1;
    SaveSelectionBits();
    EXPECT_TRUE(backend.messageBoxes.empty());

    // Looked at from inside, by short names.
    ASSERT_TRUE(ChangeDirectory(deep));
    EXPECT_EQ(ReadAll("cut.bin"), Bytes(data.begin(), data.begin() + 20));
    EXPECT_EQ(FileSize("data.bin.000"), 2);
    EXPECT_EQ(exporttest::EntriesOf("."), (std::vector<std::string>{"cut.bin", "data.bin", "data.bin.000"}));
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{std::string(200, 'a')});
    // Removed from where a short path reaches it: the scratch folder's own
    // removal takes whole paths.
    const std::string remove = "rm -rf " + folder.File(std::string(200, 'a'));
    EXPECT_EQ(std::system(remove.c_str()), 0);
}

}  // namespace
