// vexelor's command line run as its own process with no display: for random
// views, --render, --cut and --select write byte for byte what the window's
// "Save image..", "Save binary.." and "Save selected" write for the same
// view, set by the same user actions through the viewer's own handlers (the
// window here is the unit tests' back end); --scan lists a fixture's fonts;
// every error gives its message and exit code and leaves no file behind. On
// Windows (under Wine) the program is the console program vexelor-cli.exe,
// for fewer views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/full_viewer.h"
#include "variant/compact_viewer.h"
#include "tests/support/canvas_check.h"
#include "tests/support/font_fixture.h"
#include "tests/support/test_backend.h"
#include "viewer/viewer.h"

#ifdef VEXELOR_CLI_PROGRAM
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
    const Bytes b = ReadAll(path);
    return std::string(b.begin(), b.end());
}

#ifdef _WIN32
constexpr int kViews = 10;  // each run starts a process under Wine

// The argument quoted for cmd.exe (the tests' names hold no quotes).
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The program as the tests start it: named relative to the folder the tests
// start in, before they change folders.
const std::string& Program() {
    static const std::string program = fs::absolute(VEXELOR_CLI_PROGRAM).string();
    return program;
}
const std::string kProgramAtStart = Program();

// The command that runs the program in the folder: cmd.exe hands its exit
// code back whole, and a console program's is waited for.
std::string InFolder(const std::string& folder) { return "cd /d " + Quoted(folder) + " && " + Quoted(Program()); }
int ExitCode(int status) { return status; }
#else
constexpr int kViews = 50;

// The argument quoted for the shell.
std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The command that runs the program in the folder with no display.
std::string InFolder(const std::string& folder) {
    return "cd " + Quoted(folder) + " && env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted(VEXELOR_CLI_PROGRAM);
}
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
#endif

// What a run of the program gave.
struct Outcome {
    int code;
    std::string out, err;
};

// Runs vexelor with the arguments, DISPLAY unset, in the folder.
Outcome RunProgram(const std::vector<std::string>& args, const std::string& folder) {
    std::string command = InFolder(folder);
    for (const std::string& a : args) command += " " + Quoted(a);
    const std::string outFile = folder + "/../run.out", errFile = folder + "/../run.err";
    command += " >" + Quoted(outFile) + " 2>" + Quoted(errFile);
    const int status = std::system(command.c_str());
    Outcome r{ExitCode(status), ReadText(outFile), ReadText(errFile)};
    fs::remove(outFile);
    fs::remove(errFile);
    return r;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Bytes RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes bytes(n);
    for (auto& b : bytes) b = static_cast<uint8_t>(gen());
    return bytes;
}

// A view as a user sets it in the window, and as the command line says it.
struct View {
    int width = 0;  // 0: the width scroll bar untouched
    bool hasDisp = false;
    int64_t disp = 0;
    bool hasOffset = false;
    int offset = 0;
    int zoom = 1;
    bool columns = false, invert = false, align = false, grid = false;
    int gridX = 8, gridY = 8;
    int64_t count = 1;
    int select[4] = {0, 0, 8, 8};
};

std::vector<View> RandomViews(int n, unsigned seed, int64_t size) {
    std::mt19937 gen(seed);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(gen); };
    const int widths[] = {1, 2, 8, 16, 33, 79, 80, 81, 257};
    std::vector<View> views;
    for (int i = 0; i < n; ++i) {
        View v;
        if (pick(0, 3) > 0) v.width = pick(0, 1) ? widths[pick(0, 8)] : static_cast<int>(pick(1, 257));
        if ((v.hasDisp = pick(0, 3) > 0)) v.disp = pick(-100, size + 1000);
        if ((v.hasOffset = pick(0, 2) == 0)) v.offset = static_cast<int>(pick(-300, 300));
        v.zoom = std::vector<int>{1, 2, 8}[pick(0, 2)];
        v.columns = pick(0, 1);
        v.invert = pick(0, 2) == 0;
        v.align = pick(0, 2) == 0;
        if ((v.grid = pick(0, 1))) v.gridX = static_cast<int>(pick(1, 25)), v.gridY = static_cast<int>(pick(1, 25));
        v.count = pick(0, 4) == 0 ? pick(1, size * 2) : pick(1, 5000);
        v.select[0] = static_cast<int>(pick(0, 600));
        v.select[1] = static_cast<int>(pick(0, 450));
        // Mostly no wider than a row of cells, which the window can save.
        const int widest = std::max(1, (v.width ? v.width : 1) * 8 * v.zoom);
        v.select[2] = v.select[0] + static_cast<int>(pick(1, pick(0, 4) ? std::min(widest, 660) : 660 - v.select[0]));
        v.select[3] = v.select[1] + static_cast<int>(pick(1, 500 - v.select[1]));
        views.push_back(v);
    }
    return views;
}

