/*
 * Holds the one remembered-shapes record and resets it to nothing remembered.
 */
#include "core/shape_copy.h"

namespace qel {

ShapeCopyState g_shapeCopy;

void resetShapeCopy() {
    g_shapeCopy = ShapeCopyState{};
}

} // namespace qel
