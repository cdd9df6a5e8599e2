// Deflate streams found by their gzip or zip headers, decoded as far as needed.
#include "viewer/compressed_streams.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

// The SSE2 search for signatures, or the plain loop beside it, which says what
// it finds.
#if defined(__SSE2__) && !defined(VEXELOR_PLAIN_LOOPS)
#define VEXELOR_SSE2_LOOPS
#include <emmintrin.h>
#endif

namespace {

// The header bytes judged where they are found: a zip entry's method is its
// ninth and tenth.
constexpr size_t kJudgedBytes = 10;
// A stream still decoding without fault after this many of its bytes is
// one: random bytes decode by chance for a few blocks at most, each end of
// a block a new chance to fail.
constexpr int64_t kSureBytes = int64_t{1} << 20;
// The headers looked at back from a region, and the longest zip entry's
// header (with its name and extra field) read.
constexpr size_t kMostLookedBack = 16;
constexpr size_t kMostHeaderBytes = 4096;
// Compressed bytes read, and bytes decoded, at a time.
constexpr size_t kChunk = 64 << 10;
constexpr uInt kSink = 256 << 10;

uint32_t Little(const uint8_t* p, size_t size) {
    uint32_t n = 0;
    for (size_t k = 0; k < size; ++k) n |= uint32_t{p[k]} << (8 * k);
    return n;
}

bool IsGzip(const uint8_t* p) { return p[0] == 0x1F && p[1] == 0x8B && p[2] == 8 && (p[3] & 0xE0) == 0; }

bool IsZipEntry(const uint8_t* p) { return p[0] == 'P' && p[1] == 'K' && p[2] == 3 && p[3] == 4; }

// Deflate, not encrypted.
bool IsDeflatedZipEntry(const uint8_t* p) { return IsZipEntry(p) && Little(p + 8, 2) == 8 && (p[6] & 1) == 0; }

}  // namespace

void FindCompressedStarts(const uint8_t* bytes, size_t count, size_t starts, int64_t position,
                          std::vector<int64_t>& found) {
    const size_t limit = std::min(starts, count >= kJudgedBytes ? count - kJudgedBytes + 1 : 0);
    const auto judge = [bytes, position, &found](size_t i) {
        if (IsGzip(bytes + i) || IsDeflatedZipEntry(bytes + i)) found.push_back(position + static_cast<int64_t>(i));
    };
    size_t i = 0;
#if defined(VEXELOR_SSE2_LOOPS)
    // Sixteen places at a time: the first two bytes of either signature.
    // Each place that has them is judged whole.
    const auto at = [bytes](size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k)); };
    const __m128i gzip0 = _mm_set1_epi8(0x1F), gzip1 = _mm_set1_epi8(static_cast<char>(0x8B));
    const __m128i zip0 = _mm_set1_epi8('P'), zip1 = _mm_set1_epi8('K');
    for (; i + 16 <= limit; i += 16) {
        const __m128i first = at(i), second = at(i + 1);
        const __m128i either = _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(first, gzip0), _mm_cmpeq_epi8(second, gzip1)),
                                            _mm_and_si128(_mm_cmpeq_epi8(first, zip0), _mm_cmpeq_epi8(second, zip1)));
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(either)); mask != 0; mask &= mask - 1)
            judge(i + static_cast<size_t>(__builtin_ctz(mask)));
    }
#endif
    for (; i < limit; ++i) judge(i);
}

// A stream, decoded as far as it has been needed. zlib reads a gzip
// member's header and checks its trailer itself; a zip entry's stream is
// decoded raw and its check sum taken here, to be held against the one its
// header gives or the descriptor after the stream.
struct CompressedStreams::Stream {
    enum class State { kUnread, kDecoding, kEnded, kFailed };
    int64_t header = 0;
    State state = State::kUnread;
    bool gzip = false;
    int64_t data = 0;     // its first byte zlib reads
    int64_t reached = 0;  // how far zlib has read it
    bool checked = false;  // ended, its check sum right
    bool sumAfter = false;  // a zip entry's check sum follows its stream
    uLong sum = 0, expected = 0;
    z_stream z{};

    ~Stream() {
        if (state == State::kDecoding) inflateEnd(&z);
    }

    // Whether its bytes are compressed data, up to End (known so far): a
    // stream that ends before a mebibyte only with its check sum right; a
    // longer one however it goes on, up to where it fails if it does (so
    // that the verdict never depends on how far it was decoded before).
    bool Counts() const { return (state == State::kEnded && checked) || reached - data >= kSureBytes; }
    int64_t End() const { return reached; }