// The view's options on the command line.
std::vector<std::string> ViewOptions(const View& v) {
    std::vector<std::string> a;
    if (v.width) a.insert(a.end(), {"--width", std::to_string(v.width)});
    if (v.hasDisp) a.insert(a.end(), {"--disp", std::to_string(v.disp)});
    if (v.hasOffset) a.insert(a.end(), {"--offset", std::to_string(v.offset)});
    a.insert(a.end(), {"--zoom", std::to_string(v.zoom)});
    if (v.columns) a.push_back("--columns");
    if (v.invert) a.push_back("--invert");
    if (v.align) a.push_back("--align");
    if (v.grid) a.insert(a.end(), {"--grid", std::to_string(v.gridX), std::to_string(v.gridY)});
    return a;
}

std::string Describe(const View& v) {
    std::string s;
    for (const std::string& a : ViewOptions(v)) s += a + " ";
    return s + "count " + std::to_string(v.count) + " select " + std::to_string(v.select[0]) + "," +
           std::to_string(v.select[1]) + "," + std::to_string(v.select[2]) + "," + std::to_string(v.select[3]);
}

class CommandLineRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTempDir();
        dir = root + "/work";
        fs::create_directory(dir);
    }
    void TearDown() override { RemoveTree(root); }

    // Hands every queued message to the viewer, as its loop would.
    void Pump() {
        while (TkMessagePending()) DispatchMessage(TkWait());
    }

    // Sets the view in the window as a user would: the width by its scroll
    // bar, the displacement typed and ">" pressed, the offset typed, the
    // zoom from the menu, the boxes ticked and the grid spacings typed.
    void SetInWindow(const View& v) {
        // One action at a time, each handled before the next, as a user's are.
        const auto act = [&](auto&& action) {
            action();
            Pump();
        };
        if (v.width) act([&] { TkUserScrolled(Ctl(WidthScroll), v.width); });
        if (v.hasDisp) {
            act([&] { TkUserTyped(Ctl(DispField), std::to_string(v.disp)); });
            act([&] { TkUserPressedButton(Ctl(DispGoButton)); });
        }
        if (v.hasOffset) act([&] { TkUserTyped(Ctl(OffsetSpin), std::to_string(v.offset)); });
        act([&] { TkUserMenu(v.zoom == 1 ? MenuZoom1 : v.zoom == 2 ? MenuZoom2 : MenuZoom8); });
        if (v.columns) act([&] { TkUserToggled(Ctl(ColumnsCheck), true); });
        if (v.invert) act([&] { TkUserToggled(Ctl(InvertCheck), true); });
        if (v.align) act([&] { TkUserToggled(Ctl(AlignCheck), true); });
        if (v.grid) {
            act([&] { TkUserTyped(Ctl(GridXSpin), std::to_string(v.gridX)); });
            act([&] { TkUserTyped(Ctl(GridYSpin), std::to_string(v.gridY)); });
            act([&] { TkUserToggled(Ctl(GridCheck), true); });
        }
    }

    // What the window's three saves write for the view, into the named files.
    void SaveInWindow(const View& v, const std::string& file, const std::string& png, const std::string& bin) {
        TestBackend& backend = StartTestViewer(fullViewer, file);
        SetInWindow(v);
        backend.saveAnswers.push_back({png, 0});
        TkUserMenu(MenuSaveImage);
        Pump();
        backend.inputAnswers.push_back(std::to_string(v.count));
        backend.saveAnswers.push_back({bin, 0});
        TkUserMenu(MenuSaveBinary);
        Pump();
        TkUserCanvas(EventLeftDown, v.select[0], v.select[1], ButtonLeft);
        TkUserCanvas(EventMouseMove, v.select[2], v.select[3], ButtonLeft);
        TkUserCanvas(EventLeftUp, v.select[2], v.select[3], 0);
        Pump();
        TkUserMenu(MenuSaveSelected);
        Pump();
        EndViewer();
    }

    std::string root, dir;
};

