// Help and the manual settings: F1 inside a dialog shows the topic on top of the help stack from
// the help file the build compiled (its first line compared with the same text drawn by the
// toolkit), links, pages and the history, every topic of that file read back, damaged help files
// refused with an error, and "manual.cfg" read and written.
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "lang/syll_prefix_code.h"
#include "tests/support/private_dir.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/help/help_file.h"
#include "ui/help/help_viewer.h"
#include "ui/help/manual.h"

#include <X11/X.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace literals;
namespace fs = std::filesystem;

const std::string kInstalledHelp = std::string(QEL_INSTALL_DIR) + "/lib/qel.hlp";

// The first text line of a topic in our help source.
std::vector<TextCode> sourceFirstLine(int topic) {
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/help/qel_help.txt");
    std::string line;
    const std::string head = "= " + std::to_string(topic);
    while (std::getline(in, line))
        if (line == head && std::getline(in, line))
            return utf8ToText(line);
    return {};
}

class HelpTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        m_dir = makePrivateDir("help");
        ASSERT_FALSE(m_dir.empty());
        useHelpDir(std::string(QEL_INSTALL_DIR) + "/lib/");
        g_dirTable.dirs[kDirUser] = m_dir + "/";
        installHelpViewer();
    }
    void TearDown() override {
        removePrivateDir(m_dir);
        ToolkitTest::TearDown();
    }
    static void useHelpDir(const std::string& dir) { g_dirTable.dirs[kDirDict] = dir; }
    // A copy of the installed help file changed by `damage`, made the one the viewer finds.
    void useDamagedCopy(const std::function<void(std::vector<uint8_t>&)>& damage) {
        std::vector<uint8_t> bytes = readBytes(kInstalledHelp);
        damage(bytes);
        fs::create_directories(m_dir + "/dic");
        writeBytes(m_dir + "/dic/qel.hlp", bytes);
        useHelpDir(m_dir + "/dic/");
    }
    KeyCode view(int resume, const std::function<void()>& script) {
        script();
        const KeyCode key = runHelpViewer(resume);
        EXPECT_TRUE(keys().empty());
        EXPECT_EQ(openPopupCount(), 0);
        return key;
    }

    std::string m_dir;
};

TEST_F(HelpTest, F1InADialogShowsTheTopicOnTopOfTheStack) {
    armSnapshot();
    press(XK_F1);
    keys().pause(100);
    press(XK_Escape); // closes the viewer
    press(XK_Escape); // closes the question
    EXPECT_EQ(askYesNo("Quit?", 0), -1);
    EXPECT_EQ(g_helpViewer.lastTopic, 704);
    EXPECT_EQ(openPopupCount(), 0);
    ASSERT_TRUE(snapshot().has_value());

    // The viewer's first line is the toolkit's drawing of the source's first line of topic 704 at
    // the text origin of a box of the viewer's size.
    std::vector<TextCode> line = sourceFirstLine(704);
    ASSERT_FALSE(line.empty());
    line.push_back(0);
    const int x = (kTestScreenWidth - kHelpBoxWidth) / 2 + 1 + kHelpTextX;
    const int top = (kTestScreenHeight - kHelpBoxHeight) / 2 + 1 + kHelpAreaTop + kHelpFirstBaseline - 15;
    const int width = 8 * 12;
    openPopup(0, 0, kHelpBoxWidth, kHelpBoxHeight);
    drawStrAt(kHelpTextX, kHelpTextX + width - 1, kHelpAreaTop + kHelpFirstBaseline - 15, 0, line.data(), 0);
    const PixelImage reference = image();
    closePopup();
    int differing = 0;
    int inked = 0;
    for (int y = top; y < top + 16; ++y)
        for (int i = x; i < x + width; ++i) {
            differing += snapshot()->at(i, y) != reference.at(i, y);
            inked += reference.at(i, y) != reference.at(x - 1, top);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 50) << "the compared row holds text";
}

