// The display scale k: how many screen pixels make one of the program's, a
// whole number so that every canvas pixel is a crisp k x k block. The program
// states every size at k = 1; a back end lays everything out at k times it.
#pragma once

// The scale for a display of the dots per inch (96 is 1): the nearest whole
// number, halves up, so 120 dpi (125 %) gives 1, 144 (150 %) and 168 (175 %)
// give 2, 192 (200 %) gives 2 and 288 (300 %) gives 3; never below 1.
int ScaleForDpi(double dpi);

// A scale asked for in text (the environment's VEXELOR_SCALE): a whole number
// from 1 to kLargestScale; 0 when the text is no such number.
constexpr int kLargestScale = 16;
int ParseScale(const char* text);

// The scale lowered while a window whose inner area is the size given at
// k = 1 would not fit the area at that scale; never below 1.
int ScaleThatFits(int scale, int innerWidth, int innerHeight, int areaWidth, int areaHeight);

// A distance on screen in the program's pixels: divided by the scale, rounded
// down, so that a point left of or above the canvas stays outside it.
inline int Unscale(int screen, int scale) {
    return screen >= 0 ? screen / scale : -((-screen + scale - 1) / scale);
}
