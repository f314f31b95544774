// The add-on list and the echo key as a user reaches them: an add-on entered through the list's
// prompts and run (a recording stand-in on PATH shows the command line it got), the lists kept
// in "qeladdon.ini", and the echo key writing the paragraph to the "garasade" a reader made.
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/office_services.h"
#include "tests/support/private_dir.h"
#include "tests/support/wait_state.h"
#include "tests/ui/tools/office_tools_fixture.h"
#include "tools/addons.h"
#include "tools/text_echo.h"
#include "ui/mouse/mouse_zones.h"
#include "ui/screen/ui_screen.h"
#include "ui/tools/addon_dialogs.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {
namespace {

using namespace literals;
namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A shell script that writes each of its arguments on a line of `record`.
void writeRecorder(const fs::path& script, const fs::path& record) {
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string()
                          << ".part'\nmv '" << record.string() << ".part' '" << record.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
}

class AddonTest : public OfficeToolsTest {
protected:
    void SetUp() override {
        OfficeToolsTest::SetUp();
        m_bin = m_user / "bin";
        fs::create_directories(m_bin);
        m_env.set("PATH", m_bin.string() + ":" + std::getenv("PATH"));
    }

    fs::path m_bin;
};

// Ins on the list asks the name (its comma dropped), the path (asked again until the file
// exists and fits the list's file), whether to run in a terminal and the arguments; Enter on the new entry runs it. The
// path, with a blank and quotes in it, reaches the program as one word; the arguments are the
// user's words. In a terminal the program runs as "xterm -e path arguments".
TEST_F(AddonTest, AnEntryMadeInTheListRunsWithItsArguments) {
    // The list's file keeps 80 bytes of a path: the program lies where its path fits, whatever
    // TMPDIR is, and a longer path is refused with a message (a key closes it) and asked again.
    const PrivateDir shortDir("addon", 50);
    ASSERT_TRUE(shortDir.made());
    const fs::path dir = fs::path(shortDir.path()) / "my \"odd\" it's";
    fs::create_directories(dir);
    const fs::path program = dir / "tool";
    const fs::path record = m_user / "argv.txt";
    writeRecorder(program, record);
    writeRecorder(m_bin / "xterm", record);

    struct Case {
        const char* what;
        uint32_t terminalAnswer;
        std::string recorded;
    };
    const Case cases[] = {
        {"on its own", XK_n, program.string() + "\nfirst\nsecond word\n"},
        {"in a terminal", XK_y, (m_bin / "xterm").string() + "\n-e\n" + program.string() + "\nfirst\nsecond word\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAddons();
        fs::remove(record);
        installDoc({""});
        chooseMenu(0, 9);
        keys().pause(kSettleMs).key(XK_Insert);
        keys().pause(kSettleMs).text("my, tool\r");
        keys().pause(kSettleMs).text("/" + std::string(100, 'x') + "\r");
        keys().pause(kSettleMs).key(XK_Escape);
        keys().pause(kSettleMs).text((dir / "missing").string() + "\r");
        keys().pause(kSettleMs).text(program.string() + "\r");
        keys().pause(kSettleMs).key(c.terminalAnswer);
        keys().pause(kSettleMs).text("first 'second word'\r");
        keys().pause(kSettleMs).key(XK_Home).key(XK_Return);
        runThenQuit();
        ASSERT_EQ(g_addons.addons.size(), 1u);
        const AddonRec& entry = g_addons.addons[0];
        EXPECT_EQ(entry.name, "my tool");
        EXPECT_EQ(entry.path, program.string());
        EXPECT_EQ(entry.terminal, c.terminalAnswer == XK_y ? 'A' : ' ');
        ASSERT_TRUE(waitUntil([&] { return fs::exists(record); }, 120)) << "the add-on never wrote " << record;
        EXPECT_EQ(fileText(record), c.recorded);
    }
}

// The savers come back as they were, the default one first; an add-on added through the list
// editing is written with its fields; nothing is written while nothing changed.
TEST_F(AddonTest, TheListsKeepTheirEntriesThroughTheFile) {
    const fs::path file = m_user / kAddonFile;
    const std::string saved = std::string(kAddonHeader) + "\n" + "화면보호"_jh + " =\tstars,/usr/bin/stars,-fast\n" +
                              "\tworms,/usr/bin/worms,\n\n" + "덧실행"_jh + " =\tcalc,/usr/bin/xcalc,,A,,0\n\n";
    std::ofstream(file, std::ios::binary) << saved;
    ASSERT_EQ(loadAddons(), kAddonsLoaded);
    ASSERT_EQ(g_addons.savers.size(), 3u);
    EXPECT_EQ(g_addons.savers[0].name, "흐려짐"_jh);
    EXPECT_EQ(g_addons.savers[1].arguments, "-fast");
    ASSERT_TRUE(saveAddons());
    EXPECT_EQ(fileText(file), saved) << "nothing changed, nothing written";

    AddonRec added;
    added.name = "editor";
    added.path = "/usr/bin/vi";
    added.arguments = "-R";
    added.terminal = 'A';
    insertAddon(kAddonPrograms, added, 1);
    ASSERT_TRUE(saveAddons());
    const std::string expected = std::string(kAddonHeader) + "\n" + "화면보호"_jh + " =\t" + "흐려짐"_jh +
                                 ",,\n\tstars,/usr/bin/stars,-fast\n\tworms,/usr/bin/worms,\n\n" + "덧실행"_jh +
                                 " =\tcalc,/usr/bin/xcalc,,A,,0\n\teditor,/usr/bin/vi,-R,A,,0\n\n";
    EXPECT_EQ(fileText(file), expected);
    ASSERT_EQ(loadAddons(), kAddonsLoaded);
    EXPECT_EQ(formatAddonText(g_addons), expected);
}

// M in the list picks the highlighted add-on up, the cursor keys carry it and M or Enter puts it
// down; the list then ends without running anything, and the file keeps the new order. Esc puts
// a carried add-on back where it was.
TEST_F(AddonTest, MInTheListMovesAnAddonAndTheFileKeepsIt) {
    struct Case {
        const char* what;
        std::vector<uint32_t> keys; // after Home in the list
        std::string order;          // the names in the list, then in the file read again
    };
    const Case cases[] = {
        {"down two, put down by M", {XK_m, XK_Down, XK_Down, XK_m}, "bca"},
        {"up one, put down by Enter", {XK_Down, XK_Down, XK_m, XK_Up, XK_Return}, "acb"},
        {"never onto the empty row", {XK_m, XK_End, XK_m}, "bca"},
        {"Esc puts it back", {XK_m, XK_Down, XK_Escape, XK_Escape}, "abc"},
    };
    const fs::path file = m_user / kAddonFile;
    const auto names = [] {
        std::string order;
        for (const AddonRec& addon : g_addons.addons)
            order += addon.name;
        return order;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = std::string(kAddonHeader) + "\n" + "화면보호"_jh + " =\n\n" + "덧실행"_jh + " =";
        for (const char* name : {"a", "b", "c"})
            text += std::string("\t") + name + "," + (m_user / "missing" / name).string() + ",,A,,0\n";
        std::ofstream(file, std::ios::binary) << text << "\n";
        ASSERT_EQ(loadAddons(), kAddonsLoaded);
        installDoc({""});
        chooseMenu(0, 9);
        keys().pause(kSettleMs).key(XK_Home);
        for (uint32_t key : c.keys)
            keys().pause(kSettleMs).key(key);
        runThenQuit();
        EXPECT_EQ(names(), c.order);
        ASSERT_TRUE(saveAddons());
        ASSERT_EQ(loadAddons(), kAddonsLoaded);
        EXPECT_EQ(names(), c.order) << fileText(file);
    }
}

TEST_F(AddonTest, AMissingFileGivesTheDefaultSaverAndABadOneIsNeverWritten) {
    ASSERT_EQ(loadAddons(), kAddonsLoaded);
    EXPECT_TRUE(g_addons.addons.empty());
    ASSERT_EQ(g_addons.savers.size(), 1u);
    EXPECT_EQ(g_addons.savers[0].name, "흐려짐"_jh);

    const fs::path file = m_user / kAddonFile;
    for (const std::string& bad : {std::string("; some other file\n"), std::string(kAddonHeader) + "\nno sections\n"}) {
        std::ofstream(file, std::ios::binary) << bad;
        EXPECT_EQ(loadAddons(), kAddonsInvalid);
        EXPECT_EQ(fs::path(g_addons.brokenFile), file) << "the file is named for the report";
        AddonRec added;
        added.name = "x";
        insertAddon(kAddonPrograms, added, 0);
        saveAddons();
        EXPECT_EQ(fileText(file), bad);
    }
}

// Lists read from a damaged "qeladdon.ini", changed through the list as a user does (F11, Ins and
// the prompts): the first change says that they are not kept while the damaged file stays, and
// Alt+X asks whether they are to take its place, no first. Only yes writes the file as the program
// writes it at its end; Esc at the question keeps the program running, and the next Alt+X asks again.
TEST_F(AddonTest, ChangedListsOfADamagedFileReplaceItOnlyWhenTheUserSaysSo) {
    const PrivateDir shortDir("addon", 50);
    ASSERT_TRUE(shortDir.made());
    const std::string program = shortDir.file("tool");
    std::ofstream(program) << "#!/bin/sh\n";
    const fs::path file = m_user / kAddonFile;
    const std::string damaged = "; not the add-on file\n";
    struct Key {
        uint32_t keysym;
        unsigned modifiers = 0;
    };
    struct Case {
        const char* what;
        std::vector<Key> answers; // after the first Alt+X
        bool written;
    };
    const Case cases[] = {
        {"no", {{XK_n}}, false},
        {"Enter takes no", {{XK_Return}}, false},
        {"yes", {{XK_y}}, true},
        {"Esc stays, and the next Alt+X asks again", {{XK_Escape}, {XK_x, kModAlt}, {XK_y}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        ASSERT_EQ(loadAddons(), kAddonsInvalid);
        installDoc({""});
        keys().key(XK_F11);
        keys().pause(kSettleMs).key(XK_Insert);
        keys().pause(kSettleMs).text("tool\r");
        keys().pause(kSettleMs).text(program + "\r");
        keys().pause(kSettleMs).key(XK_n); // not in a terminal
        keys().pause(kSettleMs).text("\r");
        const std::size_t beforeNotice = keys().pending();
        keys().pause(kSettleMs).key(XK_Escape); // the notice
        keys().pause(kSettleMs).key(XK_Escape); // the list
        keys().pause(kSettleMs).key(XK_x, kModAlt);
        const std::size_t beforeQuestion = keys().pending();
        for (const Key& key : c.answers)
            keys().pause(kSettleMs).key(key.keysym, key.modifiers);
        // The boxes while the loop waits in the pauses before the notice's key and the answer.
        const std::size_t total = keys().pending();
        LoopShot::arm(ui->screen, keys(), LoopShot::kBoxesByKeysLeft);
        runLoop();
        saveSettings();
        const auto& boxes = LoopShot::boxesByKeysLeft;
        for (const auto& [left, golden] : {std::pair{total - beforeNotice, "addon_damaged_notice"},
                                           std::pair{total - beforeQuestion, "addon_damaged_question"}}) {
            ASSERT_TRUE(boxes.contains(left)) << golden << ": no box was open";
            EXPECT_TRUE(matchesGolden(boxes.at(left), golden, "tests/ui/tools/golden"));
        }
        if (!c.written) {
            EXPECT_EQ(fileText(file), damaged);
            continue;
        }
        ASSERT_EQ(loadAddons(), kAddonsLoaded) << fileText(file);
        ASSERT_EQ(g_addons.addons.size(), 1u);
        EXPECT_EQ(g_addons.addons[0].name, "tool");
        EXPECT_EQ(g_addons.addons[0].path, program);
    }
}

// A module add-on cannot be loaded: the flags are clear again and the mouse zones back.
TEST_F(AddonTest, AModuleAddonFailsCleanly) {
    addMouseZone(10, 10, 20, 20, 7, nullptr, nullptr, kZoneTipNone);
    EXPECT_EQ(runAddonModule("module", ""), -1);
    EXPECT_FALSE(g_addons.moduleRunning);
    EXPECT_FALSE(g_uiScreen.moduleRunning);
    ASSERT_EQ(g_mouseZones.zones.size(), 1u);
    EXPECT_EQ(g_mouseZones.zones[0].id, 7);
}

class EchoTest : public OfficeToolsTest {
protected:
    void SetUp() override {
        OfficeToolsTest::SetUp();
        m_cwd = fs::current_path();
        fs::current_path(m_user);
    }
    void TearDown() override {
        fs::current_path(m_cwd);
        OfficeToolsTest::TearDown();
    }

    // The echo key on a paragraph of 가, a blank and a, through the loop.
    void pressEchoKey() {
        installDoc({"x a"});
        paraText(g_editState.curText)[0] = unicodeToTextCode(U'가');
        keys().key(XK_g, kModAlt | kModShift);
        runThenQuit();
    }

    fs::path m_cwd;
};

TEST_F(EchoTest, AReaderOfThePipeGetsTheParagraph) {
    ASSERT_EQ(mkfifo("garasade", 0600), 0);
    const int reader = open("garasade", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    pressEchoKey();
    char got[16] = {};
    const ssize_t n = read(reader, got, sizeof got);
    close(reader);
    const std::string ga = "가"_jh;
    EXPECT_EQ(std::string(got, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), ga + " a\xFF");
}

// A link or another user's file in the document's directory never receives the text, and a pipe
// nobody reads from (or whose reader stopped reading) does not hold the editor up.
TEST_F(EchoTest, OnlyAPipeADeviceOrTheUsersOwnFileIsWritten) {
    const fs::path target = m_user / "other.txt";
    std::ofstream(target) << "kept";
    fs::create_symlink(target, "garasade");
    pressEchoKey();
    EXPECT_EQ(fileText(target), "kept");
    fs::remove("garasade");

    std::ofstream("garasade") << "mine";
    pressEchoKey();
    const std::string ga = "가"_jh;
    EXPECT_EQ(fileText("garasade"), ga + " a\xFF");
    if (geteuid() == 0) {
        ASSERT_EQ(chown("garasade", 65534, 65534), 0);
        std::ofstream("garasade") << "theirs";
        pressEchoKey();
        EXPECT_EQ(fileText("garasade"), "theirs");
    }
    fs::remove("garasade");

    ASSERT_EQ(mkfifo("garasade", 0600), 0);
    pressEchoKey();
    const int reader = open("garasade", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string notice(4000, 'n');
    for (int i = 0; i < 40; ++i)
        echoMessage(notice.c_str());
    pressEchoKey();
    close(reader);
}

TEST_F(EchoTest, WithoutTheFileNoticesAreNotEchoedUntilTheKeyOpensIt) {
    pressEchoKey();
    EXPECT_TRUE(g_textEcho.openFailed);
    std::ofstream("garasade") << "";
    echoMessage("notice");
    EXPECT_EQ(fileText("garasade"), "");
    pressEchoKey();
    echoMessage("notice");
    EXPECT_EQ(fileText("garasade").substr(0, 7), "notice\xFF");
}

} // namespace
} // namespace qel::test
