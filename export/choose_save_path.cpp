// The save-dialog flow that every export with a dialog goes through.
#include <string>

#include "export/export.h"
#include "platform/files.h"
#include "platform/toolkit.h"
#include "viewer/viewer_state.h"

namespace {

// The file-name part of a path: what follows its last "\" or "/". Paths may
// come from either convention (a drop, a dialog, a command line).
std::string FileNamePart(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// Asks for the target of an export; false when nothing must be written.
bool ChooseSavePath(const char* dialogTitle, const char* patterns, const char* extension,
                    const char* questionTitle, std::string& target, Placement* placement) {
    // Taken before the dialog: the caller's target may be currentPath itself.
    const std::string proposed = CurrentDirectory() + kPathSeparator + FileNamePart(viewerState.currentPath);
    int chosenPattern = 0;
    target = TkSaveFileDialog(dialogTitle, proposed, patterns, &chosenPattern);
    if (target.empty()) return false;
    // The file written is the one picked: a name that ends with the
    // extension already (an existing file clicked in the list, say) keeps it.
    if (chosenPattern == 0 && !NameEndsWith(target, extension)) target += extension;
    // Only a regular file is ever replaced, so only over one is the user
    // asked, empty files too: asking costs little, replacing unasked costs
    // the user's file. Over a folder, pipe or device the write goes ahead
    // unasked and is refused, with its reason, before anything is written.
    const bool replacing = TargetKind(target) == EntryKind::kFile;
    if (replacing && !TkAskYesNo(questionTitle, "Overwrite this file? " + target)) return false;
    // A file that turns up at the name meanwhile was never agreed to.
    if (placement) *placement = replacing ? Placement::kReplace : Placement::kNew;
    return true;
}
