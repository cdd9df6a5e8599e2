// DecodeDroppedPaths against a decoding written straight from the rules: the
// list is cut at its line feeds, one carriage return before each is dropped,
// a "file://" entry loses its host and has its %XX escapes decoded, and an
// entry that is empty or decodes to a line feed or NUL is left out; the
// rest are joined by line feeds in their order.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/drop_text.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

std::string Unescaped(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const bool escape = s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                            std::isxdigit(static_cast<unsigned char>(s[i + 2]));
        if (escape) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[i++];
        }
    }
    return out;
}

std::string PlainPath(const std::string& entry) {
    if (entry.rfind("file://", 0) != 0) return entry;
    const std::string rest = entry.substr(7);
    const size_t slash = rest.find('/');
    return slash == std::string::npos ? "" : Unescaped(rest.substr(slash));
}

std::string PlainDecoded(const std::string& text) {
    std::string out;
    for (const std::string& line : Lines(text)) {
        const std::string path = PlainPath(line);
        if (path.empty() || path.find('\n') != std::string::npos || path.find('\0') != std::string::npos) continue;
        if (!out.empty()) out += '\n';
        out += path;
    }
    return out;
}

void Print(const char* what, const std::string& s) {
    std::fprintf(stderr, "%s (%zu bytes):", what, s.size());
    for (unsigned char c : s) std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const std::string got = DecodeDroppedPaths(text), want = PlainDecoded(text);
    if (got != want) {
        std::fprintf(stderr, "DecodeDroppedPaths differs from the rules\n");
        Print("dropped", text);
        Print("decoded", got);
        Print("the rules give", want);
        std::abort();
    }
    return 0;
}
