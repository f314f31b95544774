/*
 * Applies one-step paragraph and character attributes, and drags of the ruler's margin markers, to
 * the cursor's place or the marked block. A press stores the marker and pointer position in
 * g_rulerDrag, later drag events turn the movement into margins, and the release clears it.
 * Changed paragraphs are laid out again during the walk, while pages are marked dirty once after
 * it.
 */
#include "ui/format/quick_shape.h"

#include "core/char_metrics.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/quick_shape_steps.h"
#include "gfx/graphics.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "ui/format/format_walk.h"
#include "ui/input/key_input.h"
#include "ui/screen/mode_answers.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <map>
#include <optional>

namespace qel {

namespace {

// The marker a press on the ruler took, and where the pointer was at the last press or drag.
struct RulerDrag {
    // Anything but kMarkerNone means a drag is on; isRulerDragOn tests nothing else.
    RulerMarker marker = kMarkerNone;
    // Moves along with the drag: a press at 100 followed by drags to 103 and 105 gives steps of 3
    // and 2, not 3 and 5.
    int lastX = 0;
};

// One per program: the pointer is one, and it drags at most one ruler marker at a time.
RulerDrag g_rulerDrag;

int unitsPerPixel() {
    // At least 1, so that a scale of 0 can't turn a pointer movement into no movement.
    return std::max(g_graphics.unitsPerPixel, 1);
}

void pickMarkerAtPointer() {
    const KeyInputState& input = g_keyInput;
    RulerPointer pointer;
    pointer.x = input.mouseX - getRulerMarginOrigin(getRulerViewAtCursor());
    // Positive above the top of the document view: with the view at 100 and the pointer at 92 it
    // is 8.
    pointer.rowsAbove = g_docView.y - input.mouseY;
    g_rulerDrag.marker =
        pickRulerMarker(getParaShapeOf(g_editState.cursorPara), getCursorColumnWidth(), unitsPerPixel(), pointer);
    g_rulerDrag.lastX = input.mouseX;
}

// The margins and indent a drag gives, computed once from the cursor paragraph's shape.
std::optional<ParaShape> dragResult(int columnWidth) {
    RulerDrag& drag = g_rulerDrag;
    if (drag.marker == kMarkerNone)
        return std::nullopt;
    const int moved = g_keyInput.mouseX - drag.lastX;
    // Updated before the checks below, so a movement that gives no result is used up and not added
    // to the next one. A second call for the same event would find a movement of 0.
    drag.lastX = g_keyInput.mouseX;
    ParaShape shape = getParaShapeOf(g_editState.cursorPara);
    // Pixels become document units here: 3 pixels at 20 units each move the marker by 60.
    if (moved == 0 || !dragRulerMarker(shape, drag.marker, moved * unitsPerPixel(), columnWidth))
        return std::nullopt;
    return shape;
}

// Where the quick hanging indent puts the left margin: the cursor's x from the first line's limit.
int hangingIndentX() {
    const EditState& state = g_editState;
    const ParaNode* para = state.cursorPara;
    // A paragraph without lines has no limit to subtract. With the cursor at 1200 and a limit of
    // 200 the margin becomes 1000.
    return state.cursorX - (para->lineCount ? getLineRec(para, 0)->leftLimit : 0);
}

// The quick attribute over the units [from, to) of a paragraph; a range ending just before the
// paragraph end takes the end code too. False when a shape could not be interned.
bool changeCharRange(ParaNode* para, int from, int to, int item) {
    // The length counts the end code: in a paragraph of length 11 a range ending at 10 is widened
    // to 11.
    if (to == para->length - 1)
        to = para->length;
    bool changed = false;
    // A whole paragraph without shapes per unit needs only its own shape index replaced.
    if (from == 0 && to >= para->length && !paraShapes(para)) {
        CharShape shape = getCharShape(para->charShape);
        if (charAttrChange(shape, item)) {
            const int index = internShape(shape);
            if (index < 0)
                return false;
            changed = index != para->charShape;
            para->charShape = static_cast<int16_t>(index);
        }
    } else {
        // Remembers the new index for each old one, so a shape met many times in the range is
        // interned once. A shape the attribute leaves alone maps to itself and its units are
        // skipped.
        std::map<int, int> changedTo;
        for (int i = std::max(from, 0); i < std::min(to, static_cast<int>(para->length)); ++i) {
            const int old = getCharShapeAt(para, i);
            auto known = changedTo.find(old);
            if (known == changedTo.end()) {
                CharShape shape = getCharShape(old);
                const int index = charAttrChange(shape, item) ? internShape(shape) : old;
                if (index < 0)
                    return false;
                known = changedTo.emplace(old, index).first;
            }
            if (known->second != old) {
                if (!setCharShapeAt(para, i, known->second))
                    return false;
                changed = true;
            }
        }
        dropUniformShapes(para);
    }
    if (changed)
        relayoutChangedPara(para);
    return true;
}

} // namespace

bool isRulerDragOn() {
    return g_rulerDrag.marker != kMarkerNone;
}

void resetRulerDrag() {
    g_rulerDrag = RulerDrag{};
}

void paraAttrCmd(int subItem, KeyCode key) {
    // Mouse events may come in as the sub-item with no key; they are moved to `key` so that the
    // tests below see one form.
    if (key == 0 && subItem >= kKeyMousePress)
        key = subItem;
    EditState& state = g_editState;
    if (isReadOnlyState() || !state.cursorPara)
        return;
    if (key == kKeyMousePress) {
        pickMarkerAtPointer();
        return;
    }
    if (key == kKeyMouseRelease) {
        resetRulerDrag();
        return;
    }
    const int columnWidth = getCursorColumnWidth();
    std::optional<ParaShape> dragged;
    if (key == kKeyMouseDrag) {
        // Worked out once before the walk, because dragResult uses up the pointer movement.
        dragged = dragResult(columnWidth);
        if (!dragged)
            return;
    } else if (key != kParaAttrAlignRightKey && (subItem < 0 || subItem >= kQuickParaItems)) {
        return;
    }
    // Taken before the walk, since new layouts during it could shift the first line's limit; the
    // paragraphs then share one value.
    const int hangX = hangingIndentX();
    ParaNode* first = nullptr;
    bool any = false;
    forEachSelectedCell([&] {
        ParaNode* last = nullptr;
        getBlockParas(first, last);
        forEachBlockPara([&](ParaNode* para) {
            ParaShape shape = getParaShapeOf(para);
            if (dragged) {
                // A drag gives the paragraphs the cursor paragraph's margins and indent as
                // absolute values, while stepParaShape starts from each paragraph's own shape.
                shape.leftMargin = dragged->leftMargin;
                shape.rightMargin = dragged->rightMargin;
                shape.indent = dragged->indent;
            } else if (key == kParaAttrAlignRightKey) {
                shape.alignment = kAlignRight;
            } else if (!stepParaShape(shape, subItem, columnWidth, hangX)) {
                return true;
            }
            // An equal shape is skipped, so `any` stays false and nothing is repainted when no
            // paragraph changed.
            if (shape == getParaShapeOf(para))
                return true;
            if (!replaceParaShape(para->paraShape, shape))
                return false;
            relayoutChangedPara(para);
            any = true;
            return true;
        });
    });
    if (!any)
        return;
    markPagesDirty(first ? first : state.cursorPara, 0);
    noteParaShapeChanged();
    invalidateView(kRepaintViewRulers, nullptr, 0);
    repaintView(false);
}

void charAttrCmd(int subItem) {
    EditState& state = g_editState;
    if (isReadOnlyState() || !state.cursorPara || subItem < 0 || subItem >= kQuickCharItems)
        return;
    ParaNode* rangeStart = nullptr;
    forEachSelectedCell([&] {
        if (state.blockMode == kBlockNone) {
            ParaNode* para = state.cursorPara;
            const TextCode* text = paraText(para);
            int at = state.cursorIndex;
            // Without a block, spacing acts on the character before the cursor, or at index 0 on
            // the one under it. With one-unit characters and the cursor at 5 the range is 4 to 5.
            if ((subItem == kSpacingWider || subItem == kSpacingNarrower) && at > 0)
                at = getPrevCharIndex(text, at);
            rangeStart = para;
            // The code length keeps a code of several units whole.
            changeCharRange(para, at, at + getCodeLength(text[at]), subItem);
            return;
        }
        forEachBlockPara([&](ParaNode* para) {
            int from = 0, to = 0;
            // A paragraph without a share in the block is passed over without ending the walk.
            if (!getBlockSpanInPara(para, &from, &to))
                return true;
            // Keeps the first paragraph touched, also across cells, as the place from which pages
            // are marked dirty.
            if (!rangeStart)
                rangeStart = para;
            return changeCharRange(para, from, to, subItem);
        });
    });
    if (!rangeStart)
        return;
    relayoutPara(state.cursorPara, 0);
    markPagesDirty(rangeStart, 0);
}

} // namespace qel
