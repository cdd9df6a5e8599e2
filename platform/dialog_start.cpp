// Where a file dialog that takes paths of a limited length may open.
#include <string>

#include "platform/files.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A root keeps its separator: "/", "C:\", "\\".
bool IsRoot(const std::string& folder) {
    return folder.size() == 1 || (folder.size() == 3 && folder[1] == ':');
}

}  // namespace

std::string DialogStartFolder(const std::string& folder, size_t longest) {
    std::string at = folder;
    for (;;) {
        while (!at.empty() && IsSeparator(at.back()) && !IsRoot(at)) at.pop_back();
        if (at.size() < longest) return at;
        size_t cut = at.find_last_of("/\\");
        if (cut == std::string::npos) return std::string();
        if (cut == 0 || (cut == 2 && at[1] == ':')) ++cut;  // up to the root, separator kept
        at.resize(cut);
    }
}
