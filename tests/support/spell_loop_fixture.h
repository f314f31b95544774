// The editing loop with the installed spelling dictionaries linked into a private dictionary
// directory (with an empty English word list while the installation has none), the engine's
// options at their defaults and the spelling commands offered.
#pragma once

#include "core/bridge/editor_modes.h"
#include "lang/spell/spell_engine.h"
#include "storage/config.h"
#include "tests/support/main_loop_fixture.h"
#include "ui/lang/spell_check.h"

#include <filesystem>
#include <fstream>

namespace qel::test {

// Gives each test a dictionary directory of its own and starts the speller on it. SetUp runs the
// base fixture first, fills the directory, then sets the directory entry and the options before
// initSpeller is called. TearDown lets the base fixture finish before the directory is removed.
class SpellLoopTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        m_dict = makePrivateDir("spelldict");
        ASSERT_FALSE(m_dict.empty());
        const std::filesystem::path installed = std::filesystem::path(QEL_INSTALL_DIR) / "lib";
        // Dictionaries that are not installed are skipped, so no dangling links are made.
        for (const char* name : {"natmal3.dic", "natmal3.inf", "ssikkut3.dic", "tossi3.dic", "warning.dic",
                                 "engdic.dic", "sphelp.dic", "dulonmal.dic", "enghan.dic"})
            if (std::filesystem::exists(installed / name))
                std::filesystem::create_symlink(installed / name, m_dict / name);
        // The existence check follows links, so a linked English dictionary is kept; otherwise a
        // file holding nothing but a packed header takes its place.
        if (!std::filesystem::exists(m_dict / "engdic.dic")) {
            DicHeader header;
            header.magic = dicMagic(DicKind::English);
            const auto bytes = packDicHeader(DicKind::English, header);
            std::ofstream(m_dict / "engdic.dic", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        g_dirTable.dirs[kDirDict] = m_dict.string() + "/";
        g_config.set(cfg::kUserDictionary, "user30.dic");
        for (int i = 0; i < kSpellOptionCount; ++i)
            g_config.set(cfg::kSpellOptions[static_cast<std::size_t>(i)],
                         static_cast<uint8_t>(kSpellOptionDefaults[static_cast<std::size_t>(i)]));
        ASSERT_TRUE(initSpeller());
        // Set only after the speller has started, since a failed assertion above leaves SetUp
        // early.
        g_editorModes.dictPresent[kDictFileSpelling] = true;
    }
    void TearDown() override {
        MainLoopTest::TearDown();
        removePrivateDir(m_dict.string());
    }

    std::filesystem::path m_dict;
};

} // namespace qel::test
