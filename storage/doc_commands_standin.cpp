// The least the window code needs of the file commands until they are complete: the save question
// is asked, and a document is left only when it is saved or the user says not to save it. A yes
// cannot save here, so it keeps the document as Esc does: nothing unsaved is ever dropped.
#include "storage/doc_commands.h"

#include "core/doc_slot.h"
#include "core/johab_literal.h"
#include "core/para_list.h"
#include "storage/file_system.h"

namespace qel {

using namespace literals;

bool confirmSaveDoc() {
    const DocSlot& slot = curDocSlot();
    if (slot.modified == kDocSaved)
        return true;
    return askFileQuestion(slot.fileName.data(), "를 저장할까요?"_jh, 0) == 1;
}

bool closeDocCmd() {
    return confirmSaveDoc() && newEmptyDoc();
}

} // namespace qel