TEST_F(HelpTest, StackOrderPagesLinksAndHistory) {
    pushHelpTopic(704);
    pushHelpTopic(1079);
    view(0, [&] { press(XK_Escape); });
    EXPECT_EQ(g_helpViewer.lastTopic, 1079);
    popHelpTopic();
    view(0, [&] { press(XK_Escape); });
    EXPECT_EQ(g_helpViewer.lastTopic, 704);
    popHelpTopic();

    // The contents: Right twice to the third link, Esc; Ctrl+F1 reopens it on that link.
    view(0, [&] {
        press(XK_Right);
        press(XK_Right);
        press(XK_Escape);
    });
    EXPECT_EQ(g_helpViewer.lastTopic, help_topic::kContents);
    EXPECT_EQ(g_helpViewer.lastLink, 2);
    view(1, [&] { press(XK_Escape); });
    EXPECT_EQ(g_helpViewer.lastTopic, help_topic::kContents);
    EXPECT_EQ(g_helpViewer.lastLink, 2);

    // Enter follows the first link to the editing keys; PgDn goes to their second page, where a
    // second PgDn finds no next page; Ctrl+F1 goes back where Enter left.
    view(0, [&] {
        press(XK_Home);
        press(XK_Return);
        press(XK_Next);
        press(XK_Next);
        keys().pause(10);
        press(XK_Escape);
    });
    EXPECT_EQ(g_helpViewer.lastTopic, 3);
    view(0, [&] {
        press(XK_Return);
        press(XK_F1, ControlMask);
        press(XK_Escape);
    });
    EXPECT_EQ(g_helpViewer.lastTopic, help_topic::kContents);
}

// A topic past the file's index (a dialog's topic above the last page written) has no page, as a
// topic the help text leaves out: the viewer shows the contents, and the file is not called damaged.
TEST_F(HelpTest, ATopicPastTheIndexShowsTheContents) {
    HelpFile file;
    ASSERT_TRUE(file.open(kInstalledHelp));
    for (const int topic : {file.topicCount(), file.topicCount() + 2, 32000}) {
        SCOPED_TRACE(topic);
        resetErrorState();
        pushHelpTopic(topic);
        EXPECT_EQ(view(0, [&] { press(XK_Escape); }), kKeyEscape);
        popHelpTopic();
        EXPECT_EQ(g_helpViewer.lastTopic, help_topic::kContents);
        EXPECT_EQ(g_errorState.code, kErrNone);
    }
}

TEST_F(HelpTest, OldestHistoryEntryIsLost) {
    for (int topic = 1; topic <= 6; ++topic)
        pushHelpHistory(topic, topic);
    for (int topic = 6; topic >= 2; --topic)
        EXPECT_EQ(popHelpHistory().topic, topic);
    EXPECT_EQ(popHelpHistory().topic, 0);
}

TEST_F(HelpTest, EveryCompiledTopicReadsBack) {
    HelpFile file;
    ASSERT_TRUE(file.open(kInstalledHelp));
    const std::vector<uint8_t> bytes = readBytes(kInstalledHelp);
    const int count = bytes[0] | bytes[1] << 8;
    EXPECT_GT(count, 1224);
    HelpPage page;
    for (int topic = 0; topic < count; ++topic) {
        ASSERT_TRUE(file.readPage(topic, page)) << topic;
        EXPECT_FALSE(page.text.empty()) << topic;
        for (const HelpLink& link : page.links) {
            HelpPage target;
            EXPECT_TRUE(file.readPage(link.target, target)) << topic << " -> " << link.target;
        }
    }
    ASSERT_TRUE(file.readPage(4, page));
    EXPECT_EQ(textToUtf8(page.text.data(), 6), " 문서 명령");
    ASSERT_TRUE(file.readPage(2, page));
    EXPECT_EQ(page.flags, kHelpHasNext);
    ASSERT_TRUE(file.readPage(3, page));
    EXPECT_EQ(page.flags, kHelpHasPrevious);
    resetErrorState();
    EXPECT_FALSE(file.readPage(count + 10000, page));
    EXPECT_EQ(g_errorState.code, kErrDamagedFile);
}

