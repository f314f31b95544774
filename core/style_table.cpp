/*
 * Keeps the style tables and carries changes to them into paragraphs. A paragraph refers to its
 * style by index, so deleting or moving a style must renumber the document as well as the table.
 * Such operations fill the shared g_stylePass and start a pass over the document, in which
 * runStylePass settles one paragraph at a time. Shapes reach a paragraph in two ways:
 * applyStyleToPara replaces them, restyleParaTo carries over the difference between two styles. A
 * stored record holds a reference on its paragraph shape, so code that copies, replaces or drops
 * records must balance retain and release.
 */
#include "core/style_table.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/help_topic_ids.h"
#include "core/code_pass.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/font_name_lists.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "objects/object_services.h"
#include "render/fonts/font_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qel {

using namespace literals;

StyleTables g_styleTables;

namespace {

constexpr int kAnswerYes = 0;
constexpr int kDefaultNo = 1;

// What the style passes of the code pass work on; set by the operation that starts the pass.
struct StylePassState {
    int style = -1;       // deleted or looked-for style
    int replacement = -1; // where the deleted style's paragraphs go
    bool found = false;
    std::array<int16_t, kMaxStyles> order{}; // reorder: new index of each old index
    const StyleTable* foreign = nullptr;
    const std::array<int16_t, kMaxStyles>* foreignMap = nullptr;
};

// One per program: one style pass runs over the document at a time, and its callbacks share this.
StylePassState g_stylePass;

// Compares bytes over the whole field. Since a stored name ends in 0 by its 20th byte, an argument
// of 20 bytes or more matches no record, not even one setName cut from it.
bool sameName(const StyleRec& style, const char* name) {
    return std::strncmp(style.name.data(), name, kStyleNameSize) == 0;
}

void setName(StyleRec& style, const char* name) {
    // Zeroing first supplies the terminator: at most 19 bytes are copied, so the last one stays 0.
    style.name.fill(0);
    std::memcpy(style.name.data(), name, std::min(std::strlen(name), static_cast<std::size_t>(kStyleNameSize - 1)));
}

// Runs a style pass over the current window's main text and every text nested in it.
void runStylePassOverDoc(int flag) {
    refreshCodes(curDocSlot().paraList, kPassForce | flag, kTextTopLevel, 0);
}

bool hasParaOfStyle(int n) {
    // The pass reports back through g_stylePass.found, which has to be cleared first or an earlier
    // search would answer for this one.
    g_stylePass.style = n;
    g_stylePass.found = false;
    runStylePassOverDoc(kPassFindStyle);
    return g_stylePass.found;
}

// The nine paragraph-shape fields a style gives a paragraph when applied.
void takeStyleFields(ParaShape& own, const ParaShape& style) {
    // Fields not assigned here stay the paragraph's own, and hasStyleFields relies on the same
    // list to tell whether applying would change anything.
    own.leftMargin = style.leftMargin;
    own.rightMargin = style.rightMargin;
    own.indent = style.indent;
    own.lineSpacing = style.lineSpacing;
    own.spaceBelow = style.spaceBelow;
    own.wordSpacing = style.wordSpacing;
    own.alignment = style.alignment;
    own.tabSet = style.tabSet;
    own.spaceAbove = style.spaceAbove;
}

bool hasStyleFields(const ParaShape& own, const ParaShape& style) {
    ParaShape taken = own;
    takeStyleFields(taken, style);
    return taken == own;
}

// Returns a literal or, for an outline level, the caller's buffer, so the result lasts no longer
// than that buffer. Levels count from 0 and are shown from 1: level 2 gives a name ending in 3. A
// null result means the kind has no built-in style.
const char* builtinStyleName(int kind, int level, char* buffer, std::size_t size) {
    switch (kind) {
    case kStyleFootnote:
        return "각주"_jh;
    case kStyleEndnote:
        return "미주"_jh;
    case kStyleEquation:
        return "수식"_jh;
    case kStylePageNumber:
        return "쪽번호"_jh;
    case kStyleLineDraw:
        return "선그리기"_jh;
    case kStyleOutlineLevel:
        std::snprintf(buffer, size, "%s %d", "개요"_jh, level + 1);
        return buffer;
    default:
        return nullptr;
    }
}

// The line-drawing style's character shape: the built-in default in the font "명조" everywhere.
int makeLineDrawCharShape() {
    CharShape shape = makeDefaultCharShape();
    for (int group = 0; group < kScriptGroups; ++group) {
        int font = findFontIndex("명조"_jh, group);
        // A script group without the font falls back to font 0, and nothing is opened for it.
        shape.fonts[static_cast<std::size_t>(group)] = static_cast<uint8_t>(font < 0 ? 0 : font);
        if (font >= 0)
            OpenFont0(font, group);
    }
    return internShape(shape);
}

bool isCellBlockMarked() {
    const EditorModeQueries& queries = g_editorModes.queries;
    // The query is an optional hook; while none is installed, no cell block counts as marked.
    return queries.cellBlockMarked && queries.cellBlockMarked();
}

// Every paragraph of the block (the cursor's paragraph without one) takes the style; only the
// first may be asked about, and declining it leaves the whole block alone.
bool applyStyleToBlock(int n, bool ask) {
    ParaNode* first = nullptr;
    ParaNode* last = nullptr;
    getBlockParas(first, last);
    if (!first || !last)
        return false;
    for (ParaNode* p = first;; p = p->next) {
        // A failure on a later paragraph is passed over, and the loop goes on with the rest.
        if (!applyStyleToPara(p, n, ask) && p == first)
            return false;
        ask = false;
        // The second test ends the walk when the list wraps round to the first paragraph.
        if (p == last || p->next == first)
            break;
    }
    return true;
}

} // namespace

