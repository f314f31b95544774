// Control codes and their payloads: names against iconv's Johab, the registry staying balanced
// through inserting, copying and deleting every kind, the deletion questions, and pictures whose
// data lives in a temporary file.
#include "core/ctrl_codes.h"

#include "base/memory.h"
#include "base/temp_registry.h"
#include "core/code_pass.h"
#include "core/code_text.h"
#include "core/para_edit.h"
#include "core/payload_registry.h"
#include "core/payload_transfer.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "tests/support/doc_test_support.h"
#include "tests/support/failing_heap.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {
namespace {

using test::DocModelTest;
using test::johabFromUtf8;
using test::showPara;
using test::withHeapBudget;

// A payload code needs four units: its number at both ends and two units between them for the
// handle. No length may be below 1, or a scan that steps by code length would stand still.
TEST(CtrlCodeTableTest, PayloadCodesHaveRoomForTheirHandle) {
    for (int code = 0; code < 32; ++code) {
        if (hasPayload(code)) {
            EXPECT_GE(CtrlCodeLengths[code], 4) << code;
        }
        EXPECT_GE(CtrlCodeLengths[code], 1) << code;
    }
    EXPECT_EQ(CtrlCodeLengths[kCodeParaEnd], 1);
    // The size tells three cases apart: -1 for a number that is no known code, 0 for a code
    // without a payload, and a positive size for one with a payload.
    EXPECT_EQ(getPayloadSize(3), -1);
    EXPECT_EQ(getPayloadSize(kCodeTab), 0);
    EXPECT_GT(getPayloadSize(kCodeNote), 0);
}

TEST(CtrlCodeTableTest, NamesAreTheJohabOfTheirTexts) {
    struct Name {
        // The low part is the code number, and each 256 on top selects another variant: 10 is a
        // table, 266 a text box, 522 an equation and 778 a button.
        int key;
        const char* utf8;
    };
    const Name names[] = {
        {269, "쪽나눔"},        {16, "머리말"},      {272, "꼬리말"},    {13, ""},
        {17, "각주"},           {273, "미주"},       {9, "탭"},          {21, "홀수쪽시작"},
        {277, "감추기"},        {11, "그림"},        {10, "표"},         {522, "수식"},
        {266, "글상자"},        {778, "글단추"},     {14, "선"},         {20, "쪽번호위치"},
        {7, "날짜형식"},        {8, "날짜코드"},     {25, "제목차례"},   {281, "표차례"},
        {537, "그림차례"},      {22, "메일머지"},    {26, "찾아보기"},   {23, "글자겹침"},
        {18, "쪽번호"},         {274, "각주번호"},   {530, "미주번호"},  {786, "그림번호"},
        {1042, "표번호"},       {1298, "수식번호"},  {19, "새쪽번호"},   {275, "새각주번호"},
        {531, "새미주번호"},    {787, "새그림번호"}, {1043, "새표번호"}, {1299, "새수식번호"},
        {15, "숨은설명"},       {31, "고정폭빈칸"},  {30, "묶음빈칸"},   {24, "[-]하이픈"},
        {28, "개요모양"},       {284, "개요번호"},   {525, "스타일"},    {6, "책갈피"},
        {1034, "하이퍼텍스트"}, {29, "참조대상"},    {285, "참조"},
    };
    // The loop uses one index for both tables, so unequal sizes have to end the test first. The
    // order of the entries is checked along with their contents.
    ASSERT_EQ(std::size(names), CtrlCodeNames.size());
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(CtrlCodeNames[i].key, names[i].key) << i;
        EXPECT_EQ(std::string(CtrlCodeNames[i].name), johabFromUtf8(names[i].utf8)) << names[i].utf8;
    }
}

// A handle resolves only together with the code it was registered for, and only until it is taken.
// The registry just keeps the pointer and hands it back, which is why local variables can serve as
// payloads here.
TEST(PayloadRegistryTest, StaleHandlesResolveToNothing) {
    int first = 1;
    int second = 2;
    PayloadHandle handle = registerPayload(kCodeNote, &first);
    ASSERT_NE(handle, kNoPayload);
    EXPECT_EQ(lookupPayload(handle, kCodeNote), &first);
    EXPECT_EQ(lookupPayload(handle, kCodeComment), nullptr) << "another code's handle";
    EXPECT_EQ(takePayload(handle, kCodeNote), &first);
    EXPECT_EQ(takePayload(handle, kCodeNote), nullptr) << "no second free";
    PayloadHandle reused = registerPayload(kCodeNote, &second);
    // The new handle has to differ even though the old one is free again; otherwise a leftover
    // copy of the old handle would reach the second payload.
    EXPECT_NE(reused, handle);
    EXPECT_EQ(lookupPayload(handle, kCodeNote), nullptr);
    EXPECT_EQ(lookupPayload(reused, kCodeNote), &second);
    EXPECT_EQ(lookupPayload(0x7FFFFFFF, kCodeNote), nullptr);
    EXPECT_EQ(countLivePayloads(), 1);
    // Taking the last payload leaves the registry empty, since other tests compare its total
    // count.
    takePayload(reused, kCodeNote);
}

