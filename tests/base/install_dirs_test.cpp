/*
 * Checks how initInstallDirs turns environment variables into the global g_dirTable, which
 * installDir then reads. Each test sets its variables first and calls initInstallDirs afterwards,
 * again after every change, because the table reflects the environment at the time of that call.
 * Besides the paths, the tests check the directories created on disk and their modes. One test
 * runs under another user to reach the built-in defaults.
 */
#include "tests/support/storage_test_support.h"

#include "base/johab_literal.h"

#include <sys/stat.h>

namespace qel {
namespace {

using namespace literals;
using test::EnvOverride;
using test::runAndRead;
using test::trimmed;

class InstallDirsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = qel::test::makePrivateDir("dirs");
        ASSERT_FALSE(m_root.empty());
        // Variables set in the shell that runs the tests would otherwise leak into the table.
        for (const char* name : test::kDirVariables)
            m_env.set(name, std::nullopt);
    }
    void TearDown() override { qel::test::removePrivateDir(m_root); }
    static unsigned modeOf(const std::string& path) {
        // Zeroed so that a path that cannot be examined yields mode 0, which matches none of the
        // expected modes.
        struct stat info {};
        lstat(path.c_str(), &info);
        // The mask keeps the sticky and set-id bits, so comparing with 0700 also requires those to
        // be clear.
        return info.st_mode & 07777;
    }
    std::string m_root;
    EnvOverride m_env;
};

TEST_F(InstallDirsTest, DirectoriesFromQelDirAndTheirOverrides) {
    m_env.set("QELDIR", m_root + "/base");
    m_env.set("QELHOMEDIR", m_root + "/home");
    m_env.set("QELFONTDIR", m_root + "/fonts");
    m_env.set("QELIMAGEPATH", "/pictures");
    initInstallDirs();
    // Neither base nor fonts exists on disk, so these paths are formed without looking for the
    // directories.
    EXPECT_EQ(installDir(kDirSystem), m_root + "/base/sys/");
    EXPECT_EQ(installDir(kDirFont), m_root + "/fonts/");
    EXPECT_EQ(installDir(kDirUser), m_root + "/home/");
    EXPECT_EQ(installDir(kDirTemp), m_root + "/home/");
    EXPECT_EQ(installDir(kDirDriver), m_root + "/base/drv/");
    EXPECT_EQ(installDir(kDirDict), m_root + "/base/lib/");
    EXPECT_EQ(g_dirTable.imageDir, "/pictures/");
    EXPECT_EQ(g_dirTable.manualPath, m_root + "/base/manual");
    // The user directory was created, private.
    EXPECT_EQ(modeOf(m_root + "/home"), 0700u);

    // The earlier variables are still set: QELUSERDIR wins over QELHOMEDIR, and QELIMGDIR over
    // QELIMAGEPATH.
    m_env.set("QELUSERDIR", m_root + "/user");
    m_env.set("QELIMGDIR", "/img");
    initInstallDirs();
    EXPECT_EQ(installDir(kDirUser), m_root + "/user/");
    EXPECT_EQ(g_dirTable.imageDir, "/img/");
    // A copy of the table, to show that a second run with the same environment gives the same
    // directories.
    DirTable first = g_dirTable;
    initInstallDirs();
    EXPECT_EQ(g_dirTable.dirs, first.dirs);
}

TEST_F(InstallDirsTest, SharedTemporaryDirectoryGetsAPrivateSubdirectory) {
    std::string shared = m_root + "/shared";
    std::filesystem::create_directories(shared);
    // Set separately because the mode of a newly created directory is cut by the umask, while
    // chmod is not.
    chmod(shared.c_str(), 01777);
    m_env.set("QELUSERDIR", m_root + "/user");
    m_env.set("QELTMPDIR", shared);
    initInstallDirs();
    std::string expected = shared + "/qel-" + std::to_string(geteuid()) + "/";
    EXPECT_EQ(installDir(kDirTemp), expected);
    EXPECT_EQ(trimmed(runAndRead("stat -c %a " + expected)), "700");

    // A private directory of this user is used as it is.
    std::string mine = m_root + "/mine";
    mkdir(mine.c_str(), 0700);
    m_env.set("QELTMPDIR", mine);
    initInstallDirs();
    EXPECT_EQ(installDir(kDirTemp), mine + "/");

    // One that somebody else holds is passed over for a fresh private one.
    std::string taken = shared + "/qel-" + std::to_string(geteuid());
    // The first part of the test created this directory for the current user, so it has to go
    // before a foreign one can take its name.
    std::filesystem::remove_all(taken);
    mkdir(taken.c_str(), 0777);
    // Giving a directory away needs privileges; for an ordinary user chown fails and this part is
    // passed over.
    if (chown(taken.c_str(), 65534, 65534) == 0) {
        m_env.set("QELTMPDIR", shared);
        initInstallDirs();
        std::string temp = installDir(kDirTemp);
        EXPECT_NE(temp, taken + "/");
        EXPECT_EQ(temp.rfind(taken + "-", 0), 0u) << temp;
        // The trailing slash is cut off because with it lstat would follow a symbolic link instead
        // of examining the entry itself.
        EXPECT_EQ(modeOf(temp.substr(0, temp.size() - 1)), 0700u);
    }
}

TEST_F(InstallDirsTest, TheUserDirectoryIsBelowHome) {
    // HOME is in the disk code (UTF-8 here); the table holds the directory in Johab.
    m_env.set("HOME", m_root + "/홈");
    std::filesystem::create_directory(m_root + "/홈");
    initInstallDirs();
    EXPECT_EQ(installDir(kDirUser), m_root + "/" + std::string("홈"_jh) + "/.qel/");
    // On disk the name is still UTF-8, so the mode is looked up under that spelling and not under
    // the one in the table.
    EXPECT_EQ(modeOf(m_root + "/홈/.qel"), 0700u);
}

TEST_F(InstallDirsTest, WithoutHomeTheDefaultsComeFromThePasswordEntry) {
    // Runs as "nobody", whose password entry names a home that does not exist, so nothing is
    // created anywhere.
    std::string nobodyHome = trimmed(runAndRead("getent passwd 65534 | cut -d: -f6"));
    // HOME unset and HOME empty must both lead to the password entry. The cast gives the two list
    // elements one common type.
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(home ? "empty HOME" : "no HOME");
        m_env.set("HOME", home ? std::optional<std::string>(home) : std::nullopt);
        int status = test::runAsNobody([&] {
            // The table is global and may still hold directories from an earlier test.
            resetDirTable();
            initInstallDirs();
            // The returned number tells which group failed: 1 for the installed directories, 2 for
            // the manual and image paths, 3 for the user directory.
            if (installDir(kDirSystem) != "/usr/qelx/sys/" || installDir(kDirFont) != "/usr/qelx/font/" ||
                installDir(kDirDriver) != "/usr/qelx/drv/" || installDir(kDirDict) != "/usr/qelx/lib/")
                return 1;
            if (g_dirTable.manualPath != "/usr/qelx/manual" || !g_dirTable.imageDir.empty())
                return 2;
            if (installDir(kDirUser) != nobodyHome + "/.qel/")
                return 3;
            return 0;
        });
        if (status < 0)
            GTEST_SKIP() << "cannot drop privileges here";
        EXPECT_EQ(status, 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(m_root));
}

} // namespace
} // namespace qel
