#include "platform/files.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Opens the folder at a path of any length, a stretch of whole parts at a
// time (each as long as the system takes); -1 with errno set.
int OpenFolder(const std::string& folder) {
    int at = AT_FDCWD;
    size_t from = 0;
    if (!folder.empty() && folder[0] == '/') {
        at = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (at < 0) return -1;
        from = 1;
    }
    while (from < folder.size()) {
        size_t end = folder.size();
        if (end - from >= PATH_MAX - 1) {
            end = folder.rfind('/', from + PATH_MAX - 2);
            if (end == std::string::npos || end <= from) {
                if (at != AT_FDCWD) close(at);
                errno = ENAMETOOLONG;  // a single part longer than any path
                return -1;
            }
        }
        const int next = openat(at, folder.substr(from, end - from).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int err = errno;
        if (at != AT_FDCWD) close(at);
        if (next < 0) {
            errno = err;
            return -1;
        }
        at = next;
        from = end + 1;
    }
    return at == AT_FDCWD ? open(".", O_PATH | O_DIRECTORY | O_CLOEXEC) : at;
}

// A path of any length in a form the system's calls take: the path itself
// when it is short enough, else its last part as seen from its folder, which
// is opened by OpenFolder and named through the process's own table of open
// files. The folder stays open while the object lives. Where the folder
// cannot be opened, the path stays as it is and the call gives the reason.
class SysPath {
public:
    explicit SysPath(const std::string& path) : path_(path) {
        if (path.size() < PATH_MAX - 1) return;
        const size_t cut = path.rfind('/');
        if (cut == std::string::npos || cut == 0) return;
        folder_ = OpenFolder(path.substr(0, cut));
        if (folder_ >= 0) path_ = "/proc/self/fd/" + std::to_string(folder_) + path.substr(cut);
    }
    ~SysPath() {
        if (folder_ >= 0) close(folder_);
    }
    SysPath(const SysPath&) = delete;
    SysPath& operator=(const SysPath&) = delete;
    const char* c_str() const { return path_.c_str(); }
    std::string& text() { return path_; }

private:
    std::string path_;
    int folder_ = -1;
};

// The current directory however deep it lies; false when it cannot be told
// (it has been removed, or a folder above it may not be read).
bool WorkingFolder(std::string* folder) {
    char* here = getcwd(nullptr, 0);  // any length: the C library walks up where the system gives up
    if (!here) return false;
    *folder = here;
    std::free(here);
    return true;
}

// The bytes a disk holds: its end, as seeking there tells it (a block
// device's own record gives 0); 0 when it cannot be opened. Opening a disk
// to read has no side effects, unlike some character devices.
int64_t EndOf(int fd) {
    const off_t end = lseek(fd, 0, SEEK_END);
    return end < 0 ? 0 : static_cast<int64_t>(end);
}

int64_t BlockDeviceSize(const std::string& path) {
    const int fd = open(SysPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return 0;
    const int64_t size = EndOf(fd);
    close(fd);
    return size;
}

}  // namespace

int64_t FileSize(const std::string& path) {
    struct stat st;
    if (path.empty() || stat(SysPath(path).c_str(), &st) != 0) return -1;
    if (S_ISDIR(st.st_mode)) return -2;
    if (S_ISBLK(st.st_mode)) return BlockDeviceSize(path);
    return static_cast<int64_t>(st.st_size);
}

bool ChangeDirectory(const std::string& folder) {
    if (folder.empty()) return false;
    if (folder.size() < PATH_MAX - 1) return chdir(folder.c_str()) == 0;
    const int fd = OpenFolder(folder);
    if (fd < 0) return false;
    const bool entered = fchdir(fd) == 0;
    close(fd);
    return entered;
}

std::string CurrentDirectory() {
    std::string folder;
    return WorkingFolder(&folder) ? folder : std::string(".");
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::string folder;
    if (!WorkingFolder(&folder)) return path;
    if (folder.back() != '/') folder += '/';
    return folder + path;
}

// Only regular files are opened and read. A pipe, socket or device is
// recognised before the open, so that opening it neither waits for a writer
// nor has a device's side effects; and since the path may be exchanged
// between that look and the open, the open itself never waits either and the
// opened file is checked once more.
int OpenForReading(const std::string& path, int64_t* size) {
    struct stat st;
    const auto bytesToRead = [](const struct stat& s) { return S_ISREG(s.st_mode) || S_ISBLK(s.st_mode); };
    if (stat(SysPath(path).c_str(), &st) == 0 && !bytesToRead(st) && !S_ISDIR(st.st_mode)) return kNotAFile;
    int fd = open(SysPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return -1;
    }
    if (!bytesToRead(st)) {
        close(fd);
        return kNotAFile;
    }
    // Reads of a file or disk behave alike either way; plain blocking reads
    // are what ReadAt expects.
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *size = S_ISBLK(st.st_mode) ? EndOf(fd) : static_cast<int64_t>(st.st_size);
    return fd;
}

int64_t ReadAt(int handle, int64_t position, uint8_t* into, int64_t count) {
    int64_t done = 0;
    while (done < count && position >= 0) {
        const size_t chunk = static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30));
        const ssize_t n = pread(handle, into + done, chunk, static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t DataAfter(int handle, int64_t position) {
#ifdef SEEK_DATA
    // The handle's own position moves; reads give theirs (pread), so none
    // depends on it.
    const off_t data = lseek(handle, static_cast<off_t>(position), SEEK_DATA);
    if (data >= 0) return std::max<int64_t>(data, position);
    if (errno == ENXIO) return std::max<int64_t>(OpenFileSize(handle), position);  // only a hole after it
#endif
    return position;  // a pipe, a device or a file system that cannot tell
}

int64_t OpenFileSize(int handle) {
    struct stat st;
    if (fstat(handle, &st) != 0) return -1;
    if (S_ISBLK(st.st_mode)) return EndOf(handle);
    return static_cast<int64_t>(st.st_size);
}

void CloseFile(int handle) {
    if (handle >= 0) close(handle);
}

// --- Safe replacement of a file ----------------------------------------------------

struct SafeWriter {
    std::string target;  // the file replaced: the path with its links followed
    std::string temp;    // empty when the temporary file has no name
    int fd = -1;
    FILE* stream = nullptr;
    int writeErrno = 0;  // why the first failed write failed; 0 while all went well
    mode_t mode = 0;     // given to the new file once all is written
    Placement placement = Placement::kReplace;
    bool inPlace = false;  // the bytes are copied into the target itself at the commit
};

namespace {

// Links followed in a chain before giving up, as the system itself does.
constexpr int kMaxLinks = 40;
// Room kept for the temporary file's marks around the target's name.
constexpr size_t kLongestTempStem = 200;

std::function<void(const std::string&)>& BeforePlacing() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

std::string FolderOf(const std::string& path) {
    size_t cut = path.rfind(kPathSeparator);
    if (cut == std::string::npos) return ".";
    if (cut == 0) return "/";
    return path.substr(0, cut);
}

std::string NameOf(const std::string& path) {
    size_t cut = path.rfind(kPathSeparator);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

mode_t DefaultMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The contents of the symbolic link at the path; false with errno set.
bool ReadLink(const std::string& path, std::string* contents) {
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = readlink(SysPath(path).c_str(), buf.data(), buf.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) < buf.size()) {
            contents->assign(buf.data(), static_cast<size_t>(n));
            return true;
        }
        buf.resize(buf.size() * 2);  // may have been cut short: ask again with more room
    }
}

// Whether the system would follow the link: in a folder that is sticky and
// writable by all, only a link of the user's own or of the folder's owner.
// Anyone may plant a link there, to lead a save by another user astray.
bool MayFollow(const std::string& link, const struct stat& linkStat) {
    struct stat folder;
    if (stat(SysPath(FolderOf(link)).c_str(), &folder) != 0) return true;
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return linkStat.st_uid == geteuid() || linkStat.st_uid == folder.st_uid;
}

// Follows the symbolic links that the path's last part names, one after the
// other, to the entry they finally lead to. That entry need not exist (the
// last link leads nowhere). A link's relative contents are read from the
// folder the link lies in. False with errno set when a link cannot be read,
// may not be followed, or the chain goes on too long (it may go round in a
// circle).
bool FollowLinks(const std::string& path, std::string* final) {
    std::string at = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st;
        if (lstat(SysPath(at).c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *final = at;  // the file itself, or nothing there: where the file goes
            return true;
        }
        if (!MayFollow(at, st)) {
            errno = EACCES;
            return false;
        }
        std::string next;
        if (!ReadLink(at, &next)) return false;
        if (next.empty()) {
            errno = ENOENT;
            return false;
        }
        if (next[0] != kPathSeparator) {
            const std::string folder = FolderOf(at);
            next = (folder == "/" ? folder : folder + kPathSeparator) + next;
        }
        at = next;
    }
    errno = ELOOP;
    return false;
}

// Why an entry that is no regular file cannot be replaced, in the words the
// system uses for a folder; empty for a regular file.
std::string NotAFileReason(mode_t mode) {
    if (S_ISREG(mode)) return std::string();
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (S_ISCHR(mode)) return "Is a character device";
    if (S_ISBLK(mode)) return "Is a block device";
    if (S_ISFIFO(mode)) return "Is a named pipe";
    if (S_ISSOCK(mode)) return "Is a socket";
    return "Is not a regular file";
}

// Writes all the bytes to the descriptor; false with errno set.
bool WriteFully(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// The writer's stream sends its buffer here; the first failure's reason is
// kept for the commit to report. A failure is told to the stream by a count
// of 0 (never a negative one), which marks the stream as failed.
ssize_t StreamWrite(void* cookie, const char* bytes, size_t count) {
    SafeWriter* w = static_cast<SafeWriter*>(cookie);
    if (w->writeErrno == 0 && WriteFully(w->fd, bytes, count)) return static_cast<ssize_t>(count);
    if (w->writeErrno == 0) w->writeErrno = errno;
    return 0;
}

// The descriptor is closed by the writer itself, after it has been synced.
int StreamClose(void*) { return 0; }

// Gives the new file the old one's owner and group, and works out the
// permissions it is to get. An owner the process may not give is left as it
// is; a set-user or set-group bit is then dropped, as the system drops it
// when another user writes a file.
mode_t CarryOver(int fd, const struct stat& old) {
    mode_t mode = old.st_mode & 07777;
    struct stat now;
    if (fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
            mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
        else if (fstat(fd, &now) == 0 && now.st_uid != old.st_uid)
            mode &= ~static_cast<mode_t>(S_ISUID);
    }
    return mode;
}

// Puts the folder's entries on the disk. Some file systems cannot do that
// for a folder; the rename has happened anyway, so nothing is reported.
void SyncFolder(const std::string& folder) {
    const int fd = open(SysPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A new file named after the pattern, its closing "XXXXXX" made unique;
// -1 with errno set.
int MakeTemp(const std::string& pattern, std::string* made) {
    SysPath reachable(pattern);
    const int fd = mkostemp(&reachable.text()[0], O_CLOEXEC);
    if (fd >= 0) *made = pattern.substr(0, pattern.size() - 6) + reachable.text().substr(reachable.text().size() - 6);
    return fd;
}

// A temporary file beside the target, named after it; -1 with errno set.
int TempBeside(const std::string& target, std::string* temp) {
    const std::string name = NameOf(target).substr(0, kLongestTempStem);
    return MakeTemp(FolderOf(target) + kPathSeparator + "." + name + ".XXXXXX", temp);
}

// A temporary file without a name in the folder (gone by itself however the
// program ends); -1 with errno set.
int UnnamedTemp(const std::string& folder) {
    int fd = open(SysPath(folder).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string made;  // no unnamed files here: a named one, removed at once
    fd = MakeTemp(folder + kPathSeparator + ".vexelor.XXXXXX", &made);
    if (fd >= 0) unlink(SysPath(made).c_str());
    return fd;
}

// Frees the writer and removes its temporary file.
void Discard(SafeWriter* w) {
    if (w->stream) {
        __fpurge(w->stream);  // what is still buffered is not wanted any more
        std::fclose(w->stream);
    }
    if (w->fd >= 0) close(w->fd);
    if (!w->temp.empty()) unlink(SysPath(w->temp).c_str());
    delete w;
}

bool Unsupported(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP; }

// Gives the complete temporary file the target's name unless another file
// has it; 0, EEXIST when the name is taken, or the reason it failed.
int PlaceWithoutReplacing(const std::string& temp, const std::string& target) {
    if (renameat2(AT_FDCWD, SysPath(temp).c_str(), AT_FDCWD, SysPath(target).c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!Unsupported(errno)) return errno;
    // A file system without the no-replace rename: a new link fails as well
    // when the name is there, and the temporary name goes after it.
    if (link(SysPath(temp).c_str(), SysPath(target).c_str()) == 0) {
        unlink(SysPath(temp).c_str());
        return 0;
    }
    return errno;
}

// As PlaceWithoutReplacing, but an empty regular file at the target counts
// as free: the two are exchanged in one step and what came out is looked at.
// Should a file with bytes have taken the name just then, it gets it back.
// Where exchanging is not supported, an empty file is never replaced, which
// loses nothing: the number counts as taken.
int PlaceOverEmpty(const std::string& temp, const std::string& target) {
    const int placed = PlaceWithoutReplacing(temp, target);
    if (placed != EEXIST) return placed;
    struct stat st;
    if (lstat(SysPath(target).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) return EEXIST;
    if (renameat2(AT_FDCWD, SysPath(temp).c_str(), AT_FDCWD, SysPath(target).c_str(), RENAME_EXCHANGE) != 0)
        return Unsupported(errno) ? EEXIST : errno;
    if (lstat(SysPath(temp).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
        unlink(SysPath(temp).c_str());
        return 0;
    }
    // Should even the exchange back fail, the other file keeps the temporary
    // name rather than be removed with it: this one then stays in place.
    if (renameat2(AT_FDCWD, SysPath(temp).c_str(), AT_FDCWD, SysPath(target).c_str(), RENAME_EXCHANGE) != 0) return 0;
    return EEXIST;
}

// Copies the temporary file's bytes over the target's own, keeping the
// target's name, links, owner and permissions. Room for them is claimed
// first, so a full disk fails before a byte of the old file changes.
int RewriteInPlace(SafeWriter* w) {
    struct stat temp;
    if (fstat(w->fd, &temp) != 0) return errno;
    const int out = open(SysPath(w->target).c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (out < 0) return errno;
    struct stat st;
    int err = 0;
    if (fstat(out, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = EINVAL;
    } else if (temp.st_size > st.st_size && fallocate(out, 0, 0, temp.st_size) != 0 && !Unsupported(errno)) {
        err = errno;
    }
    std::vector<char> buf(1 << 16);
    for (off_t at = 0; err == 0 && at < temp.st_size;) {
        const ssize_t n = pread(w->fd, buf.data(), buf.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        for (ssize_t done = 0; err == 0 && done < n;) {
            const ssize_t m = pwrite(out, buf.data() + done, static_cast<size_t>(n - done), at + done);
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) err = m < 0 ? errno : ENOSPC;
            else done += m;
        }
        at += n;
    }
    if (err == 0 && ftruncate(out, temp.st_size) != 0) err = errno;
    if (err == 0 && fsync(out) != 0) err = errno;
    if (close(out) != 0 && err == 0) err = errno;
    return err;
}

}  // namespace

void SetBeforePlacingHook(std::function<void(const std::string& target)> hook) { BeforePlacing() = std::move(hook); }

namespace {

EntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::kFile;
    if (S_ISDIR(mode)) return EntryKind::kFolder;
    if (S_ISLNK(mode)) return EntryKind::kLink;
    return EntryKind::kOther;
}

}  // namespace

// An entry that cannot be looked at counts as nothing: the write that
// follows tells why it fails.
EntryKind TargetKind(const std::string& path) {
    if (path.empty()) return EntryKind::kNothing;
    std::string target;
    if (!FollowLinks(path, &target)) return EntryKind::kOther;  // BeginSafeWrite refuses it too
    struct stat st;
    if (lstat(SysPath(target).c_str(), &st) != 0) return EntryKind::kNothing;
    return S_ISLNK(st.st_mode) ? EntryKind::kOther : KindOf(st.st_mode);  // a link only if one came meanwhile
}

EntryKind EntryKindAt(const std::string& path, int64_t* size) {
    struct stat st;
    if (path.empty() || lstat(SysPath(path).c_str(), &st) != 0) return EntryKind::kNothing;
    if (S_ISREG(st.st_mode) && size) *size = static_cast<int64_t>(st.st_size);
    return KindOf(st.st_mode);
}

bool NameEndsWith(const std::string& name, const std::string& ending) {
    return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

SafeWriter* BeginSafeWrite(const std::string& path, std::string* reason, Placement placement) {
    if (path.empty()) {
        *reason = std::strerror(ENOENT);
        return nullptr;
    }
    // A numbered file goes only where nothing is, or an empty file: a link
    // at its name is never followed, and whatever is there besides a
    // regular file is left to the placement, which finds the name taken.
    const bool numbered = placement == Placement::kNewOrEmpty;
    std::string target = path;
    if (!numbered && !FollowLinks(path, &target)) {
        *reason = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    const bool exists = numbered ? lstat(SysPath(target).c_str(), &st) == 0 && S_ISREG(st.st_mode)
                                 : stat(SysPath(target).c_str(), &st) == 0;
    if (exists) {
        const std::string notAFile = NotAFileReason(st.st_mode);
        if (!notAFile.empty()) {
            *reason = notAFile;
            return nullptr;
        }
        // A rename would pass over the file's permission: ask first. A file
        // nobody may write counts as read-only even for the superuser.
        if (access(SysPath(target).c_str(), W_OK) != 0) {
            *reason = std::strerror(errno);
            return nullptr;
        }
        if ((st.st_mode & 0222) == 0) {
            *reason = std::strerror(EACCES);
            return nullptr;
        }
    }
    // A file of several names is rewritten in place, so that every name sees
    // the new bytes; the temporary file may lie beside it.
    const bool replacing = exists && placement == Placement::kReplace;
    bool inPlace = replacing && st.st_nlink > 1;
    std::string temp;
    int fd = inPlace ? UnnamedTemp(FolderOf(target)) : TempBeside(target, &temp);
    if (fd < 0 && replacing && (errno == EACCES || errno == EPERM)) {
        // No file can be made beside it: the bytes wait in the shared
        // temporary folder, and the file is rewritten in place.
        inPlace = true;
        fd = UnnamedTemp(P_tmpdir);
        if (fd < 0) errno = EACCES;  // the folder's refusal is the reason that counts
    }
    if (fd < 0) {
        *reason = std::strerror(errno);
        return nullptr;
    }
    auto* w = new SafeWriter;
    w->target = target;
    w->temp = temp;
    w->fd = fd;
    w->placement = placement;
    w->inPlace = inPlace;
    w->mode = exists && !inPlace ? CarryOver(fd, st) : DefaultMode();
    cookie_io_functions_t io = {nullptr, StreamWrite, nullptr, StreamClose};
    w->stream = fopencookie(w, "wb", io);
    if (!w->stream) {
        *reason = std::strerror(errno);
        Discard(w);
        return nullptr;
    }
    return w;
}

bool SafeWrite(SafeWriter* w, const void* bytes, size_t count) {
    if (w->writeErrno != 0 || std::ferror(w->stream)) return false;
    if (count && std::fwrite(bytes, 1, count, w->stream) != count) {
        if (w->writeErrno == 0) w->writeErrno = errno ? errno : EIO;
        return false;
    }
    return true;
}

FILE* SafeWriterStream(SafeWriter* w) { return w->stream; }

namespace {

// Flushes the new bytes and puts them on the disk; 0 or the reason.
int Complete(SafeWriter* w) {
    if (std::fflush(w->stream) != 0 || std::ferror(w->stream) || w->writeErrno != 0)
        return w->writeErrno ? w->writeErrno : EIO;
    if (w->inPlace) return fsync(w->fd) != 0 ? errno : 0;
    // The permissions once all is written: a change of owner, and a write
    // by a process without the privilege, clear the set-user and set-group
    // bits. A file system without permissions refuses them, which costs no
    // save.
    fchmod(w->fd, w->mode);
    // On the disk before it takes the old file's place: after a power cut
    // the path holds the old file or the new one, never an empty one.
    if (fsync(w->fd) != 0) return errno;
    const int closed = close(w->fd);
    w->fd = -1;  // gone even when the close reports an error
    return closed != 0 ? errno : 0;
}

// Gives the complete file the target's place as the writer's placement
// says; 0, EEXIST when the name is taken, or the reason it failed.
int Place(SafeWriter* w) {
    if (w->inPlace) return RewriteInPlace(w);
    switch (w->placement) {
        case Placement::kNew: return PlaceWithoutReplacing(w->temp, w->target);
        case Placement::kNewOrEmpty: return PlaceOverEmpty(w->temp, w->target);
        case Placement::kReplace: break;
    }
    // What came to stand at the target meanwhile is looked at once more.
    struct stat st;
    if (lstat(SysPath(w->target).c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return EINVAL;
    return std::rename(SysPath(w->temp).c_str(), SysPath(w->target).c_str()) == 0 ? 0 : errno;
}

}  // namespace

bool CommitSafeWrite(SafeWriter* w, std::string* reason, bool* taken) {
    int err = Complete(w);
    if (err == 0) {
        if (BeforePlacing()) BeforePlacing()(w->target);
        err = Place(w);
    }
    if (err != 0) {
        struct stat st;
        if (err == EINVAL && lstat(SysPath(w->target).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            *reason = NotAFileReason(st.st_mode);
        else
            *reason = std::strerror(err);
        if (taken) *taken = err == EEXIST && w->placement != Placement::kReplace;
        Discard(w);
        return false;
    }
    if (!w->inPlace) SyncFolder(FolderOf(w->target));
    std::fclose(w->stream);
    if (w->fd >= 0) close(w->fd);
    delete w;
    return true;
}

void AbortSafeWrite(SafeWriter* w, std::string* reason) {
    if (reason && w->writeErrno != 0) *reason = std::strerror(w->writeErrno);
    Discard(w);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

bool IsTerminal(int stream) { return isatty(stream) == 1; }
