// The built program under its own Xvfb, as a user runs it: typing Hangul with the 2-beolsik
// keyboard and English through XTest, saving, quitting, starting again on the saved document,
// recovering the auto-saved copy after the program was killed, the keys a timed notice drops,
// the settings file at exit, the end of the program when its X server goes away, and a save
// under a file-size limit.
#include "base/install_dirs.h"
#include "base/old_hangul.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/macro_glossary.h"
#include "core/ctrl_codes.h"
#include "core/frame_size.h"
#include "core/payload_registry.h"
#include "gfx/graphics.h"
#include "objects/table_cells.h"
#include "render/fonts/font_manager.h"
#include "render/paper_sizes.h"
#include "storage/config.h"
#include "storage/doc_writer.h"
#include "storage/file_history.h"
#include "storage/settings_files.h"
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/iconv_oracle.h"
#include "tests/support/qel_window_session.h"
#include "tests/support/state_reset.h"
#include "tests/support/xvfb_server.h"
#include "tests/support/xwd_image.h"
#include "ui/input/keyboard_files.h"

#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace qel::test {
namespace {

using qel::test::BackgroundProgram;
using qel::test::QelRun;

// The text as UTF-8 (through iconv) for messages; codes that are no characters show as <n>.
std::string readable(const Units& units) {
    std::string out;
    Utf32Oracle johab("JOHAB");
    for (const TextCode unit : units) {
        const std::optional<char32_t> ch = unit < 0x80 ? std::optional<char32_t>(unit) : johab.toUnicode(unit);
        out += ch && unit >= 32 ? utf8FromCodePoint(*ch) : "<" + std::to_string(unit) + ">";
    }
    return out;
}

bool contains(const Units& haystack, const Units& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// The payload of the document's first code `code`; null when it has none.
template <class Payload>
const Payload* firstPayload(TextCode code) {
    const ParaNode* para = curDocSlot().paraList;
    do {
        const TextCode* units = paraText(para);
        for (int i = 0; i < para->length - 1; i += getCodeLength(units[i]))
            if (units[i] == code)
                return getCodePayload<Payload>(units + i);
        para = para->next;
    } while (para != curDocSlot().paraList);
    return nullptr;
}

// A user settings file like the installation's with the given lines changed, made by the same
// tool the build uses.
void writeUserSettings(const QelRun& qel, const std::map<std::string, std::string>& changes) {
    qel::test::writeSettingsFile(qel.userDir() + "/qel.cfg", changes);
}

class QelWindowTest : public DocFileFixture {};

TEST_F(QelWindowTest, TypeSaveQuitAndReadBack) {
    QelRun qel;
    const std::string saved = qel.workDir() + "/greeting.qel";
    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow()) << "the window never appeared (or the program ended first)";
        // The first keyboard of the settings is the 2-beolsik Hangul one; Shift+Space toggles English.
        session.type("dkssudgktpdy");
        session.keys({"shift+space"});
        session.type(" Hello QEL");
        // Back to Hangul: the current keyboard is a setting, and this run is to change none.
        session.keys({"shift+space"});
        session.keys({"alt+s"});
        session.type("greeting.qel"); // the program runs in the work directory
        // Enter moves from the name to the title field; Enter in the title field saves.
        session.keys({"Return"});
        session.keys({"Return"});
        session.keys({"alt+x"});
        ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
    }

    ASSERT_TRUE(std::filesystem::exists(saved));
    ASSERT_EQ(loadDocFile(saved.c_str(), kLoadOpen), 1);
    Units text = docUnits();
    EXPECT_TRUE(contains(text, unitsFromUtf8("안녕하세요")));
    EXPECT_TRUE(contains(text, unitsFromUtf8("Hello QEL")));
    // Nothing of the run stays in the temporary directory but the font cache the next start reads;
    // no setting changed, so none was saved.
    std::vector<std::string> left = QelRun::filesIn(qel.tempDir());
    std::erase(left, std::string("qel.fsv"));
    EXPECT_TRUE(left.empty()) << "left behind: " << (left.empty() ? "" : left.front());
    EXPECT_FALSE(std::filesystem::exists(qel.userDir() + "/qel.cfg"));
}

// Waits until the idle auto-save has written a copy holding `text`.
bool waitForCopyWith(const std::string& copy, const std::string& text) {
    return waitUntil(
        [&] {
            return std::filesystem::exists(copy) && loadDocFile(copy.c_str(), kLoadOpen) == 1 &&
                   contains(docUnits(), unitsFromUtf8(text));
        },
        20);
}

// The dark pixels of a captured window and whether any of them form a solid block (what a glyph
// drawn in the wrong drawing state looked like).
struct Ink {
    int pixels = 0;
    bool solidBlock = false;
};
Ink inkIn(const PixelImage& image, int top, int bottom) {
    Ink ink;
    const auto dark = [&](int x, int y) { return (image.at(x, y) & 0xFFFFFF) < 0x404040; };
    for (int y = top; y < bottom && y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (!dark(x, y))
                continue;
            ++ink.pixels;
            bool block = x + 6 < image.width && y + 6 < bottom;
            for (int dy = 0; block && dy < 6; ++dy)
                for (int dx = 0; block && dx < 6; ++dx)
                    block = dark(x + dx, y + dy);
            ink.solidBlock = ink.solidBlock || block;
        }
    return ink;
}

// How often the process has given up the processor so far: once for every sleep it woke from.
long wakeupsOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("voluntary_ctxt_switches:"))
            return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

