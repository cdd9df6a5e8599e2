/*
 * Reads piece by piece through ReadInto, asking progress only between full pieces.
 */
#include "platform/read_in_pieces.h"

#include <algorithm>

#include "platform/files.h"

int64_t ReadInPieces(int handle, uint8_t* block, int64_t size, const ReadProgress& progress, int64_t piece) {
    int64_t done = 0;
    while (done < size) {
        const int64_t want = std::min(piece, size - done);
        const int64_t got = ReadInto(handle, block + done, want);
        done += got;
        // A short read ends the loop, and the last piece gets no progress call.
        if (got < want || done == size) break;
        if (progress && !progress(done, size)) return kReadStopped;
    }
    return done;
}
