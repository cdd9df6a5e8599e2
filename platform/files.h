// Files and memory as the viewer needs them; no window system involved.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Separator of folders in paths on this platform.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Size of the file at the path: -1 when nothing is there, -2 for a folder.
int64_t FileSize(const std::string& path);

// What stands at a path.
enum class EntryKind {
    kNothing,  // no entry by that name
    kFile,     // a regular file: a file of bytes
    kFolder,
    kLink,     // a symbolic link (on Windows any reparse point), where links are not followed
    kOther,    // a pipe, socket or device; or a chain of links that cannot be followed
};

// What a save to the path meets: symbolic links are followed as
// BeginSafeWrite follows them, so a link that leads nowhere gives kNothing
// (the new file would be made where it points), and a chain that it would
// not follow (in a circle, or planted in a shared folder) kOther.
EntryKind TargetKind(const std::string& path);
// What the path's own last part holds, a symbolic link there taken as it is,
// never followed; for a regular file its size goes to size (if given).
EntryKind EntryKindAt(const std::string& path, int64_t* size = nullptr);

// Whether a new numbered file may take the name: nothing is there, or an
// empty regular file. Anything else is something and the number is taken: a
// file with bytes, a folder, a pipe or device, and a symbolic link of any
// kind, which is never followed (the file would appear where it points,
// outside the folder, perhaps where another user planted it to lead the save).
inline bool IsFreeName(const std::string& name) {
    int64_t size = -1;
    switch (EntryKindAt(name, &size)) {
        case EntryKind::kNothing: return true;
        case EntryKind::kFile: return size == 0;
        default: return false;
    }
}

// Whether the file name ends with the ending as the system compares names:
// letter case disregarded on Windows, exactly elsewhere.
bool NameEndsWith(const std::string& name, const std::string& ending);

// Makes the folder the current directory; false when it cannot be entered.
bool ChangeDirectory(const std::string& folder);
std::string CurrentDirectory();
// The path as seen from the current directory, made absolute so that it still
// names the same file after the current directory changes. An absolute path
// and the empty text come back unchanged (also when the current directory
// cannot be told).
std::string AbsolutePath(const std::string& path);

// What OpenForReading gives for an entry that is there but is no file of
// bytes: a pipe, a socket, a device. Such an entry is never waited on and
// never read; the handle is not open.
constexpr int kNotAFile = -2;
// Opens an existing file for reading without ever waiting: a handle >= 0,
// with the size the opened file itself reports (the file at the path may be
// exchanged meanwhile); kNotAFile for a pipe, socket or character device;
// -1 when it cannot be opened (a folder, no permission, gone, or on Windows
// held open for writing by another program). A block device (a disk, where
// the system lets the user read it) opens as a file of its size.
//
// Once open, the handle lets other programs read, write, shorten, extend,
// rename and delete the file: a viewer must not stand in their way, and
// reads by position tell what the file holds at that moment.
int OpenForReading(const std::string& path, int64_t* size);
// Reads up to count bytes from the position on, in as many requests as the
// system needs, leaving the handle's own
// position alone (so that other threads may read the same handle); returns
// the number read: short where the file ends now, 0 past its end or on an
// error.
int64_t ReadAt(int handle, int64_t position, uint8_t* into, int64_t count);
// The size the open file has now; -1 when it cannot be told.
int64_t OpenFileSize(int handle);
// The first position at or after `position` where the open file may hold
// bytes other than the zeros of a hole (a sparse file's unwritten stretch,
// which the system reads as zeros without storing them): the file's end where
// only a hole follows, `position` itself where the system cannot tell.
int64_t DataAfter(int handle, int64_t position);
void CloseFile(int handle);

// Writes a new file in place of the target without ever losing the old one:
// the bytes go to a temporary file in the folder of the file replaced, which
// takes its place only once it is complete and on the disk.
//
// The file replaced is the one the path leads to: a symbolic link (or a chain
// of them, relative ones read from the link's own folder) is followed to its
// final target, which is replaced in its own folder while the links stay as
// they are. A link that leads nowhere counts as no file: the new file is
// created where it points. Links are followed as the system itself follows
// them: not one that lies in a shared folder (sticky and writable by all)
// and belongs neither to the user nor to the folder's owner, since another
// user may have planted it there. (A numbered file, Placement::kNewOrEmpty,
// follows no link at all.) The new file keeps the old one's
// permissions, and its owner and group where the process may set them; a new
// file gets the permissions a plain create would give it.
//
// Only a regular file is ever replaced: a folder, device, pipe or socket at
// the target is refused, and nothing is touched.
//
// Where a rename would surprise, the old file is rewritten in place instead,
// once the new bytes are complete and on the disk in a temporary file: a file
// with more than one name (hard links: all names see the new bytes), and a
// file in a folder where no temporary file can be made (a writable file in a
// folder the user may not write). Room for the new bytes is claimed before
// the old ones are touched, so a full disk still leaves the old file whole.
//
// Reasons are the system's own texts ("Permission denied", "No space left
// on device"), fit to follow a path and a colon in a message.
struct SafeWriter;

// How the new file takes the target's name.
enum class Placement {
    // Whatever file is there is replaced: the user has agreed to it, or
    // nothing was there.
    kReplace,
    // Only where nothing is there: a file that has appeared since the name
    // was chosen is kept, and the commit reports the name as taken.
    kNew,
    // As kNew, except that an empty regular file counts as nothing and is
    // replaced. For numbered names: a symbolic link at the name is never
    // followed, and like a folder, pipe or device it counts as taken.
    kNewOrEmpty,
};

// Begins a replacement of the target; nullptr with the reason when the target
// cannot be written (a read-only file, a folder, a device, a folder that is
// missing, links that go round in a circle).
SafeWriter* BeginSafeWrite(const std::string& target, std::string* reason,
                           Placement placement = Placement::kReplace);
bool SafeWrite(SafeWriter* w, const void* bytes, size_t count);
// The stream for encoders that write through stdio; its failed writes are
// reported by CommitSafeWrite and AbortSafeWrite like those of SafeWrite.
FILE* SafeWriterStream(SafeWriter* w);
// Completes the replacement (the new file flushed to the disk before it takes
// the old one's place, and the folder after); false with the reason, and the
// old file kept. When the placement found the name taken by another file,
// taken (if given) is set and that file is left as it is.
bool CommitSafeWrite(SafeWriter* w, std::string* reason, bool* taken = nullptr);
// Abandons the replacement; the old file stays as it was. When a write had
// failed, reason (if given) receives why; otherwise it is left alone.
void AbortSafeWrite(SafeWriter* w, std::string* reason = nullptr);

// For tests: called with the target's path once the new file is complete,
// just before it is put in place (so that a test can put another file there
// at that very moment). Empty by default.
void SetBeforePlacingHook(std::function<void(const std::string& target)> hook);

// The folder a file dialog that takes paths shorter than longest characters
// opens in for the given one: the folder itself when it is short enough,
// else the nearest folder above it that is, else none (""). Without a
// closing separator, except for a root ("/", "C:\\").
std::string DialogStartFolder(const std::string& folder, size_t longest);

// Every argument after the program's name, as UTF-8. On Windows they come
// from the wide command line, so that any name works.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// The first of them ("" when none).
inline std::string FirstCommandLineArgument(int argc, char** argv) {
    const std::vector<std::string> all = CommandLineArguments(argc, argv);
    return all.empty() ? std::string() : all[0];
}
// Whether the standard stream (0, 1 or 2) is a terminal.
bool IsTerminal(int stream);
