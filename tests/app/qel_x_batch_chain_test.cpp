// The built program printing a chain of documents in a batch run with its window open (only such a
// run follows the next files): chains that name a document again under whatever name, a missing
// next file and a chain a hundred documents deep all end, the documents printed go to the spooler,
// the error names the document met again or missing, and no document of the chain is written to.
#include "tests/support/app_test_support.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/storage_test_support.h"

#include "core/doc_slot.h"
#include "render/page_setup.h"
#include "storage/doc_writer.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace qel::test {
namespace {

// One link of a chain: the document's file and the next file its page set-up names.
struct Link {
    std::string file;
    std::string next;
};

struct ChainCase {
    const char* what;
    std::vector<Link> links; // the first is printed
    std::function<void(const QelRun&)> prepare = {};
    int status = 0;
    std::string error;    // in the standard error output (UTF-8); empty: nothing said
    int printedPages = 0; // one page per document printed
};

class QelBatchChainTest : public DocFileFixture {
protected:
    // A one-page document naming `next` as its next file, whose page and note numbers go on from
    // the document before it in a chain.
    void saveChained(const std::string& path, const std::string& next) {
        setDocText({"연결해 인쇄하는 문서 " + std::filesystem::path(path).filename().string()});
        PageSetup& setup = curDocSlot().pageSetup;
        setup = makeDefaultPageSetup();
        std::snprintf(setup.nextDoc.data(), setup.nextDoc.size(), "%s", next.c_str());
        setup.continuePageNumbers = 1;
        setup.continueFootnoteNumbers = 1;
        ASSERT_EQ(saveDocFile(path.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1) << path;
    }
};

// A stand-in spooler on PATH that records its arguments.
std::string recordingSpooler(const QelRun& qel) {
    const std::string dir = qel.rootDir() + "/bin";
    std::filesystem::create_directories(dir);
    const std::string script = dir + "/lp";
    std::ofstream(script) << "#!/bin/sh\necho \"lp $*\" >> '" << qel.rootDir() << "/spool.log'\nexit 0\n";
    chmod(script.c_str(), 0755);
    return dir;
}

// The whole bytes of every file of the directory, by name.
std::map<std::string, std::string> contentsOf(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

TEST_F(QelBatchChainTest, EveryChainEndsAndPrintsTheDocumentsItReached) {
    std::vector<Link> deep;
    for (int i = 0; i < 100; ++i) {
        char name[16], next[16];
        std::snprintf(name, sizeof name, "d%03d.qel", i);
        std::snprintf(next, sizeof next, "d%03d.qel", i + 1);
        deep.push_back({name, i + 1 < 100 ? next : ""});
    }
    const std::string repeated = "연결된 문서 가운데 같은 문서가 다시 나옵니다.";
    const std::vector<ChainCase> cases = {
        {"a document that numbers its pages on in the next file",
         {{"other.qel", "victim.qel"}, {"victim.qel", ""}},
         {},
         0,
         "",
         2},
        {"a document naming itself", {{"self.qel", "self.qel"}}, {}, 1, repeated + " (self.qel)", 1},
        {"two documents naming each other", {{"a.qel", "b.qel"}, {"b.qel", "a.qel"}}, {}, 1, repeated + " (a.qel)", 2},
        {"a loop after the first document",
         {{"a.qel", "b.qel"}, {"b.qel", "c.qel"}, {"c.qel", "b.qel"}},
         {},
         1,
         repeated + " (b.qel)",
         3},
        {"the first document again under a second name",
         {{"a.qel", "b.qel"}, {"b.qel", "alias.qel"}},
         [](const QelRun& qel) {
             std::filesystem::create_hard_link(qel.workDir() + "/a.qel", qel.workDir() + "/alias.qel");
         },
         1,
         repeated + " (alias.qel)",
         2},
        {"a next file through a symbolic link to a document printed",
         {{"a.qel", "b.qel"}, {"b.qel", "link.qel"}},
         [](const QelRun& qel) { std::filesystem::create_symlink("b.qel", qel.workDir() + "/link.qel"); },
         1,
         repeated + " (link.qel)",
         2},
        {"a missing next file",
         {{"a.qel", "b.qel"}, {"b.qel", "missing.qel"}},
         {},
         1,
         "missing.qel 파일이 없습니다.",
         2},
        {"a hundred documents deep", deep, {}, 0, "", 100},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.what);
        QelRun qel;
        for (const Link& link : c.links)
            saveChained(qel.workDir() + "/" + link.file, link.next);
        if (c.prepare)
            c.prepare(qel);
        const std::map<std::string, std::string> before = contentsOf(qel.workDir());
        const char* path = std::getenv("PATH");
        const QelRun::Outcome result =
            qel.runWithDisplay({"-b", "--p", "out.ps", c.links.front().file},
                               {"PATH=" + recordingSpooler(qel) + ":" + (path ? path : "/usr/bin:/bin")}, 120000);
        ASSERT_TRUE(result.started);
        if (result.timedOut) {
            ADD_FAILURE() << "the run never ended";
            continue;
        }
        EXPECT_EQ(result.status, c.status) << result.errors;
        if (c.error.empty())
            EXPECT_EQ(result.errors, "");
        else
            EXPECT_NE(result.errors.find(c.error), std::string::npos) << result.errors;
        // The documents reached were printed and handed on.
        EXPECT_EQ(readFile(qel.rootDir() + "/spool.log"), "lp -c " + qel.workDir() + "/out.ps\n");
        const std::string ps = readFile(qel.workDir() + "/out.ps");
        EXPECT_NE(ps.find("%%Pages: " + std::to_string(c.printedPages) + "\n"), std::string::npos)
            << ps.substr(0, std::min<std::size_t>(ps.size(), 2000));
        // Printing wrote into none of the documents.
        std::map<std::string, std::string> after = contentsOf(qel.workDir());
        after.erase("out.ps");
        after.erase("qelx.ini");
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before)
            EXPECT_TRUE(after[name] == bytes) << name << " was changed";
    }
}

} // namespace
} // namespace qel::test