// A damaged add-on file does not keep the program from starting: a message names it, Enter closes
// the message, and the user types and saves as always; the file stays as it was.
TEST_F(QelWindowTest, ADamagedAddonFileIsReportedAndTheProgramGoesOn) {
    QelRun qel;
    const std::string addons = qel.userDir() + "/qeladdon.ini";
    std::ofstream(addons) << "; not the add-on file\n";
    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow()) << "the window never appeared (or the program ended first)";
        const PixelImage withMessage = session.capture();
        session.keys({"Return"});
        EXPECT_NE(session.capture(), withMessage) << "no message was shown over the text";
        session.keys({"shift+space"});
        session.type("still here");
        session.keys({"shift+space", "alt+s"});
        session.type("after.qel");
        session.keys({"Return", "Return", "alt+x"});
        ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
    }
    const std::string saved = qel.workDir() + "/after.qel";
    ASSERT_EQ(loadDocFile(saved.c_str(), kLoadOpen), 1);
    EXPECT_TRUE(contains(docUnits(), unitsFromUtf8("still here")));
    std::ifstream in(addons);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "; not the add-on file\n");
}

// An idle window sleeps until the caret's next flip: the caret flips 2.4 times a second and the
// clock is off, so two idle seconds wake the program about five times (a loop that looked for
// input every few milliseconds woke some four hundred times). The caret still blinks: captures
// come to differ, in a caret-sized box only; and a key typed after the long sleep is shown.
TEST_F(QelWindowTest, AnIdleWindowSleepsUntilTheCaretBlinks) {
    QelRun qel;
    QelWindowSession session(qel, {});
    ASSERT_TRUE(session.hasWindow()) << "the window never appeared (or the program ended first)";
    const pid_t pid = session.program().pid();
    const long before = wakeupsOf(pid);
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long woken = wakeupsOf(pid) - before;
    EXPECT_LE(woken, 15) << "woke " << woken << " times in two idle seconds";

    // The first change after an idle picture is the caret's blink. A change of more than a caret's
    // size (the status line's clock turning a minute, a first screen still being drawn on a busy
    // machine) only starts the watch again from the newer picture.
    PixelImage idle = session.capture();
    Rect caret;
    const auto caretSized = [](const Rect& r) { return r.w > 0 && r.w <= 16 && r.h <= 40; };
    ASSERT_TRUE(waitUntil(
        [&] {
            PixelImage now = session.capture();
            caret = changedArea(idle, now);
            if (caret.w > 0 && !caretSized(caret))
                idle = std::move(now);
            return caretSized(caret);
        },
        60))
        << "the caret does not blink (last change " << caret.w << "x" << caret.h << ")";
    session.type("x");
    EXPECT_TRUE(waitUntil(
        [&] {
            const Rect changed = changedArea(idle, session.capture());
            return changed.w > caret.w || changed.h > caret.h;
        },
        10))
        << "the typed key was not shown";
}

// A document naming a font this installation lacks opens with the notice that the font was
// registered for the time being, a second that input ends and that drops all input that came. The
// keys pressed with Enter in the open dialog (typed on while the document is read) are all waiting
// when the notice comes up, each as a press and a release: none reaches the text (the release
// behind the first key ended the drop, and every key after it was typed), and the key typed after
// the notice does.
TEST_F(QelWindowTest, EveryKeyWaitingWhenTheMissingFontNoticeComesIsDropped) {
    const struct {
        const char* what;
        std::vector<std::string> typedOn;
    } cases[] = {{"two keys", {"x", "z"}}, {"three keys", {"x", "z", "c"}}};
    // The text's font is one of the test's own, which the installation does not have.
    ASSERT_EQ(registerMenuFont(0, johab("없는글꼴").c_str(), 0), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QelRun qel;
        const std::string doc = qel.workDir() + "/fonts.qel";
        installDocRing(textRing("text"));
        ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        {
            QelWindowSession session(qel, {});
            ASSERT_TRUE(session.hasWindow());
            // The open dialog shows its list; Alt+O again turns to the name field.
            session.keys({"alt+o", "alt+o"});
            session.type("fonts.qel");
            std::vector<std::string> keys = {"Return"};
            keys.insert(keys.end(), c.typedOn.begin(), c.typedOn.end());
            session.pressTogether(keys);
            session.waitIdle();
            session.type("dk"); // 아 on the 2-beolsik keyboard
            ASSERT_TRUE(session.saveAndQuit());
        }
        ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
        EXPECT_EQ(readable(docUnits()), readable(unitsFromUtf8("아text")));
    }
}

TEST_F(QelWindowTest, ReopensTheSavedTextAndRecoversItsAutoSavedCopyAfterAKill) {
    QelRun qel;
    const std::string doc = qel.workDir() + "/letter.qel";
    installDocRing(textRing("안녕하세요 Hello QEL"));
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    // Auto-save after one idle second, so that a killed run leaves a copy behind.
    writeUserSettings(qel, {{"autosave_idle_seconds", "1"}});
    const auto asv = std::filesystem::path(doc).replace_extension(".asv");

    {
        QelWindowSession session(qel, {doc});
        ASSERT_TRUE(session.hasWindow());
        // The text lies in the rows below the menu bar and the ruler, drawn as glyphs.
        const PixelImage shown = session.capture();
        ASSERT_GT(shown.width, 0) << "xwd gave no image; running " << session.program().running() << " status "
                                  << session.program().waitStatus();
        const Ink ink = inkIn(shown, 40, 80);
        EXPECT_GT(ink.pixels, 150) << "the document's first line is not on the screen";
        EXPECT_FALSE(ink.solidBlock);
        EXPECT_EQ(inkIn(shown, 120, shown.height - 40).pixels, 0) << "ink below the only line";

        session.type("gks");
        session.keys({"space", "End", "shift+space"});
        session.type(" again");
        // On a busy machine an idle second may pass between the keys: an earlier copy without the
        // last words is replaced by the next one, which the kill must wait for.
        ASSERT_TRUE(waitForCopyWith(asv, "again")) << "no auto-save copy with the typed text";
        // The copy is in place before the file list records it: the kill comes once both are done,
        // or the next run has no copy to offer.
        session.waitIdle();
        const Ink typed = inkIn(session.capture(), 40, 80);
        EXPECT_GT(typed.pixels, ink.pixels);
        EXPECT_FALSE(typed.solidBlock) << "typed glyphs drawn as solid blocks";
        ASSERT_TRUE(session.program().sendSignal(SIGKILL));
        ASSERT_TRUE(session.waitForExit());
    }
    // The killed run left the document as it was saved.
    ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
    EXPECT_FALSE(contains(docUnits(), unitsFromUtf8("again")));

    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow());
        // "Read the auto-saved copy?" is answered yes (its default).
        session.keys({"Return"});
        session.keys({"alt+x"});
        // The recovered document counts as changed: the quit asks to save it, and it is saved.
        if (session.program().running())
            session.keys({"Return"});
        ASSERT_TRUE(session.waitForExit()) << "the second run did not end";
    }
    ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
    const Units text = docUnits();
    EXPECT_TRUE(contains(text, unitsFromUtf8("한 안녕하세요 Hello QEL again"))) << readable(text);
}

