// Settings a user chooses in the print options box, the sort dialog and the fax settings box, kept
// in the user's qel.cfg: set with the keys through the editing loop, written at exit, read by the
// next start, and used by that run; a qel.cfg that holds none of them yet keeps every other byte.
#include "base/install_dirs.h"
#include "render/print/page_output.h"
#include "storage/config.h"
#include "storage/settings_files.h"
#include "tests/ui/tools/office_tools_fixture.h"
#include "tools/block_sort.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace qel::test {
namespace {

// Sort dialog rows.
constexpr int kSortRowMethod = 9;
constexpr int kSortRowDirection = 10;
// Fax settings box rows.
constexpr int kFaxRowSettings = 3;
constexpr int kFaxRowPasses = 5;

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class KeptSettingsTest : public OfficeToolsTest {
protected:
    void SetUp() override {
        OfficeToolsTest::SetUp();
        useInstalledSettings();
    }

    std::filesystem::path userConfig() const { return m_user / "qel.cfg"; }

    // The exit writes the settings; a new start has only what the file holds.
    void restart() {
        saveSettings();
        ASSERT_TRUE(std::filesystem::exists(userConfig()));
        resetConfig();
        resetPrintOptions();
        resetBlockSort();
        ASSERT_TRUE(loadSettings());
        ASSERT_EQ(g_settings.path, userConfig().string());
    }

    // Alt+P, the print dialog's options row, and the keys in the options box; Esc twice closes
    // the box and the dialog.
    void inPrintOptions(const std::function<void()>& script) {
        keys().key(XK_p, kModAlt).pause(kSettleMs);
        for (int i = 0; i < 5; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs);
        script();
        keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    }
    // Down to the row (from the row the box stands on) and Enter.
    void choose(int downs) {
        for (int i = 0; i < downs; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs);
    }

    // Two lines marked with F3, the sort dialog, the two method rows chosen, Esc closes the
    // dialog and ends the block.
    void toggleSortMethods() {
        keys().key(XK_F3).key(XK_Down).key(XK_F10).key(XK_9).key(XK_End).key(XK_Return).pause(kSettleMs);
        choose(kSortRowMethod);
        choose(kSortRowDirection - kSortRowMethod);
        keys().key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    }

    // Ctrl+G F, the fax dialog's settings row, the passes and the prefix typed.
    void setFaxPassesAndPrefix(const char* passes, const char* prefix) {
        keys().key(XK_g, kModCtrl).pause(kSettleMs).text("f").pause(kSettleMs);
        choose(kFaxRowSettings);
        choose(kFaxRowPasses);
        keys().text(passes).key(XK_Return).pause(kSettleMs);
        choose(1);
        keys().text(prefix).key(XK_Return).pause(kSettleMs);
        keys().key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    }
};

TEST_F(KeptSettingsTest, PrintOptionsAndSortMethodSurviveARestart) {
    installDoc({"b", "a"});
    inPrintOptions([&] {
        choose(1); // reverse order on
        choose(1); // pause every
        keys().text("3").key(XK_Return).pause(kSettleMs);
        choose(2); // split printing on
        choose(1); // the scale form
        keys().text("80\n").pause(kSettleMs).text("120\n").pause(kSettleMs);
        choose(1); // crop marks on
    });
    toggleSortMethods();
    runThenQuit();
    restart();

    const PrintOptions& o = g_printOptions;
    EXPECT_TRUE(o.reverse);
    EXPECT_EQ(o.pauseEvery, 3);
    EXPECT_FALSE(o.pagesPerSheet);
    EXPECT_TRUE(o.split);
    EXPECT_EQ(o.scaleX, 80);
    EXPECT_EQ(o.scaleY, 120);
    EXPECT_EQ(o.flags, kFlagCropMarks);
    EXPECT_EQ(g_blockSort.options.method, kSortDictionary | kSortRightToLeft);

    // Pages per sheet turns reverse order off; the next start has the one on and the other off.
    inPrintOptions([&] { choose(3); });
    g_mainLoop.quit = false;
    runThenQuit();
    restart();
    EXPECT_TRUE(g_printOptions.pagesPerSheet);
    EXPECT_FALSE(g_printOptions.reverse);
    EXPECT_EQ(g_printOptions.scaleX, 80);
}

// The passes and the prefix set in the fax settings box are read back by the next start and used
// by it: a fax command that fails the first time it runs sees the first recipient again in a
// second pass, each number after the prefix.
TEST_F(KeptSettingsTest, FaxPassesAndPrefixSurviveARestartAndAreUsed) {
    installDoc({"a page to fax"});
    setFaxPassesAndPrefix("2", "9,");
    runThenQuit();
    restart();
    EXPECT_EQ(g_config.get(cfg::kFaxPasses), 2);
    EXPECT_EQ(g_config.get(cfg::kFaxPrefix), "9,");

    const std::filesystem::path bin = m_user / "bin", log = m_user / "sendfax.log", failed = m_user / "failed";
    std::filesystem::create_directories(bin);
    {
        std::ofstream script(bin / "sendfax");
        script << "#!/bin/sh\n"
               << "for a; do printf '%s\\n' \"$a\"; done >> '" << log.string() << "'\n"
               << "[ -e '" << failed.string() << "' ] && exit 0\n"
               << ": > '" << failed.string() << "'\n"
               << "exit 1\n";
    }
    chmod((bin / "sendfax").c_str(), 0755);
    const char* path = std::getenv("PATH");
    m_env.set("PATH", bin.string() + ":" + (path ? path : ""));
    // The phone book: three entries, the second without a number.
    const std::string fixture = std::string(QEL_SOURCE_DIR) + "/tests/tools/dbf_fixture.py";
    ASSERT_EQ(std::system(("python3 '" + fixture + "' write '" + (m_user / "people.dbf").string() + "' ks").c_str()),
              0);

    // The fax dialog's phone-book row, every entry marked, Enter sends, Esc leaves the book.
    keys().key(XK_g, kModCtrl).pause(kSettleMs).text("f").pause(kSettleMs);
    choose(1);
    keys().text("A").key(XK_Return).pause(kSettleMs).key(XK_Escape);
    g_mainLoop.quit = false;
    runThenQuit();

    std::vector<std::string> numbers;
    std::ifstream in(log);
    for (std::string line, previous; std::getline(in, line); previous = line)
        if (previous == "-d")
            numbers.push_back(line);
    EXPECT_EQ(numbers, (std::vector<std::string>{"9,02-765-4321", "9,2", "9,02-765-4321"}));
}

// A qel.cfg of the layout before these settings (zeros where they now are, and bytes no field
// names) is read with the defaults for them, and written at exit with only the changed settings
// different; left alone, it is not written at all.
TEST_F(KeptSettingsTest, AnOlderFileKeepsItsOtherBytes) {
    const std::vector<uint8_t> installed = fileBytes(installDir(kDirSystem) + "qel.cfg");
    ASSERT_GE(installed.size(), kConfigBodySize);
    const std::size_t head = installed.size() - kConfigBodySize;
    std::vector<bool> isNew(kConfigBodySize, false), named(kConfigBodySize, false);
    for (const CfgFieldInfo& field : kConfigFields) {
        const std::size_t bytes = field.kind == CfgKind::Short || field.kind == CfgKind::Shorts ? 2u : 1u;
        const bool fresh = field.name.starts_with("print_") || field.name == "sort_method" ||
                           field.name == "fax_passes" || field.name == "fax_prefix" ||
                           field.name == "fax_pulse_dialling" || field.name == "fax_mechanical_exchange";
        for (std::size_t i = 0; i < bytes * field.count; ++i)
            (fresh ? isNew : named)[field.offset + i] = true;
    }
    std::vector<uint8_t> older = installed;
    for (std::size_t i = 0; i < kConfigBodySize; ++i) {
        if (isNew[i])
            older[head + i] = 0;
        else if (!named[i])
            older[head + i] = static_cast<uint8_t>(0x40 + i % 61);
    }

    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "changed" : "left alone");
        writeBytes(userConfig(), older);
        resetConfig();
        resetPrintOptions();
        resetBlockSort();
        ASSERT_TRUE(loadSettings());
        ASSERT_EQ(g_settings.path, userConfig().string());
        EXPECT_EQ(g_printOptions.scaleX, 100);
        EXPECT_EQ(g_printOptions.scaleY, 100);
        EXPECT_EQ(g_config.get(cfg::kFaxPasses), 0);
        installDoc({"b", "a"});
        if (change) {
            inPrintOptions([&] { choose(1); }); // reverse order on
            toggleSortMethods();
        }
        g_mainLoop.quit = false;
        runThenQuit();
        const auto before = std::filesystem::last_write_time(userConfig());
        saveSettings();
        const std::vector<uint8_t> written = fileBytes(userConfig());
        ASSERT_EQ(written.size(), older.size());
        if (!change) {
            EXPECT_EQ(written, older);
            EXPECT_EQ(std::filesystem::last_write_time(userConfig()), before);
            continue;
        }
        for (std::size_t i = 0; i < kConfigBodySize; ++i) {
            if (!isNew[i]) {
                EXPECT_EQ(written[head + i], older[head + i]) << "byte " << i;
            }
        }
        EXPECT_EQ(written[head + cfg::kPrintReverse.offset], 1);
        EXPECT_EQ(written[head + cfg::kSortMethod.offset], kSortDictionary | kSortRightToLeft);
        // The scale an older file does not hold goes in as the 100 it was read as.
        EXPECT_EQ(written[head + cfg::kPrintScale.offset], 100);
    }
}

} // namespace
} // namespace qel::test