// Both sides for each view: the window's files beside the data file, the
// command line's in a folder of their own.
TEST_F(CommandLineRunTest, WritesWhatTheWindowWritesForRandomViews) {
    const Bytes data = RandomBytes(300000, 5);
    const std::string file = dir + "/data.bin";
    WriteFile(file, data);
    const std::vector<View> views = RandomViews(kViews, 77, static_cast<int64_t>(data.size()));
    const std::string cli = root + "/cli";
    fs::create_directory(cli);
    for (size_t i = 0; i < views.size(); ++i) {
        const View& v = views[i];
        SCOPED_TRACE("view " + std::to_string(i) + ": " + Describe(v));
        const std::string png = dir + "/window.png", bin = dir + "/window.bin", sel = file + ".000";
        SaveInWindow(v, file, png, bin);

        std::vector<std::string> args = ViewOptions(v);
        args.insert(args.begin(), {"--render", cli + "/view.png"});
        args.push_back(file);
        Outcome r = RunProgram(args, cli);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(ReadAll(png) == ReadAll(cli + "/view.png"))
            << "--render: " << ReadAll(png).size() << " bytes from the window, " << ReadAll(cli + "/view.png").size();

        args = ViewOptions(v);
        args.insert(args.begin(), {"--cut", cli + "/view.bin", "--count", std::to_string(v.count)});
        args.push_back(file);
        r = RunProgram(args, cli);
        const bool windowWrote = fs::exists(bin);
        EXPECT_EQ(r.code, windowWrote ? 0 : 1) << r.err;
        EXPECT_EQ(fs::exists(cli + "/view.bin"), windowWrote);
        EXPECT_TRUE(ReadAll(bin) == ReadAll(cli + "/view.bin")) << "--cut";

        args = ViewOptions(v);
        args.insert(args.begin(), {"--select", std::to_string(v.select[0]), std::to_string(v.select[1]),
                                   std::to_string(v.select[2]), std::to_string(v.select[3]), cli + "/view.sel"});
        args.push_back(file);
        r = RunProgram(args, cli);
        // A drag wider than a row of cells leaves "Save selected" off in the
        // window; the command line refuses it.
        const bool windowSelected = fs::exists(sel);
        EXPECT_EQ(r.code, windowSelected ? 0 : 2) << r.err;
        EXPECT_EQ(fs::exists(cli + "/view.sel"), windowSelected);
        EXPECT_TRUE(ReadAll(sel) == ReadAll(cli + "/view.sel")) << "--select";

        for (const std::string& f : {png, bin, sel}) fs::remove(f);
        for (const auto& e : fs::directory_iterator(cli)) fs::remove(e.path());
        if (HasFailure()) break;  // one view's report is enough to go on
    }
}

// A .jpg name, or --jpeg, writes what vexelor-jpeg's "Save image.." writes
// for the view (set there as a user would; it has no "disp" field).
TEST_F(CommandLineRunTest, JpegIsWhatTheCompactViewerWrites) {
    const Bytes data = RandomBytes(100000, 2);
    const std::string file = dir + "/data.bin";
    WriteFile(file, data);
    std::vector<View> views = RandomViews(kViews / 5, 91, static_cast<int64_t>(data.size()));
    for (size_t i = 0; i < views.size(); ++i) {
        View& v = views[i];
        v.hasDisp = false;
        SCOPED_TRACE("view " + std::to_string(i) + ": " + Describe(v));
        TestBackend& backend = StartTestViewer(compactViewer);
        OpenDataFile(file);
        Pump();
        SetInWindow(v);
        const std::string shot = dir + "/window.jpg";
        backend.saveAnswers.push_back({shot, 0});
        TkUserMenu(MenuSaveImage);
        Pump();
        EndViewer();

        std::vector<std::string> args = ViewOptions(v);
        const bool byName = i % 2 == 0;
        args.insert(args.begin(), {"--render", root + (byName ? "/view.jpg" : "/view.img")});
        if (!byName) args.push_back("--jpeg");
        args.push_back(file);
        const Outcome r = RunProgram(args, dir);
        EXPECT_EQ(r.code, 0) << r.err;
        const Bytes written = ReadAll(root + (byName ? "/view.jpg" : "/view.img"));
        ASSERT_GT(written.size(), 2u);
        EXPECT_EQ(written[0], 0xFF);
        EXPECT_TRUE(ReadAll(shot) == written);
        fs::remove(shot);
        if (HasFailure()) break;
    }
}

