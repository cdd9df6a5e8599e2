// The scan of a whole file: read span by span through the file's data,
// scored slice by slice, the map rows and the regions handed to the loop.
#include "viewer/file_scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

#include "viewer/file_data.h"
#include "viewer/object_tables.h"
#include "viewer/picture_headers.h"
#include "viewer/tar_headers.h"

namespace {

// Bytes read and scored at once: short enough that a stop is seen within a
// few milliseconds.
constexpr int64_t kSpanBytes = int64_t{1} << 20;
// Each span is read with the bytes of a picture's header after it, so that a
// header across the span's end is read whole.
constexpr auto kAfter = static_cast<int64_t>(kPictureHeaderBytes);
// What a colour picture leaves of a slice is scored from this many bytes.
constexpr int64_t kLeastOutside = 256;
// The least time between two hand-overs to the loop.
constexpr auto kPublishEvery = std::chrono::milliseconds(60);

bool IsHigh(const WidthScore& s) { return s.score >= kBitmapThreshold; }

// Pictures and tables in file order, by their headers.
bool StartsBefore(const HeaderPicture& a, const HeaderPicture& b) { return a.header < b.header; }

// The number of the next scan started, by any FileScan: findings of one scan
// are never taken for another's.
std::atomic<uint64_t> nextScan{1};

// Brings `to` up to `from`, moving the regions over: those of another scan
// that `to` held are dropped first. Both hand-overs go this way, from the
// thread's findings to the shared ones and from those to the loop's.
void HandOver(ScanFindings& from, ScanFindings& to) {
    if (to.scan != from.scan) to.regions.clear();
    to.rows = from.rows;
    to.regions.insert(to.regions.end(), from.regions.begin(), from.regions.end());
    from.regions.clear();
    to.scan = from.scan, to.scored = from.scored, to.size = from.size, to.complete = from.complete;
}

// How many of the leading slices no later slice can add to: up to the last
// one that ends any region (a low slice, or one that said nothing followed by
// another that is not high).
size_t SettledSlices(const std::vector<WidthScore>& slices) {
    for (size_t k = slices.size(); k-- > 1;) {
        const WidthScore& s = slices[k - 1];
        if (!IsHigh(s) && (s.width != 0 || !IsHigh(slices[k]))) return k;
    }
    return 0;
}

}  // namespace

void FileScan::Start(const FileData* data, int64_t size, int mapRows, void (*wake)()) {
    Stop();
    data_ = data;
    size_ = size;
    mapRows_ = mapRows;
    wake_ = wake;
    open_.clear();
    pictures_.clear();
    streams_.Clear();
    base_ = scored_ = lastEnd_ = 0;
    found_ = ScanFindings{};
    found_.rows.assign(static_cast<size_t>(mapRows), -1.0f);
    found_.size = size;
    found_.scan = nextScan++;
    {
        WorkerLockHeld held(lock_);
        shared_ = found_;
        fresh_ = true;
    }
    cancel_ = false;
    if (!data || size <= 0 || !thread_.Start(Run, this)) Publish(!data || size <= 0);
}

void FileScan::Stop() {
    cancel_ = true;
    thread_.Join();
}

bool FileScan::Take(ScanFindings& into) {
    WorkerLockHeld held(lock_);
    if (!fresh_) return false;
    HandOver(shared_, into);
    fresh_ = false;
    return true;
}

void FileScan::Wait() {
    thread_.Join();
    WorkerLockHeld held(lock_);
    fresh_ = true;
}

void FileScan::Run(void* self) { static_cast<FileScan*>(self)->Work(); }

// A helper: finishes batches and scores spans ahead of the scan's thread
// until nothing is left, and waits a little where it is too far ahead.
void FileScan::RunHelper(void* self) {
    auto* scan = static_cast<FileScan*>(self);
    while (!scan->cancel_ && !scan->workEnd_) {
        if (!scan->WorkOnSomething(true)) WorkerPause(1);
    }
}

