// What the drawing benchmarks share: a headless screen with the installed fonts and settings of
// the build, and a generated text-dense A4 document (Hangul, Hanja and Latin words) laid out.
#pragma once

#include "app/program_state.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "gfx/graphics.h"
#include "gfx/headless_front_end.h"
#include "gfx/memory_video.h"
#include "gfx/scripted_keyboard.h"
#include "render/fonts/font_config.h"
#include "render/fonts/font_manager.h"
#include "render/page_setup.h"
#include "render/view_state.h"
#include "tests/support/private_dir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::bench {

// A memory screen of the given size with the installation's fonts open, and a scratch user and
// temporary directory, in the program state as loading the program left it; the whole state is
// reset and the directory removed again at the end.
class InstalledFontScreen {
public:
    InstalledFontScreen(const char* name, int width, int height)
        : m_user(qel::test::makePrivateDir(name)), m_screen(width, height) {
        resetProgramState();
        std::filesystem::create_directories(m_user / "tmp");
        g_dirTable.dirs[kDirUser] = m_user.string() + "/";
        g_dirTable.dirs[kDirTemp] = (m_user / "tmp").string() + "/";
        g_dirTable.dirs[kDirSystem] = std::string(QEL_INSTALL_DIR) + "/sys/";
        g_dirTable.dirs[kDirFont] = std::string(QEL_INSTALL_DIR) + "/font/";
        g_dirTable.dirs[kDirDriver] = std::string(QEL_INSTALL_DIR) + "/drv/";
        resetGraphicsState();
        setFrontEnd(headlessFrontEnd(m_screen, m_keys));
        openVideo();
        startVideo();
        resetFontMgr();
        loadFontConfig(false);
        for (int language = 0; language < kLanguageCount; ++language)
            OpenFont0(0, language);
    }
    ~InstalledFontScreen() {
        stopVideo();
        closeVideo();
        resetProgramState();
        qel::test::removePrivateDir(m_user.string());
    }
    InstalledFontScreen(const InstalledFontScreen&) = delete;
    InstalledFontScreen& operator=(const InstalledFontScreen&) = delete;

    const std::filesystem::path& user() const { return m_user; }

private:
    std::filesystem::path m_user;
    MemoryVideo m_screen;
    ScriptedKeyboard m_keys;
};

// A word's k-th character: Hangul syllables, every fifth word Latin, some words Hanja.
inline TextCode benchWordCode(int p, int w, int k) {
    if (w % 5 == 4)
        return static_cast<TextCode>('a' + (p + w + k) % 26);
    if (w % 7 == 3)
        return static_cast<TextCode>(0x4000 + (p * 31 + w * 7 + k) % 4888);
    return johabOfCodePoint(static_cast<char32_t>(0xAC00 + (p * 211 + w * 17 + k * 5) % 11172));
}

// The document model a benchmark starts from, in a program state just reset: the default shapes
// in slot 0 of their pools, the default style "바탕글" in the default set and both windows, and a
// new empty document.
inline void startBenchModel() {
    using namespace literals;
    internShape(makeDefaultCharShape());
    internShape(makeDefaultParaShape());
    internShape(makeDefaultTabSet());
    StyleTable& defaults = g_styleTables.tables[kDefaultStyles];
    defaults.count = 1;
    std::copy_n("바탕글"_jh, 7, defaults.styles[0].name.begin());
    resetWinStyles(0);
    resetWinStyles(1);
    newEmptyDoc();
}

// Adds a paragraph holding `text` at the end of the ring that starts at `head` (null: the paragraph
// starts the ring), and returns it.
inline ParaNode* appendBenchPara(ParaNode*& head, const std::vector<TextCode>& text) {
    ParaNode* para = newParaNode(static_cast<int>(text.size()) + 1, 1, false);
    std::copy(text.begin(), text.end(), paraText(para));
    if (head) {
        linkParaAfter(head->prev, para);
    } else {
        head = para;
        initParaRing(head);
    }
    return para;
}

// A new document of `paras` paragraphs of 40 three-character words on A4, laid out and paginated;
// the cursor is at its start; `wordCode` gives the characters. Made once, on a fresh
// InstalledFontScreen.
inline void startBenchDocument(int paras, TextCode (*wordCode)(int p, int w, int k) = benchWordCode) {
    constexpr int kWordsPerPara = 40;
    startBenchModel();
    curDocSlot().pageSetup = makeBuiltinPageSetup();
    loadPageSetup();

    ParaNode* head = nullptr;
    for (int p = 0; p < paras; ++p) {
        std::vector<TextCode> text;
        for (int w = 0; w < kWordsPerPara; ++w) {
            for (int k = 0; k < 3; ++k)
                text.push_back(wordCode(p, w, k));
            text.push_back(kFirstCharCode);
        }
        appendBenchPara(head, text);
    }
    installAndLayoutDoc(head);
    g_editState.cursorPara = head;
    g_docWindows.editCtx = kEditMainText;
}

// Seconds one call of `work` takes: the best of `rounds` rounds of `calls` calls each.
template <class Work>
double bestSecondsPerCall(int rounds, int calls, Work work) {
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < calls; ++k)
            work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / calls);
    }
    return best;
}

} // namespace qel::bench
