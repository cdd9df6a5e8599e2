#include "platform/message_text.h"

#include <vector>

namespace {

constexpr const char* kEllipsis = "...";

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Offset of the character after the one starting at i.
size_t NextCharacter(const std::string& s, size_t i) {
    ++i;
    while (i < s.size() && IsContinuationByte(s[i])) ++i;
    return i;
}

// The start offset of every character, and the text's size at the end.
std::vector<size_t> CharacterStarts(const std::string& s) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); i = NextCharacter(s, i)) starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Cuts a word wider than a line into pieces that fit, each ending after a
// folder separator where one fits, else after the last character that fits
// (at least one character, so that every piece moves on).
void BreakLongWord(const std::string& word, int maxWidth, const TextMeasure& measure, std::vector<std::string>& lines,
                   std::string& rest) {
    std::string left = word;
    while (measure(left) > maxWidth) {
        size_t fit = NextCharacter(left, 0), separatorEnd = 0;
        for (size_t next = fit; next < left.size(); next = NextCharacter(left, next)) {
            if (measure(left.substr(0, next)) > maxWidth) break;
            fit = next;
        }
        for (size_t i = 0; i < fit; ++i)
            if (IsSeparator(left[i])) separatorEnd = i + 1;
        // A separator near the start would leave a line all but empty.
        const size_t cut = separatorEnd * 4 > fit ? separatorEnd : fit;
        lines.push_back(left.substr(0, cut));
        left.erase(0, cut);
    }
    rest = left;
}

// Lays one paragraph (no line feeds) out into lines.
void WrapParagraph(const std::string& paragraph, int maxWidth, const TextMeasure& measure,
                   std::vector<std::string>& lines) {
    std::string line;
    size_t at = 0;
    do {
        size_t space = paragraph.find(' ', at);
        if (space == std::string::npos) space = paragraph.size();
        const std::string word = paragraph.substr(at, space - at);
        at = space + 1;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (measure(joined) <= maxWidth) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        BreakLongWord(word, maxWidth, measure, lines, line);
    } while (at <= paragraph.size());
    lines.push_back(line);
}

std::vector<std::string> Wrap(const std::string& text, int maxWidth, const TextMeasure& measure) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        const size_t feed = text.find('\n', at);
        WrapParagraph(text.substr(at, feed == std::string::npos ? std::string::npos : feed - at), maxWidth, measure,
                      lines);
        if (feed == std::string::npos) break;
        at = feed + 1;
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

}  // namespace

std::string FitMessageText(const std::string& text, int maxWidth, int maxLines, const TextMeasure& measure) {
    std::vector<std::string> lines = Wrap(text, maxWidth, measure);
    if (static_cast<int>(lines.size()) <= maxLines) return Joined(lines);

    // Keep the first and the last k characters around the ellipsis, with the
    // largest k that still fits.
    const std::vector<size_t> starts = CharacterStarts(text);
    const size_t count = starts.size() - 1;
    auto shortened = [&](size_t k) {
        return text.substr(0, starts[k]) + kEllipsis + text.substr(starts[count - k]);
    };
    auto fits = [&](size_t k) { return static_cast<int>(Wrap(shortened(k), maxWidth, measure).size()) <= maxLines; };
    if (maxLines < 1) return kEllipsis;
    size_t low = 0, high = count / 2 + 1;  // fits(low) is taken for granted; high is never tried
    while (low + 1 < high) {
        const size_t mid = (low + high) / 2;
        (fits(mid) ? low : high) = mid;
    }
    return Joined(Wrap(shortened(low), maxWidth, measure));
}
