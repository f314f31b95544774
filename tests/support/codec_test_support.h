// Helpers of the codec tests: driving our codec through its callbacks, zlib as the independent
// reference, and a bit writer for hand-made streams.
#pragma once

#include "base/byte_order.h"
#include "storage/codec.h"
#include "tests/support/codec_samples.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::test {

struct Compressed {
    Bytes bytes;
    std::vector<std::size_t> writeSizes;
    int finishResult = -1;
};

// Compresses input with our codec, handing it over in pieces of the given size.
inline Compressed compressWithCodec(const Bytes& input, std::size_t piece) {
    Compressed out;
    auto write = [&out](const uint8_t* bytes, std::size_t n) -> long {
        out.bytes.insert(out.bytes.end(), bytes, bytes + n);
        out.writeSizes.push_back(n);
        return static_cast<long>(n);
    };
    if (startDeflate(write) != 0)
        return out;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        std::size_t n = std::min(piece, input.size() - at);
        deflateData(input.data() + at, n);
    }
    out.finishResult = finishDeflate();
    return out;
}

struct Inflated {
    Bytes bytes;
    bool failed = false; // inflateData returned -1
    int finishResult = -1;
};

// Decompresses stream with our codec: the read callback hands out at most inputPiece bytes per call,
// the caller asks for request bytes per call, until the end or a failure.
inline Inflated inflateWithCodec(const Bytes& stream, std::size_t inputPiece, std::size_t request) {
    Inflated out;
    std::size_t at = 0;
    auto read = [&](uint8_t* buffer, std::size_t n) -> long {
        std::size_t take = std::min({n, inputPiece, stream.size() - at});
        std::copy_n(stream.data() + at, take, buffer);
        at += take;
        return static_cast<long>(take);
    };
    if (startInflate(read) != 0)
        return out;
    std::vector<uint8_t> buffer(request);
    for (;;) {
        long got = inflateData(buffer.data(), request);
        if (got < 0) {
            out.failed = true;
            break;
        }
        out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + got);
        if (got == 0)
            break;
    }
    out.finishResult = finishInflate();
    return out;
}

inline uint32_t zlibCrc(const Bytes& data) {
    return static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size())));
}

// Raw deflate data made by zlib, followed by our trailer (zlib's CRC-32 and the length).
inline Bytes zlibDeflateWithTrailer(const Bytes& input, int level, int windowBits) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, input.size()) + 16);
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    appendLe32(out, zlibCrc(input));
    appendLe32(out, static_cast<uint32_t>(input.size()));
    return out;
}

struct ZlibInflated {
    Bytes bytes;
    int status = Z_OK;
    std::size_t unusedInput = 0; // bytes after the end of the deflate data
};

inline ZlibInflated zlibInflateRaw(const Bytes& stream, int windowBits) {
    ZlibInflated out;
    z_stream z{};
    inflateInit2(&z, -windowBits);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    std::vector<uint8_t> chunk(65536);
    do {
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(chunk.size());
        out.status = inflate(&z, Z_NO_FLUSH);
        out.bytes.insert(out.bytes.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    } while (out.status == Z_OK);
    out.unusedInput = z.avail_in;
    inflateEnd(&z);
    return out;
}

// Writes bits least significant first, and Huffman codes most significant bit first, as RFC 1951
// packs them; for hand-made streams.
class BitSink {
public:
    void bits(uint32_t value, unsigned count) {
        for (unsigned k = 0; k < count; ++k)
            bit((value >> k) & 1);
    }
    void code(uint32_t value, unsigned length) {
        for (unsigned k = length; k-- > 0;)
            bit((value >> k) & 1);
    }
    // Pads to the next byte boundary with zero bits, as a stored block's header does.
    void alignToByte() {
        if (m_count)
            bits(0, 8 - m_count);
    }
    // Whole bytes, at a byte boundary.
    void bytes(const Bytes& data) { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); }
    Bytes finish() {
        Bytes out = m_bytes;
        if (m_count)
            out.push_back(m_current);
        return out;
    }

private:
    void bit(unsigned b) {
        m_current |= static_cast<uint8_t>(b << m_count);
        if (++m_count == 8) {
            m_bytes.push_back(m_current);
            m_current = 0;
            m_count = 0;
        }
    }
    Bytes m_bytes;
    uint8_t m_current = 0;
    unsigned m_count = 0;
};

} // namespace qel::test
