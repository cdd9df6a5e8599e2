// One side of the numbered-files race: number_race FOLDER TAG COUNT writes
// COUNT files into the folder, each at the first free number (as "Save
// selected" numbers them: nothing there, or an empty file), each holding
// "TAG i". Two copies run at once, under two Wine servers, in one folder;
// number_race.sh then checks that every file of both is there.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace {

std::string NumberedName(const std::string& folder, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "\\race.%05d", n);
    return folder + name;
}

// Writes the text into the first free numbered file from n on; false with
// the reason when a write fails for anything but a name taken meanwhile.
bool WriteNumbered(const std::string& folder, const std::string& text, int* n, std::string* reason) {
    for (;; ++*n) {
        if (!IsFreeName(NumberedName(folder, *n))) continue;
        SafeWriter* w = BeginSafeWrite(NumberedName(folder, *n), reason, Placement::kNewOrEmpty);
        if (!w) return false;
        bool taken = false;
        if (!SafeWrite(w, text.data(), text.size())) {
            AbortSafeWrite(w, reason);
            return false;
        }
        if (CommitSafeWrite(w, reason, &taken)) return true;
        if (!taken) return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: number_race FOLDER TAG COUNT\n");
        return 2;
    }
    const std::string folder = argv[1], tag = argv[2];
    const int count = std::atoi(argv[3]);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        std::string reason;
        if (!WriteNumbered(folder, tag + " " + std::to_string(i) + "\n", &n, &reason)) {
            std::fprintf(stderr, "%s: file %d: %s\n", tag.c_str(), i, reason.c_str());
            return 1;
        }
    }
    return 0;
}
