#include "ui/format/tab_editor.h"

#include "base/johab_literal.h"
#include "base/length_units.h"
#include "base/wide_string.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/status_line_hooks.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/tab_stop_edit.h"
#include "gfx/graphics.h"
#include "objects/object_services.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>

namespace qel {

using namespace literals;

namespace {

constexpr int kCaretWidth = 1; // a caret kind of getKey that is not a letter is its width
constexpr int kSeriesStartMax = 10000;
constexpr int kSeriesIntervalMin = 125;
constexpr int kSeriesIntervalMax = 10000;

// What the editor changes of the editing state for its run and gives back at its end.
struct SavedCursorX {
    int cursorX, caretX, goalX, goalViewX, caretScreenX, viewLeft, scrollX;

    static SavedCursorX take() {
        const EditState& s = g_editState;
        return {s.cursorX, s.caretX, s.goalX, s.goalViewX, s.caretScreenX, s.viewLeft, g_docView.scrollX};
    }
    void restore() const {
        EditState& s = g_editState;
        s.cursorX = cursorX;
        s.caretX = caretX;
        s.goalX = goalX;
        s.goalViewX = goalViewX;
        s.caretScreenX = caretScreenX;
        s.viewLeft = viewLeft;
        g_docView.scrollX = scrollX;
    }
};

bool isHorizontalRulerOn() {
    return g_config.get(cfg::kRulers) & kCfgHorizontalRuler;
}

void setHorizontalRuler(bool on) {
    const uint8_t rulers = g_config.get(cfg::kRulers);
    g_config.set(cfg::kRulers, static_cast<uint8_t>(on ? rulers | kCfgHorizontalRuler : rulers & ~kCfgHorizontalRuler));
    relayoutTextWin();
    refreshDocView();
}

int unitsPerPixel() {
    return std::max(g_graphics.unitsPerPixel, 1);
}

// The editor's round: the ruler, the caret on it, the key.
class TabRulerEditor {
public:
    TabRulerEditor(const ParaShape& shape, int columnWidth) : m_shape(shape) {
        const EditState& state = g_editState;
        const LineRec* line =
            state.cursorPara && state.cursorPara->lineCount ? getLineRec(state.cursorPara, state.cursorLine) : nullptr;
        m_leftLimit = line ? line->leftLimit : 0;
        m_edit = makeTabStopEdit(getTabSet(shape.tabSet), state.caretX - m_leftLimit, columnWidth - m_leftLimit - 1,
                                 unitsPerPixel());
    }

    // Returns 13 with the edited set in *tabs, or 27.
    KeyCode run(TabSet* tabs) {
        for (;;) {
            // A running series reads no key; the round after its last stop draws the ruler.
            if (m_edit.seriesRunning) {
                stepTabSeries(m_edit);
                continue;
            }
            showCaretPosition();
            drawRuler();
            if (!isKeyPending() && isRepaintPending())
                repaintView(true);
            const KeyCode key = readKey();
            if (key == kKeyReturn) {
                *tabs = m_edit.tabs;
                return kKeyReturn;
            }
            if (key == kKeyEscape)
                return kKeyEscape;
            if (key == kKeyIns)
                askSeries();
            else
                applyTabEditKey(m_edit, key);
        }
    }

private:
    // Scrolls the view to the caret when it lies outside; a scroll repaints the whole view.
    void showCaretPosition() {
        EditState& state = g_editState;
        const int goalViewX = state.goalViewX;
        const int before = state.viewLeft;
        scrollX(m_leftLimit + m_edit.caret, 0, nullptr);
        state.goalViewX = goalViewX;
        if (state.viewLeft == before)
            return;
        if (g_docWindows.editCtx == kEditMainText)
            g_docView.scrollX = state.viewLeft;
        invalidateView(kRepaintView, nullptr, 0);
    }

    void drawRuler() {
        m_view = getRulerViewAtCursor();
        drawRulers(m_shape, m_edit.tabs, m_view);
    }

    // The caret is a one-pixel line across the ruler, at the pixel a stop at its position is drawn.
    KeyCode readKey() {
        const int u = unitsPerPixel();
        const int x = g_docView.x + (m_view.leftLimit - m_view.viewLeft) / u + m_edit.caret / u;
        const int y = g_docView.y - kRulerSize + 1;
        HelpTopicGuard help(help_topic::kTabEditor);
        KeyCode key = getKey(x, y, kCaretWidth);
        if (key >= 0 && key <= 0xFFFF)
            key = toUpperCode(static_cast<TextCode>(key));
        return key;
    }