// Two fonts among random bytes: one line each, with the font's width, in
// file order, tab-separated or as JSON.
TEST_F(CommandLineRunTest, ScanListsTheFontsOfAFixture) {
    Bytes file = RandomBytes(20000, 3);
    const Bytes thin = MakeFont(1, 400, 4), wide = MakeFont(2, 300, 9);
    const int64_t thinAt = 5000, wideAt = 5000 + static_cast<int64_t>(thin.size()) + 12000;
    file.insert(file.begin() + thinAt, thin.begin(), thin.end());
    file.insert(file.begin() + wideAt, wide.begin(), wide.end());
    WriteFile(dir + "/fonts.bin", file);

    Outcome r = RunProgram({"--scan", "fonts.bin"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no progress bar where standard error is no terminal
    std::istringstream lines(r.out);
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        for (std::string f; std::getline(fields, f, '\t');) row.push_back(std::stod(f));
        ASSERT_EQ(row.size(), 4u) << line;
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 2u) << r.out;
    const int64_t at[] = {thinAt, wideAt};
    const int width[] = {1, 2};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(rows[k][0], at[k] - 128);
        EXPECT_LT(rows[k][0], at[k] + 256);
        EXPECT_EQ(rows[k][2], width[k]);
        EXPECT_GE(rows[k][3], 0.0);
    }

    r = RunProgram({"--scan", "--json", "fonts.bin"}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"start\": ", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
    EXPECT_NE(r.out.find("\"width\": 2,"), std::string::npos) << r.out;
}

// --guess ranks every width on the bytes the view shows, as F4 does: a font
// two bytes wide from where it starts, and a cursor behind its header (its
// width from the header, first, with the score 1); nothing fits zeros.
TEST_F(CommandLineRunTest, GuessRanksTheWidthsOfTheBytesInView) {
    Bytes file = RandomBytes(60000, 8);
    const Bytes font = MakeFont(2, 300, 5);
    std::copy(font.begin(), font.end(), file.begin() + 10000);
    // A header of 40 bytes (32 x 64 pixels of 1 bit), black and white.
    Bytes header(48, 0);
    const uint8_t fields[] = {40, 0, 0, 0, 32, 0, 0, 0, 64, 0, 0, 0, 1, 0, 1, 0};
    std::copy(std::begin(fields), std::end(fields), header.begin());
    std::fill(header.begin() + 44, header.begin() + 47, uint8_t{0xFF});
    std::copy(header.begin(), header.end(), file.begin() + 40000);
    std::fill(file.begin() + 40048 + 128, file.begin() + 40048 + 256, uint8_t{0xFF});
    std::fill(file.begin() + 50000, file.end(), uint8_t{0});
    WriteFile(dir + "/rom.bin", file);
    // The lines as a script reads them (Windows ends them in CR LF).
    const auto guess = [this](const std::vector<std::string>& args) {
        Outcome r = RunProgram(args, dir);
        for (std::string* text : {&r.out, &r.err})
            text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
        return r;
    };

    Outcome r = guess({"--guess", "--disp", "10000", "rom.bin"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("2\t0.", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 32) << "every width once";
    r = guess({"--guess", "--width", "8", "--disp", "40048", "--json", "rom.bin"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"width\": 4, \"score\": 1.000}\n", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("{\"width\": 4,", 1), std::string::npos) << "width 4 once: " << r.out;
    r = guess({"--guess", "--disp", "50000", "rom.bin"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vexelor: no width fits these bytes\n");
}

#ifndef _WIN32
// With standard error on a terminal --scan draws its progress from the scan's
// hand-overs while it runs; the regions listed at the end are still all of
// them (each is handed over once, so the progress must not take them away).
TEST_F(CommandLineRunTest, ScanOnATerminalListsEveryRegionAfterItsProgress) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) for a terminal";
    Bytes file = RandomBytes(size_t{48} << 20, 5);
    std::vector<int64_t> at;
    for (int k = 0; k < 6; ++k) {
        const Bytes font = MakeFont(1 + k % 2, 300, 20 + k);
        at.push_back(int64_t{k} * (8 << 20) + 300000);
        std::copy(font.begin(), font.end(), file.begin() + at.back());
    }
    WriteFile(dir + "/big.bin", file);
    const std::string command = "cd " + Quoted(dir) + " && script -qec " +
                                Quoted("env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted(VEXELOR_CLI_PROGRAM) +
                                       " --scan big.bin >scan.out") +
                                " /dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream lines(ReadText(dir + "/scan.out"));
    std::vector<int64_t> starts;
    for (std::string line; std::getline(lines, line);) starts.push_back(std::stoll(line));
    ASSERT_EQ(starts.size(), at.size()) << ReadText(dir + "/scan.out");
    for (size_t k = 0; k < at.size(); ++k)
        EXPECT_NEAR(static_cast<double>(starts[k]), static_cast<double>(at[k]), 256.0);
}
#endif

struct ErrorCase {
    const char* what;
    std::vector<std::string> args;
    int code;
    std::string message;  // part of standard error
};

// Each error: its message on standard error, its exit code, nothing written
// (the folder holds what it held) and nothing on standard output.
TEST_F(CommandLineRunTest, ErrorsGiveTheirMessageAndCodeAndLeaveNothingBehind) {
    WriteFile(dir + "/data.bin", RandomBytes(1000, 4));
    fs::create_directory(dir + "/folder");
    const ErrorCase cases[] = {
        {"unknown option", {"--render", "o.png", "--frobnicate", "data.bin"}, 2, "unknown option --frobnicate"},
        {"missing value", {"--render", "o.png", "data.bin", "--zoom"}, 2, "option --zoom needs a value"},
        {"bad number", {"--render", "o.png", "--width", "ten", "data.bin"}, 2, "option --width: 'ten' is not a whole number"},
        {"no file", {"--render", "o.png"}, 2, "no file given"},
        {"missing file", {"--render", "o.png", "missing.bin"}, 1, "cannot read missing.bin"},
        {"folder to read", {"--scan", "folder"}, 1, "cannot read folder"},
        {"folder to write", {"--render", "folder", "data.bin"}, 1, "cannot write folder: "},
        {"missing folder", {"--cut", "gone/o.bin", "--count", "5", "data.bin"}, 1, "cannot write gone/o.bin: "},
        {"missing folder for a selection", {"--select", "0", "0", "8", "8", "gone/s", "data.bin"}, 1,
         "cannot write gone/s: "},
        {"missing folder for a jpeg", {"--render", "gone/o.jpg", "data.bin"}, 1, "cannot write gone/o.jpg: "},
        {"nothing to cut", {"--cut", "o.bin", "--width", "8", "--offset", "-8", "--count", "5", "data.bin"}, 1,
         "nothing to save: bytes -8 to -4 lie outside the loaded 1000 bytes"},
    };
    const std::vector<std::string> before = Entries(dir);
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = RunProgram(c.args, dir);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find("vexelor: " + c.message), std::string::npos) << r.err;
        if (c.code == 2) {
            EXPECT_NE(r.err.find("Try 'vexelor --help'"), std::string::npos) << r.err;
        }
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Entries(dir), before);
        EXPECT_TRUE(fs::is_empty(dir + "/folder"));
    }
}

TEST_F(CommandLineRunTest, HelpAndVersionGoToStandardOutput) {
    Outcome r = RunProgram({"--help"}, dir);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("Usage: vexelor", 0), 0u);
    for (const char* option : {"--render", "--jpeg", "--cut", "--count", "--select", "--scan", "--json", "--width",
                               "--disp", "--offset", "--zoom", "--columns", "--invert", "--grid", "--align",
                               "--help", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    r = RunProgram({"--version"}, dir);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("vexelor ", 0), 0u);
}

}  // namespace
#endif
