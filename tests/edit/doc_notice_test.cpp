// The document reader's notices as a user opens documents through the editing loop (Alt+O and the
// name): a document naming a font the installation lacks opens with its notice shown for a second,
// which a key ends without reaching the text; a document of a later revision with its notice,
// which the user closes. Drawn with the installed fonts.
#include "core/shape_pool.h"
#include "render/fonts/font_manager.h"
#include "storage/doc_format.h"
#include "storage/doc_writer.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/storage_test_support.h"

#include <X11/keysym.h>

#include <fstream>
#include <functional>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

class DocNoticeTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        setCurrentKeyboard(kKbdEnglish);
        // The font names stand in the file as they are.
        g_config.set(cfg::kCompress, 0);
    }

    // The text saved under `name`, its bytes handed to `change` and written back.
    fs::path savedDoc(const char* name, const std::function<void(std::string&)>& change) {
        installDoc({"text"});
        const fs::path path = m_user / name;
        EXPECT_EQ(saveDocFile(path.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        std::string bytes = readFile(path.string());
        change(bytes);
        std::ofstream(path, std::ios::binary) << bytes;
        installDoc({"another document"});
        return path;
    }

    // Alt+O, Alt+O for the name prompt, and the whole path.
    void openByName(const fs::path& path) {
        keys().pause(kSettleMs).key(XK_o, kModAlt).pause(kSettleMs).key(XK_o, kModAlt).pause(kSettleMs);
        keys().text(path.string() + "\r");
    }
};

// The Hangul font of the text is renamed in the file to one no installation has: it is registered
// for the time being, and the notice says so for a second. A key pressed meanwhile closes it and
// is not typed; a key after the second is.
TEST_F(DocNoticeTest, AMissingFontIsNoticedForASecondThatAKeyEnds) {
    const std::string font = getFontName(getCharShape(0).fonts[0], 0);
    ASSERT_FALSE(font.empty());
    struct Case {
        const char* what;
        char missingFont;   // the letter the font's new name repeats: registered once met, so one a case
        const char* during; // typed while the notice shows
        const char* golden;
    };
    const Case cases[] = {
        {"keys pressed during the notice end it and are dropped", 'Q', "xz", "missing_font_notice"},
        {"nothing pressed: the notice goes after its second", 'R', "", nullptr},
    };
    // The notices shown, and the box of the first as it stood when it was shown.
    static std::vector<std::string> notices;
    static std::optional<PixelImage> shown;
    static MemoryVideo* screen = nullptr;
    screen = &ui->screen;
    g_messageBox.hooks.echoMessage = [](const char* text) {
        notices.push_back(johabToUtf8(text));
        const PopupEntry& box = g_popups.entries[static_cast<std::size_t>(g_popups.depth)];
        if (!shown)
            shown = screen->image().crop(box.x, box.y, box.width, box.height);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notices.clear();
        shown.reset();
        const fs::path path = savedDoc("fonts.qel", [&](std::string& bytes) {
            const std::size_t at = bytes.find(font);
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, font.size(), std::string(font.size(), c.missingFont));
        });
        openByName(path);
        keys().pause(300).text(c.during).pause(3000).text("y").pause(kSettleMs);
        quitAnswering(1);
        g_mainLoop.quit = false;
        runLoop();
        EXPECT_EQ(notices, std::vector<std::string>{"없는 글꼴을 임시로 등록했습니다."});
        EXPECT_EQ(docText(0), "ytext") << "only the key after the notice is typed";
        ASSERT_TRUE(shown.has_value());
        if (c.golden) {
            EXPECT_TRUE(matchesGolden(*shown, c.golden, "tests/edit/golden"));
        }
    }
}

// A later revision of the format opens with its notice, which waits for the user to close it.
TEST_F(DocNoticeTest, ALaterRevisionIsNoticedUntilTheUserClosesIt) {
    const fs::path path = savedDoc("later.qel", [](std::string& bytes) {
        ASSERT_GT(bytes.size(), kInfoBlockOffset + kInfoRevision);
        bytes[kInfoBlockOffset + kInfoRevision] = 2;
    });
    std::vector<std::string>& notices = watchNotices();
    openByName(path);
    keys().pause(3000).key(XK_Return).pause(kSettleMs).text("y").pause(kSettleMs);
    quitAnswering(1);
    g_mainLoop.quit = false;
    runLoop();
    EXPECT_EQ(notices, std::vector<std::string>{"현재 큐엘 3.0보다 높은 판에서 작성된 파일입니다."});
    EXPECT_EQ(docText(0), "ytext") << "Enter closed the notice, and the text was read";
}

} // namespace
} // namespace qel::test
