/*
 * Table-driven and direct checks of the path and name helpers, from splitting a path into parts to
 * turning absolute paths into links and back. Paired functions are also run against each other: a
 * split path must merge back, and a relative link must lead back to its absolute path. makeRelPath
 * and makeAbsPath rewrite the string they are given, so the loops copy the row's text first. Rows
 * are checked with EXPECT, so a failing row does not stop the later ones, and the path or pattern
 * in the message tells which row it was.
 */
#include "base/byte_text.h"
#include "base/path_parts.h"
#include "storage/file_names.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// An absent part is an empty string, and flags is the exact return value, so an extra bit fails a
// row as surely as a missing one.
struct SplitCase {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    int flags;
};

TEST(SplitPathRaw, TableOfPaths) {
    const SplitCase cases[] = {
        {"/usr/qelx/doc.qel", "/usr/qelx/", "doc", ".qel", kPathDir | kPathName | kPathExt},
        {"doc.qel", "", "doc", ".qel", kPathName | kPathExt},
        {"  doc.qel  ", "", "doc", ".qel", kPathName | kPathExt},
        {"/a/b/", "/a/b/", "", "", kPathDir},
        {"/a/..", "/a/..", "", "", kPathDir},
        {"..", "..", "", "", kPathDir},
        {"~", "~/", "", "", kPathDir},
        {"*.*", "", "*", ".*", kPathWildcard | kPathName | kPathExt},
        {"dir\\x?.txt", "dir\\", "x?", ".txt", kPathDir | kPathWildcard | kPathName | kPathExt},
        {"a.b.c", "", "a.b", ".c", kPathName | kPathExt},
        {".bashrc", "", "", ".bashrc", kPathExt},
        // Names keep their whole extension: short-name rules never touch a real name.
        {"/tmp/index.html", "/tmp/", "index", ".html", kPathDir | kPathName | kPathExt},
        // Johab 0x895C (a syllable whose second byte is '\\') is a character, not a separator.
        {"dir/\x89\x5C.qel", "dir/", "\x89\x5C", ".qel", kPathDir | kPathName | kPathExt},
    };
    for (const SplitCase& c : cases) {
        // Declared inside the loop so that an empty expectation cannot be met, or spoiled, by
        // parts left from the row before.
        PathParts parts;
        int flags = splitPathRaw(c.path, parts);
        EXPECT_EQ(parts.dir, c.dir) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.ext, c.ext) << c.path;
        EXPECT_EQ(flags, c.flags) << c.path;
        EXPECT_TRUE(parts.drive.empty());
    }
}

// The directory still lands in parts.dir although the returned flags lack kPathDir, so a caller
// has to look at the part itself. Outer blanks go, the blank in "a b" stays.
TEST(SplitPath, KeepsInnerBlanksAndDropsTheDirectoryFlag) {
    PathParts parts;
    EXPECT_EQ(splitPath("  /my dir/a b.qel ", parts), kPathName | kPathExt);
    EXPECT_EQ(parts.dir, "/my dir/");
    EXPECT_EQ(parts.name, "a b");
    EXPECT_EQ(mergePath(parts), "/my dir/a b.qel");
    // A path longer than any buffer the system once had is split whole.
    const std::string deep = "/" + std::string(3000, 'd') + "/name.qel";
    // The same parts object is used again: merging gives back all 3010 characters only if the
    // second split replaced each part of the first.
    EXPECT_EQ(splitPath(deep, parts), kPathName | kPathExt);
    EXPECT_EQ(mergePath(parts), deep);
}

// "/a" gains a '/' and "qel" a dot, while "/a/", "a\" and ".qel" already have theirs. An empty
// directory or extension adds nothing, so "x" does not become "/x" or "x.".
TEST(MergePath, JoinsWithSeparatorAndDotOnlyWhereMissing) {
    EXPECT_EQ(mergePath("", "/a", "x", "qel"), "/a/x.qel");
    EXPECT_EQ(mergePath("", "/a/", "x", ".qel"), "/a/x.qel");
    EXPECT_EQ(mergePath("", "a\\", "x", ""), "a\\x");
    EXPECT_EQ(mergePath("", "", "x", ".qel"), "x.qel");
    PathParts parts;
    splitPathRaw("/deep/path/name.longext", parts);
    EXPECT_EQ(mergePath(parts), "/deep/path/name.longext");
}

struct MatchCase {
    const char* pattern;
    const char* name;
    bool match;
};

