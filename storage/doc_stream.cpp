#include "storage/doc_stream.h"

#include "base/byte_order.h"
#include "base/errno_map.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "storage/codec.h"
#include "storage/doc_password.h"
#include "storage/record_io.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

using namespace literals;

DocStream g_docStream;

namespace {

StreamFrame* topFrame() {
    DocStream& s = g_docStream;
    return s.depth > 0 ? &s.stack[static_cast<std::size_t>(s.depth)] : nullptr;
}

StreamFrame* frameOf(int fd) {
    DocStream& s = g_docStream;
    if (fd < 0)
        return nullptr;
    for (int d = s.depth; d >= 1; --d)
        if (s.stack[static_cast<std::size_t>(d)].fd == fd)
            return &s.stack[static_cast<std::size_t>(d)];
    return nullptr;
}

// Buffered reads go through the current input file's buffer and buffered writes through the
// current output file's, so reading one file while writing another never mixes their bytes.
StreamFrame* inputFrame() {
    StreamFrame* frame = frameOf(g_docStream.inFd);
    return frame && !frame->output ? frame : nullptr;
}

StreamFrame* outputFrame() {
    StreamFrame* frame = frameOf(g_docStream.outFd);
    return frame && frame->output ? frame : nullptr;
}

// The frame of the file the codec runs on, when it runs in that direction.
StreamFrame* codecFrame(StreamCodec wanted) {
    DocStream& s = g_docStream;
    if (s.codec != wanted || s.codecDepth < 1 || s.codecDepth > s.depth)
        return nullptr;
    return &s.stack[static_cast<std::size_t>(s.codecDepth)];
}

bool codecRunsOn(const StreamFrame* frame, StreamCodec wanted) {
    return frame && codecFrame(wanted) == frame;
}

// A file whose operations must do nothing: it failed before, or an error is pending.
bool blocked(const StreamFrame& frame) {
    return frame.failed || g_errorState.code != kErrNone;
}

void markFailed(StreamFrame* frame) {
    if (frame)
        frame->failed = true;
}

// Bytes meant for the output file are lost: the file can never be committed.
bool failWrite(StreamFrame* frame) {
    markFailed(frame);
    if (g_errorState.code == kErrNone)
        setError(kErrDiskFull);
    return false;
}

// A read error of the system, as opposed to the end of the data.
void failRead(StreamFrame* frame) {
    markFailed(frame);
    setErrFromErrno();
    if (g_errorState.code == kErrNone)
        setError(kErrIo);
}

// The nearest open file of a direction below the top of the stack.
int nearestFd(bool output) {
    DocStream& s = g_docStream;
    for (int d = s.depth; d >= 1; --d)
        if (s.stack[static_cast<std::size_t>(d)].output == output)
            return s.stack[static_cast<std::size_t>(d)].fd;
    return -1;
}

// Follows the input descriptor's offset over a read of `got` bytes (a failed read leaves it unknown).
void advancePosition(StreamFrame* frame, long got) {
    if (!frame || frame->position < 0)
        return;
    frame->position = got >= 0 ? frame->position + got : -1;
}

// Loads the next bytes of the input file into its buffer; false at the end or on failure.
bool refillInput(StreamFrame& frame) {
    frame.count = 0;
    frame.readPos = 0;
    long got;
    if (codecRunsOn(&frame, StreamCodec::Decompressing)) {
        got = inflateData(frame.buffer, g_docStream.bufferSize);
        if (got <= 0) {
            // The body ends where its reader stops; running out of it means the data is damaged.
            markFailed(&frame);
            if (g_errorState.code == kErrNone)
                setError(kErrDamagedCompressed);
            return false;
        }
    } else {
        got = readFd(frame.fd, frame.buffer, g_docStream.bufferSize);
        if (got < 0) {
            failRead(&frame);
            return false;
        }
        advancePosition(&frame, got);
        if (got == 0)
            return false;
    }
    frame.count = static_cast<std::size_t>(got);
    return true;
}

bool finishCompression(StreamFrame& frame) {
    const bool finished = finishDeflate() == 0;
    g_docStream.codec = StreamCodec::None;
    g_docStream.codecDepth = 0;
    return finished || failWrite(&frame);
}

bool finishDecompression(StreamFrame& frame) {
    const bool finished = finishInflate() == 0;
    g_docStream.codec = StreamCodec::None;
    g_docStream.codecDepth = 0;
    if (!finished) {
        markFailed(&frame);
        if (g_errorState.code == kErrNone)
            setError(kErrDamagedCompressed);
    }
    return finished;
}

} // namespace

