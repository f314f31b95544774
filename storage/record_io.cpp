/*
 * Carries records between files and their aligned images in memory. A read fetches the packed
 * bytes into a local staging array and spreads them into the caller's area with unpackLayout; a
 * write packs into the array first and then sends it out. The descriptor kStreamFd sends either
 * direction through the document stream. The array functions repeat the single-record ones, and
 * the functions that take a layout number check it and reduce the byte totals to true or false.
 */
#include "storage/record_io.h"

#include "base/error_state.h"
#include "base/fatal_exit.h"
#include "base/fd_io.h"
#include "storage/doc_stream.h"

#include <array>

namespace qel {

namespace {

using StagingArea = std::array<uint8_t, kRecStagingSize>;

// The staging area holds one record's packed bytes; a larger layout can only be a programming error.
std::size_t stagedSize(RecLayout layout) {
    const std::size_t packed = getLayoutSizes(layout).packed;
    if (packed > kRecStagingSize)
        fatalExit("Internal error: StructBufSize");
    return packed;
}

bool knownLayout(int id) {
    return id >= 0 && id < kRecLayoutCount;
}

// The layout's records, or false when the caller's area is too small for count of them.
bool fitsRecords(RecLayout layout, std::size_t areaSize, std::size_t count) {
    const std::size_t aligned = getLayoutSizes(layout).aligned;
    // Dividing avoids the overflow that count * aligned could have: an area of 100 bytes holds 4
    // records of 24, so a count of 5 is refused. A layout of size 0 fits any count and must not
    // reach the division.
    return aligned == 0 || areaSize / aligned >= count;
}

} // namespace

long readLayoutRec(int fd, RecLayout layout, std::span<uint8_t> aligned) {
    const std::size_t packed = stagedSize(layout);
    // Tested before the read, so a refusal for a small area consumes no input.
    if (aligned.size() < getLayoutSizes(layout).aligned)
        return -1;
    StagingArea staging;
    if (fd == kStreamFd) {
        if (!readInBytes(staging.data(), packed))
            return -1;
    } else if (readFd(fd, staging.data(), packed) != static_cast<long>(packed)) {
        // A record cut short by the end of the file is as unusable as a failed read.
        return -1;
    }
    unpackLayout(layout, std::span<const uint8_t>(staging.data(), packed), aligned);
    return static_cast<long>(packed);
}

long readLayoutRecs(int fd, RecLayout layout, std::span<uint8_t> aligned, std::size_t count) {
    const LayoutSizes sizes = getLayoutSizes(layout);
    if (!fitsRecords(layout, aligned.size(), count))
        return -1;
    // The total shows how far it got: with 10 packed bytes each and a failure on the third record,
    // the result is 20. A failure on the very first gives 0, not -1.
    std::size_t done = 0;
    for (; done < count; ++done)
        if (readLayoutRec(fd, layout, aligned.subspan(done * sizes.aligned)) < 0)
            break;
    return static_cast<long>(done * sizes.packed);
}

long writeLayoutRec(int fd, RecLayout layout, std::span<const uint8_t> aligned) {
    const std::size_t packed = stagedSize(layout);
    StagingArea staging;
    // Packing fails when `aligned` is too small. Nothing has been written by then, and no error
    // code is set here.
    if (!packLayout(layout, aligned, std::span<uint8_t>(staging.data(), packed)))
        return -1;
    if (fd == kStreamFd)
        return writeOutBytes(staging.data(), packed) ? static_cast<long>(packed) : -1;
    if (!writeFd(fd, staging.data(), packed)) {
        // An error noted earlier is kept; the full disk is only the assumption when no other cause
        // is known.
        if (g_errorState.code == kErrNone)
            setError(kErrDiskFull);
        return -1;
    }
    return static_cast<long>(packed);
}

long writeLayoutRecs(int fd, RecLayout layout, std::span<const uint8_t> aligned, std::size_t count) {
    const LayoutSizes sizes = getLayoutSizes(layout);
    if (!fitsRecords(layout, aligned.size(), count))
        return -1;
    // Records written before a failure stay in the file; the returned total tells how many bytes
    // they take.
    std::size_t done = 0;
    for (; done < count; ++done)
        if (writeLayoutRec(fd, layout, aligned.subspan(done * sizes.aligned)) < 0)
            break;
    return static_cast<long>(done * sizes.packed);
}

bool readFdRec(int fd, std::span<uint8_t> record, int layoutId) {
    return knownLayout(layoutId) && readLayoutRec(fd, recLayout(layoutId), record) != -1;
}

bool readFdRecs(int fd, std::span<uint8_t> records, int layoutId, std::size_t count) {
    // All of them or failure: a caller that asked for count records has no use for fewer.
    const RecLayout layout = recLayout(layoutId);
    // An unknown number gives an empty layout, for which a total of 0 would count as success, so
    // the number itself has to be tested. For 4 records of 10 packed bytes only a total of 40 is
    // true.
    return knownLayout(layoutId) &&
           readLayoutRecs(fd, layout, records, count) == static_cast<long>(count * getLayoutSizes(layout).packed);
}

bool readInRec(std::span<uint8_t> record, int layoutId) {
    return readFdRec(kStreamFd, record, layoutId);
}

// Works from memory without the staging array, so kRecStagingSize does not limit the record here.
bool unpackRec(std::span<uint8_t> record, std::span<const uint8_t> packed, int layoutId) {
    return knownLayout(layoutId) && unpackLayout(recLayout(layoutId), packed, record);
}

bool writeFdRec(int fd, std::span<const uint8_t> record, int layoutId) {
    return knownLayout(layoutId) && writeLayoutRec(fd, recLayout(layoutId), record) != -1;
}

bool writeFdRecs(int fd, std::span<const uint8_t> records, int layoutId, std::size_t count) {
    const RecLayout layout = recLayout(layoutId);
    return knownLayout(layoutId) &&
           writeLayoutRecs(fd, layout, records, count) == static_cast<long>(count * getLayoutSizes(layout).packed);
}

bool writeOutRec(std::span<const uint8_t> record, int layoutId) {
    return writeFdRec(kStreamFd, record, layoutId);
}

} // namespace qel
