// The Win32 back end's menu texts: the key a text marks with '&', by which the
// menu bar's items drawn by the program are still chosen from the keyboard.
#include <gtest/gtest.h>

#include "platform/win32/text.h"

namespace {

TEST(Win32MenuText, MnemonicIsTheCharacterAfterTheFirstLoneAmpersand) {
    const struct {
        const wchar_t* text;
        wchar_t key;
    } cases[] = {
        {L"Project", 0},           // none marked
        {L"&Project", L'P'},       // at the start
        {L"Save &selected", L's'}, // inside
        {L"Fish && &Chips", L'C'}, // "&&" is an ampersand, not a mark
        {L"A&&B", 0},              // only an ampersand
        {L"x8&", 0},               // a mark with nothing after it
        {L"&a&b", L'a'},           // the first mark counts
        {L"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MnemonicOf(c.text), c.key) << c.text;
}

}  // namespace
