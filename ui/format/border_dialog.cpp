/*
 * Edits the border and shade of paragraphs or of the page through small menus that come up again
 * after each choice. borderCmd picks between two flows. paraBorderCmd collects its choices in
 * local variables and passes them to applyParaBorder on completion, so Esc drops them.
 * pageBorderCmd writes straight into the page set-up of the current document, so what was chosen
 * before Esc stays. Both use chooseLineKind for the line.
 */
#include "ui/format/border_dialog.h"

#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "render/page_setup.h"
#include "render/view_services.h"
#include "ui/format/format_walk.h"
#include "ui/objects/margins_dialog.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/icon_font.h"
#include "ui/toolkit/item_menu.h"

#include <array>
#include <string>
#include <vector>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kLineSampleCodes = 6;
constexpr int kMaxShadeRatio = 100;

// One bit for each property the user has set. Paragraphs in a block may differ, and a property
// without its bit keeps the value it has in each paragraph.
enum BorderTouched : uint8_t { kTouchedShade = 0x01, kTouchedLine = 0x02, kTouchedJoining = 0x04 };

std::string onOffItem(const char* label, bool on) {
    return std::string(label) + "  " + (on ? static_cast<char>(kIconCheckMark) : ' ');
}

// A run of one line-drawing character as the bytes of a TextCode item.
std::string lineSample(char32_t piece) {
    // The length is passed to the string explicitly, because a zero byte inside a code would
    // otherwise end it.
    std::array<TextCode, kLineSampleCodes> codes{};
    codes.fill(unicodeToTextCode(piece));
    return std::string(reinterpret_cast<const char*>(codes.data()), sizeof codes);
}

// The list "선 종류": nothing, then the four kinds drawn with line-drawing characters. The line
// kind chosen, or -1 for Esc.
int chooseLineKind(int current, int x, int y) {
    const std::array<TextCode, 1> blank = {' '};
    // The position in this list is the stored line kind, 0 for no line up to 4 for the double
    // line. Reordering the items would change the meaning of values already in documents.
    const std::vector<std::string> items = {
        std::string(reinterpret_cast<const char*>(blank.data()), sizeof blank),
        lineSample(U'─'),
        lineSample(U'━'),
        lineSample(U'‥'),
        lineSample(U'═'),
    };
    return runPickList("선 종류"_jh, items, nullptr, current, x, y, help_topic::kBorderLineKind, kStrWide);
}

void applyParaBorder(uint8_t touched, uint8_t shade, uint8_t line, uint8_t joining) {
    ParaNode* first = nullptr;
    forEachSelectedCell([&] {
        ParaNode* last = nullptr;
        getBlockParas(first, last);
        forEachBlockPara([&](ParaNode* para) {
            // The change is made on a copy of the paragraph's own shape. If only the line was
            // touched, two paragraphs with shades of 0 and 30 percent keep them and get the same
            // line.
            ParaShape shape = getParaShapeOf(para);
            if (touched & kTouchedShade)
                shape.shadeRatio = shade;
            if (touched & kTouchedLine)
                shape.borderLine = line;
            if (touched & kTouchedJoining)
                shape.borderJoining = joining;
            // A paragraph that already has the wanted shape is passed over, so a change without
            // effect does not mark the document as modified.
            if (shape == getParaShapeOf(para))
                return true;
            if (!replaceParaShape(para->paraShape, shape))
                return false;
            setDocModified(kDocModified);
            return true;
        });
    });
    // A joined border leaves out the edge between two paragraphs: the one before may change too.
    if (first)
        invalidateView(kRepaintPending, first->number != 0 ? first->prev : first, 0);
}

void paraBorderCmd() {
    ParaNode* para = getCursorPara();
    if (!para)
        return;
    const ParaShape& start = getParaShapeOf(para);
    // The dialog starts from the cursor paragraph's values, held in variables of its own. The
    // shade is 16 bits wide here because promptInt writes through an int16_t pointer; its limit of
    // 100 lets it go back into one byte.
    int16_t shade = start.shadeRatio;
    uint8_t line = start.borderLine;
    uint8_t joining = start.borderJoining;
    uint8_t touched = 0;
    ItemMenu menu("문단 테두리"_jh, 14, 5, nullptr, help_topic::kParaBorder);
    for (;;) {
        menu.setItem(0, "음  영 "_jh + std::to_string(shade) + "%");
        menu.setItem(1, onOffItem("선    "_jh, line != 0));
        menu.setItem(2, onOffItem("선연결"_jh, joining != 0));
        menu.setItem(3, "해  제"_jh);
        menu.setItem(4, "- 완료 -"_jh);
        switch (menu.run()) {
        case -1:
            return;
        case 0:
            if (promptInt("음영 비율은"_jh, menu.sideColumn(), menu.itemRow(0), &shade, 0, kMaxShadeRatio,
                          help_topic::kShadeRatio) != kKeyEscape)
                touched |= kTouchedShade;
            break;
        case 1:
            // Esc in the list gives -1, which leaves both the line and its touched bit as they
            // were. Choosing "no line" gives 0 and does count as a change.
            if (const int kind = chooseLineKind(line, menu.sideColumn(), menu.itemRow(1)); kind >= 0) {
                line = static_cast<uint8_t>(kind);
                touched |= kTouchedLine;
            }
            break;
        case 2:
            joining = joining ? 0 : 1;
            touched |= kTouchedJoining;
            break;
        case 3:
            shade = 0;
            line = 0;
            joining = 0;
            // All bits are set so that clearing also reaches paragraphs whose values differ from
            // those shown. Nothing is applied until the completion item is chosen.
            touched = kTouchedShade | kTouchedLine | kTouchedJoining;
            break;
        default:
            applyParaBorder(touched, static_cast<uint8_t>(shade), line, joining);
            return;
        }
    }
}

// The page set-up changed what a page shows around its text.
void notePageBorderChanged() {
    setDocModified(kDocModified);
    // Only the page view is repainted here; the modified mark is set in either view.
    if (g_pageGeom.pageView)
        invalidateView(kRepaintView, nullptr, 0);
}

void pageBorderCmd() {
    // This is a reference into the document slot, so the changes below take effect at once and
    // there is no separate step to apply them.
    PageSetup& setup = curDocSlot().pageSetup;
    ItemMenu menu("쪽 테두리"_jh, 10, 2, nullptr, help_topic::kPageBorder);
    for (;;) {
        menu.setItem(0, "위치"_jh);
        menu.setItem(1, onOffItem("선  "_jh, setup.borderLine != 0));
        const int chosen = menu.run();
        if (chosen < 0)
            return;
        if (chosen == 0) {
            if (editMarginsDlg(setup.borderGaps.data(), menu.sideColumn(), menu.itemRow(0), "본문과의 거리는"_jh, 0, 0,
                               false))
                notePageBorderChanged();
        } else if (const int kind = chooseLineKind(setup.borderLine, menu.sideColumn(), menu.itemRow(1)); kind >= 0) {
            setup.borderLine = static_cast<int16_t>(kind);
            notePageBorderChanged();
        }
    }
}

} // namespace

void borderCmd(int page) {
    if (page)
        pageBorderCmd();
    else
        paraBorderCmd();
}

} // namespace qel