// The auto-saved copy, written after an idle second, is its user's alone (mode 0600) whatever the
// document's permissions, and waits to be offered at the next start, an untitled document's too.
// Once the document is saved under a name, the copy of its former name goes: an untitled
// document's copy, and a named one's when it is saved under another name (Alt+V); nothing is left
// to be offered back.
TEST_F(QelWindowTest, AutoSavedCopiesAreTheUsersAloneAndGoOnceTheDocumentIsSavedUnderAName) {
    const struct {
        const char* what;
        bool titled;
        std::vector<std::string> saveKeys; // up to the name field of the save form
    } cases[] = {
        {"an untitled document saved with Alt+S", false, {"alt+s"}},
        // Alt+V asks the kind first; Enter keeps the document's own.
        {"a named document saved under another name with Alt+V", true, {"alt+v", "Return"}},
    };
    const auto perms = [](const std::string& path) {
        return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QelRun qel;
        writeUserSettings(qel, {{"autosave_idle_seconds", "1"}});
        const std::string letter = qel.workDir() + "/letter.qel";
        const std::string named = qel.workDir() + "/named.qel";
        if (c.titled) {
            installDocRing(textRing("Letter"));
            ASSERT_EQ(saveDocFile(letter.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
            std::filesystem::permissions(letter,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read | std::filesystem::perms::others_read);
        }
        const std::string document = c.titled ? letter : qel.workDir() + "/noname01.qel";
        const std::string copy = std::filesystem::path(document).replace_extension(".asv").string();
        {
            QelWindowSession session(qel, c.titled ? std::vector<std::string>{letter} : std::vector<std::string>{});
            ASSERT_TRUE(session.hasWindow());
            session.keys({"shift+space"});
            session.type("draft words ");
            ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(copy); }, 20)) << "no auto-save copy";
            // The copy is in place before the recent-files list records it.
            session.waitIdle();
            EXPECT_EQ(perms(copy), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            EXPECT_EQ(copiesOnOffer(qel), std::vector<std::string>{document});
            session.keys(c.saveKeys);
            session.type("named.qel");
            // Enter moves from the name to the title field; Enter in the title field saves.
            session.keys({"Return", "Return"});
            EXPECT_TRUE(std::filesystem::exists(named)) << "the document was not saved under its name";
            EXPECT_FALSE(std::filesystem::exists(copy)) << "the copy of the former name was left";
            session.keys({"alt+x"});
            ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
        }
        EXPECT_FALSE(std::filesystem::exists(qel.workDir() + "/named.asv"));
        EXPECT_TRUE(copiesOnOffer(qel).empty()) << "a copy is offered at the next start";
        ASSERT_EQ(loadDocFile(named.c_str(), kLoadOpen), 1);
        EXPECT_TRUE(contains(docUnits(), unitsFromUtf8("draft words"))) << readable(docUnits());
        if (c.titled) {
            EXPECT_EQ(perms(letter) & std::filesystem::perms::others_read, std::filesystem::perms::others_read)
                << "the document keeps its permissions";
        }
    }
}

// What start-up reads for a user directory, through the program's own reader in a program started
// over: the settings file taken (the user's own "qel.cfg" when there is one, else the
// installation's) and its toolbox switch. The program is started over again afterwards.
struct StartSettings {
    std::string path;
    uint8_t toolbox = 0;
};
StartSettings readStartSettings(EnvOverride& env, const std::string& userDir) {
    env.set("QELDIR", std::string(QEL_INSTALL_DIR));
    env.set("QELUSERDIR", userDir);
    resetAllState();
    StartSettings read;
    EXPECT_TRUE(loadSettings()) << "no settings file could be read";
    read.path = g_settings.path;
    read.toolbox = g_config.get(cfg::kToolbox);
    resetAllState();
    return read;
}

