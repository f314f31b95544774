// The directory tree below a fixture home: read as `find` lists it, its cache file written and read
// back, damaged caches refused, refresh and compaction keeping the links and the tracked indices,
// the node limit, and deletion that never leaves the tree through a symbolic link.
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/path_text.h"
#include "storage/dir_tree.h"
#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

namespace qel {
namespace {

using namespace literals;
namespace fs = std::filesystem;

// Gives each test a home directory of its own and points HOME at it, so that paths beginning with
// "~" in the tree lead to directories the test has made. The helpers compare two independent views
// of that home: the tree's nodes and the output of `find`.
class DirTreeTest : public test::StorageFixture {
protected:
    // The base SetUp runs first because path() and m_env come from that fixture. HOME has to be
    // set before a test reads a tree, since the reading starts from it.
    void SetUp() override {
        StorageFixture::SetUp();
        m_home = path("home");
        fs::create_directories(m_home);
        m_env.set("HOME", m_home);
    }

    void makeDirs(std::initializer_list<const char*> dirs) {
        for (const char* dir : dirs)
            fs::create_directories(m_home + "/" + dir);
    }
    // The UTF-8 form of every node's path, home-relative, as `find` prints them.
    std::set<std::string> treePaths(const DirTree& tree) {
        std::set<std::string> paths;
        // Counting starts at 1 because node 0 is the home itself, which findPaths leaves out too.
        // A set is used because the order of siblings is not part of the comparison.
        for (int i = 1; i < tree.count(); ++i) {
            std::string disk;
            EXPECT_TRUE(normFilePath(dirNodePath(tree, i), disk));
            paths.insert(disk.substr(m_home.size() + 1));
        }
        return paths;
    }
    std::set<std::string> findPaths() {
        // -mindepth 1 drops the home itself, and -prune drops a dot name together with all below
        // it. Without -L, find does not follow symbolic links, so -type d passes over a link to a
        // directory. Each line starts with "./", which substr(2) cuts off.
        const std::string listing =
            test::runAndRead("cd '" + m_home + "' && find . -mindepth 1 -name '.*' -prune -o -type d -print");
        std::set<std::string> paths;
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);)
            paths.insert(line.substr(2));
        return paths;
    }
    DirTree readTree() {
        DirTree tree;
        EXPECT_EQ(readWholeDirTree(tree, {}), DirReadResult::Done);
        return tree;
    }
    std::string cacheFile() const { return m_root + "/user/" + kDirCacheFileName; }

    std::string m_home;
};

TEST_F(DirTreeTest, TheHomeTreeReadsAsFindListsIt) {
    // Dot directories appear both directly below the home and deeper, in b/.git, so skipping them
    // at the first level alone would not pass. The plain file and the link to b must not become
    // nodes either.
    makeDirs({"문서/2024/보고서", "문서/편지", "a", "b/c/d/e", "사진", ".hidden/inner", "b/.git/objects"});
    test::writeFile(m_home + "/문서/file.txt", "x");
    fs::create_directory_symlink(m_home + "/b", m_home + "/link-to-b");
    const DirTree tree = readTree();
    EXPECT_TRUE(tree.dirty);
    EXPECT_TRUE(checkDirTreeLinks(tree));
    EXPECT_EQ(treePaths(tree), findPaths());
    // A one-letter name below the home is a child of the root like any other.
    const int a = findDirNode(tree, "~/a");
    ASSERT_GT(a, 0);
    EXPECT_EQ(tree.nodes[static_cast<std::size_t>(a)].parent, 0);
    // A trailing slash in the lookup is accepted, but the path built from the node has none. The
    // root is the exception and keeps its slash.
    EXPECT_EQ(dirNodePath(tree, findDirNode(tree, "~/b/c/d/e/")), "~/b/c/d/e");
    EXPECT_EQ(dirNodePath(tree, 0), "~/");
    // Node names are held in the encoding that the _jh literals produce, while the directories
    // were made with UTF-8 names, so the lookup key must be built from such literals.
    const int report = findDirNode(tree, "~/"_jh + std::string("문서/2024/보고서"_jh));
    ASSERT_GT(report, 0);
    // When a lookup fails, nearest receives the deepest node that was matched. For ~/b/c/x/y the
    // walk matches b and c, then stops at x, which leaves ~/b/c.
    int nearest = -1;
    EXPECT_EQ(findDirNode(tree, "~/b/c/x/y", &nearest), -1);
    EXPECT_EQ(dirNodePath(tree, nearest), "~/b/c");
}

