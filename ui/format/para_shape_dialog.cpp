/*
 * Edits the eight fields of a paragraph shape in a menu and writes the result to one paragraph or
 * to the paragraphs of a block. The dialog works on field values and a mask of the accepted ones,
 * so no paragraph changes before a command stores a whole shape through replaceParaShape. The menu
 * loop ends on Esc, done or find, and only the last two put the line spacing back into the fields.
 * A stored shape is followed by a new layout of the paragraph, then by marking pages dirty and
 * dropping the shown shape.
 */
#include "ui/format/para_shape_dialog.h"

#include "base/johab_literal.h"
#include "base/length_units.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/quick_shape_steps.h"
#include "ui/format/format_walk.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/icon_font.h"
#include "ui/toolkit/item_menu.h"

#include <array>
#include <string>
#include <vector>

namespace qel {

using namespace qel::literals;

namespace {

// An item: a change mark, the label, the value in six columns, its unit and the hot key.
constexpr std::size_t kLabelBytes = 8;
// Widths count bytes: a Johab syllable takes two, so these columns just hold a three-syllable
// alignment name such as "가운데".
constexpr std::size_t kValueColumns = 6;
constexpr std::size_t kUnitBytes = 6;
// The mark, label, value, unit, hot key and three blanks take 1 + 8 + 6 + 6 + 1 + 3 = 25 bytes,
// which fit this width.
constexpr int kItemWidth = 26;
// The done item follows the eight fields, so an item number below it is also a field number.
constexpr int kDoneItem = 8;
constexpr int kFindItem = 9;
constexpr int kMaxPercentSpacing = 500;
constexpr int kMaxParaSpace = 7090;
constexpr int kMaxWordSpacing = 75;

struct FieldPrompt {
    const char* label;
    const char* prompt;
    int helpTopic;
};

// Field numbers index this table, so its order must match theirs. Alignment has no prompt text
// because it is picked from a list and does not reach promptField.
const std::array<FieldPrompt, kParaFieldCount>& fieldPrompts() {
    static const std::array<FieldPrompt, kParaFieldCount> prompts = {{
        {"왼쪽여백"_jh, "왼쪽 여백의 양은"_jh, help_topic::kLeftMarginField},
        {"오른여백"_jh, "오른쪽 여백의 양은"_jh, help_topic::kRightMarginField},
        {"들여쓰기"_jh, "들여/내어쓰기의 양은"_jh, help_topic::kIndentField},
        {"줄  간격"_jh, "줄 사이의 간격은"_jh, help_topic::kLineSpacingField},
        {"문단  위"_jh, "앞 문단과의 간격은"_jh, help_topic::kSpaceAboveField},
        {"문단아래"_jh, "다음 문단과의 간격은"_jh, help_topic::kSpaceBelowField},
        {"낱말간격"_jh, "낱말간격 줄임 비율은"_jh, help_topic::kWordSpacingField},
        {"정렬방식"_jh, nullptr, help_topic::kParaAlignment},
    }};
    return prompts;
}

// The position of a name is the alignment number stored in the shape, so reordering would change
// what existing shapes show; kAlignHotKeys has to follow the same order.
const std::array<const char*, 8>& alignNames() {
    static const std::array<const char*, 8> names = {"보통"_jh, "왼쪽"_jh, "오른쪽"_jh, "가운데"_jh,
                                                     "영문"_jh, "한글"_jh, "혼합"_jh,   "배분"_jh};
    return names;
}

constexpr const char* kAlignHotKeys = "NLRCBKMT";
// These letters are only drawn in the items. The keys the menu obeys come from the strings in
// run(), which must begin with the same letters in the same order.
constexpr const char* kFieldHotKeys = "LRISTPCA";

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// A text wider than the column comes back whole and pushes the unit and hot key to the right, so
// no digit is lost.
std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string itemText(bool marked, const char* label, const std::string& value, const char* unit, char hotKey) {
    std::string text(1, marked ? static_cast<char>(kIconCheckMark) : ' ');
    text += padded(label, kLabelBytes) + ' ' + rightAligned(value, kValueColumns) + ' ';
    // A null unit counts as empty, and the padding keeps the hot keys under one another.
    text += padded(unit ? unit : "", kUnitBytes) + ' ' + hotKey;
    return text;
}

std::string lengthText(int value, LengthUnit unit) {
    char text[kLenTextSize];
    // The mask takes off flags such as kUnitAcceptsPercent and leaves the bare unit kind.
    formatLen(value, unit & kUnitKindMask, text, sizeof text);
    return text;
}

// One run of the dialog: the fields, their units and what was changed.
class ParaShapeDialog {
public:
    // Both references belong to the caller and are written while the menu is open, so after Esc
    // they may hold unfinished edits. The column width is read once and serves the margin ranges
    // of the whole run.
    ParaShapeDialog(ParaFields& fields, ParaFieldMask& changed, int mode)
        : m_fields(fields), m_changed(changed), m_mode(mode), m_columnWidth(getCursorColumnWidth()) {
        const uint16_t spacing = static_cast<uint16_t>(m_fields[kFieldLineSpacing]);
        // The low 15 bits are the amount and kFixedLinePitch tells its kind. They stay apart in
        // m_spacing and m_units until storeSpacing joins them.
        m_spacing = static_cast<int16_t>(spacing & 0x7FFF);
        // A fixed pitch shows in points; typing a unit letter switches between the two kinds.
        m_units[kFieldLineSpacing] =
            static_cast<LengthUnit>(((spacing & kFixedLinePitch) ? kUnitPoint : kUnitPercent) | kUnitAcceptsPercent);
    }

