// Pictures found by their headers, and how they fit among the regions.
#include "viewer/picture_headers.h"

#include <algorithm>
#include <cstring>

#include "viewer/view_limits.h"

// The SSE2 search for candidates, or with VEXELOR_PLAIN_LOOPS the plain loop
// beside it, which says what it finds: the finder's fuzzer builds this file a
// second time so, as the reference the fast loop is held against.
#if defined(__SSE2__) && !defined(VEXELOR_PLAIN_LOOPS)
#define VEXELOR_SSE2_LOOPS
#include <emmintrin.h>
#endif

namespace {

// The widest and tallest picture taken, in pixels.
constexpr int32_t kMostPixels = 16384;
// The most pixels per metre a header may give (a resolution of 25 400 dots
// per inch): the field is 0 or a printer's resolution, never a pointer.
constexpr int32_t kMostPerMetre = 1000000;
// The most bytes of a colour picture's pixels left out of the regions.
constexpr int64_t kMostColourBytes = int64_t{1} << 20;
// The most chunks of a PNG image followed, and the longest chunk taken.
constexpr int kMostPngChunks = 64;
constexpr uint32_t kMostPngChunk = uint32_t{1} << 30;
// What is left of a region beside a picture stays a region from this length.
constexpr int64_t kLeastPiece = 512;
// The most bytes of a header with its palette (the longest form, 256
// colours), and of a picture of 1 bit per pixel with its header and palette.
constexpr int64_t kMostHeaderBytes = 124 + 256 * 4;
constexpr int64_t kMostOneBitBytes = int64_t{kWidthMaximum} * kMostPixels + 124 + 8;

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

int U16(const uint8_t* p) { return p[0] | p[1] << 8; }

// Bytes per row of `width` pixels of `bits` each: rows are whole 32-bit words.
int64_t RowBytes(int64_t width, int bits) { return (width * bits + 31) / 32 * 4; }

// Whether the bytes at h (`readable` of them, kPictureHeaderBytes at least),
// at file position `at`, start with a header; the picture it stands before,
// in `picture`.
bool ReadHeader(const uint8_t* h, size_t readable, int64_t at, int64_t fileSize, HeaderPicture& picture) {
    const uint32_t size = U32(h);
    if (size != 40 && size != 52 && size != 56 && size != 108 && size != 124) return false;
    const int32_t width = I32(h + 4), height = I32(h + 8);
    if (width < 1 || width > kMostPixels || height == 0 || height < -kMostPixels || height > kMostPixels) return false;
    const int bits = U16(h + 14);
    if (U16(h + 12) != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;
    // Pixels as they are, or 16 and 32 bits behind masks of their colours;
    // compressed pixels are left out (their length is only a guess).
    const uint32_t compression = U32(h + 16);
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) return false;
    const int32_t perMetreX = I32(h + 24), perMetreY = I32(h + 28);
    if (perMetreX < 0 || perMetreX > kMostPerMetre || perMetreY < 0 || perMetreY > kMostPerMetre) return false;
    // The colours of the palette, all that the bits can tell at most (256
    // for the optional palette of deeper pictures).
    const uint32_t used = U32(h + 32), important = U32(h + 36);
    const uint32_t most = bits <= 8 ? uint32_t{1} << bits : 256;
    if (used > most || important > most) return false;
    const int64_t colours = bits <= 8 && used == 0 ? int64_t{1} << bits : used;
    const int64_t masks = compression == 3 && size == 40 ? 12 : 0;
    const int64_t rows = height < 0 ? -int64_t{height} : height;
    const int64_t rowBytes = RowBytes(width, bits);
    int64_t length = rowBytes * rows;
    if (bits == 1 && rowBytes > kWidthMaximum) return false;
    // The palette's colours are blue, green, red and a byte of 0 each: those
    // among the readable bytes are looked at (a header kept apart from its
    // pixels, as a program's memory holds many, has other bytes after it).
    const auto available = static_cast<int64_t>(readable);
    for (int64_t c = 0; c < colours && size + 4 * c + 4 <= available; ++c)
        if (h[size + 4 * c + 3] != 0) return false;
    if (bits != 1 && height > 0 && rows % 2 == 0 && U32(h + 20) != length)
        length = rowBytes * (rows / 2) + RowBytes(width, 1) * (rows / 2);
    const int64_t start = at + size + 4 * colours + masks;
    if (start + length > fileSize) return false;
    // A colour picture taken by mistake hides no more than this.
    if (bits != 1) length = std::min(length, kMostColourBytes);
    picture = HeaderPicture{at, start, length, static_cast<int>(rowBytes), bits};
    return true;
}

uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether a PNG image starts at bytes[i] (of count readable, at file position
// `position` + i): its signature, then chunks of a length, a type of four
// letters, the data and a check, the first the image's header of 13 bytes.
// Its bytes, in `picture`, run to the end of its last chunk, or of the last
// one whose length lies among the readable bytes.
bool ReadPng(const uint8_t* bytes, size_t count, size_t i, int64_t position, int64_t fileSize,
             HeaderPicture& picture) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(bytes + i, kSignature, sizeof kSignature) != 0) return false;
    const int64_t first = position + static_cast<int64_t>(i);
    int64_t end = first + 8;
    size_t at = i + 8;
    for (int chunk = 0; chunk < kMostPngChunks && at + 8 <= count; ++chunk) {
        const uint32_t length = BigEndian32(bytes + at);
        const uint8_t* type = bytes + at + 4;
        const bool named = IsLetter(type[0]) && IsLetter(type[1]) && IsLetter(type[2]) && IsLetter(type[3]);
        if (chunk == 0 && (!named || std::memcmp(type, "IHDR", 4) != 0 || length != 13)) return false;
        if (!named || length > kMostPngChunk) break;
        end = first + static_cast<int64_t>(at - i) + 12 + length;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += 12 + static_cast<size_t>(length);
    }
    picture = HeaderPicture{first, first, std::min(end, fileSize) - first, 0, 0};
    return true;
}

