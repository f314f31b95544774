// Shared pieces of the document file tests: a fixture that starts the document model, the file
// layer, the stream, the codec and the cipher clean in a scratch directory; a fixture document
// built through the model's API that holds every paragraph feature and every control code kind;
// and a dump of a window's document made without the file code, to compare documents by content.
#pragma once

#include "core/code_pass.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/payload_stream.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "objects/picture_obj.h"
#include "render/paper_sizes.h"
#include "storage/codec.h"
#include "storage/config.h"
#include "storage/doc_convert.h"
#include "storage/doc_file_ui.h"
#include "storage/doc_format.h"
#include "storage/doc_load.h"
#include "storage/doc_password.h"
#include "storage/doc_reader.h"
#include "storage/doc_stream.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tests/support/doc_test_support.h"
#include "tests/support/menu_fonts.h"
#include "tests/support/stream_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {

inline std::string johab(const char* utf8) {
    return johabFromUtf8(utf8);
}

// The password the scripted prompt types; empty answers Esc.
inline std::string g_typedPassword;
inline int g_passwordPrompts = 0;

inline int typePassword(void*, const char*, TextCode* text, std::size_t maxLength) {
    ++g_passwordPrompts;
    if (g_typedPassword.empty())
        return 27;
    Units units = unitsFromUtf8(g_typedPassword);
    for (std::size_t i = 0; i < units.size() && i < maxLength; ++i)
        text[i] = units[i];
    return 13;
}

inline void setPasswordText(DocPassword& pw, const std::string& utf8) {
    pw.text.fill(0);
    Units units = unitsFromUtf8(utf8);
    std::copy(units.begin(), units.end(), pw.text.begin());
}

// The ring becomes the current window's text in place of the old one, which is freed; nothing of
// the layout or the editing state keeps pointing into the freed ring.
inline void installDocRing(ParaNode* head) {
    setDocRing(head);
    EditState& state = g_editState;
    state.topPara = state.blockStartPara = state.blockEndPara = state.cursorPara = head;
    state.blockStartIndex = state.blockEndIndex = state.cursorIndex = 0;
    state.cursorPos = LinePos{head, 0, 0, 0, 0};
}

// Both windows' documents, the model, the file layer and every state the document files use.
class DocFileFixture : public StreamFixture {
protected:
    void SetUp() override {
        StreamFixture::SetUp();
        installMenuFonts();
        g_questionLog = QuestionLog{};
        g_docUiHooks.askYesNo = answerQuestion;
        g_typedPassword.clear();
        g_passwordPrompts = 0;
        setPasswordUiHooks({typePassword, nullptr});
        // Pictures are probed as the program reads them (a missing file, a present one).
        setPictureFileProbe(probePictureFile);
        setWallTime({2024, 3, 15, 5, 9, 30, 0});
        ASSERT_EQ(internShape(makeDefaultCharShape()), 0);
        ASSERT_EQ(internShape(makeDefaultParaShape()), 0);
        ASSERT_EQ(internShape(makeDefaultTabSet()), 0);
        StyleTable& defaults = g_styleTables.tables[kDefaultStyles];
        defaults.count = 1;
        std::string name = johab("바탕글");
        std::copy(name.begin(), name.end(), defaults.styles[0].name.begin());
        resetWinStyles(0);
        resetWinStyles(1);
        ASSERT_TRUE(newEmptyDoc());
    }

    void TearDown() override {
        resetDocWindows();
        EXPECT_EQ(countLivePayloads(), 0) << "payloads left registered: a code's payload leaked";
        StreamFixture::TearDown();
    }

    // The current document's text becomes these paragraphs; the cursor goes to the first.
    ParaNode* setDocText(const std::vector<std::string>& texts) {
        ParaNode* head = makeRing(texts);
        installDocRing(head);
        placeCursor(head, 0);
        return head;
    }
    void placeCursor(ParaNode* para, int index) {
        g_editState.cursorPara = para;
        g_editState.cursorIndex = index;
        g_editState.cursorLine = 0;
    }