// The thread: span after span until the end, a stop, or a file cut short.
// The spans are scored by this thread and its helpers, each taking the next
// one free; this one places them in file order (their regions depend on
// those before), so the findings are the same whoever scored a span. The
// slices that settle are handed on as batches, finished the same way and
// placed in file order too.
void FileScan::Work() {
    for (Span& span : spans_) {
        span.bytes.resize(static_cast<size_t>(std::min(kSpanBytes + kAfter, size_)));
        span.scored = false;
    }
    spanCount_ = (size_ + kSpanBytes - 1) / kSpanBytes;
    const std::vector<uint8_t> zeros(static_cast<size_t>(kScoreSliceBytes), 0);
    std::vector<WidthScore> zeroScores;
    ::ScoreSpan(zeros.data(), zeros.size(), 0, kScoreSliceBytes, zeroScores);
    zeroSlice_ = zeroScores.at(0);
    nextSpan_ = 0;
    placed_ = 0;
    spansEnd_ = false;
    workEnd_ = false;
    batches_.clear();
    const int helpers = static_cast<int>(
        std::min<int64_t>({WorkerProcessors() - 1, kHelpersMost, spanCount_ - 1, kSpansAhead - 1}));
    for (int k = 0; k < helpers; ++k) helpers_[k].Start(RunHelper, this);

    auto published = std::chrono::steady_clock::now();
    const auto publishNow = [&published, this] {
        if (std::chrono::steady_clock::now() - published < kPublishEvery) return;
        Publish(false);
        published = std::chrono::steady_clock::now();
    };
    for (int64_t n = 0; n < spanCount_ && !cancel_; ++n) {
        Span& span = spans_[n % kSpansAhead];
        // While a helper scores this span, this thread works on something
        // else: a span after it, or a batch where none is free (with
        // helpers to score spans, a batch that decodes a long compressed
        // stream then holds up the map the least).
        while (!span.scored && !cancel_) {
            PlaceFinishedBatches();
            if (!WorkOnSomething(helpers == 0)) WorkerPause(0);
        }
        if (cancel_) break;
        const int64_t at = n * kSpanBytes;
        const bool whole = span.got == std::min(kSpanBytes, size_ - at);
        if (span.got > 0) PlaceSpan(span, at);
        span.scored = false;
        placed_ = n + 1;
        if (!whole) break;
        PlaceFinishedBatches();
        publishNow();
    }
    spansEnd_ = true;
    if (!cancel_) Settle(open_.size(), scored_);
    while (!cancel_) {
        PlaceFinishedBatches();
        {
            WorkerLockHeld held(batchLock_);
            if (batches_.empty()) break;
        }
        if (!FinishNextBatch()) WorkerPause(0);
        publishNow();
    }
    workEnd_ = true;
    for (int k = 0; k < helpers; ++k) helpers_[k].Join();
    if (cancel_) return;
    Publish(true);
}

// Finishes the first batch no thread has taken or scores the next span
// free, the one or the other first; false when there is neither. Helpers
// take batches first: they are older work, and their regions are what the
// loop waits for.
bool FileScan::WorkOnSomething(bool batchesFirst) {
    return batchesFirst ? FinishNextBatch() || ScoreNextSpan() : ScoreNextSpan() || FinishNextBatch();
}

// Takes the next span no thread has taken, if its place is free, and reads
// and scores it; false when there is none to take now.
bool FileScan::ScoreNextSpan() {
    int64_t n = nextSpan_;
    do {
        if (n >= spanCount_ || n >= placed_ + kSpansAhead || cancel_ || spansEnd_) return false;
    } while (!nextSpan_.compare_exchange_weak(n, n + 1));
    Span& span = spans_[n % kSpansAhead];
    const int64_t at = n * kSpanBytes, want = std::min(kSpanBytes, size_ - at);
    const int64_t readable = std::min(want + kAfter, size_ - at);
    span.scores.clear();
    span.pictures.clear();
    span.compressed.clear();
    if (want == kSpanBytes && data_->DataFrom(at) >= at + readable) {
        // A hole throughout (a sparse file's, as memory dumps have many):
        // zeros, scored as zeros always score, without reading them.
        std::fill(span.bytes.begin(), span.bytes.begin() + readable, uint8_t{0});
        span.got = want;
        span.readable = readable;
        span.scores.assign(static_cast<size_t>(kSpanBytes / kScoreSliceBytes), zeroSlice_);
    } else {
        span.readable = std::max<int64_t>(data_->Read(at, span.bytes.data(), readable), 0);
        span.got = std::min(span.readable, want);
        if (span.got > 0) {
            ::ScoreSpan(span.bytes.data(), static_cast<size_t>(span.got), at, kScoreSliceBytes, span.scores);
            FindPictureHeaders(span.bytes.data(), static_cast<size_t>(span.readable), static_cast<size_t>(span.got),
                               at, size_, span.pictures);
            const ReadBytesAt read = ReaderOf(*data_);
            FindObjectTables(span.bytes.data(), static_cast<size_t>(span.got), at, size_, read, span.pictures);
            FindTarHeaders(span.bytes.data(), static_cast<size_t>(span.got), at, size_, read, span.pictures);
            std::stable_sort(span.pictures.begin(), span.pictures.end(), StartsBefore);
            FindCompressedStarts(span.bytes.data(), static_cast<size_t>(span.readable), static_cast<size_t>(span.got),
                                 at, span.compressed);
        }
    }
    span.scored = true;
    return true;
}

