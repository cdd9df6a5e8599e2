// The text of a message box, laid out so that the box stays within the screen.
#pragma once

#include <functional>
#include <string>

// Width of a piece of text (UTF-8) in the box's font, in pixels.
using TextMeasure = std::function<int(const std::string&)>;

// Breaks the text (UTF-8; "\n" starts a new line) into lines no wider than
// maxWidth: at spaces, and inside a word that is wider than a line (a long
// path) after its last folder separator that fits, else after the last
// character that fits. When that gives more than maxLines lines, the middle of
// the text gives way to "...": as much of its start and of its end is kept as
// fits, so that what the message is about and its reason (at the end, after
// the path) stay in view. Returns the lines joined by "\n"; characters are
// never cut in two.
std::string FitMessageText(const std::string& text, int maxWidth, int maxLines, const TextMeasure& measure);
