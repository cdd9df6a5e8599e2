// Reading vexelor's command line: every option with its values, the numbers
// it takes and refuses, what each mode needs, and "--".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

using Args = std::vector<std::string>;

// One accepted command line and the check for its result; check is a plain function pointer, so
// the lambdas in the table must capture nothing.
struct Accepted {
    Args args;
    void (*check)(const CommandLine& c);
};

// Each case must parse with an empty error, and then its check runs its own expectations on the
// parsed fields, so a case only names the fields it cares about.
TEST(CommandLine, ReadsEveryOption) {
    const Accepted cases[] = {
        {{}, [](const CommandLine& c) { EXPECT_EQ(c.mode, CommandMode::kWindow); }},
        {{"rom.bin"},
         [](const CommandLine& c) {
             // With no options, a lone name keeps the window mode and becomes the file.
             EXPECT_EQ(c.mode, CommandMode::kWindow);
             EXPECT_EQ(c.file, "rom.bin");
         }},
        {{"--", "-rom.bin"},
         [](const CommandLine& c) {
             // "--" ends the options, so a name starting with '-' is taken as the file; the mode
             // stays the window.
             EXPECT_EQ(c.mode, CommandMode::kWindow);
             EXPECT_EQ(c.file, "-rom.bin");
         }},
        {{"--help", "--bogus"}, [](const CommandLine& c) { EXPECT_EQ(c.mode, CommandMode::kHelp); }},
        {{"-h"}, [](const CommandLine& c) { EXPECT_EQ(c.mode, CommandMode::kHelp); }},
        {{"--version"}, [](const CommandLine& c) { EXPECT_EQ(c.mode, CommandMode::kVersion); }},
        {{"--render", "out.png", "rom.bin"},
         [](const CommandLine& c) {
             // A name ending in .png and no view options leave every view field at its default.
             EXPECT_EQ(c.mode, CommandMode::kRender);
             EXPECT_EQ(c.out, "out.png");
             EXPECT_EQ(c.file, "rom.bin");
             EXPECT_FALSE(c.jpeg);
             EXPECT_FALSE(c.hasWidth || c.hasDisp || c.hasOffset || c.grid || c.columns || c.invert || c.align);
             // Defaults are width 1, zoom 1 and an 8 by 8 grid, the same as View's in the process
             // tests, while hasWidth and the other flags stay false.
             EXPECT_EQ(c.width, 1);
             EXPECT_EQ(c.zoom, 1);
             EXPECT_EQ(c.gridX, 8);
             EXPECT_EQ(c.gridY, 8);
         }},
        {{"rom.bin", "--width", "16", "--disp", "0x1C4F0", "--offset", "-3", "--zoom", "8", "--columns", "--invert",
          "--grid", "4", "25", "--align", "--render", "out.png"},
         [](const CommandLine& c) {
             // Options may come in any order, even after the file and before the mode option.
             EXPECT_EQ(c.mode, CommandMode::kRender);
             EXPECT_TRUE(c.hasWidth && c.hasDisp && c.hasOffset && c.grid && c.columns && c.invert && c.align);
             EXPECT_EQ(c.width, 16);
             // A 0x prefix reads as hexadecimal: 0x1C4F0 is 115952.
             EXPECT_EQ(c.disp, 0x1C4F0);
             EXPECT_EQ(c.offset, -3);
             EXPECT_EQ(c.zoom, 8);
             EXPECT_EQ(c.gridX, 4);
             EXPECT_EQ(c.gridY, 25);
         }},
        {{"--render", "OUT.JPG", "rom.bin"}, [](const CommandLine& c) { EXPECT_TRUE(c.jpeg); }},
        {{"--render", "out.png", "--jpeg", "rom.bin"}, [](const CommandLine& c) { EXPECT_TRUE(c.jpeg); }},
        {{"--disp", "$ff", "--width", "%101", "--render", "o", "f"},
         [](const CommandLine& c) {
             // A '$' prefix is also hexadecimal and '%' is binary: "$ff" gives 255 and "%101"
             // gives 5.
             EXPECT_EQ(c.disp, 255);
             EXPECT_EQ(c.width, 5);
         }},
        {{"--disp", "9223372036854775807", "--render", "o", "f"},
         [](const CommandLine& c) { EXPECT_EQ(c.disp, INT64_MAX); }},
        {{"--disp", "-9223372036854775808", "--render", "o", "f"},
         [](const CommandLine& c) { EXPECT_EQ(c.disp, INT64_MIN); }},
        {{"--cut", "out.bin", "--disp", "100", "--count", "64", "--invert", "rom.bin"},
         [](const CommandLine& c) {
             // --cut takes its output name, and --count gives the number of bytes to save.
             EXPECT_EQ(c.mode, CommandMode::kCut);
             EXPECT_EQ(c.out, "out.bin");
             EXPECT_EQ(c.count, 64);
             EXPECT_TRUE(c.invert);
         }},
        {{"--select", "-5", "0", "640", "480", "sel.bin", "--zoom", "2", "--width", "41", "rom.bin"},
         [](const CommandLine& c) {
             // The selection is checked against the width of a row of cells: X1 - X0 = 640 - (-5)
             // = 645, within 8 x 41 x 2 = 656, so it is accepted even with a negative X0.
             EXPECT_EQ(c.mode, CommandMode::kSelect);
             EXPECT_EQ(c.select[0], -5);
             EXPECT_EQ(c.select[1], 0);
             EXPECT_EQ(c.select[2], 640);
             EXPECT_EQ(c.select[3], 480);
             EXPECT_EQ(c.out, "sel.bin");
             EXPECT_EQ(c.zoom, 2);
         }},
        {{"--scan", "--json", "rom.bin"},
         [](const CommandLine& c) {
             EXPECT_EQ(c.mode, CommandMode::kScan);
             EXPECT_TRUE(c.json);
         }},
        {{"--guess", "--width", "3", "--disp", "0x100", "--columns", "--json", "rom.bin"},
         [](const CommandLine& c) {
             // --guess takes view options and --json together; 0x100 reads as 256.
             EXPECT_EQ(c.mode, CommandMode::kGuess);
             EXPECT_TRUE(c.json);
             EXPECT_EQ(c.width, 3);
             EXPECT_EQ(c.disp, 256);
             EXPECT_TRUE(c.columns);
         }},
        {{"--scan", "--", "--rom.bin"}, [](const CommandLine& c) { EXPECT_EQ(c.file, "--rom.bin"); }},
        {{"--scan", "-"}, [](const CommandLine& c) { EXPECT_EQ(c.file, "-"); }},
    };
    // The arguments are joined into one line for the trace, so a failing case names its own
    // command line.
    for (const Accepted& a : cases) {
        std::string line;
        for (const std::string& s : a.args) line += s + " ";
        SCOPED_TRACE(line);
        const CommandLine c = ParseCommandLine(a.args);
        EXPECT_EQ(c.error, "");
        a.check(c);
    }
}

