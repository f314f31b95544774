// Feeds arbitrary files to the EPS header reader: an accepted file has a size of at least 1 x 1
// from its box (or any size from its preview), and no line may be read past the bytes.
#include "objects/picture_eps.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qel::PicInput in(std::span<const uint8_t>(data, size));
    qel::EpsHeader header;
    if (qel::readEpsHeader(in, header) && !header.preview &&
        (header.width < 1 || header.height < 1 || header.urx - header.llx < 1 || header.ury - header.lly < 1))
        std::abort();
    if (in.tell() > size)
        std::abort();
    return 0;
}
