// The scores of a whole file, worked out on a thread of their own while the
// window goes on answering: the map's rows and the bitmap regions, handed to
// the event loop piece by piece. Only what the map and the region list need
// is kept, so a file of any size costs a few megabytes at most.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/worker_thread.h"
#include "viewer/bitmap_regions.h"
#include "viewer/compressed_streams.h"
#include "viewer/picture_headers.h"

class FileData;

// What a scan has found so far.
struct ScanFindings {
    std::vector<float> rows;             // the best slice score in each map row; -1 where none is scored yet
    std::vector<BitmapRegion> regions;   // the regions found, in file order
    uint64_t scan = 0;                   // which scan found them: a new scan's start them afresh
    int64_t scored = 0;                  // bytes scored from the start of the file
    int64_t size = 0;                    // bytes to score
    bool complete = false;               // the whole file is scored and every region found
};

class FileScan {
public:
    FileScan() = default;
    ~FileScan() { Stop(); }
    FileScan(const FileScan&) = delete;
    FileScan& operator=(const FileScan&) = delete;

    // Starts scoring the first size bytes of data, the map in mapRows rows
    // (each row the same share of the file); a scan still running is stopped
    // first. wake runs on the scan's thread whenever it has left something
    // new, a few times a second at most, and once when it is done.
    void Start(const FileData* data, int64_t size, int mapRows, void (*wake)());
    // Stops the scan at once and waits for its thread to end: the data may
    // be released afterwards.
    void Stop();
    // Brings `into` up to what the scan has found; false when nothing is new
    // since the last call. The regions are handed over once each and added
    // to those `into` holds from the same scan (those of an earlier scan are
    // dropped), so a hand-over costs the new regions only, however many the
    // file has.
    bool Take(ScanFindings& into);
    // Waits until the scan has ended by itself, for a caller with nothing
    // else to do (the command line); the last findings are then Take's to
    // hand over, complete unless the scan could not start.
    void Wait();

private:
    // One span of the file, read and scored by whichever thread took it.
    struct Span {
        std::vector<uint8_t> bytes;              // the span and a picture header's bytes after it
        int64_t got = 0;                         // bytes of the span read
        int64_t readable = 0;                    // bytes read in all
        std::vector<WidthScore> scores;          // its slices
        std::vector<HeaderPicture> pictures;     // the pictures whose headers start in it
        std::vector<int64_t> compressed;         // the compressed streams' headers that start in it
        std::atomic<bool> scored{false};         // set by the thread that scored it
    };
    // Slices no later slice can add to, whose regions are found, refined and
    // split by whichever thread takes them (that work is most of the scan's
    // in a file rich in bitmaps); the scan's thread places the regions in
    // file order.
    struct Batch {
        int64_t base = 0;                   // the index of its first slice
        int64_t end = 0;                    // the bytes scored when it settled
        std::vector<WidthScore> slices;     // as scored
        std::vector<WidthScore> settled;    // scored again across their boundaries
        std::vector<BitmapRegion> regions;  // found in them
        std::vector<HeaderPicture> compressed;  // the compressed data they meet
        bool taken = false;                 // under batchLock_
        std::atomic<bool> finished{false};  // set by the thread that took it
    };
    // Spans scored at most ahead of the one the scan's thread places next.
    static constexpr int kSpansAhead = 4;
    // Threads that help the scan's own score its spans, at most.
    static constexpr int kHelpersMost = 3;

    static void Run(void* self);
    static void RunHelper(void* self);
    void Work();
    bool WorkOnSomething(bool batchesFirst);
    bool ScoreNextSpan();
    void PlaceSpan(const Span& span, int64_t position);
    void LiftRows(int64_t from, int64_t to, float score);
    void Settle(size_t sliceCount, int64_t end);
    bool FinishNextBatch();
    void PlaceFinishedBatches();
    void PlaceBatch(Batch& batch);
    void Publish(bool complete);

    const FileData* data_ = nullptr;
    int64_t size_ = 0;
    int mapRows_ = 0;
    void (*wake_)() = nullptr;
    std::atomic<bool> cancel_{false};
    WorkerThread thread_;

    // The spans: the scan's thread places them in file order, itself and
    // its helpers score them. Span n lies in spans_[n % kSpansAhead]; it may
    // be taken once the span kSpansAhead before it has been placed.
    Span spans_[kSpansAhead];
    int64_t spanCount_ = 0;
    WidthScore zeroSlice_;               // the score of a slice of zeros
    std::atomic<int64_t> nextSpan_{0};   // the first span no thread has taken
    std::atomic<int64_t> placed_{0};     // the spans placed
    std::atomic<bool> spansEnd_{false};  // no span is to be taken any more
    std::atomic<bool> workEnd_{false};   // nothing is left for the helpers
    WorkerThread helpers_[kHelpersMost];

    // The batches not yet placed, in file order: the scan's thread adds and
    // removes them, any thread takes one to finish.
    std::deque<std::unique_ptr<Batch>> batches_;
    WorkerLock batchLock_;

    // The thread's own: slices whose regions may still grow, from slice
    // index base_ on; what it has found since it last published.
    std::vector<WidthScore> open_;
    int64_t base_ = 0;
    int64_t scored_ = 0;
    ScanFindings found_;   // its regions: those not yet published
    int64_t lastEnd_ = 0;  // where the last region found ends
    std::vector<HeaderPicture> pictures_;  // pictures found by their headers, not yet placed
    CompressedStreams streams_;            // the compressed streams whose headers were placed (its own lock)

    WorkerLock lock_;
    ScanFindings shared_;  // under lock_; its regions: those published and not yet taken
    bool fresh_ = false;   // under lock_: shared_ changed since the last Take
};