class CtrlCodeTest : public DocModelTest {
protected:
    // A paragraph "abcd" of the document with the code inserted at index 2.
    ParaNode* insertCode(int code) {
        ParaNode* para = setDocText({"abcd"});
        placeCursor(para, 2);
        // The null return lets the caller stop with an ASSERT, which cannot be used in a function
        // that returns a value.
        if (!insCodeAtCursor(code))
            return nullptr;
        return para;
    }

    // A copy of the paragraph's units and payloads, as copying into the scrap makes it.
    static ParaNode* copyPara(const ParaNode* para) {
        ParaNode* copy = newParaNode(para->length, 1, false);
        // For a moment both paragraphs hold the same handles. copyRangePayloads has to replace
        // those in the copy before either paragraph is freed, or the two would own one payload.
        std::copy_n(paraText(para), para->length, paraText(copy));
        // Starting from an empty mask makes the payload copy set the bits, which the caller can
        // then compare with the source.
        copy->codeMask = 0;
        EXPECT_TRUE(copyRangePayloads(para, 0, para->length - 1, copy, 0, kCopyIntoScrap));
        return copy;
    }

    // Gives a box two cells, the first holding a footnote of its own.
    static void addCells(BoxObj* box) {
        // The cells come from allocMem because deleting the box releases them with the rest of its
        // payload.
        box->cells = static_cast<CellRec*>(allocMem(2 * sizeof(CellRec)));
        box->cellCount = 2;
        for (int i = 0; i < 2; ++i)
            box->cells[i].text = test::makeAsciiPara("cell");
        initParaRing(box->cells[0].text);
        initParaRing(box->cells[1].text);
        // The cursor stays inside the first cell afterwards, so a caller has to place it again
        // before it edits the document.
        g_editState.cursorPara = box->cells[0].text;
        g_editState.cursorIndex = 1;
        ASSERT_TRUE(insCodeAtCursor(kCodeNote));
    }
};

class CtrlCodeKindTest : public CtrlCodeTest, public ::testing::WithParamInterface<int> {};