// Lifts the map rows whose share of the file meets [from, to) to `score`.
void FileScan::LiftRows(int64_t from, int64_t to, float score) {
    const int64_t firstRow = from * mapRows_ / size_, lastRow = (to * mapRows_ + size_ - 1) / size_ - 1;
    for (int64_t r = firstRow; r <= lastRow; ++r) {
        float& row = found_.rows[static_cast<size_t>(r)];
        row = std::max(row, score);
    }
}

// Places a span scored at `position`: its slices join those open and its
// pictures those found, the map rows it covers are lifted, and the regions
// no later slice can change are settled. A slice that a colour picture
// covers in part scores as the longest stretch it leaves (nothing where that
// is under kLeastOutside bytes); a picture of 1 bit per pixel shows on the
// map at full brightness.
void FileScan::PlaceSpan(const Span& span, int64_t position) {
    const size_t before = open_.size(), known = pictures_.size();
    open_.insert(open_.end(), span.scores.begin(), span.scores.end());
    pictures_.insert(pictures_.end(), span.pictures.begin(), span.pictures.end());
    streams_.Add(span.compressed);
    // The pictures and tables over the span's slices, looked up once for all.
    const int64_t spanFrom = (base_ + static_cast<int64_t>(before)) * kScoreSliceBytes;
    const int64_t spanTo = (base_ + static_cast<int64_t>(open_.size())) * kScoreSliceBytes;
    std::vector<HeaderPicture> over;
    for (const HeaderPicture& p : pictures_)
        if (p.header < spanTo && p.End() > spanFrom) over.push_back(p);
    for (size_t k = before; k < open_.size(); ++k) {
        const int64_t from = (base_ + static_cast<int64_t>(k)) * kScoreSliceBytes;
        const int64_t to = std::min(from + kScoreSliceBytes, size_);
        const auto [at, length] = LongestOutsideColour(over, from, to);
        if (length < to - from) {
            // What a colour picture leaves of the slice, scored alone, and
            // never a slice that said nothing (regions bridge those).
            WidthScore& slice = open_[k];
            slice = length >= kLeastOutside
                        ? ScoreBytes(span.bytes.data() + (at - position), static_cast<size_t>(length))
                        : WidthScore{};
            if (slice.width == 0) slice = WidthScore{kScoreWidthMinimum, 0.0f, 0};
        }
        LiftRows(from, to, open_[k].score);
    }
    for (size_t k = known; k < pictures_.size(); ++k)
        if (pictures_[k].bits == 1) LiftRows(pictures_[k].start, pictures_[k].End(), 1.0f);
    scored_ = position + span.got;
    Settle(SettledSlices(open_), scored_);
}

// Hands the first `count` open slices on as a batch (the file ending at
// `end` for them) and lets them go.
void FileScan::Settle(size_t count, int64_t end) {
    if (count == 0) return;
    auto batch = std::make_unique<Batch>();
    batch->base = base_;
    batch->end = end;
    batch->slices.assign(open_.begin(), open_.begin() + static_cast<std::ptrdiff_t>(count));
    open_.erase(open_.begin(), open_.begin() + static_cast<std::ptrdiff_t>(count));
    base_ += static_cast<int64_t>(count);
    WorkerLockHeld held(batchLock_);
    batches_.push_back(std::move(batch));
}

