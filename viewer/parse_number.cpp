// Reading numbers out of typed text.
#include "viewer/parse_number.h"

#include <cstdint>

int DigitValue(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    return d < base ? d : -1;
}

namespace {

// The digits of a number, read as far as they go.
struct Reading {
    uint64_t value = 0;     // modulo 2^64
    bool negative = false;
    bool overflowed = false;  // the magnitude passed 2^64 - 1 on the way
};

// Blanks and tabs, one sign, "$" or "%", digits; the rest is not read.
Reading Read(const std::string& text) {
    Reading r;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) r.negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == '%') {
        base = 2;
        ++i;
    }
    for (; i < text.size(); ++i) {
        int d = DigitValue(text[i], base);
        if (d < 0) break;
        const uint64_t b = static_cast<uint64_t>(base), digit = static_cast<uint64_t>(d);
        if (r.value > (UINT64_MAX - digit) / b) r.overflowed = true;
        r.value = r.value * b + digit;
    }
    return r;
}

}  // namespace

int64_t ParseNumber(const std::string& text) {
    const Reading r = Read(text);
    return static_cast<int64_t>(r.negative ? 0 - r.value : r.value);  // unsigned, so that it wraps modulo 2^64
}

int64_t ParseNumberHeld(const std::string& text) {
    const Reading r = Read(text);
    if (r.negative)
        return r.overflowed || r.value > uint64_t{1} << 63 ? INT64_MIN : static_cast<int64_t>(0 - r.value);
    return r.overflowed || r.value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(r.value);
}

// The low 32 bits, as callers take the number.
int32_t ParseNumber32(const std::string& text) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ParseNumber(text))));
}