void resetStyleTables() {
    g_styleTables = StyleTables{};
    // This also forgets the pointers given to setForeignStyles.
    g_stylePass = StylePassState{};
}

StyleTable& curStyleTable() {
    return g_styleTables.tables[g_docWindows.curWin];
}

void clearStyleTable(StyleTable& table) {
    // The references go first, because overwriting the table loses the shape indexes needed to
    // release them.
    for (int i = 0; i < table.count; ++i)
        releaseParaShape(table.styles[i].paraShape);
    table = StyleTable{};
}

// The window must not be kDefaultStyles itself: clearing it would empty the source of the copy.
void resetWinStyles(int window) {
    StyleTable& table = g_styleTables.tables[window];
    clearStyleTable(table);
    table = g_styleTables.tables[kDefaultStyles];
    table.useCounts = {};
    // Assigning the table copied the shape indexes without counting them, so the window's own
    // references are taken here.
    for (int i = 0; i < table.count; ++i)
        retainParaShape(table.styles[i].paraShape);
}

const StyleRec& getStyle(int n) {
    // Static, because the function returns a reference that must outlive the call. References into
    // the table, in turn, show another style once its entries are shifted, so callers that alter
    // the table copy the record first.
    static const StyleRec kNoStyle{};
    const StyleTable& table = curStyleTable();
    if (n >= 0 && n < table.count)
        return table.styles[n];
    return table.count > 0 ? table.styles[0] : kNoStyle;
}

int findStyle(const char* name) {
    return findStyleIn(g_docWindows.curWin, name, 0);
}

int findStyleIn(int table, const char* name, int from, int* freeSlot) {
    const StyleTable& styles = g_styleTables.tables[table];
    if (freeSlot)
        *freeSlot = -1;
    for (int i = std::max(from, 0); i < styles.count; ++i) {
        // A scrap style that no paragraph uses is treated as absent even if its name matches;
        // addStyle can then take over its slot. In the other tables use counts are ignored and
        // freeSlot stays -1.
        if (table == kScrapStyles && styles.useCounts[i] == 0) {
            if (freeSlot && *freeSlot < 0)
                *freeSlot = i;
            continue;
        }
        if (sameName(styles.styles[i], name))
            return i;
    }
    return -1;
}

int addStyle(int table, const StyleRec& record, int mode) {
    if (record.name[0] == 0)
        return 0;
    StyleTable& styles = g_styleTables.tables[table];
    int freeSlot = -1;
    int at = findStyleIn(table, record.name.data(), 0, &freeSlot);
    if (at >= 0) {
        if (mode == kAddStyleKeep)
            return at;
        // The change must be carried while the old record is still in the table, since it is the
        // difference between old and new that is applied.
        if (mode == kAddStyleCarry)
            applyStyleChange(nullptr, styles.styles[at], record, at);
        // Retaining before releasing keeps the count above zero when both records share one
        // paragraph shape.
        retainParaShape(record.paraShape);
        releaseParaShape(styles.styles[at].paraShape);
        styles.styles[at] = record;
        return at;
    }
    if (freeSlot >= 0) {
        at = freeSlot;
        // The unused scrap slot still holds its old record's reference. The table's count stays as
        // it is, since the slot is already within it.
        releaseParaShape(styles.styles[at].paraShape);
    } else {
        if (styles.count >= kMaxStyles)
            return setError(kErrTooManyStyles), -1;
        at = styles.count++;
    }
    retainParaShape(record.paraShape);
    styles.styles[at] = record;
    // A new scrap entry counts as free until copyParaStyle raises this number.
    styles.useCounts[at] = 0;
    return at;
}