    int save(const std::string& file, int mode = kSaveDoc, int kind = kFileKindDocV300) {
        return saveDocFile(path(file).c_str(), mode, kind, false, false);
    }
    int load(const std::string& file, int mode = kLoadOpen) { return loadDocFile(path(file).c_str(), mode); }
};

// Units of a control code: the code, its inner units (padded with zeros), the code again.
inline Units codeUnits(int code, const std::vector<TextCode>& inner = {}) {
    Units units(CtrlCodeLengths[static_cast<std::size_t>(code)], 0);
    units.front() = static_cast<TextCode>(code);
    units.back() = static_cast<TextCode>(code);
    for (std::size_t i = 0; i < inner.size() && i + 2 < units.size(); ++i)
        units[i + 1] = inner[i];
    return units;
}

inline Units payloadCode(int code, void* object) {
    Units units = codeUnits(code);
    PayloadHandle handle = registerPayload(code, object);
    setCodeHandle(units.data(), handle);
    return units;
}

inline Units& operator+=(Units& units, const Units& more) {
    units.insert(units.end(), more.begin(), more.end());
    return units;
}

struct ParaLook {
    int paraShape = 0;
    int charShape = 0;
    uint8_t style = 0;
    uint8_t flags = 0;
    int lines = 1;
    std::vector<int16_t> shapes; // per unit, or empty
};

// A paragraph of the units and the end code; lines start at code boundaries spread over the text.
inline ParaNode* buildPara(const Units& units, const ParaLook& look) {
    const bool withShapes = !look.shapes.empty();
    ParaNode* node = newParaNode(static_cast<int>(units.size()) + 1, look.lines, withShapes);
    std::copy(units.begin(), units.end(), paraText(node));
    setParaShape(node, look.paraShape);
    node->charShape = static_cast<int16_t>(look.charShape);
    node->style = look.style;
    node->flags = look.flags;
    if (withShapes)
        for (int i = 0; i < node->length; ++i)
            paraShapes(node)[i] = look.shapes[static_cast<std::size_t>(i) % look.shapes.size()];
    int at = 0;
    for (int line = 0; line < look.lines; ++line) {
        LineRec& rec = *getLineRec(node, line);
        rec.start = static_cast<int16_t>(at);
        rec.justifyExtra = static_cast<int16_t>(line * 3);
        rec.tallest = 250;
        rec.y = static_cast<int16_t>(line * 400);
        rec.leftStart = 10;
        rec.leftLimit = 0;
        rec.rightLimit = 9000;
        const int target = (line + 1) * (node->length - 1) / look.lines;
        while (at < target)
            at += getCodeLength(paraText(node)[at]);
    }
    updateCodeMask(node);
    return node;
}

inline ParaNode* ringOf(const std::vector<ParaNode*>& paras) {
    ParaNode* head = paras.at(0);
    const uint8_t flags = head->flags;
    initParaRing(head);
    head->flags = flags;
    for (std::size_t i = 1; i < paras.size(); ++i)
        linkParaAfter(paras[i - 1], paras[i]);
    return head;
}

inline ParaNode* textRing(const std::string& utf8) {
    return ringOf({buildPara(unitsFromUtf8(utf8), ParaLook{})});
}

struct FixtureOptions {
    bool v2Frames = false; // frame heads as the older layouts carry them
    int extraStyles = 0;   // more styles beyond the fixture's own
};

// Fonts, shapes, styles, summary, page set-up, kept blocks and data file, and a text that holds
// every paragraph feature and every control code kind, numbered by the code pass as an editor
// leaves it.
void buildFixtureDoc(const FixtureOptions& options = {});

// A description of the current window's document (text, shapes by value, styles, payloads and
// their texts, page set-up, summary, kept data) that does not go through the file code.
std::string dumpDoc();

} // namespace qel::test
