// The native document file: a fixture document with every paragraph feature and control code
// kind written, read back and written again in each version, byte for byte; compressed bodies
// checked with zlib and enciphered ones deciphered by hand; the losses the older layouts document;
// passwords, backups, auto-save copies, insertion and style files.
#include "tests/support/doc_file_support.h"
#include "tests/support/stream_test_support.h"

#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/crc32.h"
#include "base/install_dirs.h"
#include "base/temp_registry.h"
#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/edit_state.h"
#include "storage/doc_records.h"
#include "storage/file_history.h"
#include "storage/typed_file.h"

#include <zlib.h>

#include <filesystem>

namespace qel::test {
namespace {

// Deflate data marks its own end and the file stores no compressed length, so the count of
// consumed bytes is how the callers find the trailer behind it.
struct Inflation {
    Bytes output;
    std::size_t consumed = 0;
    bool ok = false;
};

// Raw RFC 1951 data as zlib reads it, stopping at the end of the stream.
Inflation zlibInflate(const uint8_t* data, std::size_t size) {
    Inflation result;
    z_stream stream{};
    // The negative window size selects raw data without a zlib head or checksum, with the full 32
    // KB window. If the set-up fails, the result goes back empty with ok still false.
    if (inflateInit2(&stream, -15) != Z_OK)
        return result;
    // The cast serves zlib's non-const field; inflate reads its input and does not write to it.
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    std::vector<uint8_t> chunk(65536);
    int status = Z_OK;
    // Z_OK means that there is more to do. A body cut short ends the loop too: once the input is
    // used up a call makes no progress and returns Z_BUF_ERROR, which leaves ok false.
    while (status == Z_OK) {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        // The part of the chunk that was filled is its size less what zlib left over, so a last,
        // partly filled chunk adds no stale bytes.
        result.output.insert(result.output.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
    }
    result.ok = status == Z_STREAM_END;
    result.consumed = size - stream.avail_in;
    inflateEnd(&stream);
    return result;
}

// Where two files first differ; the size of the first when they do not.
std::size_t firstDifference(const Bytes& a, const Bytes& b) {
    // The form with both ends stops at the shorter file. When the first file is a prefix of the
    // second the result is still the first's size, which is why callers compare the sizes as well.
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(mismatch.first - a.begin());
}

// The body has no fixed place: the extra information blocks stand before it, and their total
// length is a word in the information block. With a length of 0 the body starts right at
// kExtraBlocksOffset.
std::size_t bodyStartOf(const Bytes& file) {
    return static_cast<std::size_t>(kExtraBlocksOffset) + loadLe16(&file[kInfoBlockOffset + kInfoExtraLength]);
}

// The uncompressed body of a compressed file, checked against its trailer with zlib.
Bytes inflateBody(const Bytes& file, std::size_t start, std::size_t end) {
    Inflation inflated = zlibInflate(file.data() + start, end - start);
    EXPECT_TRUE(inflated.ok) << "the body is not raw deflate data";
    // The trailer follows directly on the last consumed byte: four bytes of CRC-32, then four
    // bytes of uncompressed length, both over the inflated data.
    const std::size_t trailer = start + inflated.consumed;
    // An EXPECT lets the function go on, so the same condition is tested again to return before
    // the trailer is read past the end.
    EXPECT_LE(trailer + 8, end);
    if (trailer + 8 > end)
        return {};
    EXPECT_EQ(le32At(file, trailer), crc32(0, inflated.output.data(), static_cast<uInt>(inflated.output.size())));
    EXPECT_EQ(le32At(file, trailer + 4), inflated.output.size());
    return inflated.output;
}

// The body of an enciphered file deciphered block by block with the password's key, then inflated.
Bytes decipherBody(Bytes file, const std::string& password) {
    const std::size_t start = bodyStartOf(file);
    // The check block at the very end is not enciphered, so its marker can be read before a key is
    // set.
    const std::size_t end = file.size() - kCheckBlockSize;
    // The cipher works on blocks of 8 bytes, so the writer pads the compressed body; the padding
    // lies between the deflate trailer and the check block.
    EXPECT_EQ((end - start) % 8, 0u);
    EXPECT_EQ(le32At(file, end), kCheckBlockMarker);
    DocPassword pw;
    setPasswordText(pw, password);
    // This sets the key that the block functions share, so a test that checks for a cleared key
    // has to do so before it calls this function.
    setCipherKey(pw.text.data());
    decryptBlocks(file.data() + start, end - start);
    EXPECT_EQ(le32At(file, end + 4), crc32(0, file.data() + start, static_cast<uInt>(end - start)))
        << "the check value covers the padded plain bytes";
    Bytes body = inflateBody(file, start, end);
    // A shorter body fails here, and the test below keeps the erase from running past its end.
    EXPECT_GE(body.size(), kRandomBlockSize);
    // The random block differs from save to save.
    if (body.size() >= kRandomBlockSize)
        body.erase(body.begin(), body.begin() + kRandomBlockSize);
    return body;
}

// The compress field is the setting asked for, not the result expected: version 2.00 ignores it,
// and a password in version 3.00 compresses without it.
struct RoundTripCase {
    const char* name;
    int mode;
    bool compress;
    std::string password;
};

class DocRoundTripTest : public DocFileFixture, public ::testing::WithParamInterface<RoundTripCase> {};

// The three values belong together: the text gives the cipher key, the marker is the hash that a
// typed password is measured by, and the block flag carries the scramble key. Setting one alone
// would leave the slot and its page set-up at odds.
void protectWith(const std::string& password) {
    DocSlot& slot = curDocSlot();
    setPasswordText(slot.password, password);
    slot.pageSetup.passwordMarker = hashPassword(slot.password.text.data());
    slot.pageSetup.blockFlag = makeScrambleKey(slot.password.text.data());
}

TEST_P(DocRoundTripTest, WritesReadsAndWritesTheSameBytes) {
    const RoundTripCase& c = GetParam();
    // The older layouts lose part of the document, so their dump is not compared after the load.
    // Their second file must still equal the first, which shows that nothing more is lost after
    // the first save.
    const bool older = c.mode != kSaveDoc;
    FixtureOptions options;
    // The older layouts carry no caption sizes: a document read from them has the defaults.
    options.v2Frames = older;
    buildFixtureDoc(options);
    g_config.set(cfg::kCompress, c.compress);
    if (!c.password.empty())
        protectWith(c.password);
    const std::string before = dumpDoc();
    ASSERT_EQ(save("a.qel", c.mode), 1) << g_errorState.code;
    const Bytes first = readBytes(path("a.qel"));

    // The window is emptied first, so that the second file can be built from nothing but what the
    // load brought in.
    ASSERT_TRUE(newEmptyDoc());
    g_typedPassword = c.password;
    ASSERT_EQ(load("a.qel"), 1) << g_errorState.code;
    if (!older) {
        EXPECT_EQ(dumpDoc(), before);
    }
    // One prompt for a protected file and none for a plain one; a second prompt during the same
    // load would fail here.
    EXPECT_EQ(g_passwordPrompts, c.password.empty() ? 0 : 1);
    ASSERT_EQ(save("b.qel", c.mode), 1) << g_errorState.code;
    const Bytes second = readBytes(path("b.qel"));

    // Only version 3.00 bodies hold a random block and need deciphering. A protected file of an
    // older layout comes out the same on each save and is compared byte for byte like a plain one.
    const bool enciphered = !c.password.empty() && !older;
    if (!enciphered) {
        EXPECT_EQ(firstDifference(first, second), first.size());
        EXPECT_EQ(first.size(), second.size());
    } else {
        // Equal body starts come first, because the comparison of the heads uses the first file's
        // start for both files.
        ASSERT_EQ(bodyStartOf(first), bodyStartOf(second));
        EXPECT_TRUE(std::equal(first.begin(), first.begin() + static_cast<long>(bodyStartOf(first)), second.begin()));
        // The enciphered bytes differ through the random block, so the bodies are compared after
        // deciphering, inflating and removing it.
        EXPECT_EQ(decipherBody(first, c.password), decipherBody(second, c.password));
    }
    // The flag is read from the written file, not from the settings, since the writer may overrule
    // them.
    const bool compressed = first[kInfoBlockOffset + kInfoPageSetup + kSetupCompress] != 0;
    // For example, V200 asks for compression and must come out plain, while V300Password does not
    // ask and must come out compressed.
    EXPECT_EQ(compressed, c.mode != kSaveV200 && (c.compress || !c.password.empty()));
    // This reaches V300Compressed and V210CompressedPassword, whose bodies inflate straight from
    // the file's bytes.
    if (compressed && !enciphered) {
        EXPECT_FALSE(inflateBody(first, bodyStartOf(first), first.size()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, DocRoundTripTest,
                         ::testing::Values(RoundTripCase{"V300Plain", kSaveDoc, false, ""},
                                           RoundTripCase{"V300Compressed", kSaveDoc, true, ""},
                                           RoundTripCase{"V300Password", kSaveDoc, false, "secret1"},
                                           RoundTripCase{"V210", kSaveV210, false, ""},
                                           RoundTripCase{"V210CompressedPassword", kSaveV210, true, "암호다섯자"},
                                           RoundTripCase{"V200", kSaveV200, true, ""},
                                           RoundTripCase{"V200Password", kSaveV200, false, "secret1"}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST_F(DocFileFixture, BookmarkAndCrossReferenceBlocksSurviveAReSaveByteForByte) {
    buildFixtureDoc();
    ASSERT_EQ(save("marks.qel"), 1);
    const Bytes first = readBytes(path("marks.qel"));
    const Bytes blocks(first.begin() + kExtraBlocksOffset, first.begin() + static_cast<long>(bodyStartOf(first)));
    // The blocks in the file, by id: the bookmarks, the cross-reference targets, one unknown.
    std::vector<uint16_t> ids;
    // A block is an id word, a length word and that many bytes of data, so the step is the head
    // plus the length. The condition keeps a whole head within the range before its words are
    // read.
    for (std::size_t at = 0; at + kInfoBlockHeadSize <= blocks.size();
         at += kInfoBlockHeadSize + loadLe16(&blocks[at + 2]))
        ids.push_back(loadLe16(&blocks[at]));
    ASSERT_EQ(ids, (std::vector<uint16_t>{kInfoBlockBookmarks, kInfoBlockRefTargets, 9}));

    ASSERT_TRUE(newEmptyDoc());
    ASSERT_EQ(load("marks.qel"), 1) << g_errorState.code;
    // The blocks are kept as raw bytes, including the one with id 9, so the next save can write
    // back even a block whose meaning is not known.
    EXPECT_EQ(curDocSlot().keptInfoBlocks, blocks);
    ASSERT_EQ(save("again.qel"), 1);
    EXPECT_EQ(readBytes(path("again.qel")), first);
}

// Line starts of every paragraph of the current document.
std::vector<std::vector<int>> lineStarts() {
    // The paragraphs form a ring, so the walk tests for the head after the step: the head is
    // visited first, and a ring of one paragraph gives one entry.
    std::vector<std::vector<int>> starts;
    const ParaNode* head = curDocSlot().paraList;
    const ParaNode* para = head;
    do {
        starts.emplace_back();
        for (int line = 0; line < para->lineCount; ++line)
            starts.back().push_back(getLineRec(para, line)->start);
        para = para->next;
    } while (para != head);
    return starts;
}

// What the paragraphs' line records look like when the file is written. The first two kinds both
// hold a single line for the long paragraph, made by different builders; the third holds a proper
// layout.
enum class StoredLines { None, TooNarrow, LaidOutHere };

TEST_F(DocFileFixture, LinesThatDoNotCoverTheTextAreLaidOutAgainOnOpen) {
    // Latin letters half as wide as they are tall: a line of the default page holds about 90.
    setGlyphWidthFunction([](TextCode, const CharShape& shape) { return shape.size / 2; });
    // Ten words of 6 characters and thirty of 7, blanks included, give 60 + 210 = 270 characters.
    // At about 90 to the line they need at least 3 lines.
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "word" + std::to_string(i) + " ";
    const struct {
        const char* name;
        StoredLines stored;
    } cases[] = {
        {"saved without a layout pass", StoredLines::None},
        {"one line another writer claims holds it all", StoredLines::TooNarrow},
        {"laid out here", StoredLines::LaidOutHere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(newEmptyDoc());
        if (c.stored == StoredLines::TooNarrow)
            installDocRing(
                ringOf({buildPara(unitsFromUtf8(words), ParaLook{}), buildPara(unitsFromUtf8("short"), ParaLook{})}));
        else
            setDocText({words, "short"});
        if (c.stored == StoredLines::LaidOutHere)
            relayoutDoc();
        const std::vector<std::vector<int>> before = lineStarts();
        // Guards the set-up: the long paragraph has several lines before the save just in the
        // laid-out case. Otherwise the other two would prove nothing about a new layout.
        ASSERT_EQ(before[0].size() > 1, c.stored == StoredLines::LaidOutHere);
        ASSERT_EQ(save("lines.qel"), 1);
        ASSERT_TRUE(newEmptyDoc());
        ASSERT_EQ(load("lines.qel"), 1) << g_errorState.code;
        const std::vector<std::vector<int>> after = lineStarts();
        ASSERT_EQ(after.size(), 2u);
        EXPECT_GE(after[0].size(), 3u) << "the long paragraph shows on several lines";
        // The starts must rise strictly; two equal ones would mean a line without text.
        EXPECT_TRUE(std::is_sorted(after[0].begin(), after[0].end(), std::less_equal<int>()) &&
                    std::adjacent_find(after[0].begin(), after[0].end()) == after[0].end());
        EXPECT_EQ(after[1], std::vector<int>{0});
        // A stored layout that covers the text must come back with the same breaks, not merely
        // with enough lines.
        if (c.stored == StoredLines::LaidOutHere) {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(curDocSlot().modified, kDocSaved) << "laying out changes no text";
    }
}

// Every code and payload of a window's text and the texts nested in it.
template <class Visit>
void forEachCode(const ParaNode* ring, Visit visit) {
    // An empty caption or cell text may be a null ring, so the recursive calls below need no test
    // of their own.
    if (!ring)
        return;
    const ParaNode* para = ring;
    do {
        const TextCode* text = paraText(para);
        // The step is the length of the whole code, so units inside a control code are not taken
        // for codes themselves. The paragraph's last unit is left out.
        for (int i = 0; i < para->length - 1; i += getCodeLength(text[i])) {
            if (!isCtrlCode(text[i]))
                continue;
            // The outer code is visited before the texts inside it, so a box comes ahead of the
            // codes in its cells, and those ahead of the ones in its caption.
            visit(text + i);
            // The typed getter gives null for a code with another kind of payload, which lets one
            // unit be tried as a box and then as a note.
            if (auto* box = getCodePayload<BoxObj>(text + i)) {
                for (int c = 0; c < box->cellCount; ++c)
                    forEachCode(box->cells[c].text, visit);
                forEachCode(box->caption, visit);
            }
            if (auto* note = getCodePayload<NotePayload>(text + i))
                forEachCode(note->text, visit);
        }
        para = para->next;
    } while (para != ring);
}

// Gathers the codes in the order of the walk, repeats included, with those from cells, captions
// and notes standing among the outer ones.
std::vector<int> codesOf(const ParaNode* ring) {
    std::vector<int> codes;
    forEachCode(ring, [&](const TextCode* code) { codes.push_back(*code); });
    return codes;
}

bool hasCode(const std::vector<int>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

struct LossCase {
    const char* name;
    int mode;
};

class OlderLayoutTest : public DocFileFixture, public ::testing::WithParamInterface<LossCase> {};

// Saves the full fixture in an older layout and reads it back. What is checked is the state after
// the load: codes that must be gone, codes that must remain, and values that turn into a default.
TEST_P(OlderLayoutTest, NamesWhatTheLayoutCannotCarry) {
    const LossCase& c = GetParam();
    const bool v200 = c.mode == kSaveV200;
    buildFixtureDoc();
    ASSERT_EQ(save("old.qel", c.mode), 1);
    ASSERT_TRUE(newEmptyDoc());
    ASSERT_EQ(load("old.qel"), 1) << g_errorState.code;
    const DocSlot& slot = curDocSlot();
    const std::vector<int> codes = codesOf(slot.paraList);
    // Codes kept from files, bookmarks and cross-references have no older form.
    for (int code : std::initializer_list<int>{3, 27, kCodeBookmark, kCodeCrossRef})
        EXPECT_FALSE(hasCode(codes, code)) << "code " << code;
    for (int code : std::initializer_list<int>{kCodeDate, kCodeBox, kCodePicture, kCodeLine, kCodeNote, kCodeOutline,
                                               kCodeMergeField})
        EXPECT_TRUE(hasCode(codes, code)) << "code " << code;
    // The checks below sit inside a visitor and would pass unseen if it met no picture or button,
    // so both are counted and the totals tested afterwards.
    int pictures = 0;
    int buttons = 0;
    forEachCode(slot.paraList, [&](const TextCode* code) {
        if (auto* picture = getCodePayload<PictureObj>(code)) {
            ++pictures;
            EXPECT_EQ(picture->storageKind, 0) << "pictures kept in the document are not carried";
            EXPECT_EQ(picture->data, nullptr);
            EXPECT_EQ(picture->textGap, 213) << "the caption gap of the older frame head";
            EXPECT_EQ(picture->captionBand, 0);
        }
        // Boxes of other kinds are passed over; the link is tested on text buttons alone.
        if (auto* box = getCodePayload<BoxObj>(code); box && box->boxKind == kBoxTextButton) {
            ++buttons;
            EXPECT_EQ(box->link, nullptr) << "link records travel only as embedded records";
        }
    });
    EXPECT_EQ(pictures, 3);
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(slot.dataFileName.empty()) << "embedded records of other kinds are not carried";
    EXPECT_EQ(slot.keptInfoBlocks.empty(), v200) << "only version 2.10 has extra information blocks";
    // The Latin-range characters the oldest layout moves to symbols stay there.
    const ParaNode* moved = slot.paraList->prev->prev;
    // The move adds 0x2FE1: 129 is 0x81 and becomes 0x3062, 133 is 0x85 and becomes 0x3066. The
    // load does not turn them back, while version 2.10 returns the units as they were.
    EXPECT_EQ(paraUnits(moved), v200 ? (Units{'x', 0x3062, 0x3066, 'y'}) : (Units{'x', 129, 133, 'y'}));
    const CharShape& shape = getCharShape(slot.paraList->charShape);
    // Index 6 is the seventh group and lies beyond the five that version 2.00 stores, so the
    // fixture's 120 is read back as 100.
    EXPECT_EQ(shape.widthRatios[6], v200 ? 100 : 120) << "the oldest layout has five script groups";
    // The numbering codes the oldest layout holds shorter come back whole: the field's number as
    // its name, the outline code with its style and its first units (its counters numbered again
    // when the document is loaded: the only item counts as the first).
    const ParaNode* numbers = slot.paraList->next->next->next;
    const TextCode* text = paraText(numbers);
    int at = 0;
    // Moves by whole codes, so a unit inside another code that happens to equal the number looked
    // for cannot stop the search. The fixture must hold the code, as the loop has no other end.
    while (text[at] != kCodeMergeField)
        at += getCodeLength(text[at]);
    EXPECT_EQ(Units(text + at, text + at + 3), (Units{kCodeMergeField, '3', 0}));
    // A control code closes with its own number, so the last of its units must repeat the first.
    // This shows that the shorter stored form was widened to full length.
    EXPECT_EQ(text[at + CtrlCodeLengths[kCodeMergeField] - 1], kCodeMergeField);
    // The search goes on from the merge field and does not restart, so the outline code has to
    // follow it in the paragraph.
    while (text[at] != kCodeOutline)
        at += getCodeLength(text[at]);
    EXPECT_EQ(Units(text + at, text + at + 4), (Units{kCodeOutline, 1, 0x0203, 1}));
    EXPECT_EQ(text[at + 18], v200 ? 0 : '(') << "units beyond the older form's ten are not carried";
}

INSTANTIATE_TEST_SUITE_P(Versions, OlderLayoutTest,
                         ::testing::Values(LossCase{"V210", kSaveV210}, LossCase{"V200", kSaveV200}),
                         [](const ::testing::TestParamInfo<LossCase>& info) { return info.param.name; });

TEST_F(DocFileFixture, TheOldestLayoutKeepsSixteenStyles) {
    // The second option asks for 18 more styles on top of the fixture's 3, which makes the 21
    // checked next.
    buildFixtureDoc({false, 18});
    ASSERT_EQ(curStyleTable().count, 21);
    // Style 20 is the last of the 21. With sixteen kept the valid numbers are 0 to 15, so the
    // paragraph would point past the table if the load did not reset it.
    curDocSlot().paraList->style = 20;
    ASSERT_EQ(save("old.qel", kSaveV200), 1);
    ASSERT_TRUE(newEmptyDoc());
    ASSERT_EQ(load("old.qel"), 1);
    EXPECT_EQ(curStyleTable().count, kMaxStylesV200);
    EXPECT_EQ(curDocSlot().paraList->style, 0) << "a style the layout dropped becomes the first";
}

TEST_F(DocFileFixture, AWrongOrCancelledPasswordIsRefusedBeforeTheBodyIsRead) {
    buildFixtureDoc();
    protectWith("secret1");
    ASSERT_EQ(save("locked.qel"), 1);
    ASSERT_TRUE(newEmptyDoc());
    setDocText({"the open document"});
    const std::string before = dumpDoc();
    const int payloads = countLivePayloads();
    struct Attempt {
        const char* typed;
        int error;
    };
    // An empty typed password stands for a cancelled prompt and has an error code of its own.
    for (const Attempt& attempt : {Attempt{"secret2", kErrBadPassword}, Attempt{"", kErrCancelled}}) {
        SCOPED_TRACE(attempt.typed);
        g_typedPassword = attempt.typed;
        // Cleared on each round, so that the code found after the load cannot be left over from
        // the attempt before.
        g_errorState.code = kErrNone;
        EXPECT_EQ(load("locked.qel"), 0);
        EXPECT_EQ(g_errorState.code, attempt.error);
        EXPECT_EQ(countLivePayloads(), payloads) << "no payload of the file was read";
        EXPECT_EQ(dumpDoc(), before);
    }
    // After two refusals the same file must still open with the right password: a failed attempt
    // leaves nothing behind that spoils the next.
    g_typedPassword = "secret1";
    g_errorState.code = kErrNone;
    EXPECT_EQ(load("locked.qel"), 1);
    EXPECT_NE(curDocSlot().pageSetup.passwordMarker, 0);
}

TEST_F(DocFileFixture, AfterASaveOrALoadTheKeyIsGoneAndTheWindowKeepsItsPassword) {
    DesCipher cleared;
    cleared.clear();
    // The key inside a cipher cannot be read, so it is judged by its effect: if the shared cipher
    // turns the same 8 bytes into the same result as a cleared one, it holds the cleared state.
    // The ready flag and the scramble key must be reset as well.
    const auto noKey = [&cleared] {
        uint8_t ours[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        uint8_t theirs[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        g_docCipher.cipher.encryptBlock(ours, ours);
        cleared.encryptBlock(theirs, theirs);
        return std::equal(ours, ours + 8, theirs) && !g_docCipher.keyReady && g_docCipher.scrambleKey == 0;
    };
    buildFixtureDoc();
    protectWith("secret1");
    ASSERT_EQ(save("locked.qel"), 1);
    EXPECT_TRUE(noKey()) << "after the save";
    ASSERT_TRUE(newEmptyDoc());
    g_typedPassword = "secret1";
    ASSERT_EQ(load("locked.qel"), 1);
    EXPECT_TRUE(noKey()) << "after the load";
    // The open document keeps its password: the next save enciphers with it again.
    const TextCode* kept = curDocSlot().password.text.data();
    // Seven units are compared because "secret1" has seven letters.
    EXPECT_EQ(Units(kept, kept + 7), unitsFromUtf8("secret1"));
    ASSERT_EQ(save("again.qel"), 1);
    // The window was not given the password again, so a body that deciphers with it proves that
    // the save took it from the slot.
    const Bytes again = readBytes(path("again.qel"));
    EXPECT_FALSE(decipherBody(again, "secret1").empty());
}

TEST_F(DocFileFixture, InsertingADocumentKeepsTheWindowsPasswordAndMergesStylesByName) {
    buildFixtureDoc();
    protectWith("secret1");
    ASSERT_EQ(save("part.qel"), 1);
    ASSERT_TRUE(newEmptyDoc());
    ParaNode* head = setDocText({"one", "two"});
    // The cursor stands at the start of "one", yet the text goes in behind that paragraph: "one"
    // stays first and "two" last.
    placeCursor(head, 0);
    g_typedPassword = "secret1";
    ASSERT_EQ(load("part.qel", kLoadInsert), 1) << g_errorState.code;
    // The marker of the inserted file must not reach the window, or the next save would protect a
    // document that had no password.
    EXPECT_EQ(curDocSlot().pageSetup.passwordMarker, 0) << "the window stays unprotected";
    const std::vector<std::string> texts = ringTexts(curDocSlot().paraList);
    EXPECT_EQ(texts.front(), "one");
    EXPECT_EQ(texts.back(), "two");
    // Two paragraphs of the window and eight of the fixture; neither neighbour is joined to the
    // inserted text.
    EXPECT_EQ(texts.size(), 2u + 8u);
    // The count stays at 3 because styles with names the window already has are merged and not
    // added a second time.
    EXPECT_EQ(curStyleTable().count, 3);
    // The head pointer is still good after the insertion, since the window's own first paragraph
    // stays in place.
    EXPECT_EQ(head->next->style, 1) << "the inserted paragraphs take the window's style of that name";
    EXPECT_EQ(curDocSlot().modified, kDocModified);
}

TEST_F(DocFileFixture, SavingOverADocumentKeepsTheOldOneAsBackupWhenAsked) {
    // With the setting on, the backup must hold the bytes of the first save; with it off, there
    // must be no backup at all.
    for (bool backup : {true, false}) {
        SCOPED_TRACE(backup);
        g_config.set(cfg::kBackup, backup);
        setDocText({"first version"});
        ASSERT_EQ(save("doc.qel"), 1);
        const Bytes first = readBytes(path("doc.qel"));
        setDocText({"second version"});
        ASSERT_EQ(save("doc.qel"), 1);
        EXPECT_NE(readBytes(path("doc.qel")), first);
        EXPECT_EQ(std::filesystem::exists(path("doc.bak")), backup);
        if (backup) {
            EXPECT_EQ(readBytes(path("doc.bak")), first);
        }
        EXPECT_TRUE(tempFilesIn(m_root).empty());
        // Both files go before the next round, or the backup of this one would be taken for its
        // result. Removing a file that does not exist is no error here.
        std::filesystem::remove(path("doc.bak"));
        std::filesystem::remove(path("doc.qel"));
    }
}

TEST_F(DocFileFixture, ASaveKeepsThePermissionsAndNeverWritesThroughAPlantedLink) {
    g_config.set(cfg::kBackup, 1);
    setDocText({"private text"});
    ASSERT_EQ(save("private.qel"), 1);
    // The narrower mode is set after the first save, so the later saves have to take it over from
    // the existing file and cannot get it from the default for new files.
    ASSERT_EQ(::chmod(path("private.qel").c_str(), 0600), 0);
    curDocSlot().fileName = path("private.qel");
    setDocText({"edited private text"});
    // Writes over the existing document, so the old file becomes private.bak; its mode is checked
    // below along with the others.
    ASSERT_EQ(save("private.qel"), 1);
    // The auto-save copy holds the same text: it is as private as the document.
    setDocModified(kDocModified);
    autoSaveDoc();
    for (const char* name : {"private.qel", "private.bak", "private.asv"}) {
        struct stat info {};
        ASSERT_EQ(::stat(path(name).c_str(), &info), 0) << name;
        // The mask drops the file type and the special bits, which leaves the permissions of
        // owner, group and others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }

    // A link planted at the temporary's name: the save fails cleanly, and neither the link's
    // target nor the document changes; the document stays a file of its own.
    writeFile(path("victim"), "somebody else's file");
    // The save writes to private.$$$ first. The link takes that name, so the writer must create
    // its file anew and refuse a name in use; opening it in the ordinary way would write into the
    // victim.
    ASSERT_EQ(::symlink(path("victim").c_str(), path("private.$$$").c_str()), 0);
    const Bytes saved = readBytes(path("private.qel"));
    setDocText({"text that must not land in the victim"});
    g_errorState.code = kErrNone;
    EXPECT_EQ(save("private.qel"), 0);
    EXPECT_EQ(g_errorState.code, kErrFileExists);
    EXPECT_EQ(readFile(path("victim")), "somebody else's file");
    EXPECT_EQ(readBytes(path("private.qel")), saved);
    // symlink_status looks at the name itself and does not follow it, so a document that had been
    // replaced by a link would show up here.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path("private.qel"))));
}

TEST_F(DocFileFixture, AnAutoSaveWritesTheCopyAndLeavesTheDocumentAlone) {
    setDocText({"saved text"});
    ASSERT_EQ(save("doc.qel"), 1);
    const Bytes saved = readBytes(path("doc.qel"));
    // The auto-save takes the name of its copy from the slot, so the slot must know the document's
    // name first.
    curDocSlot().fileName = path("doc.qel");
    setDocText({"edited text"});
    setDocModified(kDocModified);
    autoSaveDoc();
    EXPECT_EQ(readBytes(path("doc.qel")), saved);
    ASSERT_TRUE(std::filesystem::exists(path("doc.asv")));
    // A state of its own, apart from kDocSaved: the edits are in the copy, while the document on
    // disk still has the old text.
    EXPECT_EQ(curDocSlot().modified, kDocAutoSaved);
    ASSERT_TRUE(newEmptyDoc());
    ASSERT_EQ(load("doc.asv", kLoadRecover), 1);
    EXPECT_EQ(ringTexts(curDocSlot().paraList), std::vector<std::string>{"edited text"});
    // A proper save removes the copy.
    ASSERT_EQ(save("doc.qel"), 1);
    EXPECT_FALSE(std::filesystem::exists(path("doc.asv")));
}

// Two documents whose names differ only in the extension (doc.qel and doc.txt, or doc and
// doc.qel), changed at once and auto-saved in either order: the first copy written takes the usual
// name, the other the whole name with ".asv" after it; the next start finds each where it was
// written, and saving one leaves the other's copy alone.
TEST_F(DocFileFixture, DocumentsOfOneStemKeepCopiesOfTheirOwn) {
    // In the third case the second name has no extension. Adding ".asv" to the whole of "doc"
    // would give doc.asv, which the first document already holds, so its copy is doc_.asv instead.
    const struct {
        const char* first;
        const char* second;
        const char* secondCopy;
    } cases[] = {
        {"doc.qel", "doc.txt", "doc.txt.asv"},
        {"doc.txt", "doc.qel", "doc.qel.asv"},
        {"doc.qel", "doc", "doc_.asv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        resetFileHistory();
        // The order matters: the document auto-saved first takes doc.asv, and the second finds
        // that name in use.
        for (const char* name : {c.first, c.second}) {
            curDocSlot().fileName = path(name);
            setDocText({std::string("text of ") + name});
            setDocModified(kDocModified);
            autoSaveDoc();
        }
        EXPECT_EQ(getAsvName(path(c.first)), path("doc.asv"));
        EXPECT_EQ(getAsvName(path(c.second)), path(c.secondCopy));
        // The next start.
        resetFileHistory();
        // The names in memory were just dropped, so the right answers below can come only from the
        // history that the auto-saves stored.
        ASSERT_TRUE(loadFileHistory());
        for (const char* name : {c.first, c.second}) {
            const std::string copy = getAsvName(path(name));
            // getAsvName gives a full path, so the loader is called directly and not through the
            // fixture's load, which takes a bare name.
            ASSERT_EQ(loadDocFile(copy.c_str(), kLoadRecover), 1) << copy;
            EXPECT_EQ(ringTexts(curDocSlot().paraList), std::vector<std::string>{std::string("text of ") + name});
        }
        // Saving the first removes its copy alone; the second's stays where it is until it is saved.
        curDocSlot().fileName = path(c.first);
        ASSERT_EQ(save(c.first), 1);
        EXPECT_FALSE(std::filesystem::exists(path("doc.asv")));
        ASSERT_TRUE(std::filesystem::exists(path(c.secondCopy)));
        // The name doc.asv is free again, but the second document must keep the name its copy was
        // written under, or that copy would be lost sight of.
        EXPECT_EQ(getAsvName(path(c.second)), path(c.secondCopy));
        curDocSlot().fileName = path(c.second);
        ASSERT_EQ(save(c.second), 1);
        EXPECT_FALSE(std::filesystem::exists(path(c.secondCopy)));
        for (const char* name : {c.first, c.second})
            std::filesystem::remove(path(name));
    }
}

TEST_F(DocFileFixture, AStyleFileCarriesOnlyTheStyles) {
    buildFixtureDoc();
    ASSERT_EQ(save("mine.sty", kSaveStyles), 1);
    const Bytes file = readBytes(path("mine.sty"));
    // The signature at the start sets a style file apart from a document, and the loads below are
    // accepted or refused by it.
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + kFileSigSize, FileSigTable[kFileKindStyleV300].begin()));

    ASSERT_TRUE(newEmptyDoc());
    setDocText({"own text"});
    // Takes over the style table alone; the window's text has to stay, as checked two lines
    // further down.
    ASSERT_EQ(load("mine.sty", kLoadStyles), 1) << g_errorState.code;
    EXPECT_EQ(curStyleTable().count, 3);
    EXPECT_EQ(ringTexts(curDocSlot().paraList), std::vector<std::string>{"own text"});

    // Not a document, and a document is not a style file.
    const std::string before = dumpDoc();
    g_errorState.code = kErrNone;
    // The same file without the style mode is asked for as a document and must leave the window as
    // it is.
    EXPECT_EQ(load("mine.sty"), 0);
    EXPECT_EQ(dumpDoc(), before);
    ASSERT_EQ(save("doc.qel"), 1);
    g_errorState.code = kErrNone;
    EXPECT_EQ(load("doc.qel", kLoadStyles), 0);
    // The wrong kind of file is turned down by the return value alone and sets no error code,
    // unlike the old style file below.
    EXPECT_EQ(g_errorState.code, kErrNone);

    // A style file of version 2.00 is refused.
    Bytes old = file;
    // The rest of the file remains the valid 3.00 content, so the refusal can be due to the
    // signature alone.
    std::copy_n(FileSigTable[kFileKindStyleV200].begin(), kFileSigSize, old.begin());
    writeFile(path("old.sty"), std::string(old.begin(), old.end()));
    EXPECT_EQ(load("old.sty", kLoadStyles), 0);
    EXPECT_EQ(g_errorState.code, kErrDamagedFile);
}

// The place of the style count in a plain version 3.00 file written with the fixture's fonts.
std::size_t styleCountOffset(const Bytes& file) {
    // The body opens with one font list to each script group: a count word, then that many names
    // of fixed length. A group without fonts still takes 2 bytes. The style count follows the last
    // list.
    std::size_t at = bodyStartOf(file);
    for (int group = 0; group < kScriptGroups; ++group)
        at += 2 + kFontNameBytes * loadLe16(&file[at]);
    return at;
}

TEST_F(DocFileFixture, AStyleCountOfZeroOrAboveSixtyFourIsDamage) {
    buildFixtureDoc();
    ASSERT_EQ(save("doc.qel"), 1);
    const Bytes good = readBytes(path("doc.qel"));
    const std::size_t at = styleCountOffset(good);
    // Confirms that the computed place really holds the fixture's 3 styles before it is
    // overwritten; a wrong offset would damage something else and could still give the expected
    // error.
    ASSERT_EQ(loadLe16(&good[at]), 3);
    setDocText({"open"});
    const std::string before = dumpDoc();
    // The values are the one below the valid range, the first one above it and the largest the
    // word can hold.
    for (uint16_t count : {0, 65, 0xFFFF}) {
        SCOPED_TRACE(count);
        Bytes bad = good;
        storeLe16(&bad[at], count);
        writeFile(path("bad.qel"), std::string(bad.begin(), bad.end()));
        g_errorState.code = kErrNone;
        EXPECT_EQ(load("bad.qel"), 0);
        EXPECT_EQ(g_errorState.code, kErrDamagedFile);
        EXPECT_EQ(dumpDoc(), before);
    }
}

TEST_F(DocFileFixture, ALaterRevisionLoadsWithItsNotice) {
    static std::vector<std::string> notices;
    // The list is static so that the hook can reach it without a capture, and therefore has to be
    // emptied for a repeated run.
    notices.clear();
    g_docFileUiHooks.showNotice = [](const char* text, int, int) { notices.push_back(text); };
    buildFixtureDoc();
    ASSERT_EQ(save("doc.qel"), 1);
    Bytes file = readBytes(path("doc.qel"));
    file[kInfoBlockOffset + kInfoRevision] = 2;
    writeFile(path("later.qel"), std::string(file.begin(), file.end()));
    ASSERT_TRUE(newEmptyDoc());
    EXPECT_EQ(load("later.qel"), 1);
    ASSERT_FALSE(notices.empty());
    // Only the first notice is compared, so others that the same load may show do not fail the
    // test.
    EXPECT_EQ(notices.front(), johab("현재 큐엘 3.0보다 높은 판에서 작성된 파일입니다."));
}

TEST_F(DocFileFixture, AnUnknownPaperKindTakesTheDefaultPageSetUp) {
    setDocText({"text"});
    ASSERT_EQ(save("doc.qel"), 1);
    Bytes file = readBytes(path("doc.qel"));
    file[kInfoBlockOffset + kInfoPageSetup] = 9;
    writeFile(path("paper.qel"), std::string(file.begin(), file.end()));
    ASSERT_TRUE(newEmptyDoc());
    // The result is 0 although the document did open: its text is in the window and the error code
    // tells of the replaced page set-up. A caller must not read this 0 as an unchanged window.
    EXPECT_EQ(load("paper.qel"), 0);
    EXPECT_EQ(g_errorState.code, kErrUnsuitablePaper);
    EXPECT_EQ(curDocSlot().pageSetup.paperKind, makeDefaultPageSetup().paperKind);
    EXPECT_EQ(ringTexts(curDocSlot().paraList), std::vector<std::string>{"text"});
}

TEST_F(DocFileFixture, FontsTheProgramLacksAreRegisteredWithANotice) {
    static int notices = 0;
    notices = 0;
    // Adds 1 for a notice shown for one second and 0 for others, so notices of another duration
    // are not counted.
    g_docFileUiHooks.showNotice = [](const char*, int, int seconds) { notices += seconds == 1; };
    buildFixtureDoc();
    ASSERT_EQ(save("doc.qel"), 1);
    // The font lists are reset after the save, so the file names fonts that the program no longer
    // knows. One font is then put back in group 0.
    test::installMenuFonts();
    registerMenuFont(0, (johab("명조")).c_str(), 0);
    ASSERT_TRUE(newEmptyDoc());
    ASSERT_EQ(load("doc.qel"), 1);
    // Several fonts are missing, but there is one notice for the whole load.
    EXPECT_EQ(notices, 1);
    // Only the fonts that characters use come back, in the order they were met.
    EXPECT_GE(findFontIndex(johab("고딕").c_str(), 0), 1);
    EXPECT_EQ(findFontIndex("Times", 1), 0);
    EXPECT_EQ(findFontIndex("Second3", 3), -1) << "an unused font of the file is not registered";

    test::installMenuFonts();
    notices = 0;
    ASSERT_TRUE(newEmptyDoc());
    ASSERT_EQ(load("doc.qel", kLoadSilent), 1);
    EXPECT_EQ(notices, 0);
    // The lists were reset again just before, so a count of 0 shows that this load added nothing
    // to group 0.
    EXPECT_EQ(getFontCount(0), 0) << "a silent open registers nothing";
}

TEST_F(DocFileFixture, APictureKeptInTheDocumentComesBackAsAFileOfItsOwn) {
    buildFixtureDoc();
    ASSERT_EQ(save("doc.qel"), 1);
    ASSERT_TRUE(newEmptyDoc());
    ASSERT_EQ(load("doc.qel"), 1);
    std::vector<const PictureObj*> kept;
    forEachCode(curDocSlot().paraList, [&](const TextCode* code) {
        // The visitor also meets pictures that merely name an outside file; the storage kind picks
        // out those whose bytes travel in the document.
        if (auto* picture = getCodePayload<PictureObj>(code); picture && picture->storageKind == kPictureInTempFile)
            kept.push_back(picture);
    });
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(isOwnTempFile(kept[0]->fileName.data()));
    // The bytes are read from the temporary file named by the loaded picture and must equal the
    // ones the fixture embedded.
    EXPECT_EQ(readFile(kept[0]->fileName.data()), "\x0a\x05\x01\x08 embedded picture bytes");
}

TEST_F(DocFileFixture, ABlockSaveWritesTheBlockWithItsFlag) {
    ParaNode* head = setDocText({"before", "first of block", "last of block", "after"});
    // Any number but 1 will do: it shows that the block file starts its pages at 1 and does not
    // take over the document's setting.
    curDocSlot().pageSetup.firstPageNumber = 7;
    g_editState.blockStartPara = head->next;
    // The end paragraph belongs to the block, so the file holds both marked paragraphs and neither
    // neighbour.
    g_editState.blockEndPara = head->next->next;
    ASSERT_EQ(save("block.qel", kSaveBlock), 1);
    const Bytes file = readBytes(path("block.qel"));
    // The flag is read from the page set-up in the file itself, before a load can change it.
    const PageSetup setup = unpackPageSetup(std::span(file).subspan(kInfoBlockOffset + kInfoPageSetup, kPageSetupSize));
    EXPECT_EQ(setup.blockFlag, 1);
    EXPECT_EQ(setup.firstPageNumber, 1);
    ASSERT_TRUE(newEmptyDoc());
    ASSERT_EQ(load("block.qel"), 1);
    EXPECT_EQ(ringTexts(curDocSlot().paraList), (std::vector<std::string>{"first of block", "last of block"}));
}

// A file of an earlier writer: enciphered (level 3, its password word not 2), either under this
// system's key with a sound check block, or under the earlier key derivation, which only the
// decompressor's trailer check can confirm.
TEST_F(DocFileFixture, AnEarlierWritersEncipheredFileOpensWithEitherKey) {
    setDocText({"earlier writer"});
    protectWith("secret1");
    ASSERT_EQ(save("doc.qel"), 1);
    Bytes file = readBytes(path("doc.qel"));
    // The word lies in the head, outside the enciphered body, so changing it leaves the body and
    // its check block sound. The value only has to differ from 2.
    storeLe16(&file[kInfoBlockOffset + kInfoPageSetup + kSetupPasswordWord], 0x1234);
    writeFile(path("level3.qel"), std::string(file.begin(), file.end()));

    const std::size_t start = bodyStartOf(file);
    const std::size_t end = file.size() - kCheckBlockSize;
    DocPassword pw;
    setPasswordText(pw, "secret1");
    setCipherKey(pw.text.data());
    // The body is deciphered with the present key and enciphered again with the earlier one in the
    // same place. Its length and its check block stay as they were, so the key is the one
    // difference from level3.qel.
    decryptBlocks(file.data() + start, end - start);
    setCipherKeyOld(pw.text.data());
    encryptBlocks(file.data() + start, end - start);
    writeFile(path("oldkey.qel"), std::string(file.begin(), file.end()));

    for (const char* name : {"level3.qel", "oldkey.qel"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(newEmptyDoc());
        g_typedPassword = "secret1";
        ASSERT_EQ(load(name), 1) << g_errorState.code;
        // The level tells how the last file was protected; it is still there after the load,
        // though the key itself has been cleared.
        EXPECT_EQ(g_docCipher.level, kProtectEncipheredOld);
        EXPECT_EQ(ringTexts(curDocSlot().paraList), std::vector<std::string>{"earlier writer"});
        // A wrong password fits neither key, and trying both must still end in the plain
        // wrong-password error.
        g_typedPassword = "secret2";
        EXPECT_EQ(load(name), 0);
        EXPECT_EQ(g_errorState.code, kErrBadPassword);
    }
}

// Reading a document probes the files its pictures name; the answer is kept in memory and the
// frame's flag byte is left as it was read, so a document read and saved unchanged keeps its bytes.
TEST_F(DocFileFixture, ReadingProbesPicturesAndSavingKeepsTheirBytes) {
    // The parts add up to 66: a file head of 14, an information head of 40, two colour entries of
    // 4, and one row of 8 bits padded to 4 bytes. The pixel data therefore starts at 62.
    Bytes bmp(66, 0); // 8 x 1 pixels, one bit each: entry 0 black, 1 white
    bmp[0] = 'B';
    bmp[1] = 'M';
    storeLe32(&bmp[2], 66);
    storeLe32(&bmp[10], 62);
    storeLe32(&bmp[14], 40);
    storeLe32(&bmp[18], 8);
    storeLe32(&bmp[22], 1);
    storeLe16(&bmp[26], 1);
    storeLe16(&bmp[28], 1);
    // The second colour entry starts at 14 + 40 + 4 = 58; its blue, green and red bytes become 255
    // and the fourth stays 0.
    std::memset(&bmp[58], 255, 3);
    bmp[62] = 0x5A;
    writeBytes(path("mono.bmp"), bmp.data(), bmp.size());
    writeFile(path("notes.txt"), std::string(200, 'x'));
    // The flags differ from case to case and must come back untouched. The probe gives -1 for a
    // file that is not there, 1 for the bitmap and 0 for a file that exists but is no picture.
    struct Case {
        std::string file;
        uint8_t flags;
        int8_t probed;
    } cases[] = {
        {path("missing.bmp"), 0x01, -1},
        {path("mono.bmp"), 0x01 | 0x02, 1},
        {path("notes.txt"), 0x08, 0},
    };
    Units text;
    for (const Case& c : cases) {
        auto* picture = allocPayload<PictureObj>();
        picture->ownerCode = kCodePicture;
        picture->flags = c.flags;
        picture->hScale = picture->vScale = 100;
        picture->placement = -1; // as a frame read from a file is
        std::copy(c.file.begin(), c.file.end(), picture->fileName.begin());
        picture->caption = textRing("");
        text += payloadCode(kCodePicture, picture);
    }
    installDocRing(ringOf({buildPara(text, ParaLook{})}));
    renumberDoc(); // numbered as an editor leaves them
    ASSERT_EQ(save("a.qel"), 1) << g_errorState.code;
    const Bytes first = readBytes(path("a.qel"));

    ASSERT_TRUE(newEmptyDoc());
    ASSERT_EQ(load("a.qel"), 1) << g_errorState.code;
    std::vector<PictureObj*> read;
    const ParaNode* para = g_editState.curText;
    // A single walk is enough here, since the pictures all stand in the one paragraph of the
    // document and not in nested texts.
    for (int i = 0; i < para->length; i += getCodeLength(paraText(para)[i]))
        if (paraText(para)[i] == kCodePicture)
            read.push_back(getCodePayload<PictureObj>(paraText(para) + i));
    // Stops the test before the loop, which uses one index for both the pictures read and the
    // cases.
    ASSERT_EQ(read.size(), std::size(cases));
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(read[i]->probed, cases[i].probed);
        EXPECT_EQ(read[i]->flags, cases[i].flags);
    }
    // A missing or unsuitable picture file is noted in its frame and must not be reported as an
    // error of the load.
    EXPECT_EQ(g_errorState.code, kErrNone);
    ASSERT_EQ(save("b.qel"), 1) << g_errorState.code;
    const Bytes second = readBytes(path("b.qel"));
    // If a probe's answer had found its way into a flag byte, the two files would first differ at
    // that byte.
    EXPECT_EQ(firstDifference(first, second), first.size());
    EXPECT_EQ(first.size(), second.size());
}

} // namespace
} // namespace qel::test