// The topics the program asks for by a number of its own, outside the named ones: a dialog's
// constant (`constexpr int kHelp... = N`) and a number written as the topic of a call that takes
// its help topic last. Topics computed from a base (the menu items', the sub-texts') are not found
// this way. The help module's own constants are sizes, and so are the two below.
struct AskedTopic {
    int topic = 0;
    std::string where;
};

std::vector<AskedTopic> unnamedTopicsInSources() {
    static const std::set<std::string> kSizesNotTopics = {"kHelpLabelIndex", "kHelpCornerWidth", "kHelpCornerHeight"};
    static const std::regex constant(R"(constexpr int (kHelp\w*|k\w*HelpTopic) = (\d+);)");
    static const char* const kCallsWithTopicLast[] = {
        "showPrintMessage", "msgBox",          "showMsgBox",          "promptInput",
        "promptFileName",   "editLine",        "runChoiceMenu",       "pickDbfField",
        "askRowsOrCols",    "runFourItemMenu", "choosePrnDriverFile", "chooseConfigPaper",
        "choosePaper",      "locateFile",      "findAndOpenFile",     "askFileNameForm",
        "promptDirHook",    "pushHelpTopic",
    };
    static const std::regex literalLast(R"(\b(\w+)\(.*, (\d+)\))");
    std::vector<AskedTopic> found;
    std::set<std::string> sizesSeen;
    for (const char* floor :
         {"base", "gfx", "core", "storage", "render", "objects", "lang", "tools", "ui", "edit", "app"})
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(QEL_SOURCE_DIR) / floor)) {
            const std::string path = fs::relative(entry.path(), QEL_SOURCE_DIR).string();
            const std::string ext = entry.path().extension().string();
            if ((ext != ".cpp" && ext != ".h") || path.rfind("ui/help/", 0) == 0)
                continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch m;
                const std::string at = path + ":" + std::to_string(number);
                if (line.find("constexpr int k") != std::string::npos && std::regex_search(line, m, constant)) {
                    if (kSizesNotTopics.count(m[1]))
                        sizesSeen.insert(m[1]);
                    else
                        found.push_back({std::stoi(m[2]), at + " " + m[1].str()});
                }
                if (line.find(", ") != std::string::npos && std::regex_search(line, m, literalLast) &&
                    std::find(std::begin(kCallsWithTopicLast), std::end(kCallsWithTopicLast), m[1].str()) !=
                        std::end(kCallsWithTopicLast) &&
                    std::stoi(m[2]) > 0)
                    found.push_back({std::stoi(m[2]), at + " " + m[1].str()});
            }
        }
    EXPECT_EQ(sizesSeen, kSizesNotTopics) << "a size named above is gone: take it off the list";
    return found;
}

// Every topic named in core/bridge/help_topic_ids.h, read from the header itself so that a name
// added there cannot be left out (a list kept by hand beside the names missed some), but for the
// numbers that name no page: the numbering bases of the menu items and the sub-texts (blocks,
// whose pages are checked where they are computed), the sub-texts' stride and the topic of the
// imported words, which lies past the help file's pages.
std::vector<AskedTopic> namedTopicsInHeader() {
    static const std::set<std::string> kNoPage = {"kFirstMenuItem", "kFirstSubText", "kSubTextStep", "kWordsImported"};
    static const std::regex named(R"(^inline constexpr int (k\w+) = (\d+);)");
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/core/bridge/help_topic_ids.h");
    std::vector<AskedTopic> found;
    std::set<std::string> noPageSeen;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, named))
            continue;
        if (kNoPage.count(m[1]))
            noPageSeen.insert(m[1]);
        else
            found.push_back(
                {std::stoi(m[2]), "core/bridge/help_topic_ids.h:" + std::to_string(number) + " " + m[1].str()});
    }
    EXPECT_EQ(noPageSeen, kNoPage) << "a name listed as naming no page is gone: take it off the list";
    EXPECT_FALSE(found.empty()) << "the header's names were not read";
    return found;
}