void resetDocStream() {
    DocStream& s = g_docStream;
    // Without a codec state the callbacks refuse, so the codec is dropped without touching files.
    const StreamCodec running = s.codec;
    s.codec = StreamCodec::None;
    if (running == StreamCodec::Compressing)
        finishDeflate();
    else if (running == StreamCodec::Decompressing)
        finishInflate();
    for (int d = s.depth; d >= 1; --d) {
        StreamFrame& frame = s.stack[static_cast<std::size_t>(d)];
        freeScratch(frame.buffer);
        if (frame.fd >= 0)
            ::close(frame.fd);
    }
    s = DocStream{};
}

bool pushStreamFile(std::size_t bufferSize, int fd, bool output) {
    DocStream& s = g_docStream;
    if (s.depth >= kStreamStackSize) {
        errno = EMFILE;
        setErrFromErrno();
        return false;
    }
    const std::size_t size = s.depth == 0 ? bufferSize : s.bufferSize;
    // Taken now rather than on first use, so buffers go back to the arena in the order they came.
    auto* buffer = static_cast<uint8_t*>(allocScratch(size));
    if (!buffer) {
        if (g_errorState.code == kErrNone)
            setError(kErrOutOfMemory);
        return false;
    }
    s.bufferSize = size;
    StreamFrame& frame = s.stack[static_cast<std::size_t>(++s.depth)];
    frame = StreamFrame{};
    frame.fd = fd;
    frame.output = output;
    frame.buffer = buffer;
    return true;
}

int popStreamFile() {
    DocStream& s = g_docStream;
    if (s.depth == 0)
        return -1;
    StreamFrame& frame = s.stack[static_cast<std::size_t>(s.depth)];
    if (s.codecDepth == s.depth) {
        s.codec = StreamCodec::None;
        s.codecDepth = 0;
    }
    if (frame.output && frame.count > 0)
        failWrite(&frame); // buffered bytes that never reach the file
    freeScratch(frame.buffer);
    frame.buffer = nullptr;
    frame.count = 0;
    frame.readPos = 0;
    if (frame.fd >= 0 && !(frame.output && !frame.temp.empty() ? finishReplacement(frame.fd) : closeFd(frame.fd))) {
        if (frame.output)
            failWrite(&frame);
        else
            markFailed(&frame);
    }
    --s.depth;
    if (s.depth == 0)
        s.bufferSize = 0;
    return s.stack[static_cast<std::size_t>(s.depth)].fd;
}

bool streamFailed() {
    const StreamFrame* in = inputFrame();
    const StreamFrame* out = outputFrame();
    return (in && in->failed) || (out && out->failed);
}

int openInFile(std::string_view dir, std::string_view name, std::size_t bufferSize) {
    std::string path = std::string(dir) + std::string(name);
    setErrorFileName(path.c_str());
    const int fd = openRegularFile(path);
    if (fd < 0)
        return -1;
    if (bufferSize == 0)
        return fd;
    if (!pushStreamFile(bufferSize, fd, false)) {
        ::close(fd);
        return -1;
    }
    g_docStream.inFd = fd;
    // The size is taken once here: the reader bounds every count it meets by what is left.
    StreamFrame& frame = g_docStream.stack[static_cast<std::size_t>(g_docStream.depth)];
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        frame.size = info.st_size;
        frame.position = 0;
    }
    return fd;
}

