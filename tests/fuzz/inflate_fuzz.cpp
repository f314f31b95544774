// Feeds arbitrary bytes to the decompressor in arbitrary request sizes: it must fail cleanly or
// decode, never read or write out of bounds.
#include "storage/codec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first byte picks the read piece size, the second the request size.
    const std::size_t piece = 1 + data[0] * 17;
    const std::size_t request = 1 + data[1] * 131;
    data += 2;
    size -= 2;
    std::size_t at = 0;
    qel::startInflate([&](uint8_t* buffer, std::size_t n) -> long {
        std::size_t take = std::min({n, piece, size - at});
        std::copy_n(data + at, take, buffer);
        at += take;
        return static_cast<long>(take);
    });
    std::vector<uint8_t> out(request);
    std::size_t total = 0;
    long got;
    while ((got = qel::inflateData(out.data(), out.size())) > 0 && total < (std::size_t{64} << 20))
        total += static_cast<std::size_t>(got);
    qel::finishInflate();
    return 0;
}
