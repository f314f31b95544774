/*
 * Answers every payload read and write with false; readParaList also sets the caller's ring to
 * null first.
 */
#include "core/payload_stream.h"

namespace qel {

bool readCodePayload(TextCode*) {
    return false;
}

bool writeCodePayload(const TextCode*) {
    return false;
}

bool readParaList(ParaNode** ring) {
    if (ring)
        *ring = nullptr;
    return false;
}

bool writeParaList(const ParaNode*) {
    return false;
}

bool writeParaListText(const ParaNode*) {
    return false;
}

} // namespace qel