namespace {

int createOutFileWith(std::string_view finalName, std::string_view createName, bool ask, std::string_view permissionsOf,
                      int fixedMode) {
    // A refusal leaves the stream as it was, with any outer output file still current.
    if (ask && fileExists(finalName) && askFileQuestion(finalName, "를 덮어쓸까요?"_jh, 1) != 0)
        return -1;
    const bool replacing = createName != finalName;
    std::string temp;
    std::string model;
    ReplacementPlace place;
    if (replacing) {
        if (!normFilePath(createName, temp) || !normFilePath(finalName, place.file) ||
            !normFilePath(permissionsOf.empty() ? finalName : permissionsOf, model))
            return -1;
        const std::string named = place.file;
        if (!findReplacementPlace(named, place))
            return -1;
        // Through a link the temporary goes beside the file the link names.
        if (place.file == named)
            place.temp = temp;
    }
    const int fd = replacing ? createReplacement(place.temp, model, fixedMode) : createFile(createName);
    if (fd < 0)
        return -1;
    g_fileSysState.fileListChanged = true;
    if (!pushStreamFile(kStreamBufferSize, fd, true)) {
        ::close(fd);
        if (replacing)
            discardReplacement(place.temp);
        return -1;
    }
    StreamFrame& frame = g_docStream.stack[static_cast<std::size_t>(g_docStream.depth)];
    frame.temp = std::move(place.temp);
    frame.target = std::move(place.file);
    g_docStream.outFd = fd;
    return fd;
}

} // namespace

int createOutFile(std::string_view finalName, std::string_view createName, bool ask, std::string_view permissionsOf) {
    return createOutFileWith(finalName, createName, ask, permissionsOf, kKeepPermissions);
}

int createPrivateOutFile(std::string_view finalName, std::string_view createName) {
    if (createName == finalName)
        return setError(kErrBadFileName), -1;
    return createOutFileWith(finalName, createName, false, {}, kOwnerOnlyMode);
}

bool closeInFile() {
    StreamFrame* frame = inputFrame();
    if (!frame)
        return true;
    if (frame != topFrame())
        return false; // files close in the reverse order of opening
    if (codecRunsOn(frame, StreamCodec::Decompressing))
        finishDecompression(*frame);
    popStreamFile();
    // The popped entry keeps its flag until the next push reuses it.
    g_docStream.inFd = nearestFd(false);
    return !frame->failed;
}

bool closeOutFile() {
    StreamFrame* frame = outputFrame();
    if (!frame || frame != topFrame())
        return false;
    flushOutBytes();
    if (codecRunsOn(frame, StreamCodec::Compressing))
        finishCompression(*frame);
    popStreamFile();
    g_docStream.outFd = nearestFd(true);
    return !frame->failed;
}

const std::string& outFileTarget() {
    static const std::string none;
    const StreamFrame* frame = outputFrame();
    return frame ? frame->target : none;
}

bool commitOutFile(std::string_view createName, std::string_view finalName, const std::string& backup) {
    StreamFrame* frame = outputFrame();
    if (!frame || frame != topFrame())
        return false;
    const std::string temp = frame->temp;
    const std::string target = frame->target;
    // A pending error may have stopped the writer between two writes without losing a byte.
    bool whole = closeOutFile() && g_errorState.code == kErrNone;
    if (!whole && g_errorState.code == kErrNone)
        setError(kErrDiskFull);
    if (createName == finalName || temp.empty())
        return whole;
    if (!whole) {
        discardReplacement(temp);
        return false;
    }
    return commitReplacement(temp, target, backup);
}

int readInByte() {
    StreamFrame* frame = inputFrame();
    if (!frame)
        return kStreamEnd;
    if (blocked(*frame)) {
        // The reader misses bytes it asked for; the file cannot be trusted from here on.
        markFailed(frame);
        return kStreamEnd;
    }
    if (frame->readPos >= frame->count && !refillInput(*frame))
        return kStreamEnd;
    return frame->buffer[frame->readPos++];
}

