#include "render/dev_scale.h"

namespace qel {

DevScale g_devScale;

void resetDevScale() {
    g_devScale = DevScale{};
}

} // namespace qel