int addStyleTo(StyleTable& table, const StyleRec& record) {
    for (int i = 0; i < table.count; ++i)
        if (sameName(table.styles[i], record.name.data())) {
            // As in addStyle, the new reference is taken before the old one is dropped, in case
            // they are the same shape.
            retainParaShape(record.paraShape);
            releaseParaShape(table.styles[i].paraShape);
            table.styles[i] = record;
            return i;
        }
    if (table.count >= kMaxStyles)
        return setError(kErrTooManyStyles), -1;
    retainParaShape(record.paraShape);
    table.styles[table.count] = record;
    return table.count++;
}

bool delStyle(int n) {
    StyleTable& table = curStyleTable();
    // Style 0 cannot be deleted: it is the fallback for unknown indexes and the default
    // replacement below.
    if (n <= 0 || n >= table.count)
        return false;
    if (sameName(table.styles[n], "쪽번호"_jh) && askDocYesNo("쪽번호 스타일을 지울까요?"_jh, kDefaultNo) != kAnswerYes)
        return false;
    int replacement = 0;
    if (hasParaOfStyle(n)) {
        if (askDocYesNo("관련된 문단이 있습니다. 그래도 지울까요?"_jh, kDefaultNo) != kAnswerYes)
            return false;
        replacement = chooseDocStyle("대체할 스타일은?"_jh, help_topic::kReplaceStyle, n);
        // The replacement is an index in the table as it stands before the deletion; cancelling
        // leaves everything unchanged.
        if (replacement < 0 || replacement == n || replacement >= table.count)
            return false;
    }
    g_stylePass.style = n;
    g_stylePass.replacement = replacement;
    // Must run before the table closes up, because runStylePass reads both the deleted and the
    // replacement record at their old indexes.
    runStylePassOverDoc(kPassDelStyle);
    releaseParaShape(table.styles[n].paraShape);
    for (int i = n; i + 1 < table.count; ++i) {
        // References move along with the records, so the shift retains and releases nothing; the
        // leftover last entry is blanked for the same reason.
        table.styles[i] = table.styles[i + 1];
        table.useCounts[i] = table.useCounts[i + 1];
    }
    --table.count;
    table.styles[table.count] = StyleRec{};
    table.useCounts[table.count] = 0;
    setDocModified(kDocModified);
    return true;
}

bool moveStyle(int from, int to) {
    StyleTable& table = curStyleTable();
    if (from <= 0 || to <= 0 || from >= table.count || to >= table.count || from == to)
        return false;
    // Maps each new place to the old index that lands there. With five styles, moving 1 to 3 gives
    // 0, 2, 3, 1, 4; the inverse, stored in g_stylePass.order, sends old 1 to 3, old 2 to 1 and
    // old 3 to 2.
    std::array<int, kMaxStyles> oldAt{};
    for (int i = 0; i < table.count; ++i)
        oldAt[i] = i;
    int moved = oldAt[from];
    if (from < to)
        std::copy(oldAt.begin() + from + 1, oldAt.begin() + to + 1, oldAt.begin() + from);
    else
        std::copy_backward(oldAt.begin() + to, oldAt.begin() + from, oldAt.begin() + from + 1);
    oldAt[to] = moved;
    // Records are read from a snapshot, since the loop overwrites entries that later places still
    // need. They are merely permuted, so reference counts stay right.
    StyleTable before = table;
    for (int i = 0; i < table.count; ++i) {
        table.styles[i] = before.styles[oldAt[i]];
        table.useCounts[i] = before.useCounts[oldAt[i]];
        g_stylePass.order[oldAt[i]] = static_cast<int16_t>(i);
    }
    runStylePassOverDoc(kPassReorderStyles);
    setDocModified(kDocModified);
    return true;
}