uint16_t readInWord() {
    StreamFrame* frame = inputFrame();
    if (frame && !blocked(*frame) && frame->count - frame->readPos >= 2) {
        const uint8_t* p = frame->buffer + frame->readPos;
        frame->readPos += 2;
        return loadLe16(p);
    }
    uint8_t bytes[2];
    bytes[0] = static_cast<uint8_t>(readInByte());
    bytes[1] = static_cast<uint8_t>(readInByte());
    return loadLe16(bytes);
}

bool readInBytes(void* destination, std::size_t n) {
    auto* to = static_cast<uint8_t*>(destination);
    while (n > 0) {
        StreamFrame* frame = inputFrame();
        if (frame && !blocked(*frame) && frame->readPos < frame->count) {
            const std::size_t run = std::min(n, frame->count - frame->readPos);
            std::copy_n(frame->buffer + frame->readPos, run, to);
            frame->readPos += run;
            to += run;
            n -= run;
            continue;
        }
        const int byte = readInByte();
        if (byte == kStreamEnd)
            return false;
        *to++ = static_cast<uint8_t>(byte);
        --n;
    }
    return true;
}

bool readInWords(uint16_t* destination, std::size_t n) {
    std::array<uint8_t, 2 * kStreamSkipPiece> piece;
    while (n > 0) {
        const std::size_t take = std::min(n, kStreamSkipPiece);
        if (!readInBytes(piece.data(), 2 * take))
            return false;
        for (std::size_t i = 0; i < take; ++i)
            destination[i] = loadLe16(&piece[2 * i]);
        destination += take;
        n -= take;
    }
    return true;
}

long readInWordsUntilBelow(uint16_t* destination, std::size_t n, uint16_t stop) {
    std::size_t done = 0;
    while (done < n) {
        StreamFrame* frame = inputFrame();
        if (frame && !blocked(*frame) && frame->count - frame->readPos >= 2) {
            const uint8_t* bytes = frame->buffer + frame->readPos;
            const std::size_t words = std::min((frame->count - frame->readPos) / 2, n - done);
            std::size_t k = 0;
            bool stopped = false;
            while (k < words && !stopped) {
                const uint16_t word = loadLe16(bytes + 2 * k);
                destination[done + k++] = word;
                stopped = word < stop;
            }
            frame->readPos += 2 * k;
            done += k;
            if (stopped)
                return static_cast<long>(done);
            continue;
        }
        // A word across the buffer's end, a refill or the end of the data.
        uint8_t bytes[2];
        if (!readInBytes(bytes, sizeof bytes))
            return -1;
        const uint16_t word = loadLe16(bytes);
        destination[done++] = word;
        if (word < stop)
            break;
    }
    return static_cast<long>(done);
}

bool skipInBytes(std::size_t n) {
    std::array<uint8_t, kStreamSkipPiece> piece;
    while (n > 0) {
        const std::size_t take = std::min(n, piece.size());
        if (!readInBytes(piece.data(), take))
            return false;
        n -= take;
    }
    return true;
}

uint64_t inputRemainingBound() {
    // Deflate cannot expand a byte of input to more than this many bytes of output.
    constexpr uint64_t kMaxInflateRatio = 1032;
    StreamFrame* frame = inputFrame();
    if (!frame)
        return 0;
    const uint64_t buffered = frame->count - frame->readPos;
    if (frame->size < 0)
        return buffered;
    if (frame->position < 0)
        frame->position = ::lseek(frame->fd, 0, SEEK_CUR);
    const off_t at = frame->position;
    if (at < 0)
        return buffered;
    const uint64_t rest = frame->size > at ? static_cast<uint64_t>(frame->size - at) : 0;
    if (codecRunsOn(frame, StreamCodec::Decompressing))
        return buffered + (rest + kCodecBufferSize) * kMaxInflateRatio;
    return buffered + rest;
}

