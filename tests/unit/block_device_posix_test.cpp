// A disk given on purpose shows its bytes like a file: a loop device over a
// scratch image stands for it where the system lets the test make one (as
// root, with loop devices); elsewhere the test is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/full_viewer.h"
#include "platform/files.h"
#include "tests/support/canvas_check.h"
#include "tests/support/test_backend.h"
#include "viewer/viewer.h"

namespace {

// The output of a command, its line end dropped; empty when it failed.
std::string Output(const std::string& command) {
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return "";
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, p) != nullptr;
    const int status = pclose(p);
    std::string out = got ? line : "";
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return status == 0 ? out : "";
}

TEST(BlockDevice, ADiskOpensWithItsSizeAndBytes) {
    const std::string dir = MakeTempDir();
    std::vector<uint8_t> bytes(1 << 20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    WriteFile(dir + "/disk.img", bytes);
    const std::string device = Output("losetup -f --show " + dir + "/disk.img");
    if (device.empty()) {
        RemoveTree(dir);
        GTEST_SKIP() << "no loop device can be made here";
    }
    EXPECT_EQ(FileSize(device), int64_t{1} << 20);
    StartTestViewer(fullViewer, device);  // as named on the command line
    EXPECT_TRUE(CurrentTestBackend().messageBoxes.empty());
    EXPECT_EQ(viewerState.fileSize, int64_t{1} << 20);
    EXPECT_EQ(TkScrollMaximum(Ctl(RowScroll)), int64_t{1} << 20);
    EXPECT_EQ(LoadedBytes(), bytes);
    EndViewer();
    Output("losetup -d " + device);
    RemoveTree(dir);
}

}  // namespace
