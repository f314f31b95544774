// The glossary list as a user meets it: opened with Ctrl+F3 over the text, Del deletes the current
// entry, "+" edits its abbreviation and text in two prompts, Enter puts an entry's text in; the
// glossary written at exit holds what the list changed. And the list and the prompt on the screen.
#include "core/bridge/macro_glossary.h"
#include "storage/typed_file.h"
#include "tests/support/main_loop_fixture.h"
#include "ui/input/input_method.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qel {
namespace {

using test::LoopShot;

// An entry as "abbreviation:text".
using Entries = std::vector<std::string>;

class GlossaryListTest : public test::MainLoopTest {
protected:
    void SetUp() override {
        test::MainLoopTest::SetUp();
        setCurrentKeyboard(kKbdEnglish);
    }

    static void setGlossary(const Entries& entries) {
        resetMacroGlossary();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::size_t colon = entries[i].find(':');
            const test::Units a = test::unitsOf(entries[i].substr(0, colon));
            const test::Units t = test::unitsOf(entries[i].substr(colon + 1));
            GlossaryEntry& e = g_macroGlossary.glossary[i];
            std::copy(a.begin(), a.end(), e.abbreviation.begin());
            std::copy(t.begin(), t.end(), e.text.begin());
        }
    }

    static std::string codesText(const TextCode* codes) {
        int n = 0;
        while (codes[n])
            ++n;
        return test::textOf(codes, n);
    }

    // The entries up to the first empty one; every entry after it must be empty too.
    static Entries glossaryEntries() {
        Entries out;
        bool ended = false;
        for (const GlossaryEntry& e : g_macroGlossary.glossary) {
            if (!e.abbreviation[0]) {
                ended = true;
                EXPECT_EQ(e.text[0], 0) << "an entry without an abbreviation keeps a text";
                continue;
            }
            EXPECT_FALSE(ended) << "an empty entry before " << codesText(e.abbreviation.data());
            out.push_back(codesText(e.abbreviation.data()) + ":" + codesText(e.text.data()));
        }
        return out;
    }

    // The entries of "qel.gls" as written: a 30-byte signature, then 40 entries of 3 + 50
    // little-endian 16-bit codes.
    static Entries fileEntries(const std::vector<uint8_t>& bytes) {
        constexpr std::size_t kEntryBytes = 2 * (3 + 50);
        EXPECT_EQ(bytes.size(), kFileSigSize + kGlossaryEntries * kEntryBytes);
        Entries out;
        for (std::size_t at = kFileSigSize; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
            std::vector<TextCode> codes;
            for (std::size_t k = 0; k < kEntryBytes; k += 2)
                codes.push_back(static_cast<TextCode>(bytes[at + k] | bytes[at + k + 1] << 8));
            if (codes[0])
                out.push_back(codesText(codes.data()) + ":" + codesText(codes.data() + 3));
        }
        return out;
    }

    std::string glossaryFile() const { return m_user.string() + "/qel.gls"; }
};