// Reads the header at bytes[i] and adds its picture where there is one.
void Judge(const uint8_t* bytes, size_t count, size_t i, int64_t position, int64_t fileSize,
           std::vector<HeaderPicture>& found) {
    HeaderPicture picture;
    if (ReadHeader(bytes + i, count - i, position + static_cast<int64_t>(i), fileSize, picture) ||
        ReadPng(bytes, count, i, position, fileSize, picture))
        found.push_back(picture);
}

}  // namespace

void FindPictureHeaders(const uint8_t* bytes, size_t count, size_t starts, int64_t position, int64_t fileSize,
                        std::vector<HeaderPicture>& found) {
    // Headers whose bytes lie within count.
    const size_t limit = count >= kPictureHeaderBytes ? std::min(starts, count - kPictureHeaderBytes + 1) : 0;
    size_t i = 0;
#if defined(VEXELOR_SSE2_LOOPS)
    // Sixteen places at a time: the three high bytes of the size 0, the
    // planes 1 and the bits per pixel under 256. Few places in any file
    // pass; each that does is read whole.
    const auto at = [bytes](size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k)); };
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
    for (; i + 16 <= limit; i += 16) {
        __m128i header = _mm_and_si128(_mm_cmpeq_epi8(at(i + 1), zero), _mm_cmpeq_epi8(at(i + 2), zero));
        header = _mm_and_si128(header, _mm_cmpeq_epi8(at(i + 3), zero));
        header = _mm_and_si128(header, _mm_cmpeq_epi8(at(i + 12), one));
        header = _mm_and_si128(header, _mm_cmpeq_epi8(at(i + 13), zero));
        header = _mm_and_si128(header, _mm_cmpeq_epi8(at(i + 15), zero));
        // Or a PNG image's signature.
        __m128i png = _mm_and_si128(_mm_cmpeq_epi8(at(i), _mm_set1_epi8(static_cast<char>(0x89))),
                                    _mm_cmpeq_epi8(at(i + 1), _mm_set1_epi8('P')));
        png = _mm_and_si128(png, _mm_and_si128(_mm_cmpeq_epi8(at(i + 2), _mm_set1_epi8('N')),
                                               _mm_cmpeq_epi8(at(i + 3), _mm_set1_epi8('G'))));
        const __m128i either = _mm_or_si128(header, png);
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(either)); mask != 0; mask &= mask - 1)
            Judge(bytes, count, i + static_cast<size_t>(__builtin_ctz(mask)), position, fileSize, found);
    }
