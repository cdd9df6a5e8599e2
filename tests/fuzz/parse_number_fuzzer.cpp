// ParseNumber and ParseNumber32 against a reading of typed text written
// straight from the rules: blanks and tabs, one sign, "$" for hex or "%" for
// binary, then as many digits of the base as follow; the value is the
// digits' number modulo 2^64, negated for "-".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "viewer/parse_number.h"

namespace {

// The digits a base allows, in both cases for hex.
const char* DigitsOf(int base) {
    switch (base) {
        case 2: return "01";
        case 16: return "0123456789abcdefABCDEF";
        default: return "0123456789";
    }
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

uint64_t PlainNumber(const std::string& text) {
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos) return 0;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    int base = 10;
    if (at < text.size() && text[at] == '$') base = 16, ++at;
    else if (at < text.size() && text[at] == '%') base = 2, ++at;
    const size_t end = std::min(text.find_first_not_of(DigitsOf(base), at), text.size());
    // Modulo 2^64 digit by digit: 128 bits hold every step before it is cut.
    const unsigned __int128 wrap = static_cast<unsigned __int128>(1) << 64;
    unsigned __int128 value = 0;
    for (size_t i = at; i < end; ++i) value = (value * base + DigitValue(text[i])) % wrap;
    const uint64_t low = static_cast<uint64_t>(value);
    return negative ? ~low + 1 : low;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const uint64_t want = PlainNumber(text);
    const uint64_t got = static_cast<uint64_t>(ParseNumber(text));
    const uint32_t got32 = static_cast<uint32_t>(ParseNumber32(text));
    if (got != want || got32 != static_cast<uint32_t>(want)) {
        std::fprintf(stderr, "ParseNumber(\"%s\") gives %llu (low 32 bits %u), the rules give %llu\n", text.c_str(),
                     static_cast<unsigned long long>(got), got32, static_cast<unsigned long long>(want));
        std::abort();
    }
    return 0;
}