off_t seekInFile(off_t offset) {
    return seekInFileFrom(offset, SEEK_SET);
}

off_t seekInFileFrom(off_t offset, int whence) {
    StreamFrame* frame = inputFrame();
    if (frame) {
        frame->count = 0;
        frame->readPos = 0;
    }
    const off_t at = ::lseek(g_docStream.inFd, offset, whence);
    if (at < 0)
        failRead(frame);
    if (frame && frame->fd == g_docStream.inFd)
        frame->position = at;
    return at;
}

bool writeOutBytes(const void* source, std::size_t n) {
    StreamFrame* frame = outputFrame();
    if (!frame)
        return failWrite(nullptr);
    if (blocked(*frame))
        return n == 0 ? false : failWrite(frame);
    const std::size_t size = g_docStream.bufferSize;
    const auto* from = static_cast<const uint8_t*>(source);
    if (size - frame->count < n) {
        if (frame->count > 0 && !writeOutDirect(frame->buffer, frame->count))
            return false;
        frame->count = 0;
    }
    if (n > size)
        return writeOutDirect(from, n);
    std::copy_n(from, n, frame->buffer + frame->count);
    frame->count += n;
    return true;
}

bool flushOutBytes() {
    StreamFrame* frame = outputFrame();
    if (!frame)
        return false;
    if (frame->count == 0)
        return !blocked(*frame);
    if (!writeOutDirect(frame->buffer, frame->count))
        return false;
    frame->count = 0;
    return true;
}

bool writeOutWord(uint16_t value) {
    uint8_t bytes[2];
    storeLe16(bytes, value);
    return writeOutBytes(bytes, sizeof bytes);
}

bool writeOutDirect(const uint8_t* source, std::size_t n) {
    StreamFrame* frame = outputFrame();
    if (!frame || blocked(*frame))
        return failWrite(frame);
    if (codecRunsOn(frame, StreamCodec::Compressing)) {
        // The compressor reports a failed write only through the callback, which marks the file.
        if (deflateData(source, n) != static_cast<long>(n))
            return failWrite(frame);
        return !frame->failed || failWrite(frame);
    }
    if (!writeFd(frame->fd, source, n))
        return failWrite(frame);
    return true;
}

bool readInByteRaw() {
    uint8_t byte;
    const long got = readFd(g_docStream.inFd, &byte, 1);
    advancePosition(frameOf(g_docStream.inFd), got);
    return got == 1;
}

bool readInBytesRaw(void* destination, std::size_t n) {
    const long got = readFd(g_docStream.inFd, destination, n);
    advancePosition(frameOf(g_docStream.inFd), got);
    return got == static_cast<long>(n);
}

bool writeOutBytesRaw(const void* source, std::size_t n) {
    return writeFd(g_docStream.outFd, source, n) || failWrite(frameOf(g_docStream.outFd));
}

namespace {

// A record's bytes in the file follow its layout, not the image: the offset is asked again after.
void forgetPosition() {
    if (StreamFrame* frame = frameOf(g_docStream.inFd))
        frame->position = -1;
}

} // namespace

bool readInRecRaw(std::span<uint8_t> record, int layoutId) {
    forgetPosition();
    return g_docStream.inFd >= 0 && readFdRec(g_docStream.inFd, record, layoutId);
}

bool readInRecsRaw(std::span<uint8_t> records, int layoutId, std::size_t count) {
    forgetPosition();
    return g_docStream.inFd >= 0 && readFdRecs(g_docStream.inFd, records, layoutId, count);
}

bool writeOutRecRaw(std::span<const uint8_t> record, int layoutId) {
    if (g_docStream.outFd >= 0 && writeFdRec(g_docStream.outFd, record, layoutId))
        return true;
    return failWrite(frameOf(g_docStream.outFd));
}

bool writeOutRecsRaw(std::span<const uint8_t> records, int layoutId, std::size_t count) {
    if (g_docStream.outFd >= 0 && writeFdRecs(g_docStream.outFd, records, layoutId, count))
        return true;
    return failWrite(frameOf(g_docStream.outFd));
}

