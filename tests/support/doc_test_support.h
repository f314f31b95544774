// A clean document model for each test, and helpers that build paragraphs from readable texts and
// read them back. Texts are UTF-8 in the tests; Hangul reaches 16-bit units through iconv's Johab,
// independently of the program's own conversions.
#pragma once

#include "base/clock.h"
#include "base/error_state.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/scrap.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "core/undelete.h"
#include "tests/support/iconv_oracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::test {

using Units = std::vector<TextCode>;

// The 16-bit units of a UTF-8 text: ASCII as itself (Johab would read a backslash as the won
// sign), every other run through iconv's Johab, two bytes to a unit.
inline Units unitsFromUtf8(const std::string& utf8) {
    Units units;
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            units.push_back(static_cast<unsigned char>(utf8[i++]));
            continue;
        }
        std::size_t end = i;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80)
            ++end;
        std::string johab = johabFromUtf8(utf8.substr(i, end - i));
        for (std::size_t k = 0; k + 1 < johab.size(); k += 2)
            units.push_back(static_cast<TextCode>(static_cast<unsigned char>(johab[k]) << 8 |
                                                  static_cast<unsigned char>(johab[k + 1])));
        i = end;
    }
    return units;
}

// The text of a paragraph without its end code.
inline Units paraUnits(const ParaNode* node) {
    return Units(paraText(node), paraText(node) + node->length - 1);
}

// The text of the current document's paragraphs, one after another, without their end codes.
inline Units docUnits() {
    Units all;
    const ParaNode* head = curDocSlot().paraList;
    const ParaNode* node = head;
    do {
        const Units units = paraUnits(node);
        all.insert(all.end(), units.begin(), units.end());
        node = node->next;
    } while (node != head);
    return all;
}

// A paragraph's text with every control code written as <n>, for readable comparisons.
inline std::string showPara(const ParaNode* node) {
    std::string shown;
    const TextCode* text = paraText(node);
    for (int i = 0; i < node->length - 1;) {
        TextCode unit = text[i];
        if (isCtrlCode(unit)) {
            shown += "<" + std::to_string(unit) + ">";
            i += getCodeLength(unit);
        } else {
            shown += unit < 0x80 ? std::string(1, static_cast<char>(unit)) : "?";
            ++i;
        }
    }
    return shown;
}

// A paragraph holding the units and the end code; its line table has one line.
inline ParaNode* makePara(const Units& units, bool withShapes = false) {
    ParaNode* node = newParaNode(static_cast<int>(units.size()) + 1, 1, withShapes);
    if (!node)
        return nullptr;
    std::copy(units.begin(), units.end(), paraText(node));
    return node;
}

inline ParaNode* makeAsciiPara(const std::string& text, bool withShapes = false) {
    return makePara(Units(text.begin(), text.end()), withShapes);
}

// A ring of paragraphs of the given ASCII texts, numbered in ring order.
inline ParaNode* makeRing(const std::vector<std::string>& texts) {
    ParaNode* head = makeAsciiPara(texts.at(0));
    initParaRing(head);
    ParaNode* last = head;
    for (std::size_t i = 1; i < texts.size(); ++i) {
        ParaNode* node = makeAsciiPara(texts[i]);
        linkParaAfter(last, node);
        last = node;
    }
    return head;
}

inline std::vector<std::string> ringTexts(const ParaNode* head) {
    std::vector<std::string> texts;
    const ParaNode* node = head;
    do {
        texts.push_back(showPara(node));
        node = node->next;
    } while (node != head);
    return texts;
}

// Answers the yes/no questions of the document model and records them.
struct QuestionLog {
    std::vector<std::string> questions;
    int answer = 0;
};
inline QuestionLog g_questionLog;

inline int answerQuestion(const char* question, int) {
    g_questionLog.questions.push_back(question);
    return g_questionLog.answer;
}

// Adds a style named `utf8` to a table (the current window's by default) whose paragraph shape has
// that left margin and whose character shape has that size; the table keeps its own reference.
// The style's index, as addStyle gives it.
inline int addNamedStyle(const char* utf8, int margin, int size, int mode = kAddStyleKeep, int table = -1) {
    StyleRec style;
    const std::string name = johabFromUtf8(utf8);
    std::copy(name.begin(), name.end(), style.name.begin());
    ParaShape para = makeDefaultParaShape();
    para.leftMargin = static_cast<int16_t>(margin);
    style.paraShape = static_cast<int16_t>(internShape(para));
    CharShape chars = makeDefaultCharShape();
    chars.size = static_cast<int16_t>(size);
    style.charShape = static_cast<int16_t>(internShape(chars));
    const int at = addStyle(table < 0 ? g_docWindows.curWin : table, style, mode);
    releaseParaShape(style.paraShape);
    return at;
}

// The start-up state the model needs: default shapes in slot 0 of each pool, the default style
// "바탕글" in the default set and both windows, and window 0 holding a new empty document.
class DocModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_questionLog = QuestionLog{};
        g_docUiHooks.askYesNo = answerQuestion;
        ASSERT_EQ(internShape(makeDefaultCharShape()), 0);
        ASSERT_EQ(internShape(makeDefaultParaShape()), 0);
        ASSERT_EQ(internShape(makeDefaultTabSet()), 0);
        StyleTable& defaults = g_styleTables.tables[kDefaultStyles];
        defaults.count = 1;
        defaults.styles[0].paraShape = 0;
        defaults.styles[0].charShape = 0;
        std::string name = johabFromUtf8("바탕글");
        std::copy(name.begin(), name.end(), defaults.styles[0].name.begin());
        resetWinStyles(0);
        resetWinStyles(1);
        ASSERT_TRUE(newEmptyDoc());
    }

    // Once every text that holds codes is freed (the windows', the scrap's, the deleted ones), no
    // payload may be left.
    void TearDown() override {
        resetUndelete();
        resetScrap();
        resetDocWindows();
        EXPECT_EQ(countLivePayloads(), 0) << "payloads left registered: a code's payload leaked";
    }

    ParaNode* docHead() { return curDocSlot().paraList; }

    // The current document's text becomes these paragraphs; the cursor goes to the first.
    ParaNode* setDocText(const std::vector<std::string>& texts) {
        ParaNode* head = makeRing(texts);
        setDocRing(head);
        g_editState.cursorPara = head;
        g_editState.cursorIndex = 0;
        g_editState.cursorLine = 0;
        return head;
    }

    void placeCursor(ParaNode* para, int index) {
        g_editState.cursorPara = para;
        g_editState.cursorIndex = index;
        g_editState.cursorLine = 0;
    }
};

} // namespace qel::test