    // Ins: the series' start and interval in characters; both answered, the series starts.
    void askSeries() {
        if (askSeriesValue("탭 시작 위치는"_jh, 0, kSeriesStartMax, &m_seriesStart, help_topic::kTabSeriesStart) &&
            askSeriesValue("탭 사이 간격은"_jh, kSeriesIntervalMin, kSeriesIntervalMax, &m_seriesInterval,
                           help_topic::kTabSeriesInterval))
            startTabSeries(m_edit, m_seriesStart, m_seriesInterval);
    }

    static bool askSeriesValue(const char* label, int minimum, int maximum, int16_t* value, int helpTopic) {
        NumField field;
        field.label = label;
        field.minimum = static_cast<int16_t>(minimum);
        field.maximum = static_cast<int16_t>(maximum);
        field.unit = kUnitCharacter;
        field.value = value;
        field.helpTopic = static_cast<int16_t>(helpTopic);
        return promptNumber(field) == kKeyReturn;
    }

    ParaShape m_shape;
    int m_leftLimit = 0;
    TabStopEdit m_edit;
    RulerView m_view;
    int16_t m_seriesStart = 0;
    int16_t m_seriesInterval = 1000;
};

// The tab set index goes into the shape of every paragraph of the block (the cursor's paragraph
// without one); paragraphs that have it already are left alone. False when a shape could not be
// stored.
bool setBlockTabSet(int16_t tabSet) {
    ParaNode* first = nullptr;
    ParaNode* last = nullptr;
    getBlockParas(first, last);
    for (ParaNode* para = first; para; para = para->next) {
        if (getParaShapeOf(para).tabSet != tabSet) {
            ParaShape shape = getParaShapeOf(para);
            shape.tabSet = tabSet;
            if (!replaceParaShape(para->paraShape, shape))
                return false;
            relayoutPara(para, 0);
        }
        if (para == last)
            break;
    }
    return true;
}

} // namespace

int editTabSet(const ParaShape& shape, ParaShape* out) {
    EditState& state = g_editState;
    const ParaShape original = shape; // the caller's may lie in the pool, which interning moves
    g_editorModes.heldKeyHelp = kKeyHelpKeepRow;
    // The arrows stand after "@" and after "^~".
    drawOwnKeyHelp(" @   이동  ^~    딸림이동  L R C N SP . Ins Del  Enter 완료  Esc 취소"_jh, {2, 13});
    const bool rulerAdded = !isHorizontalRulerOn();
    if (rulerAdded)
        setHorizontalRuler(true);
    calcPageColumns(state.cursorPos.page);
    const SavedCursorX saved = SavedCursorX::take();
    pushScreenCtx();

    TabSet tabs;
    KeyCode key = TabRulerEditor(original, state.colWidth).run(&tabs);
    if (key == kKeyReturn) {
        // The editor keeps its set sorted: a set stored in another order and not changed keeps its
        // index, so that Enter alone changes nothing.
        TabSet before = getTabSet(original.tabSet);
        sortTabStops(before);
        const int index = tabs == before ? original.tabSet : internShape(tabs);
        if (index < 0) {
            key = kKeyEscape;
        } else {
            *out = original;
            out->tabSet = static_cast<int16_t>(index);
        }
    }

    saved.restore();
    popDrawCtx(0);
    if (rulerAdded)
        setHorizontalRuler(false);
    g_editorModes.heldKeyHelp = kKeyHelpNone;
    redrawStatusLine();
    state.statusDirty = true; // the ruler is drawn again for the paragraph
    invalidateView(kRepaintViewRulers, nullptr, 0);
    return key;
}

void tabSetCmd() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para)
        return;
    const int index = state.cursorIndex;
    const ParaShape shape = getParaShapeOf(para);
    ParaShape edited;
    if (editTabSet(shape, &edited) != kKeyReturn)
        return;
    if (g_docWindows.editCtx == kEditTable && isCellBlockMarked()) {
        // After a failure the walk goes on without changing any more cells, so that it ends back
        // in the cell it started from.
        CellWalk walk;
        bool stored = true;
        while (selectNextCell(walk)) {
            if (stored)
                stored = setBlockTabSet(edited.tabSet);
        }
    } else {
        setBlockTabSet(edited.tabSet);
    }
    setCursor(para, index);
}

} // namespace qel
