// The one file replacement, seen on the disk: a disk that fails at each step, what may stand at
// the temporary's name (a planted link, a directory, a crashed save's leftover, another user's
// file), the permissions and group the new file takes from the old one, and a target reached
// through symbolic links.
#include "tests/support/stream_test_support.h"

#include "base/file_replace.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

namespace qel {
namespace {

using test::Bytes;
using test::FailingDisk;

// The same number serves as user and as group: the chown calls below pass it for both, and
// groupOf() results are compared with it.
constexpr uid_t kNobody = 65534;

// The helpers are static so that the writer callbacks, mostly lambdas without captures, can call
// them.
class FileReplaceTest : public test::StreamFixture {
protected:
    static bool writeText(int fd, const std::string& text) { return writeFd(fd, text.data(), text.size()); }
    // Looks at the name itself through lstat, so a link left at the target would show its own
    // mode, not that of the file behind it. The mask drops the file type and keeps the permission,
    // set-id and sticky bits. A failed lstat is recorded as a test failure and gives 0.
    static mode_t modeOf(const std::string& file) {
        struct stat info {};
        EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
        return info.st_mode & 07777;
    }
    // A failed lstat gives 0, which is also root's group, so only the recorded failure tells the
    // two apart.
    static gid_t groupOf(const std::string& file) {
        struct stat info {};
        EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
        return info.st_gid;
    }
};

// Only an extension in the last path component is replaced: the dot in "/a.b/doc" belongs to the
// directory. A target that already ends in ".$$$" gets a second one, since a temporary with the
// target's own name would overwrite the old file in place.
TEST_F(FileReplaceTest, TheTemporarySitsBesideTheTargetWithTheReplacementExtension) {
    const struct {
        const char* target;
        const char* temp;
    } cases[] = {
        {"/a/doc.qel", "/a/doc.$$$"},       {"/a/doc", "/a/doc.$$$"},         {"/a.b/doc", "/a.b/doc.$$$"},
        {"/a/my doc.txt", "/a/my doc.$$$"}, {"/a/doc.$$$", "/a/doc.$$$.$$$"}, {"qel.cfg", "qel.$$$"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replacementNameOf(c.target), c.temp) << c.target;
}

// NoRoom, RoomRunsOut, Sync and Close become settings of the failing disk. WriterGivesUp acts in
// the writer callback instead, which returns false before it writes a byte.
enum class Fault { None, NoRoom, RoomRunsOut, Sync, Close, WriterGivesUp };

// Every fault has to end the same way: false, the disk-full code, the old text under the target
// and no temporary. The sound disk comes last and shows that the same writer succeeds once nothing
// is made to fail.
TEST_F(FileReplaceTest, AFailingDiskLeavesTheOldFileAndNoTemporary) {
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {
        {"no room for the first byte", Fault::NoRoom},
        {"the room runs out inside the text", Fault::RoomRunsOut},
        {"the sync to the disk fails", Fault::Sync},
        {"the close fails", Fault::Close},
        {"the writer gives up without a word", Fault::WriterGivesUp},
        {"a sound disk", Fault::None},
    };
    const std::string target = path("notes.txt");
    // Long enough to be written in two pieces, 2000 bytes and then 3000, so that a budget can run
    // out in the middle of one.
    const std::string newer(5000, 'n');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so that the old text found afterwards was kept by this
        // replacement and not by an earlier one.
        test::writeFile(target, "the old notes");
        resetErrorState();
        FailingDisk::install();
        // A budget of 0 refuses the first byte, and 1000 runs out halfway through the first piece
        // of 2000. The cases that aren't about room pass -1.
        FailingDisk::writeBudget = c.fault == Fault::NoRoom ? 0 : c.fault == Fault::RoomRunsOut ? 1000 : -1;
        // The disk has room again after the failed write: only its result tells of the hole.
        FailingDisk::recovers = true;
        FailingDisk::failSync = c.fault == Fault::Sync;
        FailingDisk::failClose = c.fault == Fault::Close;
        // The && stops at the first piece that fails, so the callback's false is the only word the
        // replacement gets from its writer. In the WriterGivesUp case no error code is set either.
        const bool replaced = replaceFileAtomically(target, [&](int fd) {
            return c.fault != Fault::WriterGivesUp && writeText(fd, newer.substr(0, 2000)) &&
                   writeText(fd, newer.substr(2000));
        });
        // Taken before remove(), so that the count doesn't depend on what remove() leaves behind.
        // The checks that follow then run without the injected faults.
        const int syncs = FailingDisk::syncs;
        FailingDisk::remove();
        EXPECT_TRUE(test::tempFilesIn(m_root).empty());
        if (c.fault == Fault::None) {
            EXPECT_TRUE(replaced);
            EXPECT_EQ(test::readFile(target), newer);
            EXPECT_EQ(syncs, 1) << "the new file reaches the disk before it replaces the old one";
            continue;
        }
        EXPECT_FALSE(replaced);
        // The same code is expected for a failed sync, a failed close and a writer that set no
        // error itself.
        EXPECT_EQ(g_errorState.code, kErrDiskFull);
        EXPECT_EQ(test::readFile(target), "the old notes");
    }
}

// Here the limit comes from the system and not from the failing disk: 9000 bytes can't fit under
// 4096, so the write breaks off partway.
TEST_F(FileReplaceTest, ARealFileSizeLimitFailsTheReplacementLikeAFullDisk) {
    const std::string target = path("big.dat");
    test::writeFile(target, "small and old");
    const int result = test::runWithFileSizeLimit(4096, [&] {
        const bool replaced =
            replaceFileAtomically(target, [](int fd) { return writeText(fd, std::string(9000, 'b')); });
        // The error code is judged inside the callback, and only a number comes out: 0 for a
        // refusal with the disk-full code, 1 for a replacement that wrongly succeeded, 2 for a
        // failure with another code.
        return replaced ? 1 : g_errorState.code == kErrDiskFull ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(test::readFile(target), "small and old");
    EXPECT_TRUE(test::tempFilesIn(m_root).empty());
}

enum class Planted { Link, DanglingLink, Directory, OwnLeftover, OthersFile };

// Only a regular file of the user's own counts as a leftover and gives way to the new temporary.
// Anything else at that name makes the replacement fail with kErrFileExists and stays where it is.
TEST_F(FileReplaceTest, WhatStandsAtTheTemporaryNameIsNeverWrittenThroughNorRemovedUnlessItIsALeftover) {
    const struct {
        const char* name;
        Planted planted;
        bool replaced;
    } cases[] = {
        {"a link to another file", Planted::Link, false},    {"a link to nothing yet", Planted::DanglingLink, false},
        {"a directory", Planted::Directory, false},          {"a crashed save's leftover", Planted::OwnLeftover, true},
        {"another user's file", Planted::OthersFile, false},
    };
    const std::string target = path("doc.qel");
    const std::string temp = path("doc.$$$");
    const std::string victim = path("victim");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left a link or a directory here. remove_all takes both, and
        // removes a link without touching the file it names.
        std::filesystem::remove_all(temp);
        std::filesystem::remove(victim);
        test::writeFile(target, "the document");
        test::writeFile(victim, "somebody's file");
        switch (c.planted) {
        case Planted::Link:
            ASSERT_EQ(::symlink(victim.c_str(), temp.c_str()), 0);
            break;
        case Planted::DanglingLink:
            // With the victim gone the link points at nothing, so an open that followed it while
            // creating would make the victim. The check after the replacement looks for exactly
            // that.
            std::filesystem::remove(victim);
            ASSERT_EQ(::symlink(victim.c_str(), temp.c_str()), 0);
            break;
        case Planted::Directory:
            std::filesystem::create_directory(temp);
            break;
        case Planted::OwnLeftover:
            test::writeFile(temp, "half a save");
            break;
        case Planted::OthersFile:
            test::writeFile(temp, "not yours");
            // Without root the chown fails and the file would still be the user's own, which is
            // the leftover case again. The continue leaves the switch and goes on with the next
            // case of the loop.
            if (::chown(temp.c_str(), kNobody, kNobody) != 0)
                continue; // only root can give a file away
            break;
        }
        resetErrorState();
        const bool replaced = replaceFileAtomically(target, [](int fd) { return writeText(fd, "the new document"); });
        EXPECT_EQ(replaced, c.replaced);
        // symlink_status doesn't follow links, so this also fails if a planted link was renamed
        // onto the target.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target)));
        EXPECT_EQ(test::readFile(target), c.replaced ? "the new document" : "the document");
        if (c.planted == Planted::Link) {
            EXPECT_EQ(test::readFile(victim), "somebody's file");
        }
        if (c.planted == Planted::DanglingLink) {
            EXPECT_FALSE(std::filesystem::exists(victim)) << "nothing was created through the link";
        }
        if (c.replaced) {
            // Asked through symlink_status because a plain exists() follows links and would call a
            // dangling link absent, although the name is still taken.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp)));
        } else {
            EXPECT_EQ(g_errorState.code, kErrFileExists);
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(temp))) << "left for the user to see";
        }
    }
}

// An old file's mode is carried over whatever the umask: 0640 stays 0640 under 077. Without an old
// file the umask decides, 0666 less 022 giving 0644 and less 077 giving 0600. A fixed mode
// overrides both, so 0600 wins over the old 0644.
TEST_F(FileReplaceTest, TheNewFileHasTheOldFilesPermissionsOrTheUmasksForANewOne) {
    const struct {
        const char* name;
        int oldMode; // -1: no old file
        mode_t umask;
        int fixedMode;
        mode_t expected;
    } cases[] = {
        {"a private document", 0600, 022, kKeepPermissions, 0600},
        {"a group-readable one", 0640, 077, kKeepPermissions, 0640},
        {"a read-only one", 0444, 022, kKeepPermissions, 0444},
        {"a shared one", 0666, 022, kKeepPermissions, 0666},
        {"a new file", -1, 022, kKeepPermissions, 0644},
        {"a new file under a strict umask", -1, 077, kKeepPermissions, 0600},
        {"a file only its user reads", 0644, 022, 0600, 0600},
    };
    const std::string target = path("mode.qel");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file left from the case before would lend its mode to the cases that need no old file,
        // and the read-only one couldn't be rewritten by an ordinary user.
        std::filesystem::remove(target);
        if (c.oldMode >= 0) {
            test::writeFile(target, "old");
            // Set explicitly, because the mode of a freshly written file depends on the umask the
            // tests run under.
            ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.oldMode)), 0);
        }
        // The umask belongs to the whole process, so it is put back before the ASSERT below, which
        // may leave the test early.
        const mode_t before = ::umask(c.umask);
        const bool replaced = replaceFileAtomically(
            target, [](int fd) { return writeText(fd, "new"); }, c.fixedMode);
        ::umask(before);
        ASSERT_TRUE(replaced) << g_errorState.code;
        EXPECT_EQ(test::readFile(target), "new");
        EXPECT_EQ(modeOf(target), c.expected);
    }
}