#endif
    for (; i < limit; ++i) Judge(bytes, count, i, position, fileSize, found);
}

std::pair<int64_t, int64_t> LongestOutsideColour(const std::vector<HeaderPicture>& pictures, int64_t from,
                                                 int64_t to) {
    // The covered stretches within [from, to), in order, then the gaps between.
    std::vector<std::pair<int64_t, int64_t>> covered;
    for (const HeaderPicture& p : pictures)
        if (p.bits != 1 && p.header < to && p.End() > from)
            covered.emplace_back(std::max(from, p.header), std::min(to, p.End()));
    std::sort(covered.begin(), covered.end());
    std::pair<int64_t, int64_t> longest{from, 0};
    int64_t at = from;
    for (const auto& [begin, end] : covered) {
        if (begin - at > longest.second) longest = {at, begin - at};
        at = std::max(at, end);
    }
    if (to - at > longest.second) longest = {at, to - at};
    return longest;
}

namespace {

// Those of the pictures (in file order) that start after the one before them
// has ended: a header among the pixels of another is none.
std::vector<HeaderPicture> PicturesApart(const std::vector<HeaderPicture>& pictures) {
    std::vector<HeaderPicture> apart;
    for (const HeaderPicture& p : pictures)
        if (apart.empty() || p.header >= apart.back().End()) apart.push_back(p);
    return apart;
}

}  // namespace

bool OneBitPictureAt(const ReadBytesAt& read, int64_t fileSize, int64_t position, HeaderPicture& picture) {
    if (position < 0 || position >= fileSize) return false;
    const int64_t from = std::max<int64_t>(0, position - kMostOneBitBytes);
    // Headers up to the position, each judged with its whole palette.
    const int64_t to = std::min<int64_t>(fileSize, position + kMostHeaderBytes);
    std::vector<uint8_t> bytes(static_cast<size_t>(to - from));
    bytes.resize(read(from, bytes.data(), bytes.size()));
    const auto starts = static_cast<size_t>(position - from);
    if (bytes.size() < starts) return false;
    std::vector<HeaderPicture> found;
    // The name in parentheses calls the finder of this file's own namespace
    // only: the finder's fuzzer compiles the file a second time inside one,
    // where lookup by the arguments' types would find the first as well.
    (FindPictureHeaders)(bytes.data(), bytes.size(), starts, from, fileSize, found);
    for (const HeaderPicture& p : PicturesApart(found)) {
        if (p.bits == 1 && p.start <= position && position < p.End()) {
            picture = p;
            return true;
        }
    }
    return false;
}

void PlacePictures(std::vector<BitmapRegion>& regions, const std::vector<HeaderPicture>& pictures) {
    if (pictures.empty()) return;
    const std::vector<HeaderPicture> apart = PicturesApart(pictures);
    std::vector<BitmapRegion> placed;
    size_t first = 0;  // the first picture not ending before the region
    for (const BitmapRegion& region : regions) {
        const int64_t end = region.start + region.length;
        while (first < apart.size() && apart[first].End() <= region.start) ++first;
        int64_t from = region.start;
        bool cut = false;
        for (size_t k = first; k < apart.size() && apart[k].header < end; ++k) {
            const HeaderPicture& p = apart[k];
            if (p.header - from >= kLeastPiece) {
                BitmapRegion piece = region;
                piece.start = from, piece.length = p.header - from;
                placed.push_back(piece);
            }
            from = std::max(from, p.End());
            cut = true;
        }
        if (!cut || end - from >= kLeastPiece) {
            BitmapRegion piece = region;
            piece.start = from, piece.length = end - from;
            if (piece.length > 0) placed.push_back(piece);
        }
    }
    for (const HeaderPicture& p : apart)
        if (p.bits == 1) placed.push_back(BitmapRegion{p.start, p.length, p.width, 1.0f});
    std::stable_sort(placed.begin(), placed.end(),
                     [](const BitmapRegion& a, const BitmapRegion& b) { return a.start < b.start; });
    regions = placed;
}
