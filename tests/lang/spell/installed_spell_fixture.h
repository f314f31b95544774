// The spelling engine over the dictionaries the build installed (build/qelx/lib) and the installed
// quick-correction list, with the user's files (user dictionary, replace buffer, mark dictionary) in
// a private directory of the test.
#pragma once

#include "lang/quick_correct.h"
#include "tests/lang/spell/spell_fixture.h"

#include <unistd.h>

namespace qel::test {

inline char* installedSpellPath(int slot, char* buffer, std::size_t size) {
    const bool user = slot == kSlotUserDic || slot == kSlotReplaceBuffer || slot == kSlotMarkDic;
    const std::string installed = std::string(QEL_INSTALL_DIR) + "/lib/" + spellSlotFile(slot);
    std::snprintf(buffer, size, "%s", user ? (spellDicDir() + "/" + spellSlotFile(slot)).c_str() : installed.c_str());
    return buffer;
}

class InstalledSpellTest : public SpellDicTest {
protected:
    void SetUp() override {
        SpellDicTest::SetUp();
        ASSERT_EQ(setSpellPathFn(installedSpellPath), 0);
        ASSERT_EQ(openSpellDics(), 0);
        // The quick-correction pairs feed the suggestions: the installed list, as the program loads it.
        ASSERT_TRUE(readQcorrFile(std::string(QEL_INSTALL_DIR) + "/lib/" + kQcorrFileName, g_qcorr));
    }
    void TearDown() override {
        closeSpellDics(false);
        SpellDicTest::TearDown();
    }

    // The results of checking a text from its start, at most max.
    static std::vector<SpellResult> check(std::string_view utf8, int max = 8) {
        std::vector<TextCode> text = terminated(utf8);
        std::vector<SpellResult> results(static_cast<std::size_t>(max));
        int pos = 0;
        const int n = checkSpellText(text.data(), pos, results.data(), max, true, false);
        results.resize(static_cast<std::size_t>(n));
        return results;
    }
};

} // namespace qel::test
