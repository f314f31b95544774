// The fixture of the file-command tests: the document side of the document file tests (a scratch
// directory, the model, the stream) with the interface toolkit on a headless screen and scripted
// keyboard, so commands run their real dialogs.
#pragma once

#include "app/start_services.h"
#include "core/para_list.h"
#include "storage/file_history.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/iconv_oracle.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/files/autosave_recovery.h"
#include "ui/files/doc_commands.h"
#include "ui/files/file_dialog.h"
#include "ui/files/quick_jump.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <sys/time.h>

namespace qel::test {

class FileCmdFixture : public DocFileFixture {
protected:
    void SetUp() override {
        m_ui = std::make_unique<test::HeadlessUi>(test::kTestScreenWidth, test::kTestScreenHeight, 4);
        DocFileFixture::SetUp();
        useBaseFontForInterface();
        g_graphics.defaultState.fg = 15;
        g_graphics.defaultState.bg = test::kDesktopColour;
        resetScreen(true);
        installQuestionTables();
        installFileDlgHooks();
        // Entry 0 of the quick-jump list is the directory the test runs in.
        resetQuickJumpList();
        getCurDir("", m_cwd);
    }
    void TearDown() override {
        m_ui.reset();
        DocFileFixture::TearDown();
    }

    ScriptedKeyboard& keys() { return m_ui->keys; }
    MemoryVideo& screen() { return m_ui->screen; }
    void type(const char* text) { m_ui->keys.text(text); }
    void press(uint32_t keysym, unsigned modifiers = 0) { m_ui->keys.key(keysym, modifiers); }
    // Keys after this reach only a box that opens later (message boxes drop earlier keys).
    void pause() { m_ui->keys.pause(10); }

    // A document of two paragraphs with a character and a paragraph shape of their own.
    void buildSampleDoc(const std::string& firstText) {
        ParaNode* head = setDocText({firstText, "second"});
        CharShape shape = makeDefaultCharShape();
        shape.size = 1500;
        shape.attributes = 0x01;
        head->charShape = static_cast<int16_t>(internShape(shape));
        ParaShape para = makeDefaultParaShape();
        para.leftMargin = 900;
        para.indent = -300;
        setParaShape(head->next, internShape(para));
        setDocModified(kDocModified);
    }
    // The sample document saved under `name` in the scratch directory.
    void saveSampleDoc(const std::string& name, const std::string& firstText) {
        buildSampleDoc(firstText);
        ASSERT_EQ(saveDocFile(path(name).c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        setWinName(path(name));
    }
    void setWinName(const std::string& name) { curDocSlot().fileName = name; }
    std::string winName() const { return curDocSlot().fileName; }

    // Sets a file's modification time to a local date and time.
    static void setFileTime(const std::string& file, int year, int month, int day, int hour = 12) {
        std::tm when{};
        when.tm_year = year - 1900;
        when.tm_mon = month - 1;
        when.tm_mday = day;
        when.tm_hour = hour;
        when.tm_isdst = -1;
        const std::time_t t = std::mktime(&when);
        struct timeval times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimes(file.c_str(), times), 0) << file;
    }

    std::string m_cwd;

private:
    // The interface draws with the base family of the document fonts, half-width for ASCII.
    static void useBaseFontForInterface() {
        test::ProceduralFontFile file;
        file.em = 1200;
        file.widths = {test::singleWidthRange(0x21, 0x7E, 600)};
        file.outlineSizes = {8, 24, 64};
        test::proceduralFont().files["base.fnt"] = file;
        for (int language = 0; language < kLanguageCount; ++language) {
            const int font = registerMenuFont(language, "base", 0);
            OpenFont0(font, language);
        }
    }

    std::unique_ptr<test::HeadlessUi> m_ui;
};

} // namespace qel::test