bool applyStyleToPara(ParaNode* node, int n, bool ask) {
    const StyleTable& table = curStyleTable();
    if (!node || n < 0 || n >= table.count)
        return false;
    const StyleRec style = table.styles[n];
    dropUniformShapes(node);
    const ParaShape& own = getParaShape(node->paraShape);
    // When the paragraph already looks like the style, just the number changes: no question is
    // asked and no layout is redone.
    if (!paraShapes(node) && node->charShape == style.charShape && hasStyleFields(own, getParaShape(style.paraShape))) {
        node->style = static_cast<uint8_t>(n);
        return true;
    }
    if (ask && askDocYesNo("본문을 스타일 모양대로 덮어쓸까요?"_jh, kDefaultNo) != kAnswerYes)
        return false;
    ParaShape taken = own;
    takeStyleFields(taken, getParaShape(style.paraShape));
    // Style number and character shape are set after this step, so a failure here leaves both as
    // they were.
    if (!replaceParaShape(node->paraShape, taken))
        return false;
    node->style = static_cast<uint8_t>(n);
    node->charShape = style.charShape;
    node->shapeOffset = 0;
    markPagesDirty(node, 0);
    relayoutPara(node, 0);
    return true;
}

bool applyStyle(int n, bool quiet, bool currentOnly, bool ask) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para || n < 0 || n >= curStyleTable().count)
        return false;
    const bool cells = isCellBlockMarked();
    const bool block = state.blockMode != kBlockNone || cells;
    bool applied = true;
    // This path never asks and ignores restyleParaTo's result, because false there can simply mean
    // the shapes did not differ.
    if (!quiet && !block && para->style != n) {
        restyleParaTo(para, n);
        relayoutPara(para, 0);
    } else if (currentOnly) {
        applied = applyStyleToPara(para, n, ask);
    } else if (cells) {
        CellWalk walk;
        while (selectNextCell(walk)) {
            // The call stands left of && so that a false from one cell does not skip the remaining
            // ones; a single false still makes the final result false.
            applied = applyStyleToBlock(n, ask) && applied;
            ask = false;
        }
    } else {
        applied = applyStyleToBlock(n, ask);
    }
    para = state.cursorPara;
    // Taken from the style the cursor's paragraph ended up with, so after a refusal typing follows
    // its old style and not n.
    state.pendingCharShapeIdx = getStyle(para->style).charShape;
    state.pendingCharShape = getCharShape(state.pendingCharShapeIdx);
    return applied;
}

bool restyleParaTo(ParaNode* node, int n) {
    StyleTable& table = curStyleTable();
    // The old style number is checked too, as its record is the starting point of the difference.
    if (n < 0 || n >= table.count || node->style >= table.count)
        return false;
    int result = applyStyleChange(node, table.styles[node->style], table.styles[n], -1);
    // The number is set whatever the result, so a false return does not mean the paragraph kept
    // its old style.
    node->style = static_cast<uint8_t>(n);
    return result == kStyleChanged;
}

int useBuiltinStyle(int kind, bool quiet, int level) {
    char buffer[kStyleNameSize];
    const char* name = builtinStyleName(kind, level, buffer, sizeof buffer);
    if (!name)
        return -1;
    int n = findStyle(name);
    if (n < 0) {
        // A new built-in style starts as a copy of style 0 and differs in its name and, for line
        // drawing, its character shape. The local copy holds no reference; addStyle takes one for
        // the table.
        StyleRec record = getStyle(0);
        setName(record, name);
        if (kind == kStyleLineDraw) {
            int shape = makeLineDrawCharShape();
            if (shape < 0)
                return -1;
            record.charShape = static_cast<int16_t>(shape);
        }
        n = addStyle(g_docWindows.curWin, record, kAddStyleKeep);
        if (n < 0)
            return -1;
    }
    if (kind == kStylePageNumber)
        return n;
    // Applied to the cursor's paragraph without asking, even when a block is marked.
    return applyStyle(n, quiet, true, false) ? 1 : 0;
}

std::string formatStyleListRow(int n) {
    const StyleTable& table = curStyleTable();
    if (n < 0 || n >= table.count)
        return {};
    char row[64];
    const char* name = table.styles[n].name.data();
    // The name is padded to 19 columns so the digits line up. The remainder turns the tenth row's
    // 10 into 0: index 0 shows 1, index 9 shows 0.
    if (n < kHotKeyStyles)
        std::snprintf(row, sizeof row, "%-19.19s %d", name, (n + 1) % 10);
    else
        std::snprintf(row, sizeof row, "%.19s", name);
    return row;
}