TEST_F(DirTreeTest, TheCacheReloadsIdentical) {
    makeDirs({"문서/2024", "a/b", "c"});
    DirTree tree = readTree();
    const int collapsed = findDirNode(tree, "~/a");
    // Both fields get distinctive values so that the comparison after reloading shows that the
    // cache carries them, not just names and links.
    tree.nodes[static_cast<std::size_t>(collapsed)].flags = 0x7E;
    tree.nodes[static_cast<std::size_t>(collapsed)].spareWord = 0x1234;
    ASSERT_TRUE(writeDirCache(cacheFile(), tree));
    // The file is a two-byte count followed by fixed-size node records. Here there are six nodes:
    // the root, 문서, 2024, a, b and c.
    EXPECT_EQ(fs::file_size(cacheFile()), 2 + kDirNodeSize * static_cast<std::size_t>(tree.count()));
    DirTree loaded;
    ASSERT_TRUE(readDirCache(cacheFile(), loaded));
    ASSERT_EQ(loaded.count(), tree.count());
    for (int i = 0; i < tree.count(); ++i) {
        const DirNode& a = tree.nodes[static_cast<std::size_t>(i)];
        const DirNode& b = loaded.nodes[static_cast<std::size_t>(i)];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.spareWord, b.spareWord);
        // Links are node indices, not pointers, so they can be compared directly between the two
        // trees.
        EXPECT_EQ(std::tie(a.prev, a.next, a.child, a.parent), std::tie(b.prev, b.next, b.child, b.parent)) << i;
    }
    // The bytes of the file: count, then each node's name block and its four links.
    const std::string bytes = test::readFile(cacheFile());
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8, tree.count());
    // The explicit length of 3 keeps the terminating zero in the expected string.
    EXPECT_EQ(bytes.substr(2, 3), std::string("~/\0", 3));
    // Four 16-bit words, low byte first, in the order previous, next, child, parent. The root has
    // no siblings and no parent, so those are -1 (ff ff), and its first child is node 1 (01 00).
    EXPECT_EQ(bytes.substr(2 + 256, 8), std::string("\xff\xff\xff\xff\x01\x00\xff\xff", 8));
}