// A refused command line and the exact error it must give; an empty error marks a case that must
// be accepted.
struct Refused {
    Args args;
    std::string error;
};

// The selection cases sit on the boundary: width 2 at zoom 1 allows 8 x 2 = 16 pixels, so 0 to 16
// passes and 0 to 17 fails, and at zoom 2, 34 exceeds 32.
TEST(CommandLine, RefusesWhatItCannotCarryOut) {
    // Zoom 4 is within 1 to 8 but not one of 1, 2 or 8, so it gets its own message, while 16 gets
    // the range message; a disp one past INT64_MAX is reported as not a whole number rather than
    // as out of range.
    const Refused cases[] = {
        {{"--bogus", "f"}, "unknown option --bogus"},
        {{"-x", "f"}, "unknown option -x"},
        {{"--render"}, "option --render needs a value"},
        {{"--cut"}, "option --cut needs a value"},
        {{"--render", "o", "f", "--width"}, "option --width needs a value"},
        {{"--render", "o", "f", "--grid", "4"}, "option --grid needs a value"},
        {{"--select", "1", "2", "3", "4"}, "option --select needs a value"},
        {{"--select", "1", "2", "x", "4", "o", "f"}, "option --select: 'x' is not a whole number"},
        {{"--render", "o", "--width", "12a", "f"}, "option --width: '12a' is not a whole number"},
        {{"--render", "o", "--width", "", "f"}, "option --width: '' is not a whole number"},
        {{"--render", "o", "--width", "0x", "f"}, "option --width: '0x' is not a whole number"},
        {{"--render", "o", "--width", "0", "f"}, "option --width: 0 is outside 1 to 257"},
        {{"--render", "o", "--width", "258", "f"}, "option --width: 258 is outside 1 to 257"},
        {{"--render", "o", "--zoom", "4", "f"}, "option --zoom takes 1, 2 or 8"},
        {{"--render", "o", "--zoom", "16", "f"}, "option --zoom: 16 is outside 1 to 8"},
        {{"--render", "o", "--grid", "0", "8", "f"}, "option --grid: 0 is outside 1 to 25"},
        {{"--render", "o", "--grid", "8", "26", "f"}, "option --grid: 26 is outside 1 to 25"},
        {{"--render", "o", "--offset", "2147483648", "f"}, "option --offset: 2147483648 is outside -2147483648 to 2147483647"},
        {{"--render", "o", "--disp", "9223372036854775808", "f"},
         "option --disp: '9223372036854775808' is not a whole number"},
        {{"--cut", "o", "--count", "0", "f"}, "option --count: 0 is outside 1 to 9223372036854775807"},
        {{"--render", "o"}, "no file given"},
        {{"--render", "o", "a", "b"}, "one file at a time: 'b' is one too many"},
        {{"--render", "o", "--scan", "f"}, "option --scan cannot be combined with another of --render, --cut, --select, --scan, --guess"},
        {{"--width", "8", "f"}, "view options need --render, --cut, --select or --guess"},
        {{"--scan", "--width", "8", "f"}, "--scan takes only --json"},
        {{"--render", "o", "--json", "f"}, "--json goes with --scan or --guess"},
        {{"--guess", "--count", "4", "f"}, "--guess takes view options and --json"},
        {{"--cut", "o", "f"}, "--cut needs --count"},
        {{"--cut", "o", "--count", "5", "--jpeg", "f"}, "--jpeg goes with --render"},
        {{"--render", "o", "--count", "5", "f"}, "--count goes with --cut"},
        {{"--select", "0", "0", "8", "8", "o", "--jpeg", "f"}, "--jpeg goes with --render"},
        {{"--select", "0", "0", "16", "8", "o", "--width", "2", "f"}, ""},
        {{"--select", "8", "0", "8", "8", "o", "f"}, "--select: the selection must run right and down from X0 Y0 to X1 Y1"},
        {{"--select", "0", "9", "8", "8", "o", "f"}, "--select: the selection must run right and down from X0 Y0 to X1 Y1"},
        {{"--select", "0", "0", "17", "8", "o", "--width", "2", "f"},
         "--select: the selection is wider than a row of cells (8 x width at the zoom)"},
        {{"--select", "0", "0", "34", "8", "o", "--width", "2", "--zoom", "2", "f"},
         "--select: the selection is wider than a row of cells (8 x width at the zoom)"},
    };
    // The error text is compared whole, so any change of wording in ParseCommandLine must also be
    // made here.
    for (const Refused& r : cases) {
        std::string line;
        for (const std::string& s : r.args) line += s + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(ParseCommandLine(r.args).error, r.error);
    }
}

// Only options leave the window for the command line; names alone open the
// window on the first, as it always has.
TEST(CommandLine, TheWindowTakesAFileAlone) {
    // Each argv starts with the program name, as main receives it, and command says whether the
    // line leaves the window for the command line.
    const struct {
        std::vector<const char*> argv;
        bool command;
    } cases[] = {
        {{"vexelor"}, false},
        {{"vexelor", "rom.bin"}, false},
        {{"vexelor", "-"}, false},
        {{"vexelor", "--help"}, true},
        {{"vexelor", "--", "-rom.bin"}, true},
        {{"vexelor", "a", "b"}, false},
        {{"vexelor", "rom.bin", "--render", "o.png"}, true},
    };
    // Any option, even "--" alone before a name, selects the command line, while two plain names
    // still open the window.
    for (const auto& c : cases) {
        std::vector<char*> argv;
        // The const_cast only matches the char* array that WantsCommandLine takes, like main's
        // argv.
        for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
        // The last argument labels a failing case.
        EXPECT_EQ(WantsCommandLine(static_cast<int>(argv.size()), argv.data()), c.command) << c.argv.back();
    }
}

}  // namespace
