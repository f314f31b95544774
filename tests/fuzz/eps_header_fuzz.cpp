// Feeds arbitrary files to the EPS header reader: an accepted file has a size of at least 1 x 1
// from its box (or any size from its preview), and no line may be read past the bytes.
#include "objects/picture_eps.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Input {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

int readByte(void* ctx) {
    auto* in = static_cast<Input*>(ctx);
    return in->at < in->size ? in->data[in->at++] : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Input in{data, size};
    qel::EpsHeader header;
    if (qel::readEpsHeader({&in, readByte}, header) && !header.preview &&
        (header.width < 1 || header.height < 1 || header.urx - header.llx < 1 || header.ury - header.lly < 1))
        std::abort();
    if (in.at > in.size)
        std::abort();
    return 0;
}
