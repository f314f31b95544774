/*
 * Searches real files in a scratch directory and compares what the directory scan reports with
 * known names, with ls and with Python. Listings go through listAll, which runs a search from
 * findFirstFile through findNextFile to freeFindRec. Attributes, size and time stamps are read
 * straight from a FindRec. The permission test calls scanDirFirst under another user, because
 * permission bits do not hold back root.
 */
#include "tests/support/storage_test_support.h"

#include "base/dir_scan.h"

#include <set>
#include <sys/stat.h>

namespace qel {
namespace {

using test::runAndRead;
using test::trimmed;
using test::writeFile;

class DirScanTest : public test::StorageFixture {};

// Gives the names as a set, since a directory has no fixed order. Any result other than 0 ends the
// loop, so a missing directory and a search without matches both come back empty.
std::set<std::string> listAll(const std::string& pattern, unsigned mask) {
    std::set<std::string> names;
    FindRec rec;
    for (int found = findFirstFile(pattern, rec, mask); found == 0; found = findNextFile(rec))
        names.insert(rec.name);
    freeFindRec(rec);
    return names;
}

TEST_F(DirScanTest, SixHundredMatchingFilesAllList) {
    std::filesystem::create_directories(path("many"));
    for (int i = 0; i < 600; ++i)
        writeFile(path("many/f" + std::to_string(i) + ".qel"), "");
    writeFile(path("many/other.txt"), "");
    std::set<std::string> names = listAll(path("many/*.qel"), 0);
    EXPECT_EQ(names.size(), 600u);
    // ls counts the same files independently.
    EXPECT_EQ(trimmed(runAndRead("ls " + path("many") + " | grep -c '\\.qel$'")), "600");
    EXPECT_TRUE(names.count("f0.qel") && names.count("f599.qel"));
}

TEST_F(DirScanTest, WhatAListingHoldsAndLeavesOut) {
    std::filesystem::create_directories(path("d/sub"));
    std::filesystem::create_directories(path("d/.hiddendir"));
    writeFile(path("d/a.qel"), "");
    writeFile(path("d/B.QEL"), "");
    writeFile(path("d/.hidden.qel"), "");
    const std::string longName = std::string(250, 'n') + ".qel"; // near the system's 255 bytes
    writeFile(path("d/" + longName), "");
    std::filesystem::create_symlink(path("d/a.qel"), path("d/link.qel"));
    std::filesystem::create_directory_symlink(path("d/sub"), path("d/linkdir"));
    // A pipe matches *.qel by name, so only its file type can keep it out of the listing.
    mkfifo(path("d/pipe.qel").c_str(), 0600);

    // The pattern ignores case. Dot files, symbolic links and the pipe stay out although their
    // names match.
    EXPECT_EQ(listAll(path("d/*.qel"), 0), (std::set<std::string>{"a.qel", "B.QEL", longName}));
    // The mask adds directories to the files instead of selecting them alone; hidden and linked
    // directories are still left out.
    EXPECT_EQ(listAll(path("d/*"), kAttrDir), (std::set<std::string>{"a.qel", "B.QEL", longName, "sub"}));
    EXPECT_EQ(listAll(path("d/*.*"), 0), (std::set<std::string>{"a.qel", "B.QEL", longName}));
    EXPECT_TRUE(listAll(path("d/*.txt"), 0).empty());
    EXPECT_TRUE(listAll(path("missing/*"), 0).empty());

    FindRec rec;
    // Without a wildcard the search finds the directory itself, not what is in it.
    ASSERT_EQ(findFirstFile(path("d/sub"), rec, kAttrDir), 0);
    EXPECT_EQ(rec.attrib, kAttrDir);
}

TEST_F(DirScanTest, AnEmptyDirectoryPartMeansTheCurrentDirectory) {
    writeFile(path("here.qel"), "");
    EXPECT_EQ(listAll("*.qel", 0), (std::set<std::string>{"here.qel"}));
}

TEST_F(DirScanTest, DosDateAndTimeWordsMatchPython) {
    writeFile(path("stamp.qel"), "12345");
    struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}}; // 2023-11-14, odd local seconds possible
    utimensat(AT_FDCWD, path("stamp.qel").c_str(), times, 0);
    // Both words are packed from local time, with seconds halved. In UTC the stamp is 22:13:20,
    // which gives 45482 for the time and 22382 for the date.
    std::string expected = trimmed(runAndRead(
        "python3 -c \"import time,os; t=time.localtime(os.stat('" + path("stamp.qel") +
        "').st_mtime); print(t.tm_hour<<11|t.tm_min<<5|t.tm_sec//2, (t.tm_year-1980)<<9|t.tm_mon<<5|t.tm_mday)\""));
    FindRec rec;
    ASSERT_EQ(findFirstFile(path("stamp.qel"), rec, 0), 0);
    EXPECT_EQ(std::to_string(rec.time) + " " + std::to_string(rec.date), expected);
    EXPECT_EQ(rec.size, 5);
}

TEST_F(DirScanTest, DirectoryWithoutSearchPermissionGivesMinusTwo) {
    std::filesystem::create_directories(path("closed"));
    std::filesystem::create_directories(path("open"));
    writeFile(path("closed/x.qel"), "");
    writeFile(path("open/x.qel"), "");
    chmod(m_root.c_str(), 0755);
    // Reading lets the names be listed, but without search permission the entries cannot be
    // examined.
    chmod(path("closed").c_str(), 0744); // others may read, not search
    chmod(path("open").c_str(), 0755);
    // Names relative to the working directory (the scratch directory): the directories above it
    // may be closed to "nobody", and only the two below are to be tested.
    int status = test::runAsNobody([&] {
        FindRec rec;
        // The open directory comes first to show that the setup works for this user; otherwise -2
        // could have another cause. The return values 1 and 2 tell which half failed.
        if (scanDirFirst("open/*", 0, rec) != 0 || std::string(rec.name) != "x.qel")
            return 1;
        freeFindRec(rec);
        return scanDirFirst("closed/*", 0, rec) == -2 ? 0 : 2;
    });
    if (status < 0)
        GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace qel