// The rows of a captured window below `top` that hold ink, as bands of consecutive rows.
std::vector<std::pair<int, int>> inkBands(const PixelImage& image, int top) {
    std::vector<std::pair<int, int>> bands;
    for (int y = top; y < image.height - 20; ++y) {
        bool ink = false;
        for (int x = 20; x < std::min(image.width, 600) && !ink; ++x)
            ink = (image.at(x, y) & 0xFFFFFF) < 0x404040;
        if (ink && !bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else if (ink)
            bands.emplace_back(y, y);
    }
    return bands;
}

// The mouse and the selections of other programs, as a user reaches them: a click past the end of
// the second line puts the cursor there, the middle button pastes what another program offers as
// PRIMARY, Ctrl+F copies the line, which other programs then read from the clipboard, and the
// toolbox's paste button puts it at the top.
TEST_F(QelWindowTest, ClicksSelectionsAndTheToolboxReachTheText) {
    QelRun qel;
    const std::string doc = qel.workDir() + "/mouse.qel";
    installDocRing(ringOf(
        {buildPara(unitsFromUtf8("first line"), ParaLook{}), buildPara(unitsFromUtf8("second line"), ParaLook{})}));
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    writeUserSettings(qel, {{"toolbox", "1"}});
    const std::string offered = qel.workDir() + "/offered.txt";
    std::ofstream(offered) << " 붙임";
    {
        QelWindowSession session(qel, {doc});
        ASSERT_TRUE(session.hasWindow());
        // Below the menu bar (17 rows), the toolbox (28 rows) and the ruler (18 rows) the two lines
        // are the first two bands of ink.
        const std::vector<std::pair<int, int>> bands = inkBands(session.capture(), 17 + 28 + 18);
        ASSERT_GE(bands.size(), 2u);
        const int secondLine = (bands[1].first + bands[1].second) / 2;
        session.click(1, 450, secondLine);
        ASSERT_EQ(
            qel::test::runProgram({"sh", "-c", "xclip -i -selection primary \"$0\" >/dev/null 2>&1", offered}).exitCode,
            0);
        // xclip offers the text from a child of its own, which may take the selection a little later.
        ASSERT_TRUE(waitUntil(
            [] {
                return qel::test::runProgram({"xclip", "-o", "-selection", "primary"}).output == " 붙임";
            },
            QelWindowSession::kExitSeconds))
            << "xclip never offered the text";
        session.click(2, 450, secondLine);
        session.keys({"ctrl+f"});
        const qel::test::ProgramResult clipboard =
            qel::test::runProgram({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
        EXPECT_EQ(clipboard.exitCode, 0);
        EXPECT_EQ(clipboard.output, "second line 붙임");
        session.keys({"ctrl+Prior"});
        // The eighth button of the default toolbox pastes the scrap.
        session.click(1, 7 * 33 + 16, 17 + 14);
        session.keys({"alt+x"});
        if (session.program().running())
            session.keys({"Return"}); // save the changed document
        ASSERT_TRUE(session.waitForExit());
    }
    ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
    const Units text = docUnits();
    EXPECT_TRUE(contains(text, unitsFromUtf8("second line 붙임first line"))) << readable(text);
    EXPECT_TRUE(contains(text, unitsFromUtf8("first line"))) << readable(text);
}

// Old syllables through the selections: Ctrl+F copies a line of them, and another program reads
// their conjoining jamo from the clipboard (named after python3's unicodedata); the same jamo
// offered as PRIMARY and pasted with the middle button before the line come back as its codes.
TEST_F(QelWindowTest, OldSyllablesLeaveAndComeBackAsConjoiningJamo) {
    const std::vector<old_hangul::OldSyllable> syllables = {{134, 1, 0}, {30, 25, 4}, {36, 1, 0}};
    Units line;
    for (const old_hangul::OldSyllable& s : syllables)
        line.push_back(old_hangul::formHangulCode(s));
    const ProgramResult names = runProgram(
        {"python3", "-c",
         "import unicodedata as u\n"
         "print(''.join(u.lookup('HANGUL ' + n) for n in ['CHOSEONG YEORINHIEUH', 'JUNGSEONG A',"
         " 'CHOSEONG HIEUH', 'JUNGSEONG ARAEA', 'JONGSEONG NIEUN', 'CHOSEONG SIOS-PIEUP', 'JUNGSEONG A']), end='')"});
    ASSERT_EQ(names.exitCode, 0);
    const std::string jamo = names.output;

    QelRun qel;
    const std::string doc = qel.workDir() + "/old.qel";
    installDocRing(ringOf({buildPara(line, ParaLook{}), buildPara(unitsFromUtf8("x"), ParaLook{})}));
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    const std::string offered = qel.workDir() + "/offered.txt";
    std::ofstream(offered) << jamo;
    {
        QelWindowSession session(qel, {doc});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"ctrl+f"});
        const ProgramResult clipboard = runProgram({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
        EXPECT_EQ(clipboard.exitCode, 0);
        EXPECT_EQ(clipboard.output, jamo);

        ASSERT_EQ(runProgram({"sh", "-c", "xclip -i -selection primary \"$0\" >/dev/null 2>&1", offered}).exitCode, 0);
        ASSERT_TRUE(waitUntil(
            [&] {
                return runProgram({"xclip", "-o", "-selection", "primary"}).output == jamo;
            },
            QelWindowSession::kExitSeconds))
            << "xclip never offered the text";
        // The middle button pastes at the cursor, which stays at the start of the copied line.
        session.click(2, 200, 200);
        session.keys({"alt+x"});
        if (session.program().running())
            session.keys({"Return"}); // save the changed document
        ASSERT_TRUE(session.waitForExit());
    }
    ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
    const Units text = docUnits();
    Units twice = line;
    twice.insert(twice.end(), line.begin(), line.end());
    EXPECT_TRUE(contains(text, twice)) << readable(text);
}

// A toolbox button acts on its release: a press on the paste button dragged off it and released
// pastes nothing, a click on it pastes once.
TEST_F(QelWindowTest, AToolboxButtonActsOnlyWhenReleasedOnIt) {
    QelRun qel;
    const std::string doc = qel.workDir() + "/buttons.qel";
    installDocRing(ringOf({buildPara(unitsFromUtf8("copied"), ParaLook{})}));
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    writeUserSettings(qel, {{"toolbox", "1"}});
    {
        QelWindowSession session(qel, {doc});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"ctrl+f"}); // the line into the scrap
        const int pasteX = 7 * 33 + 16;
        const int pasteY = 17 + 14;
        session.drag(pasteX, pasteY, pasteX, pasteY + 200);
        session.click(1, pasteX, pasteY);
        session.keys({"alt+x"});
        if (session.program().running())
            session.keys({"Return"});
        ASSERT_TRUE(session.waitForExit());
    }
    ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
    const Units text = docUnits();
    EXPECT_TRUE(contains(text, unitsFromUtf8("copiedcopied"))) << readable(text);
    EXPECT_FALSE(contains(text, unitsFromUtf8("copiedcopiedcopied"))) << readable(text);
}

TEST_F(QelWindowTest, ASettingChangedFromTheOptionsMenuIsSavedAtExit) {
    QelRun qel;
    const StartSettings before = readStartSettings(m_env, qel.userDir());
    ASSERT_EQ(before.path, std::string(QEL_INSTALL_DIR) + "/sys/qel.cfg") << "the user has no settings of their own";
    QelWindowSession session(qel, {});
    ASSERT_TRUE(session.hasWindow());
    // F10 opens the first menu; nine steps right reach the options menu, five down its toolbox
    // item, whose first sub-item switches the toolbox.
    session.keys({"F10", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right"});
    session.keys({"Down", "Down", "Down", "Down", "Down", "Return"});
    session.keys({"Return"});
    session.keys({"alt+x"});
    ASSERT_TRUE(session.waitForExit());
    // The next start takes the user's own file, and in it the toolbox switch is turned over.
    const StartSettings after = readStartSettings(m_env, qel.userDir());
    EXPECT_EQ(after.path, qel.userDir() + "/qel.cfg");
    EXPECT_EQ(after.toolbox, before.toolbox ? 0 : 1);
}

// Colours and a screen switch chosen through the menus are in the settings file at exit and on
// the screen of the next run: a yellow background where no text is, and no status line.
TEST_F(QelWindowTest, ColoursAndOptionsChosenSurviveARestart) {
    QelRun qel;
    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow());
        // F10 and the digit 0 open the options menu; 시스템 > 화면색: 바탕색 one to the left of
        // white is yellow; Esc leaves the dialog.
        session.keys({"F10", "0", "Down", "Down", "Return", "Return"});
        session.keys({"Down", "Return", "End", "Left", "Return", "Escape"});
        // The menu remembers 시스템 and its 화면색: three down is 상황선, switched off.
        session.keys({"F10", "0", "Return", "Down", "Down", "Down", "Return"});
        session.keys({"alt+x"});
        ASSERT_TRUE(session.waitForExit());
    }
    {
        m_env.set("QELDIR", std::string(QEL_INSTALL_DIR));
        m_env.set("QELUSERDIR", qel.userDir());
        resetAllState();
        ASSERT_TRUE(loadSettings());
        EXPECT_EQ(g_settings.path, qel.userDir() + "/qel.cfg");
        EXPECT_EQ(g_config.get(cfg::kBackgroundColour), 14);
        EXPECT_EQ(g_config.get(cfg::kScreenElements) & kCfgStatusLine, 0);
        resetAllState();
    }
    QelWindowSession session(qel, {});
    ASSERT_TRUE(session.hasWindow());
    const PixelImage shot = session.capture();
    ASSERT_GT(shot.width, 100);
    // The last rows, where the status line was, and the empty middle of the text show the
    // background.
    EXPECT_EQ(shot.at(shot.width / 2, shot.height - 3) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(shot.at(shot.width / 2, shot.height * 2 / 3) & 0xFFFFFF, 0xFFFF00u);
    session.keys({"alt+x"});
    ASSERT_TRUE(session.waitForExit());
}

TEST_F(QelWindowTest, LosingTheXServerAutoSavesAndEnds) {
    QelRun qel;
    const std::string doc = qel.workDir() + "/note.qel";
    installDocRing(textRing("Hello"));
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    qel::test::XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const std::string display = server.display();
    const char* saved = std::getenv("DISPLAY");
    const std::string outer = saved ? saved : "";
    setenv("DISPLAY", display.c_str(), 1);
    const std::string errors = qel.workDir() + "/stderr.txt";
    {
        QelWindowSession session(qel, {doc}, errors);
        EXPECT_TRUE(session.hasWindow());
        session.keys({"shift+space"});
        session.type("xyz");
        session.disconnect();
        server.stop();
        EXPECT_TRUE(session.waitForExit()) << "the program outlived its X server";
        EXPECT_TRUE(WIFEXITED(session.program().waitStatus()));
        EXPECT_EQ(WEXITSTATUS(session.program().waitStatus()), 1);
    }
    // Nothing stays allocated (the sanitizer build reports what does on standard error).
    std::ifstream errorText(errors);
    const std::string reported((std::istreambuf_iterator<char>(errorText)), std::istreambuf_iterator<char>());
    EXPECT_EQ(reported.find("LeakSanitizer"), std::string::npos) << reported.substr(0, 2000);
    setenv("DISPLAY", outer.c_str(), 1);
    const std::string asv = std::filesystem::path(doc).replace_extension(".asv").string();
    ASSERT_TRUE(std::filesystem::exists(asv)) << "the changed document was not saved aside";
    ASSERT_EQ(loadDocFile(asv.c_str(), kLoadOpen), 1);
    EXPECT_TRUE(contains(docUnits(), unitsFromUtf8("xyzHello"))) << readable(docUnits());
}

// A file-size limit put on the running program: the save says that the disk is full and the
// program goes on with the old file and the edits both kept; once the limit is lifted the next
// save writes them.
TEST_F(QelWindowTest, ASaveBeyondAFileSizeLimitKeepsTheOldFileAndTheEdits) {
    QelRun qel;
    const std::string doc = qel.workDir() + "/limited.qel";
    installDocRing(textRing("Limited"));
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    const Bytes old = readBytes(doc);
    {
        QelWindowSession session(qel, {doc});
        ASSERT_TRUE(session.hasWindow());
        const pid_t pid = session.program().pid();
        rlimit lifted{};
        ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, nullptr, &lifted), 0);
        // Below the size of any document: the first write of a save goes past it.
        rlimit low = lifted;
        low.rlim_cur = 256;
        ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &low, nullptr), 0);
        session.keys({"shift+space"});
        session.type("edited ");
        // The middle of the window is empty below the one line of text until a message shows there.
        const auto middleInk = [&session] {
            const PixelImage shown = session.capture();
            return inkIn(shown, shown.height / 2 - 40, shown.height / 2 + 40).pixels;
        };
        ASSERT_EQ(middleInk(), 0);
        session.keys({"alt+s"}); // a named document is saved at once
        ASSERT_TRUE(session.program().running())
            << "the limit ended the program: wait status " << session.program().waitStatus();
        EXPECT_GT(middleInk(), 100) << "no message about the failed save";
        EXPECT_EQ(readBytes(doc), old);
        EXPECT_TRUE(tempFilesIn(qel.workDir()).empty());
        session.keys({"Escape"});
        EXPECT_EQ(middleInk(), 0);

        ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &lifted, nullptr), 0);
        session.keys({"alt+s"});
        session.keys({"alt+x"});
        ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program after the save";
    }
    ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
    EXPECT_TRUE(contains(docUnits(), unitsFromUtf8("edited Limited"))) << readable(docUnits());
}

