// Files, memory and the command line on Windows. Paths are UTF-8 everywhere in
// the program and become UTF-16 at every call into the system, so that any
// file name works whatever the code page.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace {

std::wstring Wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

std::string Utf8(const wchar_t* wide, size_t length) {
    if (length == 0) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), &text[0], n, nullptr, nullptr);
    return text;
}

std::string Utf8(const std::wstring& wide) { return Utf8(wide.data(), wide.size()); }

// The system's text for an error code, without the closing period and line end.
std::string SystemReason(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = n ? Utf8(text, n) : std::string();
    if (text) LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                               reason.back() == '.'))
        reason.pop_back();
    if (reason.empty()) reason = "error " + std::to_string(code);
    return reason;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Names that open a device rather than a file in every folder (CON, NUL,
// COM1, ...), also with an extension or trailing dots and blanks, and paths
// into the device namespace (\\.\...).
bool IsDeviceName(const std::wstring& path) {
    if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == L'.' && IsSeparator(path[3]))
        return true;
    size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1]) && path[start - 1] != L':') --start;
    std::wstring name = path.substr(start);
    name = name.substr(0, name.find(L'.'));
    name = name.substr(0, name.find(L':'));
    while (!name.empty() && name.back() == L' ') name.pop_back();
    for (wchar_t& c : name) c = static_cast<wchar_t>(towupper(c));
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* device : kDevices)
        if (name == device) return true;
    return name.size() == 4 && (name.compare(0, 3, L"COM") == 0 || name.compare(0, 3, L"LPT") == 0) &&
           name[3] >= L'1' && name[3] <= L'9';
}

// Paths this long reach the system's file calls only with the "\\?\"
// prefix (unless the system lets every path be long); shorter ones go as
// they are, so that relative paths and device names keep their meaning.
constexpr size_t kLongestPlainPath = MAX_PATH - 12;  // room for a file's "8.3" name inside a folder

// The absolute form of a path as the system resolves it; false when it cannot.
bool FullPathOf(const std::wstring& wide, std::wstring* full) {
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return false;
    full->assign(n, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), n, &(*full)[0], nullptr);
    if (got == 0 || got >= n) return false;
    full->resize(got);
    return true;
}

// The path as the system's file calls take it, however long.
std::wstring SystemPath(const std::string& path) {
    std::wstring wide = Wide(path);
    if (wide.size() < kLongestPlainPath || wide.compare(0, 4, L"\\\\?\\") == 0) return wide;
    std::wstring full;
    if (!FullPathOf(wide, &full)) return wide;
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
    return L"\\\\?\\" + full;
}

std::function<void(const std::string&)>& BeforePlacing() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

}  // namespace

int64_t FileSize(const std::string& path) {
    if (path.empty()) return -1;
    // A device is there but is no file: size 0, and it will not open.
    if (IsDeviceName(Wide(path))) return 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -2;
    return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

// A name that cannot be looked at counts as nothing: the write that follows
// tells why it fails.
EntryKind TargetKind(const std::string& path) {
    if (path.empty()) return EntryKind::kNothing;
    if (IsDeviceName(Wide(path))) return EntryKind::kOther;
    const std::wstring system = SystemPath(path);
    const DWORD attributes = GetFileAttributesW(system.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::kNothing;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kFolder : EntryKind::kFile;
    // A link: what it leads to, opened as the save would open it. One that
    // leads nowhere is refused by the save, as is anything else than a file
    // on a disk.
    HANDLE h = CreateFileW(system.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return EntryKind::kOther;
    BY_HANDLE_FILE_INFORMATION info;
    EntryKind kind = EntryKind::kOther;
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info))
        kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kFolder : EntryKind::kFile;
    CloseHandle(h);
    return kind;
}

EntryKind EntryKindAt(const std::string& path, int64_t* size) {
    if (path.empty()) return EntryKind::kNothing;
    if (IsDeviceName(Wide(path))) return EntryKind::kOther;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) return EntryKind::kNothing;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::kLink;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::kFolder;
    if (size) *size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return EntryKind::kFile;
}

// Names are compared as the file system compares them: by their upper-case
// forms, letter by letter.
bool NameEndsWith(const std::string& name, const std::string& ending) {
    const std::wstring wideName = Wide(name), wideEnding = Wide(ending);
    if (wideName.size() < wideEnding.size()) return false;
    if (wideEnding.empty()) return true;
    return CompareStringOrdinal(wideName.c_str() + (wideName.size() - wideEnding.size()),
                                static_cast<int>(wideEnding.size()), wideEnding.c_str(),
                                static_cast<int>(wideEnding.size()), TRUE) == CSTR_EQUAL;
}

