// Making a path absolute against the current directory.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/support/canvas_check.h"

namespace {

// SetUp records the starting directory and TearDown changes back to it, so a test that stops at a
// failed ASSERT after changing directory does not leave later tests running elsewhere.
class AbsolutePathTest : public ::testing::Test {
protected:
    void SetUp() override { home = CurrentDirectory(); }
    void TearDown() override { ChangeDirectory(home); }
    std::string home;
};

#ifdef _WIN32
// Windows: the system makes the path whole, in its own spelling (backslashes,
// "." and ".." resolved); forward slashes are separators too.
TEST_F(AbsolutePathTest, RelativeFormsAreJoinedToTheCurrentDirectory) {
    const std::string dir = MakeTempDir();
    ASSERT_TRUE(ChangeDirectory(dir));
    // The expected paths are built from the directory as CurrentDirectory reports it, not from
    // dir, so they share the spelling that AbsolutePath joins to.
    const std::string cwd = CurrentDirectory();
    // Cutting at the last backslash gives the parent: a cwd of "C:\T\x" gives "C:\T", the expected
    // result of "..\a\b.bin".
    const std::string parent = cwd.substr(0, cwd.rfind('\\'));
    struct Case {
        const char* given;
        std::string expected;
    } cases[] = {
        {"b.bin", cwd + "\\b.bin"},
        {"a\\b.bin", cwd + "\\a\\b.bin"},
        {"a/b.bin", cwd + "\\a\\b.bin"},
        {".\\b.bin", cwd + "\\b.bin"},
        {"..\\a\\b.bin", parent + "\\a\\b.bin"},
        {"a b\\c d.bin", cwd + "\\a b\\c d.bin"},
        {"Z:\\abs\\b.bin", "Z:\\abs\\b.bin"},
        {"", ""},
    };
    // Streaming c.given names the failing input, since every case shares this one check.
    for (const Case& c : cases) EXPECT_EQ(AbsolutePath(c.given), c.expected) << c.given;
    // Home is restored first, so the tree is not the current directory while it is removed.
    ChangeDirectory(home);
    RemoveTree(dir);
}

TEST_F(AbsolutePathTest, AtTheRootNoSeparatorIsDoubled) {
    ASSERT_TRUE(ChangeDirectory("C:\\"));
    // The root already ends in a separator, so "C:\" joined with "b.bin" must give "C:\b.bin".
    EXPECT_EQ(AbsolutePath("b.bin"), "C:\\b.bin");
    EXPECT_EQ(AbsolutePath("a\\b.bin"), "C:\\a\\b.bin");
}
#else
TEST_F(AbsolutePathTest, RelativeFormsAreJoinedToTheCurrentDirectory) {
    const std::string dir = MakeTempDir();
    ASSERT_TRUE(ChangeDirectory(dir));
    const std::string cwd = CurrentDirectory();
    // Here "." and ".." stay as given: the expected result is a plain join with one slash, and an
    // empty input stays empty.
    struct Case {
        const char* given;
        std::string expected;
    } cases[] = {
        {"b.bin", cwd + "/b.bin"},
        {"a/b.bin", cwd + "/a/b.bin"},
        {"./b.bin", cwd + "/./b.bin"},
        {"../a/b.bin", cwd + "/../a/b.bin"},
        {"a b/c d.bin", cwd + "/a b/c d.bin"},
        {"/abs/b.bin", "/abs/b.bin"},
        {"/", "/"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AbsolutePath(c.given), c.expected) << c.given;
    ChangeDirectory(home);
    RemoveTree(dir);
}

TEST_F(AbsolutePathTest, AtTheRootNoSeparatorIsDoubled) {
    ASSERT_TRUE(ChangeDirectory("/"));
    EXPECT_EQ(AbsolutePath("b.bin"), "/b.bin");
    EXPECT_EQ(AbsolutePath("a/b.bin"), "/a/b.bin");
}
#endif

}  // namespace