// Every topic the program can ask for has a page of its own: the named ones, the error messages',
// those of unnamedTopicsInSources and those computed from a base (the footnote gaps' after the
// first). A topic without one would show the contents.
TEST_F(HelpTest, EveryTopicTheProgramAsksForHasItsOwnPage) {
    std::map<int, std::string> asked;
    for (const AskedTopic& t : namedTopicsInHeader())
        asked.emplace(t.topic, t.where);
    for (std::size_t i = 0; i < ErrorMsgTable.size(); ++i)
        if (ErrorMsgTable[i].helpTopic > 0)
            asked.emplace(ErrorMsgTable[i].helpTopic, "error message " + std::to_string(i));
    for (const AskedTopic& t : unnamedTopicsInSources())
        asked.emplace(t.topic, t.where);
    for (const int topic : {636, 637})
        asked.emplace(topic, "a footnote gap");
    HelpFile file;
    ASSERT_TRUE(file.open(kInstalledHelp));
    HelpPage contents;
    ASSERT_TRUE(file.readPage(help_topic::kContents, contents));
    for (const auto& [topic, where] : asked) {
        if (topic == help_topic::kContents)
            continue;
        ASSERT_LT(topic, file.topicCount()) << "topic " << topic << ", " << where << ": past the file's index";
        HelpPage page;
        ASSERT_TRUE(file.readPage(topic, page)) << where << " " << topic;
        EXPECT_NE(page.text, contents.text) << "topic " << topic << ", " << where << " has no page";
    }
}

TEST_F(HelpTest, DamagedHelpFilesGiveAnError) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(50); }},
        {"a page longer than 1536 bytes", [](std::vector<uint8_t>& b) { b[6] = 0x01, b[7] = 0x08; }},
        {"a page past the end", [](std::vector<uint8_t>& b) { b[2] = b[3] = b[4] = 0xF0; }},
        {"more links than the page holds", [](std::vector<uint8_t>& b) { b[8] = 255; }},
        {"pictures past the end", [](std::vector<uint8_t>& b) { b[9] = 20; }},
    };
    static std::vector<std::string> reports;
    setMsgBoxHook([](const char* text, int, int, int) {
        reports.emplace_back(text);
        return static_cast<int>(kKeyEscape);
    });
    for (const Case& c : cases) {
        useDamagedCopy(c.damage);
        reports.clear();
        // F1 in a dialog: the viewer gives up, the dialog goes on.
        press(XK_F1);
        press(XK_Return);
        askYesNo("Quit?", 0);
        // The error is reported when the question next waits for a key.
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_NE(reports[0].find("qel.hlp"), std::string::npos) << c.what;
        EXPECT_EQ(openPopupCount(), 0) << c.what;
        EXPECT_TRUE(keys().empty()) << c.what;
    }
    useHelpDir(m_dir + "/none/");
    g_dirTable.dirs[kDirUser] = m_dir + "/none/";
    resetErrorState();
    EXPECT_EQ(runHelpViewer(0), -1);
    EXPECT_EQ(g_errorState.code, kErrFileMissing);
}

// A one-topic file: the index entry, links and pictures, the packed text, then the bitmaps.
std::vector<uint8_t> makeFile(const std::vector<uint8_t>& tables, const std::vector<uint8_t>& text, int links,
                              int pictures, const std::vector<uint8_t>& bitmaps) {
    const std::size_t offset = 2 + 9;
    const std::size_t length = tables.size() + text.size();
    const uint8_t head[] = {1,
                            0,
                            static_cast<uint8_t>(offset),
                            0,
                            0,
                            0,
                            static_cast<uint8_t>(length),
                            static_cast<uint8_t>(length >> 8),
                            static_cast<uint8_t>(links),
                            static_cast<uint8_t>(pictures),
                            0};
    std::vector<uint8_t> b(std::begin(head), std::end(head));
    b.insert(b.end(), tables.begin(), tables.end());
    b.insert(b.end(), text.begin(), text.end());
    b.insert(b.end(), bitmaps.begin(), bitmaps.end());
    return b;
}