    int run() {
        static const std::array<const char*, 3> titles = {"문단 모양"_jh, "새 문단모양"_jh, "찾는 문단모양"_jh};
        // Change mode has ten items and the other modes nine, without the find item, so only
        // change mode can return 2.
        const int count = m_mode == kParaDlgChange ? kFindItem + 1 : kDoneItem + 1;
        ItemMenu menu(titles[static_cast<std::size_t>(m_mode)], kItemWidth, count,
                      m_mode == kParaDlgChange ? "LRISTPCADF" : "LRISTPCAD", help_topic::kParaShapeDialog);
        for (;;) {
            fillItems(menu);
            const int chosen = menu.run();
            if (chosen < 0)
                return 0;
            if (chosen == kDoneItem || chosen == kFindItem) {
                // Has to precede the return: until now the field still holds the spacing the
                // dialog started with.
                storeSpacing();
                return chosen == kDoneItem ? 1 : 2;
            }
            if (chosen == kFieldAlignment)
                chooseAlignment(menu);
            else
                promptField(menu, chosen);
        }
    }

private:
    // Bit n of the mask stands for field n, so field 3 is the bit of value 8. Shape mode hides the
    // marks although the mask is still filled.
    bool marked(int field) const { return m_mode != kParaDlgShape && (m_changed >> field & 1); }

    void fillItems(ItemMenu& menu) const {
        const auto& prompts = fieldPrompts();
        for (int f = 0; f < kFieldAlignment; ++f) {
            // Line spacing comes from m_spacing because its field still carries the pitch flag and
            // the old value.
            const int value = f == kFieldLineSpacing ? m_spacing : m_fields[static_cast<std::size_t>(f)];
            const LengthUnit unit = m_units[static_cast<std::size_t>(f)];
            menu.setItem(f, itemText(marked(f), prompts[static_cast<std::size_t>(f)].label, lengthText(value, unit),
                                     kUnitNames[unit & kUnitKindMask], kFieldHotKeys[f]));
        }
        const int align = m_fields[kFieldAlignment];
        // A number outside 0 to 7 shows as "?" instead of indexing past the names.
        const char* name = align >= 0 && align < 8 ? alignNames()[static_cast<std::size_t>(align)] : "?";
        // The name is filled up to the column width first, so itemText has nothing to add on its
        // left and it stays flush left.
        menu.setItem(kFieldAlignment, itemText(marked(kFieldAlignment), prompts[kFieldAlignment].label,
                                               padded(name, kValueColumns), "", 'A'));
        menu.setItem(kDoneItem, itemText(false, "- 완료 -"_jh, "", "", 'D'));
        if (m_mode == kParaDlgChange)
            menu.setItem(kFindItem, itemText(false, "- 찾기 -"_jh, "", "", 'F'));
    }