TEST_F(DirTreeTest, DamagedCachesAreRefused) {
    makeDirs({"a/b", "c"});
    const DirTree tree = readTree();
    const std::vector<uint8_t> good = packDirCache(tree);
    DirTree loaded;
    // The undamaged bytes must parse first, so that each refusal below is due to its damage. This
    // also fills loaded, so the first refusal has something to clear.
    ASSERT_TRUE(parseDirCache(good, loaded));
    // Writes a word low byte first, as the file stores it; -1 becomes ff ff.
    auto setWord = [](std::vector<uint8_t>& bytes, std::size_t at, int value) {
        bytes[at] = static_cast<uint8_t>(value);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    const std::size_t links = 2 + 256; // node 0's links; node i's are kDirNodeSize further on
    // which is 0 for previous, 1 for next, 2 for child and 3 for parent, each two bytes wide.
    auto link = [&](int node, int which) { return links + kDirNodeSize * static_cast<std::size_t>(node) + 2 * which; };
    const int a = findDirNode(tree, "~/a");
    const int b = findDirNode(tree, "~/a/b");
    const int c = findDirNode(tree, "~/c");
    // The root's two children are taken in the order the reading gave them, so the sibling cycle
    // below does not depend on whether a or c comes first.
    const int first = tree.nodes[0].child;
    const int second = tree.nodes[static_cast<std::size_t>(first)].next;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each case breaks one rule of the format. Setting second's next to first makes the sibling
    // chain run first, second, first without end. Clearing a's child leaves b in the file with no
    // link leading to it. As an only child b has -1 as its previous link, so 0 there contradicts
    // the chain.
    const Case cases[] = {
        {"count 0", [&](auto& bytes) { setWord(bytes, 0, 0); }},
        {"count 2048", [&](auto& bytes) { setWord(bytes, 0, 2048); }},
        {"count past the file", [&](auto& bytes) { setWord(bytes, 0, tree.count() + 1); }},
        {"short file", [&](auto& bytes) { bytes.resize(bytes.size() - 1); }},
        {"child out of range", [&](auto& bytes) { setWord(bytes, link(a, 2), tree.count()); }},
        {"negative link", [&](auto& bytes) { setWord(bytes, link(c, 1), -2); }},
        {"parent disagreeing", [&](auto& bytes) { setWord(bytes, link(b, 3), c); }},
        {"previous disagreeing", [&](auto& bytes) { setWord(bytes, link(b, 0), 0); }},
        {"cycle through siblings", [&](auto& bytes) { setWord(bytes, link(second, 1), first); }},
        {"child pointing up", [&](auto& bytes) { setWord(bytes, link(b, 2), a); }},
        {"unreached node", [&](auto& bytes) { setWord(bytes, link(a, 2), -1); }},
        {"root with a parent", [&](auto& bytes) { setWord(bytes, link(0, 3), a); }},
        {"name with a slash", [&](auto& bytes) { bytes[2 + kDirNodeSize * static_cast<std::size_t>(a)] = '/'; }},
        {"name dot-dot",
         [&](auto& bytes) { std::memcpy(&bytes[2 + kDirNodeSize * static_cast<std::size_t>(a)], "..\0", 3); }},
        {"name without terminator",
         [&](auto& bytes) { std::fill_n(&bytes[2 + kDirNodeSize * static_cast<std::size_t>(a)], 252, 'x'); }},
        {"root renamed", [&](auto& bytes) { bytes[2] = 'x'; }},
    };
    for (const Case& k : cases) {
        // Each case starts from a fresh copy, so damage does not add up from one case to the next.
        std::vector<uint8_t> bytes = good;
        k.damage(bytes);
        EXPECT_FALSE(parseDirCache(bytes, loaded)) << k.what;
        // A refused cache leaves an empty tree, not the nodes parsed before the error was met.
        EXPECT_TRUE(loaded.nodes.empty()) << k.what;
    }
    EXPECT_FALSE(readDirCache(path("missing"), loaded));
}

TEST_F(DirTreeTest, RefreshAddsAndRemovesAndCompactionKeepsTrackedNodes) {
    makeDirs({"a/old", "a/keep/deep", "z"});
    DirTree tree = readTree();
    const int a = findDirNode(tree, "~/a");
    int z = findDirNode(tree, "~/z");
    int keep = findDirNode(tree, "~/a/keep");
    // The disk changes after the tree was read: one child of a goes, one arrives with a directory
    // inside it, and keep gains a second child. The refresh has to find all three.
    fs::remove_all(m_home + "/a/old");
    makeDirs({"a/new/inner", "a/keep/deeper"});
    int removed = -1;
    DirReadHooks hooks;
    hooks.removed = [&](int node) { removed = node; };
    // Compaction can move nodes to other indices, so the caller passes pointers to the indices it
    // holds and they are rewritten in place. The index a is not tracked and is not used after the
    // refresh.
    const std::array<int*, 2> tracked = {&z, &keep};
    EXPECT_EQ(refreshDirNode(tree, a, hooks, tracked), DirReadResult::Done);
    EXPECT_GT(removed, 0);
    EXPECT_TRUE(checkDirTreeLinks(tree));
    EXPECT_EQ(treePaths(tree), findPaths());
    EXPECT_EQ(dirNodePath(tree, z), "~/z");
    EXPECT_EQ(dirNodePath(tree, keep), "~/a/keep");
}

TEST_F(DirTreeTest, ReadingStopsAtTheNodeLimit) {
    for (int i = 0; i < 2100; ++i)
        fs::create_directory(m_home + "/d" + std::to_string(i));
    DirTree tree;
    // 2100 directories and the root exceed the limit. The reading stops with the tree filled
    // exactly to kDirTreeMaxNodes, and dirty stays false, unlike after a completed reading.
    EXPECT_EQ(readWholeDirTree(tree, {}), DirReadResult::Full);
    EXPECT_EQ(g_errorState.code, kErrTooManyDirs);
    EXPECT_EQ(tree.count(), kDirTreeMaxNodes);
    EXPECT_FALSE(tree.dirty);
    // With no node free, the call must fail without leaving a directory on disk that the tree does
    // not hold.
    EXPECT_EQ(makeDirNode(tree, 0, "more"), -1);
    EXPECT_FALSE(fs::exists(m_home + "/more"));
}

TEST_F(DirTreeTest, KeysEndOneDirectoryOrTheWholeReading) {
    makeDirs({"a/1", "a/2", "a/1/x", "b/3"});
    int polls = 0;
    DirReadHooks hooks;
    // Only the first poll reports a key; 0 means that none was pressed.
    hooks.pollKey = [&]() { return ++polls == 1 ? 'k' : 0; };
    DirTree tree;
    // A key after the first entry ends that directory's listing; the reading goes on below it.
    EXPECT_EQ(readWholeDirTree(tree, hooks), DirReadResult::Done);
    // Node 1 is the first entry read in the home. It has no next sibling although the home holds
    // both a and b, because the key ended that listing.
    EXPECT_EQ(tree.nodes[1].next, -1);
    // Unlike 'k', this key ends the whole reading. The same tree object is reused, so dirty must
    // be false even after the completed reading before it.
    hooks.pollKey = []() { return 27; };
    EXPECT_EQ(readWholeDirTree(tree, hooks), DirReadResult::Cancelled);
    EXPECT_FALSE(tree.dirty);
}

TEST_F(DirTreeTest, MakingAndRenamingDirectories) {
    makeDirs({"a"});
    DirTree tree = readTree();
    const int a = findDirNode(tree, "~/a");
    // Reading leaves the flag set, so it is cleared here to show that making a directory sets it
    // again.
    tree.dirty = false;
    const int made = makeDirNode(tree, a, "새폴더"_jh);
    ASSERT_GT(made, 0);
    EXPECT_TRUE(fs::is_directory(m_home + "/a/새폴더"));
    EXPECT_EQ(tree.nodes[static_cast<std::size_t>(a)].child, made);
    EXPECT_TRUE(tree.dirty);
    // A child of that name already: nothing changes.
    const int count = tree.count();
    EXPECT_EQ(makeDirNode(tree, a, "새폴더"_jh), made);
    EXPECT_EQ(tree.count(), count);
    EXPECT_TRUE(renameDirNode(tree, made, "renamed"));
    EXPECT_TRUE(fs::is_directory(m_home + "/a/renamed"));
    EXPECT_EQ(dirNodePath(tree, made), "~/a/renamed");
    // The root stands for the home itself and cannot be renamed.
    EXPECT_FALSE(renameDirNode(tree, 0, "root"));
    EXPECT_TRUE(checkDirTreeLinks(tree));
}

TEST_F(DirTreeTest, DeletingABranchRemovesItAndAsksOnlyForTheFirstDirectory) {
    makeDirs({"a/b/c", "a/d", "keep"});
    test::writeFile(m_home + "/a/b/c/f1", "1");
    test::writeFile(m_home + "/a/f2", "2");
    // The link is made before its target exists, which symlink creation allows. Deleting a must
    // remove the link and leave the target's content alone.
    fs::create_symlink(m_home + "/keep/target", m_home + "/a/d/link");
    test::writeFile(m_home + "/keep/target", "t");
    DirTree tree = readTree();
    const int a = findDirNode(tree, "~/a");
    int asked = 0;
    DirDeleteHooks hooks;
    // The comma expression counts the question and then answers yes.
    hooks.confirmFiles = [&](int, int) { return ++asked, true; };
    // With false as the third argument the hook is not called, even though the branch holds files;
    // the next test passes true and is asked once.
    EXPECT_TRUE(deleteDirSubtree(tree, a, false, hooks));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(fs::exists(m_home + "/a"));
    EXPECT_EQ(test::readFile(m_home + "/keep/target"), "t");
    int keep = findDirNode(tree, "~/keep");
    const std::array<int*, 1> tracked = {&keep};
    // The branch took a, b, c and d with it, so of six nodes only the root and keep remain. The
    // index of keep may change here, hence the pointer.
    compactDirTree(tree, tracked);
    EXPECT_TRUE(checkDirTreeLinks(tree));
    EXPECT_EQ(tree.count(), 2);
    EXPECT_EQ(dirNodePath(tree, keep), "~/keep");
}

TEST_F(DirTreeTest, NoAnswerKeepsTheFiles) {
    makeDirs({"a"});
    test::writeFile(m_home + "/a/f", "1");
    DirTree tree = readTree();
    DirDeleteHooks hooks;
    int asked = 0;
    hooks.confirmFiles = [&](int, int) { return ++asked, false; };
    EXPECT_FALSE(deleteDirSubtree(tree, findDirNode(tree, "~/a"), true, hooks));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fs::exists(m_home + "/a/f"));
    EXPECT_EQ(findDirNode(tree, "~/a") > 0, true);
}

