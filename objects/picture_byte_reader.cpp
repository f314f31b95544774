/*
 * Supplies the two byte callbacks behind PictureInput: one ignores its context and reads the
 * document stream, the other advances a PictureBytes cursor and gives -1 once the bytes run out.
 */
#include "objects/picture_byte_reader.h"

#include "storage/doc_stream.h"

namespace qel {

namespace {

int readStreamByte(void*) {
    return readInByte();
}

int readMemoryByte(void* ctx) {
    auto* source = static_cast<PictureBytes*>(ctx);
    return source->at < source->bytes.size() ? source->bytes[source->at++] : -1;
}

} // namespace

PictureInput inStreamPictureInput() {
    return {nullptr, readStreamByte};
}

PictureInput PictureBytes::input() {
    return {this, readMemoryByte};
}

} // namespace qel