// Each case opens the list in an empty document with the glossary given and types its keys. The
// glossary, the text, the changed flag, the bell and the glossary file the exit writes are checked.
TEST_F(GlossaryListTest, DelAndPlusChangeTheGlossary) {
    const Entries three = {"a:alpha", "b:beta", "c:gamma"};
    const Entries one = {"a:alpha"};
    struct Case {
        const char* what;
        Entries before;
        std::function<void(ScriptedKeyboard&)> keys; // after Ctrl+F3
        Entries after;
        const char* text;
        bool changed;
        int bells;
        int keyboard = kKbdEnglish;
    };
    const Case cases[] = {
        {"Del in the middle: the list stays on that place",
         three,
         [](ScriptedKeyboard& k) { k.key(XK_Down).key(XK_Delete).pause(kSettleMs).key(XK_Return); },
         {"a:alpha", "c:gamma"},
         "gamma",
         true,
         0},
        {"Del on the last entry: the list is on the new last one",
         three,
         [](ScriptedKeyboard& k) { k.key(XK_End).key(XK_Delete).pause(kSettleMs).key(XK_Return); },
         {"a:alpha", "b:beta"},
         "beta",
         true,
         0},
        {"Del on the only entry closes the list",
         one,
         [](ScriptedKeyboard& k) { k.key(XK_Delete).pause(kSettleMs).text("x"); },
         {},
         "x",
         true,
         0},
        {"+ makes a two-character abbreviation that expands",
         {"a:alpha", "b:beta"},
         [](ScriptedKeyboard& k) {
             k.key(XK_Down)
                 .text("+")
                 .pause(kSettleMs)
                 .text("zq\r")
                 .pause(kSettleMs)
                 .key(XK_Return)
                 .pause(kSettleMs)
                 .key(XK_Return);
             k.pause(kSettleMs).text(" zq").key(XK_i, kModAlt);
         },
         {"a:alpha", "zq:beta"},
         "beta beta",
         true,
         0},
        {"+ takes two Hangul characters and a new text",
         one,
         [](ScriptedKeyboard& k) {
             k.text("+")
                 .pause(kSettleMs)
                 .text("rksk\r")
                 .pause(kSettleMs)
                 .text("gksrmf\r")
                 .pause(kSettleMs)
                 .key(XK_Return);
         },
         {"가나:한글"},
         "한글",
         true,
         0,
         kKbdHangul2},
        {"Esc at the abbreviation keeps the entry", one,
         [](ScriptedKeyboard& k) {
             k.text("+").pause(kSettleMs).text("zq").key(XK_Escape).pause(kSettleMs).key(XK_Return);
         },
         one, "alpha", false, 0},
        {"Esc at the text keeps the entry, abbreviation too", one,
         [](ScriptedKeyboard& k) {
             k.text("+")
                 .pause(kSettleMs)
                 .text("zq\r")
                 .pause(kSettleMs)
                 .text("omega")
                 .key(XK_Escape)
                 .pause(kSettleMs)
                 .key(XK_Return);
         },
         one, "alpha", false, 0},
        {"an empty abbreviation is refused", one,
         [](ScriptedKeyboard& k) {
             k.text("+")
                 .pause(kSettleMs)
                 .key(XK_BackSpace)
                 .key(XK_Return)
                 .pause(kSettleMs)
                 .key(XK_Return)
                 .pause(kSettleMs)
                 .key(XK_Return);
         },
         one, "alpha", false, 1},
        {"three characters are refused as an abbreviation", one,
         [](ScriptedKeyboard& k) {
             k.text("+").pause(kSettleMs).text("abc\r").pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Return);
         },
         one, "alpha", false, 1},
        {"an empty text is refused, the new abbreviation is taken",
         one,
         [](ScriptedKeyboard& k) {
             k.text("+").pause(kSettleMs).text("zq\r").pause(kSettleMs);
             for (int i = 0; i < 5; ++i)
                 k.key(XK_BackSpace);
             k.key(XK_Return).pause(kSettleMs).key(XK_Return);
         },
         {"zq:alpha"},
         "alpha",
         true,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(glossaryFile());
        setGlossary(c.before);
        g_macroGlossary.glossaryChanged = false;
        installLines({""});
        setCurrentKeyboard(c.keyboard);
        const int bells = ui->screen.bellCount();
        keys().key(XK_F3, kModCtrl).pause(kSettleMs);
        c.keys(keys());
        quitAnswering(std::string(c.text).empty() ? 0 : 1);
        runLoop();
        g_mainLoop.quit = false;
        EXPECT_EQ(glossaryEntries(), c.after);
        EXPECT_EQ(docUtf8(), c.text);
        EXPECT_EQ(g_macroGlossary.glossaryChanged, c.changed);
        EXPECT_EQ(ui->screen.bellCount() - bells, c.bells);
        // What the exit writes.
        saveSettings();
        // The exit looks for the settings file, not there yet; the program ends before any notice.
        resetErrorState();
        EXPECT_EQ(std::filesystem::exists(glossaryFile()), c.changed);
        if (c.changed) {
            EXPECT_EQ(fileEntries(test::readBytes(glossaryFile())), c.after);
        }
    }
}

// The list: each entry's abbreviation and, right of it, its text; the key help.
TEST_F(GlossaryListTest, TheListOnTheScreen) {
    setGlossary({"a:alpha", "zq:quiz", "가:가나다라마바사아자차카타파하", "한글:한글 상용구의 내용"});
    installLines({""});
    redrawScreen();
    keys().key(XK_F3, kModCtrl).pause(kSettleMs).key(XK_Down);
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "glossary_list", "tests/edit/golden"));
}

} // namespace
} // namespace qel
