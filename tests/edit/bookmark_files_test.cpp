// The bookmark block of a saved document: written from the table (all of it, or the marked block's
// bookmarks only), read by python's struct as an independent reader, read back for another file's
// pick list, and hostile blocks read within their caps.
#include "base/byte_order.h"
#include "core/ctrl_codes.h"
#include "core/office_services.h"
#include "core/payload_registry.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/subprocess.h"
#include "tools/bookmark_files.h"
#include "tools/bookmarks.h"
#include "tools/ref_targets.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace qel::test {
namespace {

// Lists the records of the bookmark blocks ("name kind unused" a line, names as the codes' ASCII)
// and of the target blocks ("name uses kind") in the information area of a document file, read
// with struct alone.
constexpr const char* kBlockReader = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
(extra,) = struct.unpack_from('<H', data, 30 + 126)
at, end = 1166, 1166 + extra
while at < end:
    kind, length = struct.unpack_from('<HH', data, at)
    at += 4
    if kind == 1:
        for r in range(length // 38):
            rec = struct.unpack_from('<16HHI', data, at + 38 * r)
            name = ''.join(chr(c) for c in rec[:16]).split('\0')[0]
            print(name, rec[16], rec[17])
    if kind == 2:
        for r in range(length // 43):
            name, uses, number = struct.unpack_from('<37sIH', data, at + 43 * r)
            print(name.split(b'\0')[0].decode('ascii'), uses, number)
    at += length
)";

std::string asciiName(const std::array<TextCode, 16>& name) {
    std::string out;
    for (TextCode unit : name) {
        if (!unit)
            break;
        out += static_cast<char>(unit);
    }
    return out;
}

class BookmarkFilesTest : public MainLoopTest {
protected:
    // Bookmark codes put into the first paragraph, entered in the table as inserted codes are.
    void place(int at, const std::string& name, uint16_t kind, ParaNode* para = nullptr) {
        BookmarkPayload& pending = g_editState.pendingBookmark;
        pending = BookmarkPayload{};
        for (std::size_t i = 0; i < name.size(); ++i)
            pending.name[i] = static_cast<TextCode>(name[i]);
        pending.kind = kind;
        para = para ? para : g_editState.curText;
        setCursor(para, at);
        ASSERT_TRUE(insCodeAtCursor(kCodeBookmark));
        auto* payload = getCodePayload<BookmarkPayload>(paraText(para) + at);
        ASSERT_NE(payload, nullptr);
        ASSERT_TRUE(addBookmark(*payload));
        g_editState.pendingBookmark = BookmarkPayload{};
    }

    // A cross-reference code (a target, or a reference to one) put into `para` at index `at`.
    static void placeCrossRef(ParaNode* para, int at, const char* name, uint16_t kind, bool reference) {
        CrossRefPayload& pending = g_editState.pendingCrossRef;
        pending = CrossRefPayload{};
        for (std::size_t i = 0; name[i]; ++i)
            pending.name[i] = name[i];
        pending.kind = kind;
        pending.isReference = reference ? 1 : 0;
        setCursor(para, at);
        ASSERT_TRUE(insCodeAtCursor(kCodeCrossRef));
        g_editState.pendingCrossRef = CrossRefPayload{};
    }

    std::string save(const std::string& name, int mode) {
        const std::string path = (m_user / name).string();
        EXPECT_EQ(saveDocFile(path.c_str(), mode, kFileKindDocV300, false, false), 1);
        return path;
    }

    static std::string pythonRecords(const std::string& path) {
        const ProgramResult result = runProgram({"python3", "-c", kBlockReader, path});
        EXPECT_TRUE(result.started && result.exitCode == 0) << "python3 could not read " << path;
        return result.output;
    }
};

// "hello world": a block bookmark round "hello", a plain one after "world". The whole document
// carries all three table entries; the marked block "world" carries only the plain one.
TEST_F(BookmarkFilesTest, SavedBlockHoldsTheTableAndReadsBack) {
    installLines({"hello world"});
    const int code = CtrlCodeLengths[kCodeBookmark];
    place(11, "p", kBookmarkPosition);
    place(5, "{b}", kBookmarkBlockEnd);
    place(0, "{b}", kBookmarkBlockStart);
    place(code + 5 + code + 1, "q", kBookmarkPosition);
    ASSERT_EQ(bookmarkTable(0).size(), 3u);

    const std::string whole = save("whole.qel", kSaveDoc);
    std::string expected;
    for (const BookmarkEntry& entry : bookmarkTable(0))
        expected += asciiName(entry.name) + " " + std::to_string(entry.kind) + " 0\n";
    EXPECT_EQ(pythonRecords(whole), expected);

    ASSERT_TRUE(readBookmarkBlk(whole, kOtherFileBookmarks));
    const std::vector<BookmarkEntry>& other = bookmarkTable(kOtherFileBookmarks);
    ASSERT_EQ(other.size(), bookmarkTable(0).size());
    for (std::size_t i = 0; i < other.size(); ++i) {
        EXPECT_EQ(other[i].name, bookmarkTable(0)[i].name);
        EXPECT_EQ(other[i].kind, bookmarkTable(0)[i].kind);
        EXPECT_EQ(other[i].link, nullptr) << "another file's entries point at no code";
    }

    // The marked block " world" and the bookmark "p" after it: only "p" is inside.
    EditState& state = g_editState;
    state.blockMode = kBlockOrdinary;
    state.blockStartPara = state.blockEndPara = state.curText;
    state.blockStartIndex = code + 5 + code + 1 + code;
    state.blockEndIndex = state.curText->length - 1;
    const std::string block = save("block.qel", kSaveBlock);
    state.blockMode = kBlockNone;
    EXPECT_EQ(pythonRecords(block), "p 0 0\n");
}

// Alt+S with a block marked saves the block as a file of its own: its bookmark and target blocks
// hold only the bookmarks and targets inside the marked text, as python's reader finds them.
TEST_F(BookmarkFilesTest, SavingAMarkedBlockKeepsOnlyWhatIsInside) {
    setCurrentKeyboard(kKbdEnglish);
    struct Case {
        const char* what;
        int startPara;
        std::vector<uint32_t> marking; // keys after F3
        const char* records;
    };
    const Case cases[] = {
        {"the first paragraph", 0, {XK_Down}, "a 0 0\nta 1 3\n"},
        {"the last paragraph", 2, {XK_End}, "c 0 0\ntc 1 4\n"},
        {"all three", 0, {XK_Down, XK_Down, XK_End}, "a 0 0\nc 0 0\nta 1 3\ntc 1 4\n"},
        {"the middle one holds none", 1, {XK_Down}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installLines({"one", "two", "three"});
        ParaNode* first = g_editState.curText;
        ParaNode* last = first->next->next;
        // The target first: the bookmark put before it moves it on.
        placeCrossRef(first, 2, "ta", 3, false);
        place(1, "a", kBookmarkPosition, first);
        placeCrossRef(last, 2, "tc", 4, false);
        place(1, "c", kBookmarkPosition, last);
        placeCrossRef(first->next, 0, "ta", 3, true); // a reference is no target
        ASSERT_EQ(bookmarkTable(0).size(), 2u);
        ASSERT_EQ(refTargetTable(0).size(), 2u);
        curDocSlot().modified = kDocSaved;

        const std::string path = (m_user / ("block" + std::to_string(n++) + ".qel")).string();
        ParaNode* start = first;
        for (int i = 0; i < c.startPara; ++i)
            start = start->next;
        setCursor(start, 0);
        keys().pause(kSettleMs).key(XK_F3);
        for (uint32_t key : c.marking)
            keys().key(key);
        keys().key(XK_s, kModAlt).pause(kSettleMs).text(path).key(XK_Return).pause(kSettleMs).key(XK_Escape);
        runThenQuit();
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(pythonRecords(path), c.records);
        EXPECT_EQ(bookmarkTable(0).size(), 2u) << "the document keeps its own table";
    }
}

// Blocks of another file that lie: more records than the table holds, names without their
// terminator, blocks running past the area, blocks of other kinds.
TEST_F(BookmarkFilesTest, HostileBlocksStayWithinTheirCaps) {
    auto block = [](uint16_t type, std::size_t records, TextCode fill, std::size_t length = SIZE_MAX) {
        std::vector<uint8_t> bytes(4 + 38 * records, 0);
        storeLe16(&bytes[0], type);
        storeLe16(&bytes[2], static_cast<uint16_t>(length == SIZE_MAX ? 38 * records : length));
        for (std::size_t r = 0; r < records; ++r) {
            for (std::size_t i = 0; i < 16; ++i)
                storeLe16(&bytes[4 + 38 * r + 2 * i], fill);
            storeLe16(&bytes[4 + 38 * r + 32], 1);
        }
        return bytes;
    };
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> area;
        bool ok;
        std::size_t entries;
    };
    const Case cases[] = {
        {"no area", {}, true, 0},
        {"past the cap", block(1, 1100, 'a'), true, kMaxBookmarks},
        {"another kind first", join(block(7, 2, 'x'), block(1, 2, 'a')), true, 2},
        {"a block past the area", block(1, 2, 'a', 38 * 3), false, 0},
        {"a head cut short", join(block(1, 1, 'a'), {1, 0, 38}), false, 1},
        {"a record cut short",
         [&] {
             std::vector<uint8_t> bytes = block(1, 1, 'a', 37);
             bytes.resize(4 + 37);
             return bytes;
         }(),
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseBookmarkBlocks(c.area, kOtherFileBookmarks), c.ok);
        const std::vector<BookmarkEntry>& table = bookmarkTable(kOtherFileBookmarks);
        EXPECT_EQ(table.size(), c.entries);
        for (const BookmarkEntry& entry : table)
            EXPECT_EQ(asciiName(entry.name), std::string(kBookmarkNameCodes, 'a')) << "terminated at 15 codes";
    }
}

// Targets "fig" twice (one row, two uses) and "tab": the saved block has a row per name with its
// uses; reading it back counts one use a record. A marked block with one target and a reference
// writes one record.
TEST_F(BookmarkFilesTest, SavedTargetBlockHoldsTheTableAndReadsBack) {
    installLines({"see fig and tab"});
    auto target = [](int at, const char* name, uint16_t kind, bool reference) {
        placeCrossRef(g_editState.curText, at, name, kind, reference);
    };
    const int code = CtrlCodeLengths[kCodeCrossRef];
    target(12, "tab", 4, false);
    target(8, "fig", 3, false);
    target(4, "fig", 3, false);
    target(0, "fig", 3, true);
    ASSERT_EQ(refTargetTable(0).size(), 2u);

    const std::string whole = save("targets.qel", kSaveDoc);
    EXPECT_EQ(pythonRecords(whole), "tab 1 4\nfig 2 3\n");
    ASSERT_TRUE(readRefTargetBlk(whole, kOtherFileTargets));
    ASSERT_EQ(refTargetTable(kOtherFileTargets).size(), 2u);
    EXPECT_EQ(refTargetTable(kOtherFileTargets)[1].uses, 1u) << "a stored use count is not taken";

    // The block "see <ref>fig <target>": the reference is passed over, the target written.
    EditState& state = g_editState;
    state.blockMode = kBlockOrdinary;
    state.blockStartPara = state.blockEndPara = state.curText;
    state.blockStartIndex = 0;
    state.blockEndIndex = code + 4 + code + 1;
    const std::string block = save("target_block.qel", kSaveBlock);
    state.blockMode = kBlockNone;
    EXPECT_EQ(pythonRecords(block), "fig 1 3\n");
}

// Target blocks that lie: 1100 distinct names (the table keeps 1024), a name filling its 37 bytes
// without a terminator, a block running past the area.
TEST_F(BookmarkFilesTest, HostileTargetBlocksStayWithinTheirCaps) {
    auto block = [](std::size_t records, char fill, std::size_t length = SIZE_MAX) {
        std::vector<uint8_t> bytes(4 + 43 * records, 0);
        storeLe16(&bytes[0], 2);
        storeLe16(&bytes[2], static_cast<uint16_t>(length == SIZE_MAX ? 43 * records : length));
        for (std::size_t r = 0; r < records; ++r) {
            uint8_t* record = &bytes[4 + 43 * r];
            std::fill_n(record, 37, static_cast<uint8_t>(fill));
            std::snprintf(reinterpret_cast<char*>(record), 6, "%05zu", r); // distinct, still unterminated
            record[5] = static_cast<uint8_t>(fill);
            storeLe32(record + 37, 0xFFFFFFFFu);
            storeLe16(record + 41, 3);
        }
        return bytes;
    };
    EXPECT_TRUE(parseRefTargetBlocks(block(1100, 'x'), kOtherFileTargets));
    const std::vector<RefTarget>& table = refTargetTable(kOtherFileTargets);
    EXPECT_EQ(table.size(), static_cast<std::size_t>(kMaxRefTargets));
    EXPECT_EQ(std::string(table[0].name.data()), "00000" + std::string(kRefTargetNameBytes - 5, 'x'));
    EXPECT_EQ(table[0].uses, 1u);
    EXPECT_FALSE(parseRefTargetBlocks(block(2, 'x', 43 * 3), kOtherFileTargets));
    EXPECT_TRUE(table.empty());
}

// What is not a document gives an empty list and false.
TEST_F(BookmarkFilesTest, NotADocumentGivesAnEmptyList) {
    const std::string path = (m_user / "plain.txt").string();
    writeFile(path, "just text, no document\n");
    bookmarkTable(kOtherFileBookmarks).push_back(BookmarkEntry{});
    EXPECT_FALSE(readBookmarkBlk(path, kOtherFileBookmarks));
    EXPECT_TRUE(bookmarkTable(kOtherFileBookmarks).empty());
    EXPECT_FALSE(readBookmarkBlk((m_user / "missing.qel").string(), kOtherFileBookmarks));
}

} // namespace
} // namespace qel::test
