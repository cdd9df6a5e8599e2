/*
 * Scratch-folder, file and viewer helpers for the export tests. WorkFolder moves the process into
 * a fresh temporary folder while it lives. On destruction it returns to the previous folder and
 * deletes the tree, unlocking each entry first so that files locked by LockAgainstWriting can be
 * removed. FileSizeCap holds a lowered file-size limit only while it lives. StartWithData gives a
 * test a viewer that has a newly written data file open and painted.
 */
#include "tests/unit/export_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "app/full_viewer.h"
#include "tests/support/canvas_check.h"
#include "viewer/redraw.h"
#include "viewer/viewer.h"

namespace exporttest {

namespace {

// Returns false if the path cannot be opened or either ioctl fails; only the immutable bit
// changes, and the other inode flags are written back as they were read.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

void RemoveTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    // Symbolic links are skipped because Unlock goes through stat and chmod, which follow links
    // and would change the target instead.
    if (!S_ISLNK(st.st_mode)) Unlock(path);
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = opendir(path.c_str())) {
            // Names are gathered and the handle is closed before recursing, so only one directory
            // handle is open at a time however deep the tree is.
            std::vector<std::string> names;
            while (dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(n);
            }
            closedir(d);
            for (const std::string& n : names) RemoveTree(path + "/" + n);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

}  // namespace

WorkFolder::WorkFolder() {
    path = MakeTempDir();
    char here[4096];
    // If getcwd fails, the destructor returns to "/" instead.
    previous = getcwd(here, sizeof here) ? here : "/";
    if (chdir(path.c_str()) != 0) throw std::runtime_error("cannot enter the scratch folder");
    path = CurrentDirectory();  // as the program will see it
}

WorkFolder::~WorkFolder() {
    ReleaseFileData();  // on Windows a folder goes only once no file in it is open
    if (chdir(previous.c_str()) != 0) std::perror("back to the previous folder");
    RemoveTree(path);
}

std::vector<std::string> EntriesOf(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    // Sorted so that tests can compare listings whatever order readdir gives; a folder that cannot
    // be opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!f) return bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        throw std::runtime_error("cannot write " + path);
    std::fclose(f);
}

bool LockAgainstWriting(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    chmod(path.c_str(), S_ISDIR(st.st_mode) ? 0555 : 0444);
    // For a non-root user the mode bits alone stop writes, so true is returned without touching
    // the immutable flag.
    if (geteuid() != 0) return true;
    return SetImmutable(path, true);  // root writes through permission bits
}

#ifdef _WIN32
std::string LockedReason() { return "The file is read-only"; }
std::string FolderReason() { return "It is a folder"; }
#else
// As root, writes are stopped by the immutable flag, which the system reports as EPERM; for other
// users the mode bits give EACCES.
std::string LockedReason() { return std::strerror(geteuid() == 0 ? EPERM : EACCES); }
std::string FolderReason() { return std::strerror(EISDIR); }
#endif

void Unlock(const std::string& path) {
    // The flag is cleared before chmod, because an immutable file refuses a mode change even for
    // root.
    SetImmutable(path, false);
    struct stat st;
    if (stat(path.c_str(), &st) == 0) chmod(path.c_str(), S_ISDIR(st.st_mode) ? 0755 : 0644);
}

std::string MissingFolderReason() {
#ifdef _WIN32
    // Whatever the system says: make a file in a missing folder and ask it.
    std::string reason;
    if (SafeWriter* w = BeginSafeWrite(MakeTempDir() + "\\no-such-folder\\x", &reason)) AbortSafeWrite(w);
    return reason;
#else
    return "No such file or directory";
#endif
}

FileSizeCap::FileSizeCap(long bytes) {
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a dead process
    rlimit r;
    getrlimit(RLIMIT_FSIZE, &r);
    savedSoft = r.rlim_cur;
    // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise the
    // soft limit back.
    r.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &r);
}

FileSizeCap::~FileSizeCap() {
    rlimit r;
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = savedSoft;
    // The limit is restored before the handler, so a write near the cap cannot raise SIGXFSZ under
    // its default, process-ending action.
    setrlimit(RLIMIT_FSIZE, &r);
    std::signal(SIGXFSZ, savedHandler);
}

TestBackend& StartWithData(const WorkFolder& folder, const std::vector<uint8_t>& data, const std::string& name) {
    const std::string path = folder.File(name);
    // The file is written before the viewer starts, so the viewer opens its full content. Redraw
    // then paints once, so each test begins from a painted view.
    WriteAll(path, data);
    TestBackend& backend = StartTestViewer(fullViewer);
    OpenDataFile(path);
    Redraw();
    return backend;
}

}  // namespace exporttest