// Counts the live payloads after each step. A table with a footnote in a cell has 2, its copy
// brings them to 4, deleting the original leaves 2, and freeing the copy leaves none. A payload
// lost or freed twice would show as a wrong count.
TEST_P(CtrlCodeKindTest, InsertCopyAndDeleteKeepTheRegistryBalanced) {
    int code = GetParam();
    // A cross reference takes its contents from this pending record, so it is filled before the
    // insertion. It is set for every kind so that one test body serves them all.
    CrossRefPayload pending;
    TextCode referenceData[3] = {'r', 'e', 'f'};
    pending.isReference = 1;
    pending.dataLength = sizeof referenceData;
    pending.data = referenceData;
    g_editState.pendingCrossRef = pending;

    ParaNode* para = insertCode(code);
    ASSERT_NE(para, nullptr);
    int length = CtrlCodeLengths[code];
    // The 5 is "abcd" and its paragraph end.
    EXPECT_EQ(para->length, 5 + length);
    EXPECT_EQ(paraText(para)[2], code);
    EXPECT_EQ(paraText(para)[2 + length - 1], code);
    EXPECT_EQ(para->codeMask, 1u << code);
    int live = hasPayload(code) ? 1 : 0;
    EXPECT_EQ(countLivePayloads(), live);

    TextCode* units = paraText(para) + 2;
    if (code == kCodeBox) {
        addCells(getCodePayload<BoxObj>(units));
        // The link is plain memory and not a registered payload, so live rises only for the
        // footnote in the cell.
        getCodePayload<BoxObj>(units)->link = static_cast<LinkRec*>(allocMem(sizeof(LinkRec)));
        live = 2;
    }
    if (code == kCodePicture) {
        PictureObj* picture = getCodePayload<PictureObj>(units);
        // Picture data is likewise outside the registry; it gives copying and deleting a block to
        // deal with.
        picture->data = static_cast<unsigned char*>(allocMem(16));
        picture->dataSize = 16;
    }
    if (code == kCodeComment || code == kCodeNote) {
        // Nested text with a code of its own.
        ParaNode* ring =
            code == kCodeNote ? getCodePayload<NotePayload>(units)->text : getCodePayload<CommentPayload>(units)->text;
        g_editState.cursorPara = ring;
        g_editState.cursorIndex = 0;
        ASSERT_TRUE(insCodeAtCursor(kCodeHeader));
        // The header inside the nested text is the second payload, so copying and deleting have to
        // go down into that text as well.
        live = 2;
    }
    EXPECT_EQ(countLivePayloads(), live);

    ParaNode* copy = copyPara(para);
    EXPECT_EQ(countLivePayloads(), 2 * live);
    EXPECT_EQ(copy->codeMask, para->codeMask);
    if (hasPayload(code)) {
        EXPECT_NE(getCodeHandle(paraText(copy) + 2), getCodeHandle(units)) << "the copy owns its own payload";
    }

    placeCursor(para, 2);
    // A count of 1 at the start of a code removes the whole code with all its units, as the text
    // "abcd" afterwards shows.
    ASSERT_TRUE(delAtCursor(1, false, true, false));
    EXPECT_EQ(showPara(para), "abcd");
    EXPECT_EQ(para->codeMask, 0u);
    // What is left belongs to the copy, so deleting the original must not have touched it.
    EXPECT_EQ(countLivePayloads(), live);
    freeParaNode(copy, kOwnerNone);
    EXPECT_EQ(countLivePayloads(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CtrlCodeKindTest,
                         ::testing::Values(kCodeBookmark, kCodeDateFormat, kCodeDate, kCodeTab, kCodeBox, kCodePicture,
                                           kCodeLine, kCodeComment, kCodeHeader, kCodeNote, kCodeAutoNumber,
                                           kCodeNewNumber, kCodePageNumPos, kCodeOddPageHide, kCodeMergeField,
                                           kCodeOverlap, kCodeSoftHyphen, kCodeContentsMark, kCodeIndexMark,
                                           kCodeOutline, kCodeCrossRef, kCodeNoBreakBlank, kCodeFixedBlank));

// Code 12 is written by hand over the four blanks: its number in units 0 and 3, the handle between
// them. The payload has a block of its own with a separate length, so both have to be carried
// over.
TEST_F(CtrlCodeTest, VariablePayloadsCopyAndFree) {
    ParaNode* para = test::makeAsciiPara("a    b");
    auto* payload = allocPayload<VarPayload>();
    payload->length = 5;
    payload->bytes = static_cast<unsigned char*>(allocMem(5));
    TextCode* units = paraText(para) + 1;
    units[0] = units[3] = 12;
    setCodeHandle(units, registerPayload(12, payload));
    // Writing units directly leaves the mask as it was, so it is brought up to date before the
    // paragraph is copied.
    updateCodeMask(para);
    ParaNode* copy = copyPara(para);
    EXPECT_EQ(countLivePayloads(), 2);
    EXPECT_EQ(getCodePayload<VarPayload>(paraText(copy) + 1)->length, 5);
    freeParaNode(copy, kOwnerNone);
    freeParaNode(para, kOwnerNone);
}

TEST_F(CtrlCodeTest, InsertionWithoutMemoryLeavesNothingBehind) {
    ParaNode* para = setDocText({"abcd"});
    // Room is made in advance so that growing the paragraph takes nothing from the budget, and the
    // refusals fall on the memory for the note itself.
    ASSERT_TRUE(ensureParaCap(para, 64, 0));
    placeCursor(para, 2);
    // Each round allows one allocation more, so the failure moves on to the next step of the
    // insertion. After each failure the text, the mask and the registry have to be as before; the
    // first success ends the loop.
    for (int budget = 0; budget < 4; ++budget) {
        const bool inserted = withHeapBudget(budget, [] { return insCodeAtCursor(kCodeNote); });
        if (inserted)
            break;
        EXPECT_EQ(showPara(para), "abcd") << budget;
        EXPECT_EQ(para->codeMask, 0u);
        EXPECT_EQ(countLivePayloads(), 0);
    }
}

struct QuestionCase {
    // This becomes part of the test's name, so it may hold only letters, digits and underscores
    // and has to be unique.
    const char* name;
    std::vector<int> codes;
    const char* question; // UTF-8; empty: nothing is asked
};

class DelQuestionTest : public CtrlCodeTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(DelQuestionTest, AsksAboutTheNamedCodes) {
    const QuestionCase& c = GetParam();
    ParaNode* para = setDocText({"ab"});
    placeCursor(para, 1);
    for (int code : c.codes) {
        ASSERT_TRUE(insCodeAtCursor(code));
        // Stepping past each code keeps the text in the order of the list, and the question names
        // the codes in that order.
        g_editState.cursorIndex += CtrlCodeLengths[code];
    }
    placeCursor(para, 1);
    // The 3 stands for "a", "b" and the paragraph end, so the count covers exactly the inserted
    // units. With one picture the length is 7 and 4 units go.
    ASSERT_TRUE(delAtCursor(para->length - 3, false, false, false));
    EXPECT_EQ(showPara(para), "ab");
    if (*c.question) {
        // A range is asked about once as a whole, not once for each code in it.
        ASSERT_EQ(test::g_questionLog.questions.size(), 1u);
        EXPECT_EQ(test::g_questionLog.questions[0], johabFromUtf8(c.question));
    } else {
        EXPECT_TRUE(test::g_questionLog.questions.empty());
    }
}

// Up to three names are written out; with five codes the first three are followed by dots and a
// word for "and so on". Tabs, bookmarks and fixed blanks are not named, even between two codes
// that are. The Korean object particle follows the last sound of the word before it, so the table
// and the picture take different ones.
const QuestionCase kQuestionCases[] = {
    {"OneTable", {kCodeBox}, "표를 지울까요?"},
    {"OnePicture", {kCodePicture}, "그림을 지울까요?"},
    {"TabAndBookmarkAskNothing", {kCodeTab, kCodeBookmark, kCodeFixedBlank}, ""},
    {"TwoNamed", {kCodeBox, kCodeTab, kCodePicture}, "표, 그림들을 지울까요?"},
    {"ThreeNamed", {kCodeNote, kCodeLine, kCodeDate}, "각주, 선, 날짜코드들을 지울까요?"},
    {"FiveNamed", {kCodePicture, kCodeBox, kCodeNote, kCodeComment, kCodeHeader}, "그림, 표, 각주... 등을 지울까요?"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DelQuestionTest, ::testing::ValuesIn(kQuestionCases),
                         [](const ::testing::TestParamInfo<QuestionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CtrlCodeTest, DecliningKeepsTheCodes) {
    ParaNode* para = insertCode(kCodeBox);
    // An answer of 0 means yes. Both 1 and -1 keep the code, so the test for consent has to be for
    // 0 and not for a nonzero value.
    test::g_questionLog.answer = 1;
    placeCursor(para, 2);
    EXPECT_FALSE(delAtCursor(1, false, false, false));
    EXPECT_EQ(showPara(para), "ab<10>cd");
    EXPECT_EQ(countLivePayloads(), 1);
    test::g_questionLog.answer = -1;
    EXPECT_FALSE(confirmDelCode(paraText(para) + 2));
    test::g_questionLog.answer = 0;
    EXPECT_TRUE(confirmDelCode(paraText(para) + 2));
    EXPECT_EQ(test::g_questionLog.questions.back(), johabFromUtf8("표를 지울까요?"));
}

TEST_F(CtrlCodeTest, WithoutAYesNoBoxNamedCodesStay) {
    // With no way to ask, the deletion is refused, so a code that needs a question is not lost
    // without one.
    g_docUiHooks.askYesNo = nullptr;
    ParaNode* para = insertCode(kCodeNote);
    placeCursor(para, 2);
    EXPECT_FALSE(delAtCursor(1, false, false, false));
    EXPECT_EQ(countLivePayloads(), 1);
}

// A private directory with a file the user owns and the program's temporary directory inside.
class PictureFileTest : public CtrlCodeTest {
protected:
    std::string m_root;
    std::string m_userFile;

    void SetUp() override {
        CtrlCodeTest::SetUp();
        m_root = qel::test::makePrivateDir("pictest");
        ASSERT_FALSE(m_root.empty());
        // Pointing the temporary directory into the private one keeps the program's files apart
        // from the user's file beside it, and lets TearDown remove both together.
        g_tempFiles.dir = m_root + "/tmp";
        ASSERT_EQ(mkdir(g_tempFiles.dir.c_str(), 0700), 0);
        m_userFile = m_root + "/holiday.bmp";
        // The stream is a temporary object, so the file is written out and closed at the end of
        // this statement.
        std::ofstream(m_userFile) << "the user's picture";
    }

    void TearDown() override {
        qel::test::removePrivateDir(m_root);
        EXPECT_FALSE(exists(m_root));
        CtrlCodeTest::TearDown();
    }

    static bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

    PictureObj* pictureAt(ParaNode* para, int index) { return getCodePayload<PictureObj>(paraText(para) + index); }
};

TEST_F(PictureFileTest, DeletingNeverRemovesAFileTheDocumentNamed) {
    ParaNode* para = insertCode(kCodePicture);
    PictureObj* picture = pictureAt(para, 2);
    // The payload claims a temporary file, but the name lies outside the program's temporary
    // directory. The claim alone must not be enough to have the file removed.
    picture->storageKind = kPictureInTempFile;
    std::snprintf(picture->fileName.data(), picture->fileName.size(), "%s", m_userFile.c_str());
    placeCursor(para, 2);
    ASSERT_TRUE(delAtCursor(1, false, false, false));
    EXPECT_TRUE(exists(m_userFile));
}

TEST_F(PictureFileTest, ACopyGetsItsOwnTemporaryFile) {
    std::string own;
    ASSERT_TRUE(copyToOwnTempFile(m_userFile.c_str(), own));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // path begins with the temporary directory.
    EXPECT_EQ(own.rfind(g_tempFiles.dir, 0), 0u);
    EXPECT_EQ(own.substr(own.size() - 4), ".bmp");
    struct stat info {};
    ASSERT_EQ(stat(own.c_str(), &info), 0);
    // The mask keeps only the permission bits; 0600 lets the owner alone read and write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ParaNode* para = insertCode(kCodePicture);
    PictureObj* picture = pictureAt(para, 2);
    picture->storageKind = kPictureInTempFile;
    std::snprintf(picture->fileName.data(), picture->fileName.size(), "%s", own.c_str());

    ParaNode* copy = copyPara(para);
    PictureObj* copied = pictureAt(copy, 2);
    ASSERT_NE(copied, nullptr);
    // The name is copied into a string because the payload that holds it is gone once the
    // paragraph is freed.
    std::string copiedFile = copied->fileName.data();
    EXPECT_NE(copiedFile, own);
    EXPECT_TRUE(exists(copiedFile));
    EXPECT_EQ(copied->storageKind, kPictureInTempFile);
    EXPECT_EQ(copied->placement, -1);

    // Each picture removes just its own file: freeing the copy leaves the first file in place, and
    // deleting the original then removes that one. The user's file, the source of both, stays
    // throughout.
    freeParaNode(copy, kOwnerNone);
    EXPECT_FALSE(exists(copiedFile));
    EXPECT_TRUE(exists(own));
    placeCursor(para, 2);
    ASSERT_TRUE(delAtCursor(1, false, false, false));
    EXPECT_FALSE(exists(own));
    EXPECT_TRUE(exists(m_userFile));
}

TEST_F(PictureFileTest, ACopyWhoseFileCannotBeMadeFailsCleanly) {
    ParaNode* para = insertCode(kCodePicture);
    PictureObj* picture = pictureAt(para, 2);
    picture->storageKind = kPictureInTempFile;
    std::snprintf(picture->fileName.data(), picture->fileName.size(), "%s/missing.bmp", m_root.c_str());
    // The copy is made by hand because copyPara expects the payload copy to succeed.
    ParaNode* copy = newParaNode(para->length, 1, false);
    std::copy_n(paraText(para), para->length, paraText(copy));
    copy->codeMask = 0;
    resetErrorState();
    EXPECT_FALSE(copyRangePayloads(para, 0, para->length - 1, copy, 0, kCopyIntoScrap));
    EXPECT_EQ(g_errorState.code, kErrFileMissing);
    // The picture starts at unit 2 and takes four units, and "cd" follows, which makes the six
    // blanks after "ab".
    EXPECT_EQ(showPara(copy), "ab      ") << "the rest of the copied range is blanked: no unit shares a handle";
    EXPECT_EQ(countLivePayloads(), 1);
    // The blanked units hold no handle, so freeing the copy leaves the original's payload alone.
    freeParaNode(copy, kOwnerNone);
}

} // namespace
} // namespace qel
