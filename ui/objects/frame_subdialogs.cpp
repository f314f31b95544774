/*
 * Runs the small menus and forms that change a frame's caption, placement, margins and size, and
 * builds the texts a calling menu shows for them. Answers go straight into the frame, so Esc stops
 * the questions but does not undo what was set earlier in the same call; a caller that wants to
 * cancel must drop its copy. Caption, margin and size answers end in calcFrameSize so that the
 * outer size follows, while a new anchor ends in recomputeFrameOffsets. Positions share one coding
 * throughout: 0 and above is a free offset, -1 to -3 are presets.
 */
#include "ui/objects/frame_subdialogs.h"

#include "base/johab_literal.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/frame_size.h"
#include "core/para_node.h"
#include "objects/frame_obj.h"
#include "objects/frame_offsets.h"
#include "objects/length_text.h"
#include "ui/objects/frame_dialogs.h"
#include "ui/objects/margins_dialog.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kHelpCaptionWidth = 848;
constexpr int kHelpPositionField = 849;
constexpr int kHelpSizeForm = 854;
constexpr int kHelpCaptionPositions = 858;
constexpr int kHelpCaptionMenu = 859;
constexpr int kHelpAnchors = 861;
constexpr int kHelpPositions = 864;
constexpr int kHelpWrapKinds = 867;
constexpr int kHelpPlacement = 869;

constexpr int kCaptionPositions = 8;
constexpr int kFirstSideCaption = 4; // positions 4 to 7 stand left or right of the frame
constexpr int kMinCaptionWidth = 360;
constexpr int kMaxCaptionWidth = 18000;
constexpr int kDefaultCaptionWidth = 1063; // with the gap: 1276
constexpr int kMaxPositionOffset = 27000;

constexpr int kValueColumns = 4;  // the size's width and height
constexpr int kMarginColumns = 3; // each margin in a list
constexpr int kPositionColumns = 6;

enum PlacementItem : int { kItemAnchor, kItemHorizontal, kItemVertical, kItemWrap, kPlacementItems };

// Indexed by captionPos, so the order is part of the stored data. The side positions must stay
// together from kFirstSideCaption on, since captionDlg decides by that bound whether to ask for a
// width.
const std::array<const char*, kCaptionPositions> kCaptionPositionNames = {
    "바깥/아래"_jh, "바깥/위"_jh, "안쪽/아래"_jh, "안쪽/위"_jh,
    "왼쪽/아래"_jh, "왼쪽/위"_jh, "오른/아래"_jh, "오른/위"_jh,
};
const std::array<const char*, 4> kAnchorNames = {"글자"_jh, "문단"_jh, "쪽  "_jh, "종이"_jh};
const std::array<const char*, 3> kWrapNames = {"자리차지"_jh, "투명"_jh, "어울림"_jh};
// The preset positions -1, -2, -3 after the free position.
const std::array<const char*, 4> kHorizontalChoices = {"임의위치"_jh, "왼쪽"_jh, "오른쪽"_jh, "가운데"_jh};
// Row n of either position list stands for the stored value -n: "아래" in row 2 is kept as -2.
// Reordering the names would change what existing frames mean.
const std::array<const char*, 4> kVerticalChoices = {"임의위치"_jh, "위"_jh, "아래"_jh, "가운데"_jh};

template <std::size_t N>
std::vector<std::string> listOf(const std::array<const char*, N>& names) {
    return {names.begin(), names.end()};
}

// An index outside the list gives an empty text, so a record with an odd value shows a blank in
// the menu instead of reading past the array.
template <std::size_t N>
std::string nameAt(const std::array<const char*, N>& names, int index) {
    return index >= 0 && index < static_cast<int>(N) ? names[static_cast<std::size_t>(index)] : "";
}

// An offset as a length, or the name of its preset.
std::string positionText(int value, const std::array<const char*, 4>& choices) {
    if (value >= 0)
        return formatLenTrim(value, kFrameDialogUnit, kPositionColumns);
    return nameAt(choices, -value);
}

// A box or picture code under the cursor.
bool cursorOnObjectCode() {
    const ParaNode* para = getCursorPara();
    const int index = getCursorIndex();
    if (!para || index < 0 || index >= para->length)
        return false;
    const TextCode code = paraText(para)[index];
    return code == kCodeBox || code == kCodePicture;
}

bool inSubTextOrTable() {
    return g_docWindows.editCtx == kEditSubText || g_docWindows.editCtx == kEditTable;
}

// Asks a free position offset; false for Esc.
bool askOffset(const char* label, int x, int y, int16_t& offset) {
    // A preset is stored as a negative number, which the form's range excludes, so the question
    // then starts from 0.
    int16_t value = std::max<int16_t>(offset, 0);
    LengthUnit unit = kFrameDialogUnit;
    if (promptLength(label, x, y, &value, 0, kMaxPositionOffset, kHelpPositionField, unit) == kKeyEscape)
        return false;
    offset = value;
    return true;
}

