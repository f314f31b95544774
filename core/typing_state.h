// The insert/overwrite mode and ruled-line protection that typing works in. The cursor code reads
// them as much as typing does, so the record lives with the document model.
#pragma once

#include <cstdint>

namespace qel {

enum TypingModeBit : uint8_t {
    kTypingInsert = 0x01,    // clear: overwrite
    kTypingProtected = 0x02, // ruled lines drawn with line pieces are protected
};

// What the last ruled-line protection test found on the cursor line.
enum RuledBoxState : uint8_t {
    kRuledBoxNone = 0,
    kRuledBoxAbove = 1, // the line is a box's top border and the cursor stands before the box
    kRuledBoxBelow = 2, // the line is a bottom border and the cursor stands after it
};

struct TypingState {
    uint8_t mode = kTypingInsert;
    uint8_t ruledBoxState = kRuledBoxNone;
};

// One per program: insert or overwrite is one mode of the keyboard, whichever window has the cursor.
extern TypingState g_typing;
void resetTyping();

} // namespace qel
