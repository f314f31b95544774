/*
 * Runs one compression or decompression at a time over a state shared by the whole program. A
 * start call drops whatever coder exists and builds its own, the data calls feed or drain it, and
 * the finish call takes its result and frees it. The CRC register sits in the same state but
 * outlives the streams: only resetCodecState sets it back here.
 */
#include "storage/codec.h"

#include "base/crc32.h"
#include "base/error_state.h"
#include "base/memory.h"
#include "storage/deflater.h"
#include "storage/inflater.h"

#include <memory>
#include <new>
#include <utility>

namespace qel {

namespace {

using deflate::Deflater;
using deflate::Inflater;

// Coders are large (the decompressor holds its history), so they live on the heap, allocated
// through the memory layer like the program's other large buffers.
template <class Coder>
struct CoderDeleter {
    void operator()(Coder* coder) const {
        // The coder was built by placement new in memory from allocMem, so its destructor is run
        // by hand before the block goes back through freeMem.
        coder->~Coder();
        freeMem(coder);
    }
};
template <class Coder>
using CoderPtr = std::unique_ptr<Coder, CoderDeleter<Coder>>;

template <class Coder, class Callback>
CoderPtr<Coder> makeCoder(Callback callback) {
    void* memory = allocMem(sizeof(Coder));
    if (!memory)
        return nullptr;
    return CoderPtr<Coder>(new (memory) Coder(std::move(callback)));
}

struct CodecState {
    CoderPtr<Deflater> deflater;
    CoderPtr<Inflater> inflater;
    uint32_t crcRegister = kCrc32Start;
};

CodecState& codecState() {
    static CodecState state;
    return state;
}

} // namespace

int startDeflate(CodecWriteFn write) {
    CodecState& s = codecState();
    // Both coders go before the new one is allocated, so two sets of buffers are never held at
    // once.
    s.inflater.reset();
    s.deflater.reset();
    s.deflater = makeCoder<Deflater>(std::move(write));
    return s.deflater ? 0 : kCodecNoMemory;
}

long deflateData(const uint8_t* data, std::size_t n) {
    CodecState& s = codecState();
    if (!s.deflater)
        return -1;
    s.deflater->compress(data, n);
    return static_cast<long>(n);
}

int finishDeflate() {
    CodecState& s = codecState();
    if (!s.deflater)
        return 1;
    // The result is taken first, because the reset destroys the coder that holds it.
    bool written = s.deflater->finish();
    s.deflater.reset();
    return written ? 0 : 1;
}

int startInflate(CodecReadFn read) {
    CodecState& s = codecState();
    s.deflater.reset();
    s.inflater.reset();
    auto readAfterClearingError = [read = std::move(read)](uint8_t* buffer, std::size_t n) -> long {
        setError(kErrNone);
        // An empty callback reads as a failure (-1); calling an empty std::function would throw.
        return read ? read(buffer, n) : -1;
    };
    s.inflater = makeCoder<Inflater>(CodecReadFn(std::move(readAfterClearingError)));
    return s.inflater ? 0 : kCodecNoMemory;
}

long inflateData(uint8_t* buffer, std::size_t n) {
    CodecState& s = codecState();
    if (!s.inflater)
        return -1;
    // This test must stay ahead of the null check below, which would turn the restart request into
    // -1.
    if (!buffer && n == 0) {
        s.inflater->resetDecoder();
        return 0;
    }
    if (!buffer)
        return -1;
    return s.inflater->inflate(buffer, n);
}

int finishInflate() {
    CodecState& s = codecState();
    if (!s.inflater)
        return 1;
    int result = s.inflater->finish();
    s.inflater.reset();
    return result;
}

uint32_t& codecCrcRegister() {
    return codecState().crcRegister;
}

uint32_t updateCrc32(const void* bytes, std::size_t n) {
    return updateCrc32At(codecCrcRegister(), bytes, n);
}

void resetCodecState() {
    CodecState& s = codecState();
    s.deflater.reset();
    s.inflater.reset();
    s.crcRegister = kCrc32Start;
}

} // namespace qel