// Alt+X and yes on a changed text file (a.txt in KS code, read line by line): the save writes the
// text in its code and the program ends, though a text saved as text still counts as changed.
// When that save fails (a file-size limit put on the running program) the program stays and says
// why, and the file stays as it was and its auto-save copy stays on offer; once the limit is
// lifted, Alt+X and yes save and end, and the copy goes.
TEST_F(QelWindowTest, LeavingAfterASaveOfTheTextGoesOnAndAFailedSaveKeepsTheCopy) {
    IconvOracle toKs("EUC-KR", "UTF-8");
    IconvOracle fromKs("UTF-8", "EUC-KR");
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the save fails" : "the save goes through");
        QelRun qel;
        const std::string text = qel.workDir() + "/a.txt";
        const std::string copy = qel.workDir() + "/a.asv";
        const std::string original = toKs.convert("한글 메모\n").value_or("");
        ASSERT_FALSE(original.empty());
        std::ofstream(text, std::ios::binary) << original;
        // Auto-save after one idle second: the copy is there before the user leaves.
        writeUserSettings(qel, {{"autosave_idle_seconds", "1"}});
        QelWindowSession session(qel, {"a.txt"});
        ASSERT_TRUE(session.hasWindow());
        // Read line by line, in the code the guess preselects: KS.
        session.keys({"Return", "Return", "End", "shift+space"});
        session.type(" typed");
        ASSERT_TRUE(waitForCopyWith(copy, "typed")) << "no auto-save copy with the typed text";
        // The copy is in place before the recent-files list records it.
        session.waitIdle();
        const pid_t pid = session.program().pid();
        rlimit lifted{};
        ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, nullptr, &lifted), 0);
        if (fails) {
            rlimit low = lifted;
            low.rlim_cur = 4;
            ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &low, nullptr), 0);
            const auto middleInk = [&session] {
                const PixelImage shown = session.capture();
                return inkIn(shown, shown.height / 2 - 40, shown.height / 2 + 40).pixels;
            };
            session.keys({"alt+x", "Return"}); // "a.txt를 저장할까요?": yes
            ASSERT_TRUE(session.program().running()) << "the program ended although its save failed";
            EXPECT_GT(middleInk(), 100) << "no message about the failed save";
            EXPECT_EQ(readFile(text), original);
            EXPECT_TRUE(std::filesystem::exists(copy)) << "the copy went although the save failed";
            EXPECT_EQ(copiesOnOffer(qel), std::vector<std::string>{text});
            session.keys({"Escape"});
            ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &lifted, nullptr), 0);
        }
        session.keys({"alt+x", "Return"});
        ASSERT_TRUE(session.waitForExit()) << "Alt+X and yes did not end the program after the text was saved";
        EXPECT_EQ(fromKs.convert(readFile(text)).value_or("<not KS text>"), "한글 메모 typed\n");
        EXPECT_FALSE(std::filesystem::exists(copy)) << "the saved document's copy is left";
        EXPECT_TRUE(copiesOnOffer(qel).empty());
    }
}

