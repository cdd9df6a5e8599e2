/*
 * Turns a display's dots per inch, or a text, into a whole display scale from 1 to kLargestScale,
 * and lowers a scale until a window fits an area.
 */
#include "platform/display_scale.h"

#include <cmath>
#include <cstdlib>

int ScaleForDpi(double dpi) {
    if (!(dpi > 0)) return 1;  // also not a number
    // Halves round up: 144 dpi gives floor(1.5 + 0.5) = 2.
    const double k = std::floor(dpi / 96.0 + 0.5);
    if (k < 1) return 1;
    return k > kLargestScale ? kLargestScale : static_cast<int>(k);
}

int ParseScale(const char* text) {
    // The first character must be a digit, because strtol would otherwise accept leading spaces or
    // a sign.
    if (!text || *text < '0' || *text > '9') return 0;
    char* end = nullptr;
    const long k = std::strtol(text, &end, 10);
    if (*end != '\0' || k < 1 || k > kLargestScale) return 0;
    return static_cast<int>(k);
}

int ScaleThatFits(int scale, int innerWidth, int innerHeight, int areaWidth, int areaHeight) {
    int k = scale < 1 ? 1 : scale;
    while (k > 1 && (innerWidth * k > areaWidth || innerHeight * k > areaHeight)) --k;
    return k;
}