    void promptField(const ItemMenu& menu, int f) {
        const FieldPrompt& prompt = fieldPrompts()[static_cast<std::size_t>(f)];
        NumField field;
        field.label = prompt.prompt;
        field.x = static_cast<int16_t>(menu.sideColumn());
        field.y = static_cast<int16_t>(menu.itemRow(f));
        field.helpTopic = static_cast<int16_t>(prompt.helpTopic);
        field.unit = m_units[static_cast<std::size_t>(f)];
        // The prompt edits a local copy, which is why Esc leaves the value, the unit and the mask
        // as they were.
        int16_t value = f == kFieldLineSpacing ? m_spacing : m_fields[static_cast<std::size_t>(f)];
        field.value = &value;
        switch (f) {
        case kFieldLeftMargin:
        case kFieldRightMargin:
        case kFieldIndent: {
            // The range goes by the fields as edited so far, not by the stored shape, so margins
            // accepted earlier in this run already count.
            const FieldRange range = getMarginFieldRange(m_fields, f, m_columnWidth);
            // In a column too narrow for any value the field takes none, so no margin that leaves
            // less than the minimum text width is ever stored.
            if (range.isEmpty()) {
                refuseNumberEntry();
                return;
            }
            field.minimum = static_cast<int16_t>(range.minimum);
            field.maximum = static_cast<int16_t>(range.maximum);
            break;
        }
        case kFieldLineSpacing:
            field.maximum = kMaxPercentSpacing;
            break;
        case kFieldSpaceAbove:
        case kFieldSpaceBelow:
            field.maximum = kMaxParaSpace;
            break;
        default:
            // Only word spacing gets here: alignment has its own list, and the two closing items
            // leave run() earlier.
            field.maximum = kMaxWordSpacing;
            break;
        }
        if (promptNumber(field) == kKeyEscape)
            return;
        // The prompt may have switched the unit; for line spacing this decides between percent and
        // fixed pitch in storeSpacing.
        m_units[static_cast<std::size_t>(f)] = field.unit;
        if (f == kFieldLineSpacing)
            m_spacing = value;
        else
            m_fields[static_cast<std::size_t>(f)] = value;
        // Set even when the accepted number equals the old one, so in change mode a field
        // confirmed as it stands still counts as changed.
        m_changed = static_cast<ParaFieldMask>(m_changed | 1 << f);
    }

    void chooseAlignment(const ItemMenu& menu) {
        std::vector<std::string> items(alignNames().begin(), alignNames().end());
        const int chosen = runPickList(nullptr, items, kAlignHotKeys, m_fields[kFieldAlignment], menu.sideColumn(),
                                       menu.itemRow(kFieldAlignment), help_topic::kParaAlignment);
        if (chosen < 0)
            return;
        // The list keeps the order of alignNames, so the chosen position is the alignment number
        // itself.
        m_fields[kFieldAlignment] = static_cast<int16_t>(chosen);
        m_changed = static_cast<ParaFieldMask>(m_changed | 1 << kFieldAlignment);
    }

    // Any unit but percent makes the spacing a fixed pitch.
    void storeSpacing() {
        const bool percent = (m_units[kFieldLineSpacing] & kUnitKindMask) == kUnitPercent;
        // A spacing of 160 percent is stored as plain 160; a pitch gets kFixedLinePitch on top,
        // the flag the constructor tests when the shape is opened again.
        m_fields[kFieldLineSpacing] = static_cast<int16_t>(percent ? m_spacing : (m_spacing | kFixedLinePitch));
    }

