// The files of the temporary directory that a copy of the program may leave there for the user
// (print files): a copy that ends without a word leaves them to the next copy alone, which removes
// those the copy was not done with, and no other file, even one under the same name made later.
#include "tests/support/stream_test_support.h"

#include "base/stale_temps.h"

#include <filesystem>
#include <fstream>

namespace qel {
namespace {

class StaleTempsTest : public test::StreamFixture {
protected:
    void SetUp() override {
        test::StreamFixture::SetUp();
        std::filesystem::create_directories(m_root + "/temps");
        std::filesystem::create_directories(m_root + "/elsewhere");
        m_dir = m_root + "/temps/";
    }
    void TearDown() override {
        resetStaleTemps();
        test::StreamFixture::TearDown();
    }
    void make(const std::string& path, const std::string& text = {}) { std::ofstream(path) << text; }

    std::string m_dir;
};

TEST_F(StaleTempsTest, TheNextCopyAloneRemovesOnlyTheFilesAKilledCopyWasNotDoneWith) {
    ASSERT_TRUE(joinRunningCopies(m_dir, {}));
    const std::string printing = m_dir + "p_0P00000.prn";
    const std::string kept = m_dir + "p_0P00001.prn";
    const std::string reused = m_dir + "p_0P00002.prn";
    const std::string outside = m_root + "/elsewhere/p_0P00003.prn";
    for (const std::string& path : {printing, kept, reused, outside}) {
        make(path);
        noteKeepableTemp(path);
    }
    // Left for the user after a spooler refused it.
    endKeepableTemp(kept);
    // Removed when its job was done; another copy then made a file of that name and kept it.
    endKeepableTemp(reused);
    std::filesystem::remove(reused);
    make(reused, "another copy's print");
    // A relative name is the current directory's.
    std::filesystem::current_path(m_dir);
    make(m_dir + "p_0P00004.prn");
    noteKeepableTemp("p_0P00004.prn");
    std::filesystem::current_path(m_root);

    resetStaleTemps(); // the copy is killed: its lock and journal stay as they were
    std::vector<std::string> journals;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        if (entry.path().extension() == ".jnl")
            journals.push_back(entry.path().string());
    ASSERT_EQ(journals.size(), 1u);

    ASSERT_TRUE(joinRunningCopies(m_dir, {}));
    EXPECT_FALSE(std::filesystem::exists(printing)) << "the file of the job that was killed";
    EXPECT_FALSE(std::filesystem::exists(m_dir + "p_0P00004.prn"));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(std::filesystem::exists(reused));
    EXPECT_TRUE(std::filesystem::exists(outside)) << "only files of the temporary directory are noted";
    EXPECT_FALSE(std::filesystem::exists(journals.front()));
}

} // namespace
} // namespace qel