    // Decodes on until it has read up to `to` and is sure, or ends or fails.
    void DecodeTo(int64_t to, const ReadBytesAt& read, const std::atomic<bool>& cancel, std::vector<uint8_t>& in,
                  std::vector<uint8_t>& sink) {
        if (state == State::kUnread) Open(read, in);
        if (state == State::kDecoding && sink.size() < kSink) sink.resize(kSink);
        while (state == State::kDecoding && (reached < to || reached - data < kSureBytes) && !cancel) {
            in.resize(kChunk);
            in.resize(read(reached, in.data(), in.size()));
            if (in.empty()) {  // the file ends within the stream
                Finish(State::kFailed);
                return;
            }
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(in.size());
            int result = Z_OK;
            while (z.avail_in > 0 && result == Z_OK) {
                z.next_out = sink.data();
                z.avail_out = kSink;
                result = inflate(&z, Z_NO_FLUSH);
                if (!gzip) sum = crc32(sum, sink.data(), kSink - z.avail_out);
            }
            reached += static_cast<int64_t>(in.size() - z.avail_in);
            if (result == Z_STREAM_END) {
                Finish(State::kEnded);
                checked = gzip || CheckZip(read);
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                Finish(State::kFailed);
            }
        }
    }

    // Reads the header and starts zlib on the stream; fails where the header
    // is cut short or its name and extra field run past kMostHeaderBytes.
    void Open(const ReadBytesAt& read, std::vector<uint8_t>& in) {
        state = State::kFailed;
        in.resize(kMostHeaderBytes);
        in.resize(read(header, in.data(), in.size()));
        if (in.size() < 30) return;
        gzip = !IsZipEntry(in.data());
        if (gzip) {
            data = header;
            if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return;
        } else {
            const size_t length = 30 + Little(in.data() + 26, 2) + Little(in.data() + 28, 2);
            if (length > in.size() || inflateInit2(&z, -MAX_WBITS) != Z_OK) return;
            data = header + static_cast<int64_t>(length);
            sumAfter = (in[6] & 8) != 0;
            expected = Little(in.data() + 14, 4);
            sum = crc32(0, nullptr, 0);
        }
        reached = data;
        state = State::kDecoding;
    }

    // Whether a zip entry's check sum is the one its header or the
    // descriptor after its stream (with or without its signature) gives;
    // the descriptor joins its bytes.
    bool CheckZip(const ReadBytesAt& read) {
        if (!sumAfter) return sum == expected;
        uint8_t d[16];
        const size_t got = read(reached, d, sizeof d);
        if (got < 8) return false;
        const bool signature = d[0] == 'P' && d[1] == 'K' && d[2] == 7 && d[3] == 8;
        if (Little(d + (signature ? 4 : 0), 4) != sum) return false;
        reached += static_cast<int64_t>(std::min<size_t>(got, signature ? 16 : 12));
        return true;
    }

    void Finish(State how) {
        inflateEnd(&z);
        state = how;
    }
};

CompressedStreams::CompressedStreams() = default;
CompressedStreams::~CompressedStreams() = default;

void CompressedStreams::Clear() {
    WorkerLockHeld decoding(decodeLock_);
    WorkerLockHeld listed(listLock_);
    streams_.clear();
}

void CompressedStreams::Add(const std::vector<int64_t>& headers) {
    if (headers.empty()) return;
    WorkerLockHeld listed(listLock_);
    for (const int64_t at : headers) {
        streams_.push_back(std::make_unique<Stream>());
        streams_.back()->header = at;
    }
}

std::vector<std::pair<int64_t, int64_t>> CompressedStreams::Meeting(int64_t from, int64_t to,
                                                                    const ReadBytesAt& read,
                                                                    const std::atomic<bool>& cancel) {
    std::vector<std::pair<int64_t, int64_t>> meeting;
    WorkerLockHeld decoding(decodeLock_);
    // The last streams before `to`, the latest first.
    std::vector<Stream*> before;
    {
        WorkerLockHeld listed(listLock_);
        auto k = std::lower_bound(streams_.begin(), streams_.end(), to,
                                  [](const std::unique_ptr<Stream>& s, int64_t at) { return s->header < at; });
        while (k != streams_.begin() && before.size() < kMostLookedBack) before.push_back((--k)->get());
    }
    std::vector<uint8_t> in, sink;
    for (Stream* stream : before) {
        if (cancel) break;
        Stream& s = *stream;
        s.DecodeTo(to, read, cancel, in, sink);
        if (!s.Counts()) continue;
        if (s.End() > from) meeting.emplace_back(s.header, s.End());
        // A stream before the region: any before it ends before it starts.
        if (s.header < from) break;
    }
    std::reverse(meeting.begin(), meeting.end());
    return meeting;
}