TEST_F(DirTreeTest, ACachedDirectoryReplacedByALinkLeavesTheOutsideUntouched) {
    makeDirs({"a/b", "c"});
    const std::string outside = path("outside");
    // A directory b exists outside as well, so once a is a link, ~/a/b still resolves to something
    // real that could be deleted by mistake.
    fs::create_directories(outside + "/b");
    test::writeFile(outside + "/secret", "s");
    test::writeFile(outside + "/b/secret", "s");
    DirTree tree = readTree();
    // The cached ~/a now leads outside the tree.
    fs::remove_all(m_home + "/a");
    fs::create_directory_symlink(outside, m_home + "/a");
    // The hook answers yes and both settings are tried, so a refusal cannot come from the user's
    // answer. One call names the link itself, the other a directory reached through it.
    for (bool ask : {false, true}) {
        DirDeleteHooks hooks;
        hooks.confirmFiles = [](int, int) { return true; };
        EXPECT_FALSE(deleteDirSubtree(tree, findDirNode(tree, "~/a"), ask, hooks));
        EXPECT_FALSE(deleteDirSubtree(tree, findDirNode(tree, "~/a/b"), ask, hooks));
    }
    EXPECT_EQ(openDirNodeFd(tree, findDirNode(tree, "~/a/b")), -1);
    EXPECT_EQ(test::readFile(outside + "/secret"), "s");
    EXPECT_EQ(test::readFile(outside + "/b/secret"), "s");
    EXPECT_TRUE(fs::is_symlink(m_home + "/a"));
    EXPECT_FALSE(renameDirNode(tree, findDirNode(tree, "~/a/b"), "x"));
    EXPECT_TRUE(fs::exists(outside + "/b"));
}

