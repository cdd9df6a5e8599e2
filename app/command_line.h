// The command line of vexelor: the options that render, cut, select, scan and
// guess the width without a window, read into a plain record, and the run that carries them
// out. Nothing here opens a display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class CommandMode { kWindow, kHelp, kVersion, kRender, kCut, kSelect, kScan, kGuess };

// The exit codes, as scripts read them.
constexpr int kExitOk = 0;
constexpr int kExitFileError = 1;   // a file could not be read or written
constexpr int kExitUsageError = 2;  // the command line itself is wrong

// What the command line asks for. The view's numbers are kept as a user
// would give them to the window; CommandView turns them into the view.
struct CommandLine {
    CommandMode mode = CommandMode::kWindow;
    std::string file;    // the file to read (the window's file: may be empty)
    std::string out;     // the file to write
    bool jpeg = false;   // --jpeg, or an image name ending in .jpg
    bool json = false;   // --scan or --guess, with --json
    bool hasWidth = false;
    int64_t width = 1;   // the width scroll bar's position
    bool hasDisp = false;
    int64_t disp = 0;    // typed into "disp", then ">" pressed
    bool hasOffset = false;
    int64_t offset = 0;  // typed into the offset box
    int32_t zoom = 1;
    bool columns = false, invert = false, align = false, grid = false;
    int64_t gridX = 8, gridY = 8;
    bool hasCount = false;
    int64_t count = 0;   // --cut's number of bytes
    int32_t select[4] = {0, 0, 0, 0};  // --select's drag: x0, y0, x1, y1
    std::string error;   // why the command line is wrong; empty when it is right
};

// Reads the arguments after the program's name. On a usage error the
// record's error says why (and nothing else in it counts).
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// True when the arguments ask for anything but the window: any option. Names
// alone open the window on the first, as the window has always taken its
// command line (the rest are not read).
bool WantsCommandLine(int argc, char** argv);

// Carries out the command line (never kWindow) and returns the exit code;
// messages go to standard error, the scan's lines and --help to standard
// output.
int RunCommandLine(const CommandLine& command);

// The text of --help.
std::string UsageText();