    ParaFields& m_fields;
    ParaFieldMask& m_changed;
    int m_mode;
    int m_columnWidth;
    int16_t m_spacing = 0;
    std::array<LengthUnit, kParaFieldCount> m_units = {kUnitCharacter, kUnitCharacter, kUnitCharacter, kUnitPercent,
                                                       kUnitPoint,     kUnitPoint,     kUnitPercent,   kUnitPlain};
};

} // namespace

// Marks no pages dirty; callers do that afterwards, which lets a block do it once after its walk.
void relayoutChangedPara(ParaNode* para) {
    setDocModified(kDocModified);
    for (int line = 0; line < para->lineCount; ++line)
        getLineRec(para, line)->height = 0;
    relayoutPara(para, 0);
}

int getCursorColumnWidth() {
    const EditState& state = g_editState;
    // Comes before the read so that colWidth belongs to the cursor's page.
    calcPageColumns(state.cursorPos.page);
    return state.colWidth;
}

void noteParaShapeChanged() {
    EditState& state = g_editState;
    // No shape has index -1, so the shown shape can't pass for the current one.
    state.shownParaShape = -1;
    state.statusDirty = true;
}

// Whatever the caller had in `fields` and `changed` is overwritten. Their contents count only when
// the result is not 0.
int paraShapeDlg(ParaFields& fields, ParaFieldMask& changed, int mode, int shapeIndex) {
    fields = getParaFields(getParaShape(shapeIndex));
    changed = 0;
    return ParaShapeDialog(fields, changed, mode).run();
}

bool editParaShape(int16_t* shapeIdx) {
    ParaFields fields{};
    ParaFieldMask changed = 0;
    if (paraShapeDlg(fields, changed, kParaDlgShape, *shapeIdx) != 1)
        return false;
    // Starting from a full copy keeps the attributes outside the eight fields.
    ParaShape shape = getParaShape(*shapeIdx);
    setParaFields(shape, fields);
    // Accepting the old values again is no change: the index stays and the caller skips the new
    // layout.
    if (shape == getParaShape(*shapeIdx))
        return false;
    return replaceParaShape(*shapeIdx, shape);
}

void paraShapeCmd() {
    ParaNode* para = g_editState.cursorPara;
    // The address of the paragraph's own index is passed, so success has already switched its
    // shape.
    if (!para || !editParaShape(&para->paraShape))
        return;
    relayoutChangedPara(para);
    markPagesDirty(para, 0);
    noteParaShapeChanged();
}

void blockParaShapeCmd() {
    EditState& state = g_editState;
    if (!state.cursorPara)
        return;
    const int shapeIndex = state.cursorPara->paraShape;
    ParaFields change{}, wanted{};
    ParaFieldMask changed = 0, asked = 0;
    const int ended = paraShapeDlg(change, changed, kParaDlgChange, shapeIndex);
    if (ended == 0)
        return;
    // Esc in the second dialog drops the new values too. Without a find step `asked` stays 0 and
    // sets no condition.
    if (ended == 2 && paraShapeDlg(wanted, asked, kParaDlgFind, shapeIndex) == 0)
        return;
    const int columnWidth = getCursorColumnWidth();
    ParaNode* blockStart = nullptr;
    bool failed = false;
    // Returning false ends the walk through one cell, and `failed` makes the remaining cells do
    // nothing. Paragraphs changed before that keep their new shape.
    forEachSelectedCell([&] {
        if (failed)
            return;
        ParaNode* last = nullptr;
        getBlockParas(blockStart, last);
        forEachBlockPara([&](ParaNode* para) {
            ParaShape shape = getParaShapeOf(para);
            ParaFields fields = getParaFields(shape);
            // A paragraph that is not to be changed is passed over and the walk goes on.
            if (applyBlockParaChange(fields, change, changed, wanted, asked, columnWidth) != kBlockParaChanged)
                return true;
            setParaFields(shape, fields);
            if (shape == getParaShapeOf(para))
                return true;
            if (!replaceParaShape(para->paraShape, shape)) {
                failed = true;
                return false;
            }
            relayoutChangedPara(para);
            return true;
        });
    });
    if (state.cursorPara)
        relayoutPara(state.cursorPara, 0);
    if (blockStart)
        markPagesDirty(blockStart, 0);
    noteParaShapeChanged();
}

} // namespace qel
