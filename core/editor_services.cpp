#include "core/editor_services.h"

#include "core/doc_slot.h"
#include "core/para_node.h"

namespace qel {

// Stand-ins until current frames, a growing line-drawing picture and outline numbering exist.

void forgetCurFrame() {}

bool openLineDrawRow() {
    return false;
}

bool stepOutlineNum(ParaNode*, TextCode*) {
    return false;
}

int getOutlineNumWidth(const TextCode*, const CharShape&) {
    return 0;
}

} // namespace qel
