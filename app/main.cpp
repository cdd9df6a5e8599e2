// vexelor: the full viewer, or with options its command line, which opens
// no display. On Windows the window program is built without the command
// line (VEXELOR_WINDOW_ONLY): a program of the window subsystem gets no
// console, and its callers do not wait for it, so the command line ships as
// the console program vexelor-cli.exe instead.
#include <string>

#include "app/full_viewer.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "viewer/viewer.h"
#ifndef VEXELOR_WINDOW_ONLY
#include "app/command_line.h"
#endif

int main(int argc, char** argv) {
    std::string file = FirstCommandLineArgument(argc, argv);
#ifndef VEXELOR_WINDOW_ONLY
    if (WantsCommandLine(argc, argv)) {
        const CommandLine command = ParseCommandLine(CommandLineArguments(argc, argv));
        if (command.mode != CommandMode::kWindow || !command.error.empty()) return RunCommandLine(command);
        file = command.file;  // "vexelor -- -name": the window, on that file
    }
#endif
    InstallPlatformBackend();
    const int code = RunViewer(fullViewer, file);
    TkEndProcess(code);
}
