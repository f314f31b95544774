// The character and paragraph shapes the first step of shape copy remembered at the cursor; the
// second step gives them to a marked block.
#pragma once

namespace qel {

// The shapes the first step of shape copy remembered at the cursor.
struct ShapeCopyState {
    bool remembered = false;
    int charShape = 0;
    int paraShape = 0;
};
// One per program: shape copy carries the remembered shapes from one window or place to another.
extern ShapeCopyState g_shapeCopy;
void resetShapeCopy();

} // namespace qel