TEST_F(HelpTest, PagesArePartsCheckedOneByOne) {
    const std::vector<uint8_t> text = encodeSyllPrefix(utf8ToText("그림 하나"));
    const std::vector<uint8_t> picture = {16, 0, 4, 0, 12, 0, 2, 0}; // x 16, y 4, 12 x 2 pixels
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool readable;
    };
    const Case cases[] = {
        {"a picture with its bitmap", makeFile(picture, text, 0, 1, {0xFF, 0xF0, 0x81, 0x10}), true},
        {"a bitmap cut short", makeFile(picture, text, 0, 1, {0xFF, 0xF0, 0x81}), false},
        {"a picture without rows", makeFile({16, 0, 4, 0, 12, 0, 0, 0}, text, 0, 1, {}), false},
        {"text cut inside a value", makeFile({}, {0xC0}, 0, 0, {}), false},
        {"text unpacking past 768 codes", makeFile({}, std::vector<uint8_t>(400, 0x11), 0, 0, {}), false},
    };
    for (const Case& c : cases) {
        HelpFile file;
        file.assign("test.hlp", c.bytes);
        HelpPage page;
        resetErrorState();
        EXPECT_EQ(file.readPage(0, page), c.readable) << c.what;
        EXPECT_EQ(g_errorState.code, c.readable ? kErrNone : kErrDamagedFile) << c.what;
        if (c.readable) {
            ASSERT_EQ(page.pictures.size(), 1u);
            EXPECT_EQ(page.pictures[0].bits, (std::vector<uint8_t>{0xFF, 0xF0, 0x81, 0x10}));
            EXPECT_EQ(textToUtf8(page.text.data(), page.text.size()), "그림 하나");
        }
    }
}

TEST_F(HelpTest, ManualSettingsFile) {
    std::string dir = "unchanged";
    EXPECT_TRUE(readManualCfgFile(std::string(QEL_INSTALL_DIR) + "/sys/manual.cfg", dir));
    EXPECT_EQ(dir, "") << "the installation's file names no directory: the default applies";

    const std::string path = m_dir + "/manual.cfg";
    ASSERT_TRUE(writeManualCfgFile(path, "/opt/qel/manual"));
    const std::vector<uint8_t> bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 196u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 24), "QEL Manual Config V1.00 ");
    EXPECT_TRUE(readManualCfgFile(path, dir));
    EXPECT_EQ(dir, "/opt/qel/manual");
    // A directory longer than the file's field is not written: cut, it would name another one.
    const std::string longest = "/" + std::string(kManualDirSize - 2, 'm');
    ASSERT_TRUE(writeManualCfgFile(path, longest));
    EXPECT_TRUE(readManualCfgFile(path, dir));
    EXPECT_EQ(dir, longest);
    EXPECT_FALSE(writeManualCfgFile(path, longest + "m"));
    EXPECT_TRUE(readManualCfgFile(path, dir));
    EXPECT_EQ(dir, longest);
    ASSERT_TRUE(writeManualCfgFile(path, "/opt/qel/manual"));

    std::vector<uint8_t> wrong = bytes;
    wrong[25] = 9;
    writeBytes(path, wrong);
    EXPECT_FALSE(readManualCfgFile(path, dir));
    writeBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    EXPECT_FALSE(readManualCfgFile(path, dir));
    EXPECT_FALSE(readManualCfgFile(m_dir + "/missing.cfg", dir));

    g_dirTable.manualPath = "/usr/qelx/manual";
    g_manual.dir.clear();
    EXPECT_EQ(getManualDocPath(), "/usr/qelx/manual/content.qel");
}

} // namespace
} // namespace qel::test
