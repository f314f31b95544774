/*
 * Hooks into the front end's wait callback, so that a comparison runs when the editor asks for
 * input. A wait stores two screens as a pending result: the one drawn step by step and a full
 * repaint. A later wait at the same key count may replace that pair; it is judged once more keys
 * have been read or the check is disarmed. The callback reaches its check through a file-level
 * pointer, which arm sets and disarm clears while putting the former callback back.
 */
#include "tests/support/repaint_check.h"

#include "core/bridge/status_line_hooks.h"
#include "core/edit_state.h"
#include "edit/doc_windows.h"
#include "gfx/graphics.h"
#include "gfx/popup_stack.h"
#include "objects/table_ctx.h"
#include "render/frame_draw.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "tests/support/golden_image.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/print/print_preview.h"
#include "ui/screen/toolbox.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qel::test {

namespace {

RepaintCheck* s_active = nullptr;

bool writePng(const std::string& path, const PixelImage& image) {
    // A failure to create the directory throws, whereas a failed open or write shows only in the
    // returned value.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << encodeCompressedPng(image);
    return static_cast<bool>(out);
}

// What a repaint leaves behind besides pixels: counts and marks that steer the next drawing. The
// full repaint must not change how the session goes on.
struct DrawingMarks {
    // The initializers copy the globals at construction, so the object has to exist before the
    // full repaint starts.
    RepaintState repaint = g_repaint;
    int highlightRepaint = g_editState.highlightRepaint;
    int repaintOnLeave = g_tableCtx.repaintOnLeave;
    int drawnWidth = g_tableCtx.drawnWidth;
    int drawnHeight = g_tableCtx.drawnHeight;
    std::vector<uint8_t> cellMarks;

    DrawingMarks() {
        if (const BoxObj* box = g_tableCtx.box; box && box->cells)
            for (int i = 0; i < box->cellCount; ++i)
                cellMarks.push_back(box->cells[i].marks);
    }
    void restore() const {
        g_repaint = repaint;
        g_editState.highlightRepaint = highlightRepaint;
        g_tableCtx.repaintOnLeave = repaintOnLeave;
        g_tableCtx.drawnWidth = drawnWidth;
        g_tableCtx.drawnHeight = drawnHeight;
        // Stops at the smaller count: with 3 saved marks and a box of 5 cells, only the first 3
        // are written.
        if (BoxObj* box = g_tableCtx.box; box && box->cells)
            for (int i = 0; i < box->cellCount && i < static_cast<int>(cellMarks.size()); ++i)
                box->cells[i].marks = cellMarks[static_cast<std::size_t>(i)];
    }
};

} // namespace

void RepaintCheck::arm(MemoryVideo& screen, ScriptedKeyboard& keys, const std::string& name) {
    m_screen = &screen;
    m_keys = &keys;
    m_name = name;
    m_pending = Result{};
    s_active = this;
    m_previousWait = g_graphics.frontEnd.waitForInput;
    g_graphics.frontEnd.waitForInput = &RepaintCheck::waitForInput;
}

void RepaintCheck::disarm() {
    // Makes a second call harmless, such as the destructor's after an explicit disarm.
    if (s_active != this)
        return;
    // The last key has no later wait that would judge its pair, so it is done here.
    judgePending();
    s_active = nullptr;
    g_graphics.frontEnd.waitForInput = m_previousWait;
}

int RepaintCheck::waitForInput(void* context, int timeoutMs) {
    RepaintCheck* check = s_active;
    if (!check)
        return 0;
    check->compareNow();
    // A probe armed before looks at the same waits.
    if (check->m_previousWait)
        return check->m_previousWait(context, timeoutMs);
    return check->m_keys->wait(timeoutMs);
}

void RepaintCheck::drawEverything() {
    // The bar as a fresh screen shows it: each title as the menus' state has it now.
    if (g_keyInput.options.menuBarShown)
        refreshMenuBar();
    redrawToolbox();
    drawRulersAtCursor();
    drawScrollArrows();
    invalidateView(kRepaintViewBackground, nullptr, 0);
    repaintView(false);
    repaintEqnPreview();
    redrawStatusLine();
}

void RepaintCheck::compareNow() {
    KeyInputState& k = g_keyInput;
    const bool editorWait = k.caretKind == kCaretText || k.caretKind == kCaretCell;
    // Drawing still due would show up as a difference, so such waits are passed over; a pair
    // already pending stays as it is.
    if (!editorWait || openPopupCount() > 0 || g_previewRun.active || isRepaintPending() || hasPendingFrames())
        return;
    const int word = m_keys->wordsRead();
    // With a pair pending from word 4 and 5 words read now, the pair is final and must be judged
    // before it is overwritten below.
    if (word != m_pending.word)
        judgePending();

    // The caret is taken off before the capture, and both ways out below put it back.
    const bool caretShown = k.caretVisible;
    if (caretShown)
        flipCaret(true);
    PixelImage incremental = m_screen->image();
    m_lastCaret = k.caret;
    // Same key count and same pixels: the full repaint already stored still serves, so no new one
    // is drawn.
    if (m_pending.word == word && incremental.pixels == m_pending.incremental.pixels) {
        if (caretShown)
            flipCaret(false);
        return;
    }
    const int w = incremental.width, h = incremental.height;
    const ScreenSave saved = m_screen->saveRect(0, 0, w, h);
    // Marks and screen are both saved before the full repaint and put back after it; the full
    // image is copied before the screen is restored.
    const DrawingMarks marks;
    drawEverything();
    marks.restore();
    PixelImage full = m_screen->image();
    m_screen->restoreRect(saved, 0, 0, w, h);
    if (caretShown)
        flipCaret(false);
    m_pending = Result{word, std::move(incremental), std::move(full)};
}

void RepaintCheck::judgePending() {
    // A word of -1 means nothing is pending, as after arming or a judgement.
    if (m_pending.word < 0)
        return;
    Result result = std::move(m_pending);
    m_pending = Result{};
    ++m_comparisons;
    m_lastIncremental = result.incremental;
    const Rect area = changedArea(result.incremental, result.full);
    // An empty area means the screens agree; the comparison has been counted all the same.
    if (area.w == 0)
        return;
    // The counter has already been raised, so the third comparison of a check named "table" gives
    // table-3.incremental.png and table-3.full.png.
    const std::string base =
        std::string(QEL_BUILD_DIR) + "/repaint-diff/" + m_name + "-" + std::to_string(m_comparisons);
    writePng(base + ".incremental.png", result.incremental);
    writePng(base + ".full.png", result.full);
    std::ostringstream line;
    line << "after key " << result.word << ": the screen differs from a full repaint in " << area.w << "x" << area.h
         << " at (" << area.x << "," << area.y << ")\n  incremental: " << base << ".incremental.png\n  full: " << base
         << ".full.png";
    m_failures.push_back(line.str());
}

} // namespace qel::test