bool ChangeDirectory(const std::string& folder) {
    return !folder.empty() && SetCurrentDirectoryW(Wide(folder).c_str()) != 0;
}

std::string CurrentDirectory() {
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return ".";
    std::wstring buf(n, L'\0');
    const DWORD got = GetCurrentDirectoryW(n, &buf[0]);
    if (got == 0 || got >= n) return ".";
    buf.resize(got);
    return Utf8(buf);
}

// A relative path as seen from the current directory, made whole by the
// system (drive-relative forms such as "C:x" and "\\x" included).
std::string AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    const std::wstring wide = Wide(path);
    std::wstring full;
    return FullPathOf(wide, &full) ? Utf8(full) : path;
}

// Others may read the file meanwhile, nobody may write it: a file that some
// program holds open for writing does not open. Only files on a disk are
// files of bytes; device names (CON, NUL, ...) are refused before they are
// opened, and pipes, consoles and other devices once the handle tells, before
// anything could wait on them.
int OpenForReading(const std::string& path, int64_t* size) {
    const std::wstring wide = Wide(path);
    if (wide.empty()) return -1;
    if (IsDeviceName(wide)) return kNotAFile;
    // Opening never waits, not even on a pipe (a busy one refuses at once);
    // only reading one would.
    HANDLE h = CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return kNotAFile;
    }
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER bytes;
    if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !GetFileSizeEx(h, &bytes)) {
        CloseHandle(h);
        return -1;
    }
    // Opened: from here on the view must not stand in the way of others, who
    // may write, shorten, rename or delete the file while it is shown.
    HANDLE shared = ReOpenFile(h, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               FILE_FLAG_RANDOM_ACCESS);
    if (shared != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        h = shared;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return -1;
    }
    *size = bytes.QuadPart;
    return fd;
}

int64_t ReadAt(int handle, int64_t position, uint8_t* into, int64_t count) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    if (h == INVALID_HANDLE_VALUE || position < 0) return 0;
    int64_t done = 0;
    while (done < count) {
        // One request carries at most a DWORD's worth; the position goes in
        // the request, so the handle's own position is left alone.
        const DWORD chunk = static_cast<DWORD>(std::min<int64_t>(count - done, 1 << 30));
        const uint64_t at = static_cast<uint64_t>(position + done);
        OVERLAPPED where = {};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        if (!ReadFile(h, into + done, chunk, &got, &where) || got == 0) break;  // ERROR_HANDLE_EOF past the end
        done += got;
    }
    return done;
}

int64_t DataAfter(int handle, int64_t position) {
    // Windows keeps sparse files with holes too; here they are read as the
    // zeros they are, which is always right, only slower.
    (void)handle;
    return position;
}

int64_t OpenFileSize(int handle) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    LARGE_INTEGER bytes;
    if (h == INVALID_HANDLE_VALUE || !GetFileSizeEx(h, &bytes)) return -1;
    return bytes.QuadPart;
}

void CloseFile(int handle) {
    if (handle >= 0) _close(handle);
}

std::vector<std::string> CommandLineArguments(int, char**) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> all;
    if (!args) return all;
    for (int i = 1; i < count; ++i) all.push_back(Utf8(args[i], std::wcslen(args[i])));
    LocalFree(args);
    return all;
}

bool IsTerminal(int stream) { return _isatty(stream) != 0; }

// --- Safe replacement of a file ----------------------------------------------------

struct SafeWriter {
    std::wstring target;
    std::wstring temp;
    FILE* stream = nullptr;
    DWORD keptAttributes = 0;
    bool failed = false;
    int savedErrno = 0;
    Placement placement = Placement::kReplace;
    bool inPlace = false;  // the bytes are copied into the target itself at the commit
};