// With three letters taking part, "doc.qelx" is compared as ".qel" and "index.html" as ".htm". A
// leading dot keeps ".hidden" out of both "*" and "*.*", though "*.*" accepts "readme", which has
// no dot.
TEST(MatchFilePattern, TableOfPatterns) {
    const MatchCase cases[] = {
        {"*.*", "readme", true},       {"*.*", "doc.qel", true},  {"*.qel", "doc.qel", true},
        {"*.qel", "DOC.QEL", true},                           // the name's extension is lower-cased
        {"*.QEL", "doc.qel", false},                          // the pattern is not
        {"*.qel", "doc.qelx", true},                          // extensions take part with three letters
        {"*.htm", "index.html", true}, {"doc?", "doc", true}, // a final '?' may stand for nothing
        {"doc?", "doc1", true},        {"doc?", "doc12", false},  {"d?c.qel", "dac.qel", true},
        {"*", ".hidden", false},       {"*.*", ".hidden", false}, {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},    {"Doc*", "doc1", false}, // names are compared exactly
        {"*1", "noname01", true},      {"", "x", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(matchFilePattern(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(ByteText, CaseChangesLeaveHighBytesAlone) {
    // Byte helpers know nothing of two-byte characters: only bytes from 128 up are safe.
    std::string text = "Ab\x88\xC1zZ";
    EXPECT_EQ(lowerStr(text), "ab\x88\xC1zz");
    EXPECT_EQ(upperStr(text), "AB\x88\xC1ZZ");
    char buffer[] = "0123456789";
    // Source bytes 0 to 4 and target bytes 2 to 6 overlap. A plain forward copy would read bytes
    // it had already overwritten and give "0101010789".
    moveMem(buffer + 2, buffer, 5);
    EXPECT_STREQ(buffer, "0101234789");
}

// A null required sets no condition. Otherwise the path must have that extension, in either case
// of letters, or the result is 0 and out is the path unchanged. When it is met, as for ".frm", out
// loses both the directory and the old name.
struct ExtCase {
    const char* path;
    const char* required;
    const char* newExt;
    const char* out;
    int result;
};

TEST(ChangeFileExt, TableOfChanges) {
    const ExtCase cases[] = {
        {"/a/doc.txt", nullptr, ".qel", "/a/doc.qel", 1},
        {"/a/doc.QEL", nullptr, ".qel", "/a/doc.QEL", 1}, // same extension keeps its capitals
        {"/a/form.FRM", ".frm", ".qel", "untitiled.qel", 1},
        {"/a/form.FRM", ".sty", ".qel", "/a/form.FRM", 0},
        {"/a/doc", nullptr, ".$$$", "/a/doc.$$$", 1},
        {"/a/page.html", nullptr, ".$$$", "/a/page.$$$", 1},
    };
    for (const ExtCase& c : cases) {
        std::string out;
        EXPECT_EQ(changeFileExt(c.path, out, c.required, c.newExt), c.result) << c.path;
        EXPECT_EQ(out, c.out) << c.path;
    }
}

TEST(FileNameTests, ExtensionAndUntitledNames) {
    EXPECT_TRUE(hasFileExt("/x/DOC.QEL", ".qel"));
    EXPECT_TRUE(hasFileExt("a.qelx", ".qelx"));
    EXPECT_FALSE(hasFileExt("", ".qel"));
    EXPECT_FALSE(hasFileExt("doc.txt", ".qel"));
    EXPECT_TRUE(isNonameName("/home/u/NONAME01.QEL"));
    EXPECT_FALSE(isNonameName("/home/u/noname01.txt"));
    EXPECT_FALSE(isNonameName("/home/u/nonam.qel"));
}

// MakeAbsPath below uses the same struct the other way round: there path is the link and rel the
// absolute result.
struct RelCase {
    const char* path;
    const char* base;
    const char* rel;
};

// For "/a/b/d/x.qel" seen from "/a/b/c/" the common part is "/a/b/"; leaving "c/" costs one "../",
// then "d/x.qel" follows.
TEST(MakeRelPath, TableOfLinks) {
    const RelCase cases[] = {
        {"/a/b/d/x.qel", "/a/b/c/", "../d/x.qel"},
        {"/a/b/x.qel", "/a/b/", "x.qel"},
        {"/a/x.qel", "/a/b/c/", "../../x.qel"},
        {"/z/x.qel", "/a/", "../z/x.qel"},
    };
    for (const RelCase& c : cases) {
        std::string path = c.path;
        makeRelPath(path, c.base, 256);
        EXPECT_EQ(path, c.rel) << c.path;
        makeAbsPath(path, c.base, 256);
        EXPECT_EQ(path, c.path) << "back from " << c.rel;
    }
    std::string cut = "/a/b/d/x.qel";
    // The whole link "../d/x.qel" has 10 characters; a limit of 6 leaves five of them.
    makeRelPath(cut, "/a/b/c/", 6);
    EXPECT_EQ(cut, "../d/");
}

// Only a whole "." or ".." component is special, so ".hidden" survives. A path that starts at the
// root ignores the base.
TEST(MakeAbsPath, DotsAndRoots) {
    const RelCase cases[] = {
        {"../x.qel", "/a/b/", "/a/x.qel"},
        {"./.hidden/x.qel", "/a/", "/a/.hidden/x.qel"},
        {"../../../../x", "/a/b/", "/x"}, // never above the base's first character
        {"/etc/x", "/a/b/", "/etc/x"},
    };
    for (const RelCase& c : cases) {
        std::string path = c.path;
        makeAbsPath(path, c.base, 256);
        EXPECT_EQ(path, c.rel) << c.path;
    }
}

} // namespace
} // namespace qel
