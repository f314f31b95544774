// Titles and summaries of files on disk: read and rewritten without loading the document, the
// older version without a summary, the modification time kept, the title of style and macro
// files, and a failing rewrite that leaves the file as it was.
#include "storage/doc_summary.h"

#include "storage/settings_files.h"
#include "tests/support/doc_file_support.h"

#include <sys/stat.h>

namespace qel::test {
namespace {

// Each string becomes one summary line, converted from UTF-8 to units; lines not given and the
// rest of each row keep the values of a fresh DocSummary. The copy goes by the string's length
// alone, so callers pass no more strings than the summary has lines, and none longer than a row.
DocSummary summaryOf(const std::vector<std::string>& lines) {
    DocSummary summary;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        Units units = unitsFromUtf8(lines[line]);
        std::copy(units.begin(), units.end(), summary.lines[line].begin());
    }
    return summary;
}

timespec modificationTime(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mtim;
}

// The first entry is the access time, the second the modification time. Both get whole seconds, so
// comparing tv_sec alone loses nothing.
void setModificationTime(const std::string& path, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

class DocSummaryTest : public DocFileFixture {};

TEST_F(DocSummaryTest, TheSummaryOfADocumentIsReadAndRewrittenInPlace) {
    setDocText({"text"});
    curDocSlot().summary = summaryOf({"제목", "주제"});
    const std::string title = johab("문서 제목");
    std::copy(title.begin(), title.end(), curDocSlot().pageSetup.title.begin());
    ASSERT_EQ(save("doc.qel"), 1);
    const std::string file = path("doc.qel");

    DocSummary summary;
    std::string readTitle;
    ASSERT_TRUE(readDocSummary(file, summary, readTitle));
    EXPECT_EQ(readTitle, title);
    EXPECT_EQ(summary.lines, curDocSlot().summary.lines);

    // A time long past, in September 2001, tells a kept time from the one a plain write would
    // leave.
    setModificationTime(file, 1000000000);
    const Bytes before = readBytes(file);
    // The empty second line must wipe the stored one, the third is new, and the new title takes 7
    // Johab bytes against 9 before, so leftovers of the old text would show.
    const DocSummary changed = summaryOf({"새 제목", "", "지은이"});
    ASSERT_TRUE(writeDocSummary(file, changed, johab("새 제목")));
    EXPECT_EQ(modificationTime(file).tv_sec, 1000000000);
    const Bytes after = readBytes(file);
    // Checked first because the loop indexes both arrays with the same position.
    ASSERT_EQ(after.size(), before.size());
    // Only the title and the summary changed.
    for (std::size_t at = 0; at < after.size(); ++at)
        if (after[at] != before[at]) {
            // Bytes 102 to 125 are the 24 bytes of the title, 158 to 1165 the 1008 bytes of the
            // summary.
            EXPECT_TRUE((at >= 102 && at < 126) || (at >= 158 && at < 1166)) << "byte " << at;
        }
    ASSERT_TRUE(readDocSummary(file, summary, readTitle));
    EXPECT_EQ(readTitle, johab("새 제목"));
    EXPECT_EQ(summary.lines, changed.lines);
    EXPECT_TRUE(tempFilesIn(m_root).empty());
    // The document still opens.
    EXPECT_EQ(load("doc.qel"), 1);
}

TEST_F(DocSummaryTest, AnOlderDocumentHasATitleButNoSummary) {
    // A bare file of the older version: its signature, zeros up to 600 bytes, and a title at 97
    // instead of 102. Byte 158, where the newer version starts its summary, gets a mark that the
    // rewrite must not touch.
    Bytes old(FileSigTable[kFileKindDocV120].begin(), FileSigTable[kFileKindDocV120].begin() + kFileSigSize);
    old.resize(600, 0);
    const std::string title = "old title";
    std::copy(title.begin(), title.end(), old.begin() + 97);
    old[158] = 'x';
    writeFile(path("old.qel"), std::string(old.begin(), old.end()));
    DocSummary summary = summaryOf({"not cleared?"});
    std::string readTitle;
    ASSERT_TRUE(readDocSummary(path("old.qel"), summary, readTitle));
    EXPECT_EQ(readTitle, title);
    EXPECT_EQ(summary.lines, DocSummary{}.lines);

    // False does not mean an untouched file here: the read below finds the new title.
    EXPECT_FALSE(writeDocSummary(path("old.qel"), summaryOf({"x"}), "new title"))
        << "the title is written, the summary has no place";
    ASSERT_TRUE(readDocSummary(path("old.qel"), summary, readTitle));
    EXPECT_EQ(readTitle, "new title");
    EXPECT_EQ(readBytes(path("old.qel"))[158], 'x');
}

TEST_F(DocSummaryTest, FilesOfOtherKindsHaveNoSummary) {
    writeFile(path("text.txt"), std::string(300, 'a'));
    DocSummary summary;
    std::string title;
    EXPECT_FALSE(readDocSummary(path("text.txt"), summary, title));
    EXPECT_FALSE(readDocSummary(path("missing.qel"), summary, title));
    EXPECT_FALSE(writeDocSummary(path("text.txt"), summary, "t"));
    EXPECT_EQ(readFile(path("text.txt")), std::string(300, 'a'));
}

TEST_F(DocSummaryTest, AFailingRewriteLeavesTheDocumentAsItWas) {
    setDocText({"text"});
    ASSERT_EQ(save("doc.qel"), 1);
    const Bytes before = readBytes(path("doc.qel"));
    // Installed only after the save and the first read, which need a working disk, and removed
    // before the file is read back.
    FailingDisk::install();
    FailingDisk::writeBudget = 500;
    EXPECT_FALSE(writeDocSummary(path("doc.qel"), summaryOf({"x"}), "t"));
    FailingDisk::remove();
    EXPECT_EQ(readBytes(path("doc.qel")), before);
    EXPECT_TRUE(tempFilesIn(m_root).empty());
}

TEST_F(DocSummaryTest, StyleAndMacroFilesCarryTitlesOfTheirOwn) {
    const std::string title = johab("스타일 모음");
    std::copy(title.begin(), title.end(), curDocSlot().pageSetup.title.begin());
    ASSERT_EQ(save("mine.sty", kSaveStyles), 1);
    std::string read;
    ASSERT_TRUE(readFileTitle(path("mine.sty"), read));
    EXPECT_EQ(read, title);
    ASSERT_TRUE(writeFileTitle("renamed", path("mine.sty")));
    ASSERT_TRUE(readFileTitle(path("mine.sty"), read));
    EXPECT_EQ(read, "renamed");

    // A style file of version 2.10 shows no title.
    Bytes v210 = readBytes(path("mine.sty"));
    // Swapping the signature alone, with the body unchanged, shows that the version decides. The
    // string still holds "renamed" from above, so its emptying is seen too.
    std::copy_n(FileSigTable[kFileKindStyleV210].begin(), kFileSigSize, v210.begin());
    writeFile(path("v210.sty"), std::string(v210.begin(), v210.end()));
    EXPECT_FALSE(readFileTitle(path("v210.sty"), read));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(writeFileTitle("x", path("v210.sty")));

    MacroRec macro;
    std::strcpy(macro.name.data(), "macro name");
    ASSERT_TRUE(saveMacroFile(path("m.qem"), macro, false));
    ASSERT_TRUE(readFileTitle(path("m.qem"), read));
    EXPECT_EQ(read, "macro name");
    ASSERT_TRUE(writeFileTitle("other", path("m.qem")));
    ASSERT_TRUE(readFileTitle(path("m.qem"), read));
    EXPECT_EQ(read, "other");
    // The size is checked after a shorter title replaced a longer one, so a rewrite that cut the
    // file would show.
    EXPECT_EQ(readBytes(path("m.qem")).size(), 356u);
}

} // namespace
} // namespace qel::test
