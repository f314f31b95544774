#include "objects/picture_input.h"

#include "storage/doc_stream.h"

namespace qel {

namespace {

int readStreamByte(void*) {
    return readInByte();
}

} // namespace

PictureInput inStreamPictureInput() {
    return {nullptr, readStreamByte};
}

} // namespace qel