TEST_F(DirTreeTest, RemovingAllFilesTakesLinksButNotWhatTheyLeadTo) {
    makeDirs({"work/sub"});
    const std::string outside = path("outside");
    fs::create_directories(outside);
    test::writeFile(outside + "/file", "o");
    test::writeFile(m_home + "/work/plain", "p");
    fs::create_symlink(outside + "/file", m_home + "/work/link-to-file");
    fs::create_directory_symlink(outside, m_home + "/work/link-to-dir");
    // The function works on the process's current directory, so the test must move there first.
    fs::current_path(m_home + "/work");
    // Two entries go, plain and link-to-file, so the result is not a count of what was removed.
    // The link to a directory stays, as does the real subdirectory.
    EXPECT_EQ(removeAllFilesInCwd(), 1);
    EXPECT_FALSE(fs::exists(m_home + "/work/plain"));
    EXPECT_FALSE(fs::is_symlink(m_home + "/work/link-to-file"));
    EXPECT_TRUE(fs::is_symlink(m_home + "/work/link-to-dir"));
    EXPECT_TRUE(fs::is_directory(m_home + "/work/sub"));
    EXPECT_EQ(test::readFile(outside + "/file"), "o");
    // Moves back out, since the current directory belongs to the whole process and would carry
    // over into later tests. The checks above use EXPECT, so a failed one does not skip this step.
    fs::current_path(m_root);
}

} // namespace
} // namespace qel