// A document saved without a layout pass (each paragraph's one line record claims the whole text)
// opens with its paragraphs broken into the lines the window has room for.
TEST_F(QelWindowTest, ADocumentSavedWithoutLayoutOpensLaidOut) {
    QelRun qel;
    const std::string doc = qel.workDir() + "/unlaid.qel";
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "word" + std::to_string(i) + " and more words ";
    setDocText({words, "second paragraph " + words});
    ASSERT_EQ(curDocSlot().paraList->lineCount, 1) << "the paragraphs were never laid out";
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    QelWindowSession session(qel, {doc});
    ASSERT_TRUE(session.hasWindow());
    // Below the menu bar, the toolbox and the ruler each line of text is a band of ink; the two
    // paragraphs take nine or more lines each at the default page width.
    const std::vector<std::pair<int, int>> bands = inkBands(session.capture(), 17 + 28 + 18);
    EXPECT_GE(bands.size(), 16u);
}

// A document 200 bytes deep in folders with blanks in their names: opened from the command line,
// the notice that its path is too long for the history file closed, changed, saved with Alt+S
// and read back.
TEST_F(QelWindowTest, ADocumentDeepInFoldersOpensAndSavesUnderItsWholePath) {
    QelRun qel;
    std::string dir = qel.workDir() + "/deep";
    while (dir.size() < 200)
        dir += "/folder " + std::to_string(dir.size());
    std::filesystem::create_directories(dir);
    const std::string doc = dir + "/letter.qel";
    installDocRing(textRing("Deep"));
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    {
        QelWindowSession session(qel, {doc});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"Escape"}); // the notice
        session.keys({"End", "shift+space"});
        session.type(" below");
        ASSERT_TRUE(session.saveAndQuit()) << "the saved document should end the program at once";
    }
    ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
    EXPECT_TRUE(contains(docUnits(), unitsFromUtf8("Deep below"))) << readable(docUnits());
}

