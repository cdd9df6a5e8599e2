/*
 * Helps unit tests compare canvas pictures pixel by pixel through ReadPixel and handle scratch
 * files. Mismatches go to gtest's ADD_FAILURE, so they fail the test without stopping it. Folders
 * come from mkdtemp, and files are written and read back as raw bytes.
 */
#include "tests/support/canvas_check.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string Describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace

void ExpectRegion(const CanvasImage& img, int x, int y, int w, int h, Rgb colour) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            Rgb p = ReadPixel(img, xx, yy);
            // It stops at the first mismatch, so a wrong box gives one failure message rather than
            // one per pixel.
            if (p != colour) {
                ADD_FAILURE() << "pixel (" << xx << ", " << yy << ") is " << Describe(p) << ", expected "
                              << Describe(colour) << " throughout (" << x << ", " << y << ") " << w << "x" << h;
                return;
            }
        }
}

void ExpectCanvasEquals(const CanvasImage& actual, const CanvasImage& expected) {
    int differ = 0, fx = -1, fy = -1;
    for (int y = 0; y < CanvasImage::kHeight; ++y)
        for (int x = 0; x < CanvasImage::kWidth; ++x)
            if (ReadPixel(actual, x, y) != ReadPixel(expected, x, y)) {
                // Every mismatch is counted, but only the first in row order is kept. For example,
                // with mismatches at (5, 0) and (2, 1), the report names (5, 0).
                if (!differ++) fx = x, fy = y;
            }
    if (differ)
        ADD_FAILURE() << differ << " pixels differ; the first at (" << fx << ", " << fy << ") is "
                      << Describe(ReadPixel(actual, fx, fy)) << ", expected " << Describe(ReadPixel(expected, fx, fy));
}

std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexelor-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern ends up as the created path.
    // If it fails, the process aborts rather than returning a name with no folder behind it.
    if (!mkdtemp(&pattern[0])) std::abort();
    return pattern;
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    // This overload takes an error code, so a failed removal is ignored instead of thrown.
    std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FillWithPositions(CanvasImage& img) {
    for (int y = 0; y < CanvasImage::kHeight; ++y)
        for (int x = 0; x < CanvasImage::kWidth; ++x) {
            // Each pixel is three bytes, and rows start kStride bytes apart.
            uint8_t* p = img.pixels + y * CanvasImage::kStride + x * 3;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            // For example, pixel (10, 2) gets blue 70 + 26 = 96, and pixel (20, 20) gets 400,
            // stored as 144.
            p[2] = static_cast<uint8_t>(x * 7 + y * 13);
        }
}