// Takes the first batch no thread has taken and finds its regions, refined
// and split as the finder does for a whole file; false when there is none.
bool FileScan::FinishNextBatch() {
    Batch* batch = nullptr;
    {
        WorkerLockHeld held(batchLock_);
        for (const std::unique_ptr<Batch>& b : batches_)
            if (!b->taken) {
                batch = b.get();
                batch->taken = true;
                break;
            }
    }
    if (!batch) return false;
    const ReadBytesAt read = ReaderOf(*data_);
    const int64_t first = batch->base * kScoreSliceBytes;
    batch->settled = batch->slices;
    ScoreAcrossSlices(batch->settled, first, kScoreSliceBytes, batch->end, read);
    batch->regions = FindRegions(batch->settled, kScoreSliceBytes, batch->end - first);
    for (BitmapRegion& r : batch->regions) r.start += first;
    RefineRegions(batch->regions, kScoreSliceBytes, read);
    // The compressed data the regions meet is cut out of them when they are
    // placed, each stream known as far as the regions need.
    std::map<int64_t, int64_t> compressed;  // header -> end
    for (const BitmapRegion& r : batch->regions)
        for (const auto& [start, end] : streams_.Meeting(r.start, r.start + r.length, read, cancel_)) {
            int64_t& known = compressed[start];
            known = std::max(known, end);
        }
    batch->compressed.clear();
    for (const auto& [start, end] : compressed)
        batch->compressed.push_back(HeaderPicture{start, start, end - start, 0, 0});
    batch->finished = true;
    return true;
}

// Places the batches finished at the head of the queue, in file order.
void FileScan::PlaceFinishedBatches() {
    for (;;) {
        Batch* batch = nullptr;
        {
            WorkerLockHeld held(batchLock_);
            if (!batches_.empty() && batches_.front()->finished) batch = batches_.front().get();
        }
        if (!batch) return;
        PlaceBatch(*batch);
        WorkerLockHeld held(batchLock_);
        batches_.pop_front();
    }
}

// Places a finished batch: the map rows its slices scored again lift, the
// pictures whose headers start before it ends join its regions, and the
// regions join those found.
void FileScan::PlaceBatch(Batch& batch) {
    const size_t count = batch.slices.size();
    // Slices scored again across their boundaries show so on the map too.
    for (size_t k = 0; k < count; ++k) {
        if (batch.settled[k].score <= batch.slices[k].score) continue;
        const int64_t from = (batch.base + static_cast<int64_t>(k)) * kScoreSliceBytes;
        LiftRows(from, std::min(from + kScoreSliceBytes, size_), batch.settled[k].score);
    }
    std::vector<BitmapRegion>& regions = batch.regions;
    // The pictures whose headers start before the settled slices end are
    // placed. Those of 1 bit per pixel are regions now; a colour picture is
    // kept until no later region can reach into it (a region's start may
    // move back a slice).
    const int64_t settledEnd = std::min(batch.end, (batch.base + static_cast<int64_t>(count)) * kScoreSliceBytes);
    std::vector<HeaderPicture> placed;
    for (const HeaderPicture& p : pictures_)
        if (p.header < settledEnd) placed.push_back(p);
    placed.insert(placed.end(), batch.compressed.begin(), batch.compressed.end());
    // An object file's tables and compressed streams may lie past pictures
    // found after their headers.
    std::stable_sort(placed.begin(), placed.end(), StartsBefore);
    PlacePictures(regions, placed);
    const auto done = [settledEnd](const HeaderPicture& p) {
        return p.bits == 1 ? p.header < settledEnd : p.End() + kScoreSliceBytes <= settledEnd;
    };
    pictures_.erase(std::remove_if(pictures_.begin(), pictures_.end(), done), pictures_.end());
    for (BitmapRegion& r : regions) {
        // A start moved back past the end of the region before stays after it.
        if (r.start < lastEnd_) {
            r.length -= lastEnd_ - r.start;
            r.start = lastEnd_;
        }
        if (r.length <= 0) continue;
        found_.regions.push_back(r);
        lastEnd_ = r.start + r.length;
    }
}

// Hands what has been found to the loop and wakes it.
void FileScan::Publish(bool complete) {
    found_.scored = scored_;
    found_.complete = complete;
    {
        WorkerLockHeld held(lock_);
        HandOver(found_, shared_);
        fresh_ = true;
    }
    if (wake_ && !cancel_) wake_();  // a stopping scan wakes no one: the program may be ending
}