bool skipInBytesRaw(std::size_t n) {
    std::array<uint8_t, kStreamSkipPiece> piece;
    while (n > 0) {
        const std::size_t take = std::min(n, piece.size());
        if (!readInBytesRaw(piece.data(), take))
            return false;
        n -= take;
    }
    return true;
}

bool startStreamCodec(bool input) {
    DocStream& s = g_docStream;
    StreamFrame* frame = input ? inputFrame() : outputFrame();
    if (!frame || blocked(*frame))
        return false;
    // A second codec would drop the first one's pending output.
    if (s.codec != StreamCodec::None) {
        markFailed(frame);
        return false;
    }
    if (input) {
        // Bytes already in the buffer belong to the body: give them back to the descriptor.
        const std::size_t unread = frame->count - frame->readPos;
        frame->count = 0;
        frame->readPos = 0;
        if (unread > 0) {
            frame->position = ::lseek(frame->fd, -static_cast<off_t>(unread), SEEK_CUR);
            if (frame->position < 0) {
                failRead(frame);
                return false;
            }
        }
        if (startInflate(readCodecInput) != 0) {
            markFailed(frame);
            return false;
        }
        s.codec = StreamCodec::Decompressing;
    } else {
        if (!flushOutBytes())
            return false;
        if (startDeflate(writeCodecOutput) != 0)
            return failWrite(frame);
        s.codec = StreamCodec::Compressing;
    }
    s.codecDepth = static_cast<int>(frame - s.stack.data());
    return true;
}

bool endStreamCodec(bool input) {
    if (input) {
        StreamFrame* frame = codecFrame(StreamCodec::Decompressing);
        return !frame || finishDecompression(*frame);
    }
    if (!outputFrame())
        return true;
    const bool flushed = flushOutBytes();
    StreamFrame* frame = codecFrame(StreamCodec::Compressing);
    const bool finished = !frame || finishCompression(*frame);
    return flushed && finished;
}

long writeCodecOutput(const uint8_t* data, std::size_t n) {
    StreamFrame* frame = codecFrame(StreamCodec::Compressing);
    if (!frame)
        return -1;
    if (n == 0)
        return 0;
    if (blocked(*frame)) {
        failWrite(frame);
        return -1;
    }
    std::span<const uint8_t> out(data, n);
    if (g_docCipher.level >= kProtectEnciphered) {
        out = encipherCodecOutput(data, n);
        if (out.empty()) {
            // No key or no memory: the body must not go out in the clear while marked enciphered.
            failWrite(frame);
            return -1;
        }
    }
    if (!writeFd(frame->fd, out.data(), out.size())) {
        failWrite(frame);
        return -1;
    }
    return static_cast<long>(n);
}

long readCodecInput(uint8_t* buffer, std::size_t n) {
    StreamFrame* frame = codecFrame(StreamCodec::Decompressing);
    if (!frame || blocked(*frame))
        return -1;
    const long got = readFd(frame->fd, buffer, n);
    advancePosition(frame, got);
    if (got < 0) {
        failRead(frame);
        return -1;
    }
    if (g_docCipher.level >= kProtectEnciphered)
        decryptBlocks(buffer, static_cast<std::size_t>(got));
    return got;
}

bool startDocCipher(const TextCode* password) {
    std::array<uint8_t, kRandomBlockSize> randomBlock;
    if (!startDocCipher(password, randomBlock))
        return failWrite(outputFrame());
    return writeOutBytes(randomBlock.data(), randomBlock.size());
}

bool writeCheckBlock() {
    // Behind the compressed body, in the clear: a check block inside the body would be lost.
    if (g_docStream.codec == StreamCodec::Compressing)
        return failWrite(outputFrame());
    const auto block = makeCheckBlock();
    return writeOutBytes(block.data(), block.size());
}

} // namespace qel
