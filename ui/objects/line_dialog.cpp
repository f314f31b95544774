#include "ui/objects/line_dialog.h"

namespace qel {

int lineDlg(LineObj*, bool) {
    return 0;
}

} // namespace qel