TEST_F(FileReplaceTest, TheNewFileKeepsTheOldFilesGroupOrSharesNothingWithItsOwn) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another group needs root here";
    // Root may give any group: the new file keeps the old one's.
    const std::string target = path("shared.qel");
    test::writeFile(target, "old");
    ASSERT_EQ(::chown(target.c_str(), 0, kNobody), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(replaceFileAtomically(target, [](int fd) { return writeText(fd, "new"); }));
    EXPECT_EQ(groupOf(target), kNobody);
    EXPECT_EQ(modeOf(target), 0640u);

    // A user outside the old file's group cannot give it: the new file, in the user's own group,
    // shares nothing with that group.
    std::filesystem::create_directory(path("box"));
    // The temporary is made beside the target, so the unprivileged user must be able to create and
    // rename files in this directory.
    ASSERT_EQ(::chown(path("box").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);
    const std::string theirs = path("box/theirs.qel");
    test::writeFile(theirs, "old");
    ASSERT_EQ(::chown(theirs.c_str(), kNobody, 0), 0);
    // The group is root's, which the unprivileged user can't give to a new file, and it has more
    // rights than others do, so a loss of the group bits shows.
    ASSERT_EQ(::chmod(theirs.c_str(), 0664), 0);
    const int status = test::runAsNobody([&] {
        // Relative to the scratch directory: the directories above it may be closed to nobody.
        return replaceFileAtomically("box/theirs.qel", [](int fd) { return writeText(fd, "new"); }) ? 0 : 1;
    });
    if (status < 0)
        GTEST_SKIP() << "cannot drop privileges here";
    ASSERT_EQ(status, 0);
    EXPECT_EQ(test::readFile(theirs), "new");
    EXPECT_EQ(groupOf(theirs), kNobody);
    // 0664 becomes 0604: the owner's 6 and the others' 4 stay, while the group's 6 is dropped
    // because those bits would now serve a different group.
    EXPECT_EQ(modeOf(theirs), 0604u);
}

// A target that is a symbolic link: the file the link names takes the new contents, through a
// temporary beside it, and the link stays as it was. Links that cannot lead to a file fail with the
// cause and leave everything in place.
TEST_F(FileReplaceTest, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
    std::filesystem::create_directories(path("docs/deep"));
    std::filesystem::create_directories(path("links"));
    const struct {
        const char* what;
        // The first link is the one handed to the replacement. A leading '@' stands for the
        // scratch directory and makes the link absolute; other texts are stored as written and
        // resolve from the link's own directory.
        std::vector<std::pair<const char*, const char*>> links; // name, what it names
        const char* file;                                       // the file replaced; null: none
        bool newFile;                                           // the file is not there before
        int error;
    } cases[] = {
        {"a link naming a whole path", {{"links/a.txt", "@docs/a.txt"}}, "docs/a.txt", false, kErrNone},
        {"a link naming a path from its own directory",
         {{"links/b.txt", "../docs/b.txt"}},
         "docs/b.txt",
         false,
         kErrNone},
        {"a link to a link",
         {{"links/c.txt", "../docs/c-link"}, {"docs/c-link", "deep/c.txt"}},
         "docs/deep/c.txt",
         false,
         kErrNone},
        {"a link naming no file yet makes it", {{"links/d.txt", "../docs/d.txt"}}, "docs/d.txt", true, kErrNone},
        {"a link into a missing directory", {{"links/e.txt", "../missing/e.txt"}}, nullptr, false, kErrNoSuchDir},
        {"links in a loop", {{"links/f.txt", "f2.txt"}, {"links/f2.txt", "f.txt"}}, nullptr, false, ELOOP},
        {"a link to a directory", {{"links/g.txt", "../docs/deep"}}, nullptr, false, EISDIR},
    };
    // Each case has file names of its own, so nothing is cleared between them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, named] : c.links)
            std::filesystem::create_symlink(named[0] == '@' ? path(named + 1) : named, path(name));
        if (c.file && !c.newFile)
            test::writeFile(path(c.file), "old");
        resetErrorState();
        const std::string link = path(c.links.front().first);
        // A null file marks the cases that must fail, so success is expected exactly when a file
        // is named.
        EXPECT_EQ(replaceFileAtomically(link, [](int fd) { return writeText(fd, "new"); }), c.file != nullptr);
        EXPECT_EQ(g_errorState.code, c.error);
        for (const auto& [name, named] : c.links) {
            EXPECT_TRUE(std::filesystem::is_symlink(path(name))) << name;
            // The stored text is compared, not just the kind of file, so a link rewritten to the
            // resolved path would fail here too.
            EXPECT_EQ(std::filesystem::read_symlink(path(name)).string(),
                      named[0] == '@' ? path(named + 1) : std::string(named));
        }
        if (c.file) {
            EXPECT_EQ(test::readFile(path(c.file)), "new");
        }
        // A temporary could be left beside the first link, beside a link in the middle or beside
        // the final file, so all the directories in play are searched.
        for (const char* dir : {"", "docs", "docs/deep", "links"})
            EXPECT_TRUE(test::tempFilesIn(path(dir)).empty()) << dir;
    }
    EXPECT_TRUE(std::filesystem::is_directory(path("docs/deep")));
}

