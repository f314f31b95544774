// Records of the numbered layouts read from and written to files: through a descriptor or through
// the document stream, one record or an array, with the packed bytes passing through a staging area
// of kRecStagingSize bytes. Records are handled as their aligned images; converting from and to a
// caller's buffer is unpackLayout and packLayout.
#pragma once

#include "storage/record_layout.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qel {

// The descriptor that stands for the document stream: the input stream for reads, the output
// stream for writes.
inline constexpr int kStreamFd = -1;

// One record into `aligned`: the packed size, or -1 when the read failed or came short (the record
// then keeps its bytes) or `aligned` is smaller than the layout. A packed size over the staging
// area ends the program with "Internal error: StructBufSize": no file layout is that large.
long readLayoutRec(int fd, RecLayout layout, std::span<uint8_t> aligned);
// `count` records one after the other at the aligned size; stops at the first failing read.
// Returns the packed size times the records read, or -1 when `aligned` cannot hold them.
long readLayoutRecs(int fd, RecLayout layout, std::span<uint8_t> aligned, std::size_t count);
// One record out: the packed size, or -1 when the write failed (error 53 unless one was set).
long writeLayoutRec(int fd, RecLayout layout, std::span<const uint8_t> aligned);
long writeLayoutRecs(int fd, RecLayout layout, std::span<const uint8_t> aligned, std::size_t count);

// The same by layout number; true when every record asked for went through. An unknown layout
// number is false.
bool readFdRec(int fd, std::span<uint8_t> record, int layoutId);
bool readFdRecs(int fd, std::span<uint8_t> records, int layoutId, std::size_t count);
bool readInRec(std::span<uint8_t> record, int layoutId);
bool unpackRec(std::span<uint8_t> record, std::span<const uint8_t> packed, int layoutId);
bool writeFdRec(int fd, std::span<const uint8_t> record, int layoutId);
bool writeFdRecs(int fd, std::span<const uint8_t> records, int layoutId, std::size_t count);
bool writeOutRec(std::span<const uint8_t> record, int layoutId);

} // namespace qel