namespace {

// Where a link points: the file that is to be replaced, not the link.
std::wstring FinalPath(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path;
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, &final[0], static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    if (n >= final.size()) {
        final.resize(n + 1);
        n = GetFinalPathNameByHandleW(h, &final[0], static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(h);
    if (n == 0 || n >= final.size()) return path;
    final.resize(n);
    return final;
}

// A name for the temporary file beside the target: "<folder>\.<name>.<n>".
std::wstring TempNameBeside(const std::wstring& target, unsigned attempt) {
    size_t cut = target.size();
    while (cut > 0 && !IsSeparator(target[cut - 1]) && target[cut - 1] != L':') --cut;
    wchar_t suffix[40];
    swprintf(suffix, 40, L".%08lx%04x", static_cast<unsigned long>(GetCurrentProcessId()),
             (GetTickCount() + attempt * 7919u) & 0xffffu);
    return target.substr(0, cut) + L"." + target.substr(cut) + suffix;
}

// Copies the complete temporary file's bytes over the target's own, keeping
// the target's names and attributes. The target grows to its new length
// first, so a full disk fails before a byte of it changes.
DWORD RewriteInPlace(const SafeWriter* w) {
    HANDLE in = CreateFileW(w->temp.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return GetLastError();
    HANDLE out = CreateFileW(w->target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        CloseHandle(in);
        return error;
    }
    LARGE_INTEGER size, old, start = {};
    bool ok = GetFileSizeEx(in, &size) && GetFileSizeEx(out, &old);
    if (ok && size.QuadPart > old.QuadPart)
        ok = SetFilePointerEx(out, size, nullptr, FILE_BEGIN) && SetEndOfFile(out);
    ok = ok && SetFilePointerEx(out, start, nullptr, FILE_BEGIN);
    std::vector<char> buf(1 << 16);
    DWORD got = 0, put = 0;
    while (ok && ReadFile(in, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got > 0)
        ok = WriteFile(out, buf.data(), got, &put, nullptr) && put == got;
    ok = ok && SetFilePointerEx(out, size, nullptr, FILE_BEGIN) && SetEndOfFile(out) && FlushFileBuffers(out);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(out);
    CloseHandle(in);
    if (ok) DeleteFileW(w->temp.c_str());
    return ok ? ERROR_SUCCESS : (error ? error : ERROR_WRITE_FAULT);
}

bool NameTaken(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

// Removes the file at the path if it is empty, held meanwhile so that
// nobody may write into it or put another file in its place; false when it
// is anything else or cannot be held.
bool RemoveIfEmpty(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool removed = false;
    if (GetFileInformationByHandle(h, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        info.nFileSizeHigh == 0 && info.nFileSizeLow == 0) {
        FILE_DISPOSITION_INFO dispose = {TRUE};
        removed = SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose) != 0;
    }
    CloseHandle(h);
    return removed;
}

// Copies the complete temporary file into a file created at the target
// where nothing is (CREATE_NEW fails where anything is, in one step). The
// new file is held unshared until it is complete, so that nobody takes it
// for an empty, free one meanwhile; one left half written is removed.
DWORD CopyIntoNew(const SafeWriter* w) {
    HANDLE in = CreateFileW(w->temp.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) return GetLastError();
    HANDLE out = CreateFileW(w->target.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        CloseHandle(in);
        return error;
    }
    std::vector<char> buf(1 << 16);
    DWORD got = 0, put = 0;
    bool ok = true;
    while (ok && ReadFile(in, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got > 0)
        ok = WriteFile(out, buf.data(), got, &put, nullptr) && put == got;
    ok = ok && FlushFileBuffers(out);
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    if (!ok) {
        FILE_DISPOSITION_INFO dispose = {TRUE};
        SetFileInformationByHandle(out, FileDispositionInfo, &dispose, sizeof dispose);
    }
    CloseHandle(out);
    CloseHandle(in);
    if (ok) DeleteFileW(w->temp.c_str());
    return ok ? ERROR_SUCCESS : (error ? error : ERROR_WRITE_FAULT);
}

// Whether the error says the volume keeps no hard links.
bool NoHardLinks(DWORD error) {
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_PARAMETER;
}

// Gives the complete temporary file the target's name where nothing is
// there: a hard link, which the system never lets replace anything, checks
// and places in one step (a rename without replacing is a check and a
// rename, between which another program may place its file: two programs
// numbering files in one folder would lose one). Where the volume has no
// hard links, the bytes go into a file made with CREATE_NEW.
DWORD PlaceNew(const SafeWriter* w) {
    if (CreateHardLinkW(w->target.c_str(), w->temp.c_str(), nullptr)) {
        DeleteFileW(w->temp.c_str());
        return ERROR_SUCCESS;
    }
    const DWORD error = GetLastError();
    return NoHardLinks(error) ? CopyIntoNew(w) : error;
}

// Gives the complete temporary file the target's name as the placement
// says: replacing, or only where no file is there (an empty one counting as
// none for kNewOrEmpty, unless another program holds it while it fills it).
// ERROR_SUCCESS, ERROR_ALREADY_EXISTS when the name is taken, or the
// system's error.
DWORD Place(const SafeWriter* w) {
    if (w->inPlace) return RewriteInPlace(w);
    if (w->placement == Placement::kReplace) {
        if (MoveFileExW(w->temp.c_str(), w->target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return ERROR_SUCCESS;
        // A file that a program holds open, the viewer showing it among
        // them, cannot always be renamed over (Wine refuses it whatever the
        // sharing allows): its bytes are rewritten in place instead, the new
        // ones being complete on the disk. A file that may not be written
        // at all refuses that too, with the same reason.
        const DWORD error = GetLastError();
        if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) && RewriteInPlace(w) == ERROR_SUCCESS)
            return ERROR_SUCCESS;
        return error;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD error = PlaceNew(w);
        if (!NameTaken(error)) return error;
        if (w->placement != Placement::kNewOrEmpty || !RemoveIfEmpty(w->target)) break;
    }
    return ERROR_ALREADY_EXISTS;
}

}  // namespace

void SetBeforePlacingHook(std::function<void(const std::string& target)> hook) { BeforePlacing() = std::move(hook); }

SafeWriter* BeginSafeWrite(const std::string& targetPath, std::string* reason, Placement placement) {
    if (targetPath.empty()) {
        *reason = "No file name given";
        return nullptr;
    }
    if (IsDeviceName(Wide(targetPath))) {
        *reason = "It is a device, not a file";
        return nullptr;
    }
    std::wstring target = SystemPath(targetPath);
    DWORD kept = 0;
    bool inPlace = false;
    // A numbered file goes only where nothing is, or an empty file: a link
    // at its name is never followed, and whatever is there besides a file
    // is left to the placement, which finds the name taken.
    const bool numbered = placement == Placement::kNewOrEmpty;
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (numbered && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        attributes = INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) target = FinalPath(target);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            *reason = "It is a folder";
            return nullptr;
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            *reason = "The file is read-only";
            return nullptr;
        }
        // A replacement would pass over whatever keeps the file from being
        // written (its permissions, another program holding it): ask first.
        // A numbered file replaces nothing held: one that another program
        // holds is taken, which the placement finds.
        if (!numbered) {
            HANDLE probe = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (probe == INVALID_HANDLE_VALUE) {
                *reason = SystemReason(GetLastError());
                return nullptr;
            }
            // A file of several names is rewritten in place, so that every
            // name sees the new bytes.
            BY_HANDLE_FILE_INFORMATION info;
            inPlace = placement == Placement::kReplace && GetFileInformationByHandle(probe, &info) &&
                      info.nNumberOfLinks > 1;
            CloseHandle(probe);
        }
        kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    }
    HANDLE h = INVALID_HANDLE_VALUE;
    std::wstring temp;
    DWORD error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS; ++attempt) {
        temp = TempNameBeside(target, attempt);
        h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) error = GetLastError();
    }
    if (h == INVALID_HANDLE_VALUE) {
        *reason = SystemReason(error);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    FILE* stream = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (!stream) {
        *reason = std::strerror(errno);
        if (fd >= 0) _close(fd); else CloseHandle(h);
        DeleteFileW(temp.c_str());
        return nullptr;
    }
    auto* w = new SafeWriter;
    w->target = target;
    w->temp = temp;
    w->stream = stream;
    w->keptAttributes = kept;
    w->placement = placement;
    w->inPlace = inPlace;
    return w;
}

bool SafeWrite(SafeWriter* w, const void* bytes, size_t count) {
    if (w->failed) return false;
    if (count && std::fwrite(bytes, 1, count, w->stream) != count) {
        w->failed = true;
        w->savedErrno = errno;
    }
    return !w->failed;
}

FILE* SafeWriterStream(SafeWriter* w) { return w->stream; }

bool CommitSafeWrite(SafeWriter* w, std::string* reason, bool* taken) {
    std::string why;
    bool ok = !w->failed && std::fflush(w->stream) == 0 && !std::ferror(w->stream);
    if (!ok) why = std::strerror(w->failed ? w->savedErrno : (errno ? errno : EIO));
    if (ok) {
        // On the disk before it takes the target's place.
        HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(w->stream)));
        if (!FlushFileBuffers(h)) {
            ok = false;
            why = SystemReason(GetLastError());
        }
    }
    if (std::fclose(w->stream) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && w->keptAttributes) SetFileAttributesW(w->temp.c_str(), w->keptAttributes);
    if (ok && BeforePlacing()) BeforePlacing()(Utf8(w->target));
    if (ok) {
        const DWORD error = Place(w);
        if (error != ERROR_SUCCESS) {
            ok = false;
            why = SystemReason(error);
            if (taken) *taken = NameTaken(error);
        }
    }
    if (!ok) {
        DeleteFileW(w->temp.c_str());
        *reason = why;
    }
    delete w;
    return ok;
}

void AbortSafeWrite(SafeWriter* w, std::string* reason) {
    if (reason && (w->failed || std::ferror(w->stream)))
        *reason = std::strerror(w->failed && w->savedErrno ? w->savedErrno : EIO);
    std::fclose(w->stream);
    DeleteFileW(w->temp.c_str());
    delete w;
}