// Another user's link in a directory everybody may write to (the sticky /tmp kind) is not
// followed, whoever the program runs as and whoever owns the directory; the user's own link is.
TEST_F(FileReplaceTest, AnotherUsersLinkInASharedDirectoryIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's link needs root here";
    std::filesystem::create_directory(path("shared"));
    ASSERT_EQ(::chmod(path("shared").c_str(), 01777), 0);
    test::writeFile(path("mine.txt"), "mine");
    const std::string planted = path("shared/notes.txt");
    std::filesystem::create_symlink(path("mine.txt"), planted);
    // lchown gives away the link itself, where chown would follow it and give away mine.txt.
    ASSERT_EQ(::lchown(planted.c_str(), kNobody, kNobody), 0);
    ReplacementPlace place;
    ASSERT_TRUE(findReplacementPlace(planted, place));
    // The place is the link's own path with the temporary beside it, so a replacement there would
    // put a file where the link stands and leave mine.txt alone.
    EXPECT_EQ(place.file, planted);
    EXPECT_EQ(place.temp, path("shared/notes.$$$"));
    // A link of the directory's owner is another user's link as well.
    ASSERT_EQ(::chown(path("shared").c_str(), kNobody, kNobody), 0);
    ASSERT_TRUE(findReplacementPlace(planted, place));
    EXPECT_EQ(place.file, planted);
    // The directory still belongs to the other user. Only the link's owner has changed, and that
    // alone makes it followed.
    ASSERT_EQ(::lchown(planted.c_str(), ::geteuid(), ::getegid()), 0);
    ASSERT_TRUE(findReplacementPlace(planted, place));
    EXPECT_EQ(place.file, path("mine.txt"));
    EXPECT_EQ(test::readFile(path("mine.txt")), "mine");
}