// The position list of one axis and its answer; true when the offset changed.
bool choosePosition(const std::array<const char*, 4>& choices, const char* label, int x, int y, int16_t& offset) {
    // The row to start on: an offset of 150 gives row 0, -2 gives row 2, and anything below -3 is
    // held at the last row.
    const int current = offset >= 0 ? 0 : std::min(-offset, 3);
    const int chosen = runPickList(nullptr, listOf(choices), nullptr, current, x, y, kHelpPositions);
    if (chosen < 0)
        return false;
    const int16_t before = offset;
    if (chosen == 0) {
        if (!askOffset(label, x, y, offset))
            return false;
    } else {
        offset = static_cast<int16_t>(-chosen);
    }
    // Compares values, not choices: confirming the same free offset gives false, while going from
    // preset -1 to a free offset of 0 gives true.
    return offset != before;
}

} // namespace

const char* frameAnchorName(int anchor) {
    return anchor >= 0 && anchor < static_cast<int>(kAnchorNames.size())
               ? kAnchorNames[static_cast<std::size_t>(anchor)]
               : "";
}

int pickFrameAnchor(int current, int x, int y) {
    return runPickList(nullptr, listOf(kAnchorNames), nullptr, current, x, y, kHelpAnchors);
}

int captionDlg(FrameObj* frame, int x, int y) {
    if (!frame)
        return 0;
    ItemMenu menu(nullptr, 14, 2, nullptr, kHelpCaptionMenu, 0, x, y);
    for (;;) {
        menu.setItem(0, "편집"_jh);
        menu.setItem(1, "위치 "_jh + nameAt(kCaptionPositionNames, frame->captionPos));
        const int chosen = menu.run();
        if (chosen < 0)
            return 0;
        if (chosen == 0)
            return kFrameDlgCaption;
        const int column = menu.sideColumn();
        const int row = menu.itemRow(1);
        const int position = runPickList(nullptr, listOf(kCaptionPositionNames), nullptr,
                                         std::clamp<int>(frame->captionPos, 0, kCaptionPositions - 1), column, row,
                                         kHelpCaptionPositions);
        if (position < 0)
            continue;
        // Positions 0 to 3 keep no side width. The 0 stored here also makes a later side position
        // start from the default width, since it is less than the gap.
        if (position < kFirstSideCaption) {
            frame->sideCaptionWidth = 0;
        } else {
            // The width is asked without the gap to the frame, which the stored width includes.
            int16_t width = frame->sideCaptionWidth < kCaptionGap
                                ? static_cast<int16_t>(kDefaultCaptionWidth)
                                : static_cast<int16_t>(frame->sideCaptionWidth - kCaptionGap);
            LengthUnit unit = kFrameDialogUnit;
            if (promptLength("캡션 폭은"_jh, column, row, &width, kMinCaptionWidth, kMaxCaptionWidth, kHelpCaptionWidth,
                             unit) == kKeyEscape)
                continue;
            // With a gap of 213 (1276 less 1063), a stored width of 1276 is asked as 1063, and an
            // answer of 2000 is stored as 2213.
            frame->sideCaptionWidth = static_cast<int16_t>(width + kCaptionGap);
            frame->captionBand = 0;
        }
        // Written only after the width was accepted, so Esc in either question returns to the menu
        // with position and width still matching. Picking the current position again also counts
        // as resized.
        frame->captionPos = static_cast<int16_t>(position);
        calcFrameSize(frame);
        return kFrameDlgResized;
    }
}

int placementDlg(FrameObj* frame, int x, int y, int mode) {
    if (!frame)
        return 0;
    const bool forced = (mode == 2 || cursorOnObjectCode()) && inSubTextOrTable();
    bool changed = false;
    // Applied before the menu opens and counted as a change, so an immediate Esc still returns
    // kFrameDlgAccepted.
    if (forced && frame->anchorKind != kAnchorChar) {
        frame->anchorKind = kAnchorChar;
        changed = true;
    }
    ItemMenu menu(nullptr, 17, kPlacementItems, nullptr, kHelpPlacement, 0, x, y);
    for (;;) {
        menu.setItem(kItemAnchor, "기준위치   "_jh + std::string(frameAnchorName(frame->anchorKind)));
        menu.setItem(kItemHorizontal, "가로위치   "_jh + positionText(frame->hPos, kHorizontalChoices));
        menu.setItem(kItemVertical, "세로위치   "_jh + positionText(frame->vPos, kVerticalChoices));
        menu.setItem(kItemWrap, "틀피함     "_jh + nameAt(kWrapNames, frame->wrapKind));
        const int chosen = menu.run();
        // Esc is the only way out of this menu and means finished: the choices made so far are
        // already in the frame, and the result only tells whether there were any.
        if (chosen < 0)
            return changed ? kFrameDlgAccepted : 0;
        const int column = menu.sideColumn();
        const int row = menu.itemRow(chosen);
        if (chosen == kItemAnchor) {
            if (forced)
                continue;
            const int anchor = pickFrameAnchor(frame->anchorKind, column, row);
            if (anchor < 0 || anchor == frame->anchorKind)
                continue;
            frame->anchorKind = static_cast<uint8_t>(anchor);
            // Under the character anchor the wrap item no longer responds, so the wrap kind has to
            // be settled here; the user could not correct another kind afterwards without changing
            // the anchor.
            if (anchor == kAnchorChar)
                frame->wrapKind = kFlowOccupy;
            recomputeFrameOffsets(frame);
            changed = true;
            continue;
        }
        if (frame->anchorKind == kAnchorChar)
            continue;
        if (chosen == kItemHorizontal) {
            changed |= choosePosition(kHorizontalChoices, "가로 위치는"_jh, column, row, frame->hPos);
        } else if (chosen == kItemVertical) {
            changed |= choosePosition(kVerticalChoices, "세로 위치는"_jh, column, row, frame->vPos);
        } else {
            const int wrap =
                runPickList(nullptr, listOf(kWrapNames), nullptr, frame->wrapKind, column, row, kHelpWrapKinds);
            if (wrap >= 0 && wrap != frame->wrapKind) {
                frame->wrapKind = static_cast<uint8_t>(wrap);
                changed = true;
            }
        }
    }
}