void copyParaStyle(const ParaNode* src, ParaNode* dst, int direction) {
    if (direction == kStyleNumberOnly) {
        dst->style = src->style;
        return;
    }
    const int window = g_docWindows.curWin;
    // `src` lives on the side the style comes from.
    const StyleTable& sourceTable = g_styleTables.tables[direction == kStyleIntoScrap ? window : kScrapStyles];
    // A number the source table does not know becomes style 0, as does one whose record finds no
    // room in the target.
    if (src->style >= sourceTable.count) {
        dst->style = 0;
        return;
    }
    const StyleRec source = sourceTable.styles[src->style];
    if (direction == kStyleIntoScrap) {
        int at = addStyle(kScrapStyles, source, kAddStyleKeep);
        if (at < 0) {
            dst->style = 0;
            return;
        }
        dst->style = static_cast<uint8_t>(at);
        // Counts paragraphs, not styles: two paragraphs of one style add it once and leave the
        // count at 2.
        ++g_styleTables.tables[kScrapStyles].useCounts[at];
        return;
    }
    int at = findStyleIn(window, source.name.data(), 0);
    if (at >= 0) {
        dst->style = static_cast<uint8_t>(at);
        // The window's style of that name may have other shapes, so the difference from the source
        // style is carried into the paragraph. A newly added style needs no such step, being an
        // exact copy.
        applyStyleChange(dst, source, g_styleTables.tables[window].styles[at], -1);
        return;
    }
    at = addStyle(window, source, kAddStyleKeep);
    dst->style = static_cast<uint8_t>(at < 0 ? 0 : at);
}

void setForeignStyles(const StyleTable* foreign, const std::array<int16_t, kMaxStyles>* map) {
    // Only the pointers are kept, so the table and the map must stay alive until the foreign pass
    // has run. Null for either one turns that pass off.
    g_stylePass.foreign = foreign;
    g_stylePass.foreignMap = map;
}

// The style passes of the code pass other than carrying a style change.
bool runStylePass(ParaNode* para, int flags) {
    StylePassState& pass = g_stylePass;
    const StyleTable& table = curStyleTable();
    bool changed = false;
    // The bit marks a number not yet settled. Mapping yields an index below the table's count, at
    // most 63, so the bit is gone and a second pass leaves the paragraph alone.
    if ((flags & kPassForeignStyles) && (para->style & kForeignStyleBit) && pass.foreign && pass.foreignMap) {
        int foreign = para->style & ~kForeignStyleBit;
        // Seven bits allow numbers up to 127, but the map has 64 entries; numbers beyond it go to
        // style 0.
        int mapped = foreign < kMaxStyles ? (*pass.foreignMap)[static_cast<std::size_t>(foreign)] : 0;
        if (mapped < 0 || mapped >= table.count)
            mapped = 0;
        // Without a record in the foreign table there is no difference to carry, and just the
        // number is replaced.
        if (foreign < pass.foreign->count)
            applyStyleChange(para, pass.foreign->styles[foreign], table.styles[mapped], -1);
        para->style = static_cast<uint8_t>(mapped);
        changed = true;
    }
    if ((flags & kPassDelStyle) && pass.style > 0) {
        if (para->style == pass.style) {
            applyStyleChange(para, table.styles[pass.style], table.styles[pass.replacement], -1);
            para->style = static_cast<uint8_t>(pass.replacement);
            changed = true;
        }
        // Tested after the replacement is written, so that it is renumbered too. Deleting 3 in
        // favour of 5 sets the paragraph to 5 and then to 4, where the old style 5 lands once the
        // table closes up.
        if (para->style > pass.style) {
            --para->style;
            changed = true;
        }
    }
    if ((flags & kPassFindStyle) && para->style == pass.style)
        pass.found = true;
    // Numbers beyond the count are left alone, since moveStyle fills the order just for existing
    // styles.
    if ((flags & kPassReorderStyles) && para->style < table.count) {
        uint8_t moved = static_cast<uint8_t>(pass.order[para->style]);
        changed |= moved != para->style;
        para->style = moved;
    }
    return changed;
}

} // namespace qel