// Drives the steps one by one: create the temporary, write, finish, commit. The commit is given a
// backup name, so the old file must survive there.
TEST_F(FileReplaceTest, ABackupTakesTheOldFileAndComesBackWhenTheRenameFails) {
    const std::string target = path("doc.qel");
    const std::string backup = path("doc.bak");
    test::writeFile(target, "first");
    test::writeFile(backup, "an older backup");
    std::string temp = replacementNameOf(target);
    int fd = createReplacement(temp, target);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(writeText(fd, "second"));
    ASSERT_TRUE(finishReplacement(fd));
    ASSERT_TRUE(commitReplacement(temp, target, backup));
    EXPECT_EQ(test::readFile(target), "second");
    // The older backup is overwritten: the backup holds what the target held just before this
    // commit.
    EXPECT_EQ(test::readFile(backup), "first");

    // The temporary vanished before the commit: the old file goes back under its own name.
    fd = createReplacement(temp, target);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(finishReplacement(fd));
    // With the temporary gone the commit has nothing to rename onto the target, and the missing
    // file is the cause it must report.
    ASSERT_EQ(::unlink(temp.c_str()), 0);
    resetErrorState();
    EXPECT_FALSE(commitReplacement(temp, target, backup));
    EXPECT_EQ(g_errorState.code, kErrFileMissing);
    // "second" is what the first commit put there, so the target must not be left missing, nor
    // stay only under the backup's name.
    EXPECT_EQ(test::readFile(target), "second");
    EXPECT_TRUE(test::tempFilesIn(m_root).empty());
}

} // namespace
} // namespace qel
