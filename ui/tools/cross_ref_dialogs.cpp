#include "ui/tools/cross_ref_dialogs.h"

#include "base/code_conv.h"
#include "base/johab_literal.h"
#include "core/code_edit.h"
#include "core/ctrl_codes.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "render/view_services.h"
#include "tools/ref_targets.h"
#include "ui/toolkit/line_editor.h"

#include <array>

namespace qel {

using namespace literals;

namespace {

constexpr int kHelpTargetName = 1183;

// The characters from the cursor on, codes skipped but counted, at most `most` places.
std::array<TextCode, kEditLineCodes> textAtCursor(int most) {
    std::array<TextCode, kEditLineCodes> out{};
    const ParaNode* para = getCursorPara();
    if (!para)
        return out;
    const TextCode* text = paraText(para);
    std::size_t n = 0;
    for (int i = getCursorIndex(), places = 0; i < para->length - 1 && places < most && n + 1 < out.size();
         i += getCodeLength(text[i]), ++places)
        if (!isCtrlCode(text[i]))
            out[n++] = text[i];
    return out;
}

} // namespace

void insRefTarget() {
    std::array<TextCode, kEditLineCodes> typed = textAtCursor(static_cast<int>(kRefTargetNameBytes));
    if (promptInput("참조대상의 이름은?"_jh, kEditWide, static_cast<int>(kRefTargetNameBytes), typed.data(), 0, 0,
                    kHelpTargetName) == kKeyEscape ||
        typed[0] == 0)
        return;
    CrossRefPayload& pending = g_editState.pendingCrossRef;
    pending = CrossRefPayload{};
    convStrToExt(typed.data(), pending.name.data(), kRefTargetNameBytes + 1);
    pending.kind = refTargetKindAt();
    const bool inserted = pending.name[0] != 0 && insCodeAtCursor(kCodeCrossRef);
    pending = CrossRefPayload{};
    if (!inserted)
        return;
    refreshAfterCodeEdit(true);
    invalidateView(kRepaintView, nullptr, 0);
}

} // namespace qel
