// The spelling check of the built program under its own Xvfb: typed text with three wrong words,
// F8 from the start, a correction typed over the first with F2, F4 on the second, Esc on the
// third, save and quit. The saved file holds the correction, the user's replace buffer the pair,
// and the user dictionary is written at the end, into the user directory whatever directory a
// settings file names for it.
#include "lang/spell/spell_dic_format.h"
#include "storage/doc_writer.h"
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/qel_window_session.h"
#include "tests/support/storage_test_support.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qel::test {
namespace {

bool holdsCodes(const std::vector<uint8_t>& bytes, const Units& codes) {
    std::vector<uint8_t> part;
    for (TextCode c : codes) {
        part.push_back(static_cast<uint8_t>(c & 0xFF));
        part.push_back(static_cast<uint8_t>(c >> 8));
    }
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

class QelSpellTest : public DocFileFixture {
protected:
    // The installed dictionaries for the run, and an empty English one while the installation has
    // none.
    void useInstalledDictionaries(const QelRun& qel) {
        const std::string dict = qel.rootDir() + "/dict";
        std::filesystem::create_directories(dict);
        const std::filesystem::path installed = std::filesystem::path(QEL_INSTALL_DIR) / "lib";
        for (const auto& entry : std::filesystem::directory_iterator(installed))
            std::filesystem::create_symlink(entry.path(), dict + "/" + entry.path().filename().string());
        if (!std::filesystem::exists(dict + "/engdic.dic")) {
            DicHeader header;
            header.magic = dicMagic(DicKind::English);
            const auto bytes = packDicHeader(DicKind::English, header);
            std::ofstream(dict + "/engdic.dic", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        m_env.set("QELDICDIR", dict + "/");
    }
};

TEST_F(QelSpellTest, F8CorrectsAWordThatIsSavedAndRemembered) {
    QelRun qel;
    useInstalledDictionaries(qel);
    const std::string saved = qel.workDir() + "/checked.qel";
    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow()) << "the window never appeared (or the program ended first)";
        // 하었다 작는 솔직이 on the 2-beolsik keyboard.
        session.type("gkdjTek wkrsms thfwlrdl");
        session.keys({"Home", "F8", "Return"});
        // F2 on 하었다: 하였다 typed over it.
        session.keys({"F2"});
        session.type("gkduTek");
        session.keys({"Return"});
        // F4 adds 작는 to the user dictionary; Esc on 솔직이 ends the check.
        session.keys({"F4"});
        session.keys({"Escape"});
        session.keys({"alt+s"});
        session.type("checked.qel");
        session.keys({"Return", "Return"});
        session.keys({"alt+x"});
        ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
    }
    ASSERT_TRUE(std::filesystem::exists(saved));
    ASSERT_EQ(loadDocFile(saved.c_str(), kLoadOpen), 1);
    const Units text = docUnits();
    const Units expected = unitsFromUtf8("하였다 작는 솔직이");
    EXPECT_TRUE(std::search(text.begin(), text.end(), expected.begin(), expected.end()) != text.end());
    std::ifstream in(qel.userDir() + "/a_i.dat", std::ios::binary);
    const std::vector<uint8_t> remembered{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(holdsCodes(remembered, unitsFromUtf8("하었다")));
    EXPECT_TRUE(holdsCodes(remembered, unitsFromUtf8("하였다")));
    // Shut-down wrote the user dictionary with the added word.
    EXPECT_TRUE(std::filesystem::exists(qel.userDir() + "/user30.dic"));
}

// A settings file names the user dictionary with a directory part: in the working directory (say,
// unpacked beside a received document) or in the user's own settings. A word added with F4 goes
// into the usual user dictionary in the user directory, nothing is made where the name pointed,
// and standard error says which setting was not used.
TEST_F(QelSpellTest, AWordAddedGoesIntoTheUserDirectoryWhateverTheSettingsName) {
    const struct {
        const char* what;
        bool inWorkingDir;
        const char* name;
        const char* made;   // where the name points, below the run's directory
        const char* notice; // what standard error says
    } cases[] = {
        {"the working directory's settings, a parent directory", true, "../evil.dic", "evil.dic",
         "qel.cfg: not used: user_dictionary;"},
        {"the working directory's settings, a plain name", true, "theirs.dic", "user/theirs.dic",
         "qel.cfg: not used: user_dictionary;"},
        {"the user's settings, a parent directory", false, "../evil.dic", "evil.dic",
         "user_dictionary = ../evil.dic is not used"},
        {"the user's settings, a directory below", false, "sub/evil.dic", "user/sub/evil.dic",
         "user_dictionary = sub/evil.dic is not used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QelRun qel;
        useInstalledDictionaries(qel);
        std::filesystem::create_directories(qel.userDir() + "/sub");
        writeSettingsFile((c.inWorkingDir ? qel.workDir() : qel.userDir()) + "/qel.cfg", {{"user_dictionary", c.name}});
        const std::string errors = qel.rootDir() + "/errors.txt";
        {
            QelWindowSession session(qel, {}, errors);
            ASSERT_TRUE(session.hasWindow()) << "the window never appeared (or the program ended first)";
            // 작는 on the 2-beolsik keyboard; F4 adds it, Return closes the end message.
            session.type("wkrsms");
            session.keys({"Home", "F8", "Return", "F4", "Return", "alt+x"});
            // The typed text is no saved document: the quit asks, and it is not saved.
            if (session.program().running())
                session.keys({"n"});
            ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
        }
        EXPECT_FALSE(std::filesystem::exists(qel.rootDir() + "/" + c.made)) << "the settings placed the dictionary";
        const std::string dictionary = qel.userDir() + "/user30.dic";
        EXPECT_TRUE(std::filesystem::exists(dictionary)) << "the word went into no user dictionary";
        std::ifstream in(dictionary, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_GT(bytes.size(), kDicHeaderSize) << "the added word is not in it";
        std::ifstream said(errors);
        const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(c.notice), std::string::npos) << text;
    }
}

} // namespace
} // namespace qel::test

namespace qel::test {
namespace {

// A user dictionary that is a FIFO nobody writes to: F8 says at once that it is no regular file,
// where the check waited in open() for a writer for ever, and the window goes on with its text.
TEST_F(QelSpellTest, F8WithAUserDictionaryThatIsAFifoSaysSoAndGoesOn) {
    QelRun qel;
    useInstalledDictionaries(qel);
    ASSERT_EQ(mkfifo((qel.userDir() + "/user30.dic").c_str(), 0600), 0);
    const std::string saved = qel.workDir() + "/checked.qel";
    {
        QelWindowSession session(qel, {});
        ASSERT_TRUE(session.hasWindow());
        session.type("gkdjTek");
        session.keys({"Home", "F8", "Return"});
        ASSERT_FALSE(HasFailure()) << "the check waited on the FIFO";
        // The message closes, and the text is as typed: nothing was checked.
        session.keys({"Escape", "End"});
        session.type("gkdjTek");
        session.keys({"alt+s"});
        session.type("checked.qel");
        session.keys({"Return", "Return", "alt+x"});
        ASSERT_TRUE(session.waitForExit()) << "Alt+X did not end the program";
    }
    ASSERT_EQ(loadDocFile(saved.c_str(), kLoadOpen), 1);
    const Units text = docUnits();
    const Units expected = unitsFromUtf8("하었다하었다");
    EXPECT_TRUE(std::search(text.begin(), text.end(), expected.begin(), expected.end()) != text.end());
    struct stat info {};
    ASSERT_EQ(lstat((qel.userDir() + "/user30.dic").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO is left as it was";
}

} // namespace
} // namespace qel::test
