// Message texts laid out to stay within a bounded box.
#include <gtest/gtest.h>

#include <string>

#include "platform/message_text.h"

namespace {

// One pixel per character, as a fixed-width font at 1 px would measure.
int CharacterCount(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        const size_t feed = s.find('\n', at);
        lines.push_back(s.substr(at, feed == std::string::npos ? std::string::npos : feed - at));
        if (feed == std::string::npos) return lines;
        at = feed + 1;
    }
}

// The text without spaces and line feeds, to compare across line breaks.
std::string WithoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n') out += c;
    return out;
}

TEST(MessageText, WrapsAtSpacesAndAfterFolderSeparators) {
    struct Case {
        const char* in;
        int width;
        const char* out;
    } cases[] = {
        {"Couldn't open the file!", 40, "Couldn't open the file!"},
        {"aaa bbb ccc", 7, "aaa bbb\nccc"},
        {"aaa bbb ccc", 6, "aaa\nbbb\nccc"},
        {"first\nsecond line", 6, "first\nsecond\nline"},
        // A long path goes on a line of its own, cut after its separators.
        {"Cannot save /home/user/data/file.bin: Is a directory", 12,
         "Cannot save\n/home/user/\ndata/\nfile.bin: Is\na directory"},
        // No separator where it would help: cut after the last character that fits.
        {"abcdefghijklmnopqrstuvwxyz", 10, "abcdefghij\nklmnopqrst\nuvwxyz"},
        {"/abcdefghijklmnopqrstuvwxyz", 10, "/abcdefghi\njklmnopqrs\ntuvwxyz"},
        {"C:\\Users\\me\\x.bin", 12, "C:\\Users\\me\\\nx.bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitMessageText(c.in, c.width, 20, CharacterCount), c.out) << c.in << " at " << c.width;
}

TEST(MessageText, NeverCutsACharacterInTwo) {
    std::string path = "/";
    for (int i = 0; i < 40; ++i) path += "\xE6\x96\x87\xC3\xA9";  // three-byte and two-byte characters
    for (int width : {1, 3, 7, 10}) {
        const std::string out = FitMessageText("Cannot save " + path + ": No space left on device", width, 200,
                                               CharacterCount);
        for (const std::string& line : Lines(out)) {
            EXPECT_LE(CharacterCount(line), width) << line;
            ASSERT_FALSE(line.empty() || (static_cast<unsigned char>(line[0]) & 0xC0) == 0x80) << "at " << width;
        }
    }
}

// A path far longer than the box can show: its middle gives way, while the
// start of the message and the reason at its end stay whole.
TEST(MessageText, TooManyLinesShortenTheMiddle) {
    const std::string start = "Cannot save /home/user/";
    const std::string end = "/name.bin: Permission denied";
    const std::string text = start + std::string(4000, 'x') + end;
    for (int maxLines : {2, 3, 5, 12}) {
        const std::string out = FitMessageText(text, 40, maxLines, CharacterCount);
        const std::vector<std::string> lines = Lines(out);
        EXPECT_EQ(static_cast<int>(lines.size()), maxLines) << out;  // the room is used, not more
        for (const std::string& line : lines) EXPECT_LE(CharacterCount(line), 40) << line;
        const std::string flat = WithoutBlanks(out);
        EXPECT_NE(flat.find("..."), std::string::npos) << out;
        if (maxLines >= 3) {
            EXPECT_EQ(flat.rfind(WithoutBlanks(start), 0), 0u) << out;
            EXPECT_EQ(flat.substr(flat.size() - WithoutBlanks(end).size()), WithoutBlanks(end)) << out;
        }
    }
}

// Laid out without shortening, the text loses nothing: only line breaks
// come in, in place of spaces or between characters.
TEST(MessageText, WrappingKeepsEveryCharacter) {
    const std::string text = "Cannot save /srv/a b/c/" + std::string(300, 'q') + "/d.bin: Read-only file system";
    const std::string out = FitMessageText(text, 33, 100, CharacterCount);
    EXPECT_EQ(WithoutBlanks(out), WithoutBlanks(text));
    EXPECT_EQ(out.find("..."), std::string::npos);
}

}  // namespace
