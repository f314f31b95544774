// The paragraph border (0) and page border (1) dialogs.
#pragma once

namespace qel {

void borderCmd(int page);

} // namespace qel