// A name that stands for something other than a file (a FIFO nobody writes to, a link to one)
// reached from the window: typed in the open dialog, or chosen from the recent files after the
// file became a FIFO. The program says that it is no regular file at once, where it waited for a
// writer for ever, and goes on with the document it had: typed into, saved and quit.
TEST_F(QelWindowTest, ANameThatIsNoRegularFileIsRefusedAndTheWindowGoesOn) {
    const auto failureCount = [] {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    };
    struct Case {
        const char* what;
        std::function<void(const QelRun&)> prepare;
        std::function<void(QelWindowSession&)> name;
    };
    const auto openTyped = [](const std::string& name) {
        return [name](QelWindowSession& session) {
            // The open dialog shows its list; Alt+O again turns to the name field.
            session.keys({"alt+o", "alt+o"});
            session.type(name);
            session.keys({"Return"});
        };
    };
    const Case cases[] = {
        {"a FIFO typed in the open dialog", [](const QelRun&) {}, openTyped("pipe.qel")},
        {"a link to a FIFO typed in the open dialog",
         [](const QelRun& qel) { std::filesystem::create_symlink("pipe.qel", qel.workDir() + "/link.qel"); },
         openTyped("link.qel")},
        {"a recent file that became a FIFO",
         [](const QelRun& qel) {
             const std::string userDir = g_dirTable.dirs[kDirUser];
             g_dirTable.dirs[kDirUser] = qel.userDir() + "/";
             resetFileHistory();
             addToHistory(qel.workDir() + "/pipe.qel", kHistoryClosed);
             EXPECT_TRUE(saveFileHistory());
             g_dirTable.dirs[kDirUser] = userDir;
             resetFileHistory();
         },
         // Alt+F3 lists the recent files, the first that no window shows chosen.
         [](QelWindowSession& session) {
             session.keys({"alt+F3", "Return"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QelRun qel;
        const std::string doc = qel.workDir() + "/letter.qel";
        installDocRing(textRing("Hello"));
        ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        ASSERT_EQ(mkfifo((qel.workDir() + "/pipe.qel").c_str(), 0600), 0);
        c.prepare(qel);
        {
            QelWindowSession session(qel, {doc});
            ASSERT_TRUE(session.hasWindow());
            const int failures = failureCount();
            c.name(session);
            if (failureCount() > failures)
                continue; // the program waited on the FIFO; the session ends it
            // The message closes; the document is still the one the window had.
            session.keys({"Escape", "End", "shift+space"});
            session.type(" again");
            ASSERT_TRUE(session.saveAndQuit()) << "the saved document should end the program at once";
        }
        ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
        EXPECT_TRUE(contains(docUnits(), unitsFromUtf8("Hello again"))) << readable(docUnits());
        struct stat info {};
        ASSERT_EQ(lstat((qel.workDir() + "/pipe.qel").c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO is left as it was";
    }
}

// A document with a table, made here: the cursor keys walk into the table's top row, Hangul goes
// into its first two cells, Up leaves the table, Alt+S saves, and the file read back holds both
// texts in those cells.
TEST_F(QelWindowTest, HangulTypedIntoTwoTableCellsIsSaved) {
    QelRun qel;
    const std::string doc = qel.workDir() + "/table.qel";
    ParaNode* head = setDocText({"above", "below"});
    placeCursor(head->next, 0);
    const std::array<int32_t, 3> widths = {2000, 2000, 2000};
    ASSERT_NE(insTableByWidths(2, 3, widths), nullptr);
    placeCursor(head, 0); // the file keeps the cursor: the program starts on "above"
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    {
        QelWindowSession session(qel, {doc});
        ASSERT_TRUE(session.hasWindow());
        session.keys({"Down"}); // from "above" into the table's top-left cell
        session.type("gksrmf"); // 한글 on the 2-beolsik keyboard
        // The first Right ends the syllable being composed, the second at the text's end moves to the
        // next cell.
        session.keys({"Right", "Right"});
        session.type("dkssud"); // 안녕
        // Up ends the last syllable, Up again leaves the table by its top row.
        session.keys({"Up", "Up"});
        ASSERT_TRUE(session.saveAndQuit()) << "the saved document should end the program at once";
    }
    ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
    const BoxObj* box = firstPayload<BoxObj>(kCodeBox);
    ASSERT_NE(box, nullptr) << readable(docUnits());
    ASSERT_GE(box->cellCount, 2);
    const auto cellUnits = [&](int cell) { return paraUnits(box->cells[cell].text); };
    EXPECT_TRUE(contains(cellUnits(0), unitsFromUtf8("한글")))
        << readable(cellUnits(0)) << " in " << readable(docUnits());
    EXPECT_TRUE(contains(cellUnits(1), unitsFromUtf8("안녕"))) << readable(cellUnits(1));
}

// The corners of the first rectangle outline drawn below `top`: a dark row run 40 to 500 pixels
// long (longer ones are page edges) whose ends continue down as dark columns to a run as long.
// {-1, ...} when none is drawn.
std::array<int, 4> findOutline(const PixelImage& image, int top) {
    const auto dark = [&](int x, int y) { return (image.at(x, y) & 0xFFFFFF) < 0x404040; };
    for (int y = top; y < image.height - 20; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (!dark(x, y))
                continue;
            int end = x;
            while (end + 1 < image.width && dark(end + 1, y))
                ++end;
            const int length = end - x + 1;
            int bottom = y + 1;
            while (length >= 40 && length <= 500 && bottom < image.height && dark(x, bottom) && dark(end, bottom))
                ++bottom;
            --bottom;
            if (length >= 40 && length <= 500 && bottom - y >= 20 && dark(x + length / 2, bottom))
                return {x, y, end, bottom};
            x = end;
        }
    return {-1, -1, -1, -1};
}

// A picture placed on the page of a document made here: a click on it picks it, its bottom-right
// corner dragged down and right makes it larger with its width-to-height ratio kept, and the
// saved file read back holds the new size.
TEST_F(QelWindowTest, APictureCornerDraggedKeepsItsRatioInTheSavedFile) {
    QelRun qel;
    const std::string doc = qel.workDir() + "/picture.qel";
    ParaNode* head = setDocText({"", ""});
    placeCursor(head->next, 0);
    PictureObj built;
    initNewFrame(&built, kCodePicture, -1);
    ASSERT_TRUE(insCodeAtCursor(kCodePicture));
    auto* picture = getCodePayload<PictureObj>(paraText(head->next));
    ASSERT_NE(picture, nullptr);
    ParaNode* caption = picture->caption;
    *picture = built;
    picture->caption = caption;
    picture->anchorKind = kAnchorPage;
    picture->wrapKind = kFlowTransparent;
    picture->hPos = 3000;
    picture->vPos = 3000;
    picture->contentWidth = 2400;
    picture->contentHeight = 1200;
    picture->placement = -1;
    calcFrameSize(picture);
    placeCursor(head, 0);
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    {
        QelWindowSession session(qel, {doc});
        ASSERT_TRUE(session.hasWindow());
        const std::array<int, 4> box = findOutline(session.capture(), 17 + 18 + 10);
        ASSERT_GE(box[0], 0) << "the picture's border is drawn";
        session.click(1, (box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
        session.drag(box[2], box[3], box[2] + 60, box[3] + 60);
        ASSERT_TRUE(session.saveAndQuit()) << "the saved document should end the program at once";
    }
    ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
    const PictureObj* read = firstPayload<PictureObj>(kCodePicture);
    ASSERT_NE(read, nullptr);
    EXPECT_GT(read->contentWidth, 2400) << "the picture grew";
    EXPECT_NEAR(read->contentWidth * 1000 / std::max<int>(read->contentHeight, 1), 2000, 60) << "its ratio kept";
    EXPECT_EQ(read->hPos, 3000) << "the corner opposite stayed";
    EXPECT_EQ(read->vPos, 3000);
}

// The rows (or columns) of a capture that hold a dark run of at least `length` pixels in a line
// across (or down) the image.
std::set<int> darkRuns(const PixelImage& image, bool rows, int length) {
    std::set<int> found;
    const auto dark = [&](int x, int y) { return (image.at(x, y) & 0xFFFFFF) < 0x404040; };
    const int lines = rows ? image.height : image.width;
    const int along = rows ? image.width : image.height;
    for (int line = 0; line < lines; ++line) {
        int run = 0;
        for (int i = 0; i < along && run < length; ++i)
            run = dark(rows ? i : line, rows ? line : i) ? run + 1 : 0;
        if (run >= length)
            found.insert(line);
    }
    return found;
}

// Ctrl+N T makes a table: the form takes 3 columns and 2 rows, the new table is entered at its
// top-left cell, two cells are typed into, the borders are on the screen, and the saved file
// holds the table with both texts.
TEST_F(QelWindowTest, TableMadeFromTheMenuIsTypedIntoAndSaved) {
    QelRun qel;
    const std::string doc = qel.workDir() + "/made.qel";
    ParaNode* head = setDocText({"above", "below"});
    placeCursor(head->next, 0); // the program starts on "below"
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    {
        QelWindowSession session(qel, {doc});
        ASSERT_TRUE(session.hasWindow());
        const PixelImage before = session.capture();
        session.keys({"ctrl+n", "t"});
        session.keys({"3", "Return", "2", "Return"});
        session.type("gksrmf"); // 한글 on the 2-beolsik keyboard
        // The first Right ends the syllable being composed, the second moves to the next cell.
        session.keys({"Right", "Right"});
        session.type("dkssud"); // 안녕
        const PixelImage shown = session.capture();
        ASSERT_GT(shown.width, 0);
        // Three horizontal and four vertical border lines that were not there before.
        std::set<int> across = darkRuns(shown, true, 120);
        for (int row : darkRuns(before, true, 120))
            across.erase(row);
        std::set<int> down = darkRuns(shown, false, 30);
        for (int column : darkRuns(before, false, 30))
            down.erase(column);
        EXPECT_GE(across.size(), 3u);
        EXPECT_GE(down.size(), 4u);
        session.keys({"Up", "Up"});
        ASSERT_TRUE(session.saveAndQuit()) << "the saved document should end the program at once";
    }
    ASSERT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
    const BoxObj* box = firstPayload<BoxObj>(kCodeBox);
    ASSERT_NE(box, nullptr) << readable(docUnits());
    ASSERT_EQ(box->cellCount, 6);
    std::set<int> xs, ys;
    for (int i = 0; i < box->cellCount; ++i) {
        xs.insert(box->cells[i].x);
        ys.insert(box->cells[i].y);
    }
    EXPECT_EQ(xs.size(), 3u);
    EXPECT_EQ(ys.size(), 2u);
    const auto cellUnits = [&](int cell) { return paraUnits(box->cells[cell].text); };
    EXPECT_TRUE(contains(cellUnits(0), unitsFromUtf8("한글"))) << readable(cellUnits(0));
    EXPECT_TRUE(contains(cellUnits(1), unitsFromUtf8("안녕"))) << readable(cellUnits(1));
}

} // namespace
} // namespace qel::test