bool frameMarginsDlg(FrameObj* frame, int x, int y, int which) {
    if (!frame)
        return false;
    // A reference into the frame, so the margins dialog edits the frame's own values. The outer
    // size is worked out again below whether or not anything changed.
    std::array<int16_t, 4>& margins =
        which == 0 ? frame->outerMargins : (which == 1 ? frame->innerMargins : frame->cellMargins);
    const bool changed =
        editMarginsDlg(margins.data(), x, y, nullptr, frame->contentWidth, frame->contentHeight, which == 2);
    calcFrameSize(frame);
    return changed;
}

int frameSizeDlg(FrameObj* frame, int x, int y, bool formToggle) {
    if (!frame)
        return 0;
    if (formToggle) {
        // Flips between the paragraph and the character form without asking. The resized bit makes
        // editFrame refresh the equation's size.
        frame->flags ^= kFrameFitToLine;
        return kFrameDlgResized;
    }
    int16_t width = frame->contentWidth;
    int16_t height = frame->contentHeight;
    ValuePairForm form;
    form.title = "크  기"_jh;
    form.labels = {"가로"_jh, "세로"_jh};
    form.minimum = kMinFrameSize;
    form.maximum = kMaxFrameSize;
    form.unit = kFrameDialogUnit;
    form.helpTopic = kHelpSizeForm;
    // x arrives as a column eight pixels wide and y as a pixel row, so column 10 becomes pixel 80
    // while y is used as it is. Negative values are held at 0.
    form.x = 8 * std::max(x, 0);
    form.y = std::max(y, 0);
    form.width = 216;
    form.labelX = 16;
    form.fieldX = 72;
    if (!askValuePair(form, width, height))
        return 0;
    width = std::max<int16_t>(width, kMinFrameSize);
    // Both a new width and a new height move the caption and change an equation's room.
    const bool changed = width != frame->contentWidth || height != frame->contentHeight;
    frame->contentWidth = width;
    frame->contentHeight = height;
    calcFrameSize(frame);
    if (frame->ownerCode == kCodeBox) {
        auto* box = static_cast<BoxObj*>(frame);
        // A box other than a table passes its height on to its first cell, so the two agree. A
        // table is left out, since its height is spread over its rows.
        if (box->boxKind != kBoxTable && box->cells && box->cellCount > 0)
            box->cells[0].setHeight = height;
    }
    return changed ? kFrameDlgResized : 0;
}

void showFrameValues(FrameValueTexts& texts, const FrameObj& frame, bool useInner) {
    texts.size = formatLenTrim(frame.contentWidth, kFrameDialogUnit, kValueColumns) + "x" +
                 formatLenTrim(frame.contentHeight, kFrameDialogUnit, kValueColumns);
    // Must agree with the margins the calling menu edits, or the row would show one set and change
    // another. runBoxMenu passes true for equations only, matching its choice of inner over cell
    // margins; frames that are not boxes show inner margins whatever is passed.
    bool inner = useInner || frame.ownerCode != kCodeBox;
    if (frame.ownerCode == kCodeBox && static_cast<const BoxObj&>(frame).boxKind == kBoxEquation)
        inner = true;
    const std::array<int16_t, 4>& insideMargins = inner ? frame.innerMargins : frame.cellMargins;
    texts.inner = formatLenList(kFrameMarginListLength, insideMargins.data(), kFrameDialogUnit, kMarginColumns);
    texts.outer = formatLenList(kFrameMarginListLength, frame.outerMargins.data(), kFrameDialogUnit, kMarginColumns);
    texts.anchor = std::string(frameAnchorName(frame.anchorKind)) + " ";
}

} // namespace qel
