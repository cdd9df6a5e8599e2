// Tar header records, told by their magic and check sum.
#include "viewer/tar_headers.h"

#include <cstring>

namespace {

// Where the magic and the check sum lie in a header.
constexpr size_t kMagicAt = 257;
constexpr size_t kSumAt = 148, kSumBytes = 8;
constexpr char kMagic[] = "ustar";
constexpr size_t kMagicBytes = sizeof kMagic - 1;

// Whether the 512 bytes are a header whose check sum is right: the field
// holds octal digits (spaces before them allowed), ended by a 0 or a space.
bool SumRight(const uint8_t* h) {
    size_t k = kSumAt;
    while (k < kSumAt + kSumBytes && h[k] == ' ') ++k;
    uint32_t said = 0;
    size_t digits = 0;
    for (; k < kSumAt + kSumBytes && h[k] >= '0' && h[k] <= '7'; ++k, ++digits) said = said * 8 + (h[k] - '0');
    if (digits == 0 || (k < kSumAt + kSumBytes && h[k] != 0 && h[k] != ' ')) return false;
    uint32_t sum = 0;
    for (size_t i = 0; i < static_cast<size_t>(kTarHeaderBytes); ++i)
        sum += i >= kSumAt && i < kSumAt + kSumBytes ? uint32_t{' '} : h[i];
    return sum == said;
}

}  // namespace

void FindTarHeaders(const uint8_t* bytes, size_t starts, int64_t position, int64_t fileSize,
                    const ReadBytesAt& read, std::vector<HeaderPicture>& found) {
    // The magic of a header starting at bytes[i] lies at i + kMagicAt: the
    // span's own bytes from kMagicAt on, then the bytes after it, read.
    std::vector<uint8_t> tail(kMagicAt + kMagicBytes);
    tail.resize(read(position + static_cast<int64_t>(starts), tail.data(), tail.size()));
    const auto magicAt = [&](size_t i) {
        const size_t m = i + kMagicAt;
        for (size_t k = 0; k < kMagicBytes; ++k) {
            const size_t at = m + k;
            const uint8_t b = at < starts ? bytes[at] : at - starts < tail.size() ? tail[at - starts] : 0;
            if (b != static_cast<uint8_t>(kMagic[k])) return false;
        }
        return true;
    };
    uint8_t h[kTarHeaderBytes];
    const auto judge = [&](size_t i) {
        const int64_t at = position + static_cast<int64_t>(i);
        if (at + kTarHeaderBytes > fileSize || read(at, h, sizeof h) < sizeof h || !SumRight(h)) return;
        found.push_back(HeaderPicture{at, at, kTarHeaderBytes, 0, 0});
    };
    // Within the span, each 'u' found quickly; past it, each place.
    size_t i = 0;
    while (i + kMagicAt < starts) {
        const auto* u = static_cast<const uint8_t*>(std::memchr(bytes + i + kMagicAt, 'u', starts - i - kMagicAt));
        if (!u) {
            i = starts > kMagicAt ? starts - kMagicAt : 0;
            break;
        }
        i = static_cast<size_t>(u - bytes) - kMagicAt;
        if (magicAt(i)) judge(i);
        ++i;
    }
    for (; i < starts; ++i)
        if (magicAt(i)) judge(i);
}
