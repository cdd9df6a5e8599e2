// The files layer's calls, answered from Files().
#include "tests/fuzz/memory_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/files.h"

// A function-local static, so every caller shares one instance made on first use; ResetFiles
// replaces its contents, not the object.
MemoryFiles& Files() {
    static MemoryFiles files;
    return files;
}

namespace {

// The pointer leads into the map and stays valid until that entry goes, as it does when ResetFiles
// replaces the map.
const MemoryEntry* Find(const std::string& path) {
    auto it = Files().entries.find(path);
    return it == Files().entries.end() ? nullptr : &it->second;
}

// An opened entry.
struct Handle {
    const MemoryEntry* entry;
};

// A handle number is an index into this list. It grows with each open and only ResetFiles empties
// it, since CloseFile does nothing, so numbers are not reused within a run.
std::vector<Handle>& OpenHandles() {
    static std::vector<Handle> handles;
    return handles;
}

}  // namespace

void ResetFiles() {
    // Both are emptied together, because a handle left over would point into entries of the old
    // map.
    Files() = MemoryFiles{};
    OpenHandles().clear();
}

struct SafeWriter {
    std::string target;
    Placement placement;
    std::vector<uint8_t> bytes;
};

// Gives -1 when nothing is there and -2 for a folder; a pipe or an unopenable entry reports size
// 0.
int64_t FileSize(const std::string& path) {
    const MemoryEntry* e = Find(path);
    if (!e) return -1;
    if (e->kind == MemoryEntry::kFolder) return -2;
    return e->kind == MemoryEntry::kFile ? e->size : 0;
}

EntryKind TargetKind(const std::string& path) {
    const MemoryEntry* e = Find(path);
    if (!e) return EntryKind::kNothing;
    if (e->kind == MemoryEntry::kFolder) return EntryKind::kFolder;
    return e->kind == MemoryEntry::kNotAFile ? EntryKind::kOther : EntryKind::kFile;
}

// Writes the size only for a file; for other kinds the caller's value is left as it was.
EntryKind EntryKindAt(const std::string& path, int64_t* size) {
    const EntryKind kind = TargetKind(path);  // no links here
    if (kind == EntryKind::kFile && size) *size = Find(path)->size;
    return kind;
}

bool NameEndsWith(const std::string& name, const std::string& ending) {
    return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

bool ChangeDirectory(const std::string&) { return true; }
std::string CurrentDirectory() { return "/"; }
std::string AbsolutePath(const std::string& path) {
    // Because the current directory is always the root, a relative path only gains a slash:
    // "data.bin" becomes "/data.bin", and an empty path stays empty.
    return path.empty() || path[0] == '/' ? path : "/" + path;
}

int OpenForReading(const std::string& path, int64_t* size) {
    const MemoryEntry* e = Find(path);
    // A non-file returns kNotAFile without taking a handle or setting the size.
    if (!e || e->kind == MemoryEntry::kFolder || e->kind == MemoryEntry::kUnopenable) return -1;
    if (e->kind == MemoryEntry::kNotAFile) return kNotAFile;
    *size = e->size;
    OpenHandles().push_back(Handle{e});
    return static_cast<int>(OpenHandles().size() - 1);
}

int64_t ReadAt(int handle, int64_t position, uint8_t* into, int64_t count) {
    // An entry larger than the bytes it carries reads as zeros past them, as
    // a file with a hole does.
    const MemoryEntry& e = *OpenHandles().at(static_cast<size_t>(handle)).entry;
    // Example: an entry of size 10 holding 4 bytes, read for 8 at position 2, gives n 8 and copied
    // 2, so 2 bytes and then 6 zeros, and returns 8.
    if (position < 0 || position >= e.size || count <= 0) return 0;
    const int64_t n = std::min(count, e.size - position);
    const int64_t held = static_cast<int64_t>(e.bytes.size());
    const int64_t copied = std::clamp<int64_t>(held - position, 0, n);
    if (copied > 0) std::memcpy(into, e.bytes.data() + position, static_cast<size_t>(copied));
    std::memset(into + copied, 0, static_cast<size_t>(n - copied));
    return n;
}

int64_t OpenFileSize(int handle) { return OpenHandles().at(static_cast<size_t>(handle)).entry->size; }

int64_t DataAfter(int handle, int64_t position) {
    // The bytes past those an entry carries are its hole, to its end.
    const MemoryEntry& e = *OpenHandles().at(static_cast<size_t>(handle)).entry;
    // With 4 bytes held and size 10, position 6 gives 10, and position 12 gives 12.
    return position < static_cast<int64_t>(e.bytes.size()) ? position : std::max(position, e.size);
}

void CloseFile(int) {}

SafeWriter* BeginSafeWrite(const std::string& target, std::string* reason, Placement placement) {
    const MemoryEntry* e = Find(target);
    // A missing target may be written, while an existing entry of any kind but a file refuses.
    if (e && e->kind != MemoryEntry::kFile) {
        if (reason) *reason = "Not a file";
        return nullptr;
    }
    // The caller holds the writer until CommitSafeWrite or AbortSafeWrite deletes it.
    return new SafeWriter{target, placement, {}};
}

bool SafeWrite(SafeWriter* w, const void* bytes, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    w->bytes.insert(w->bytes.end(), p, p + count);
    return true;
}

FILE* SafeWriterStream(SafeWriter*) { return nullptr; }  // no export the fuzzers run streams

bool CommitSafeWrite(SafeWriter* w, std::string* reason, bool* taken) {
    const MemoryEntry* e = Find(w->target);
    // kNew fails on any existing entry and kNewOrEmpty only on one with a size above 0; other
    // placements overwrite.
    const bool occupied = e && (w->placement == Placement::kNew ||
                                (w->placement == Placement::kNewOrEmpty && e->size > 0));
    if (taken) *taken = occupied;
    if (occupied) {
        if (reason) *reason = "File exists";
        delete w;
        return false;
    }
    // The size is taken from the bytes written so that the entry reads back exactly; commits
    // counts only successes.
    MemoryEntry& out = Files().entries[w->target];
    out.kind = MemoryEntry::kFile;
    out.size = static_cast<int64_t>(w->bytes.size());
    out.bytes = std::move(w->bytes);
    ++Files().commits;
    delete w;
    return true;
}

void AbortSafeWrite(SafeWriter* w, std::string*) { delete w; }

void SetBeforePlacingHook(std::function<void(const std::string&)>) {}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // Drops the program's name when there is one: argc 3 gives the two words after it.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
