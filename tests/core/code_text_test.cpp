// Code texts and the document-wide code pass: date formats against a table computed with
// python3's datetime (weekday and English names from strftime, the teens taking "th"), Hangul
// through iconv; code names; and the renumbering of objects, notes and date formats.
#include "core/code_text.h"

#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/office_services.h"
#include "core/para_edit.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "tests/support/doc_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qel {
namespace {

using test::DocModelTest;
using test::johabFromUtf8;
using test::showPara;
using test::Units;
using test::unitsFromUtf8;

// The weekday sits at index 2, ahead of the day, which is the order the date code keeps its own
// fields in, so a test can copy the six numbers across one for one. The row {2024, 3, 5, 1, 0, 5}
// is Friday, 1 March 2024, five past midnight. A new row has to give the weekday that belongs to
// its date, since the expected names depend on it.
struct DateCase {
    std::array<int, 6> fields; // year, month, weekday (0 Sunday), day, hour, minute
    const char* format;        // UTF-8
    const char* expected;      // UTF-8
};

// Generated with python3: datetime for the weekday, strftime("%B %b %A %a") for the English names,
// and the format characters: 1 the year, ! its last two digits, 2 the month, 3 the day, # the day
// with its ordinal ending ("th" for the 11th to the 13th), $ the hour, 4 the hour of 12, 5 and %
// the minute, 6 the Korean weekday, 7 & + the half of the day, * @ the month name and its
// abbreviation, _ ^ the weekday name and its abbreviation, 0 two digits for the next number, and
// \ the next character as it is.
const DateCase kDateCases[] = {
    {{2024, 3, 5, 1, 0, 5}, R"(#)", R"(1st)"},
    {{2024, 3, 5, 1, 0, 5}, R"(1/02/03)", R"(2024/03/01)"},
    {{2024, 3, 5, 1, 0, 5}, R"(!-2-3)", R"(24-3-1)"},
    {{2024, 3, 5, 1, 0, 5}, R"(0!.02.03)", R"(24.03.01)"},
    {{2024, 3, 5, 1, 0, 5}, R"($:5)", R"(0:5)"},
    {{2024, 3, 5, 1, 0, 5}, R"(4:05 &)", R"(0:05 a.m.)"},
    {{2024, 3, 5, 1, 0, 5}, R"(+ 4)", R"(A.M. 0)"},
    {{2024, 3, 5, 1, 0, 5}, R"(7 4)", R"(오전 0)"},
    {{2024, 3, 5, 1, 0, 5}, R"(*@_^)", R"(MarchMar.FridayFri.)"},
    {{2024, 3, 5, 1, 0, 5}, R"(3일 6)", R"(1일 금)"},
    {{2024, 3, 5, 1, 0, 5}, R"(@ #, 1)", R"(Mar. 1st, 2024)"},
    {{2024, 3, 5, 1, 0, 5}, R"(\1\23)", R"(121)"},
    {{2024, 3, 5, 1, 0, 5}, R"(02/03/! 0$:0%)", R"(03/01/24 00:05)"},
    {{2024, 3, 5, 1, 0, 5}, R"(_*_*_)", R"(FridayMarchFridayMarchFriday)"},
    {{2024, 3, 5, 1, 0, 5}, R"(0)", R"()"},
    {{1999, 12, 6, 11, 12, 30}, R"(#)", R"(11th)"},
    {{1999, 12, 6, 11, 12, 30}, R"(1/02/03)", R"(1999/12/11)"},
    {{1999, 12, 6, 11, 12, 30}, R"(!-2-3)", R"(99-12-11)"},
    {{1999, 12, 6, 11, 12, 30}, R"(0!.02.03)", R"(99.12.11)"},
    {{1999, 12, 6, 11, 12, 30}, R"($:5)", R"(12:30)"},
    {{1999, 12, 6, 11, 12, 30}, R"(4:05 &)", R"(12:30 p.m.)"},
    {{1999, 12, 6, 11, 12, 30}, R"(+ 4)", R"(P.M. 12)"},
    {{1999, 12, 6, 11, 12, 30}, R"(7 4)", R"(오후 12)"},
    {{1999, 12, 6, 11, 12, 30}, R"(*@_^)", R"(DecemberDec.SaturdaySat.)"},
    {{1999, 12, 6, 11, 12, 30}, R"(3일 6)", R"(11일 토)"},
    {{1999, 12, 6, 11, 12, 30}, R"(@ #, 1)", R"(Dec. 11th, 1999)"},
    {{1999, 12, 6, 11, 12, 30}, R"(\1\23)", R"(1211)"},
    {{1999, 12, 6, 11, 12, 30}, R"(02/03/! 0$:0%)", R"(12/11/99 12:30)"},
    {{1999, 12, 6, 11, 12, 30}, R"(_*_*_)", R"(SaturdayDecemberSaturdayDecemberSaturday)"},
    {{1999, 12, 6, 11, 12, 30}, R"(0)", R"()"},
    {{2000, 1, 3, 12, 13, 7}, R"(#)", R"(12th)"},
    {{2000, 1, 3, 12, 13, 7}, R"(1/02/03)", R"(2000/01/12)"},
    {{2000, 1, 3, 12, 13, 7}, R"(!-2-3)", R"(0-1-12)"},
    {{2000, 1, 3, 12, 13, 7}, R"(0!.02.03)", R"(00.01.12)"},
    {{2000, 1, 3, 12, 13, 7}, R"($:5)", R"(13:7)"},
    {{2000, 1, 3, 12, 13, 7}, R"(4:05 &)", R"(1:07 p.m.)"},
    {{2000, 1, 3, 12, 13, 7}, R"(+ 4)", R"(P.M. 1)"},
    {{2000, 1, 3, 12, 13, 7}, R"(7 4)", R"(오후 1)"},
    {{2000, 1, 3, 12, 13, 7}, R"(*@_^)", R"(JanuaryJan.WednesdayWed.)"},
    {{2000, 1, 3, 12, 13, 7}, R"(3일 6)", R"(12일 수)"},
    {{2000, 1, 3, 12, 13, 7}, R"(@ #, 1)", R"(Jan. 12th, 2000)"},
    {{2000, 1, 3, 12, 13, 7}, R"(\1\23)", R"(1212)"},
    {{2000, 1, 3, 12, 13, 7}, R"(02/03/! 0$:0%)", R"(01/12/0 13:07)"},
    {{2000, 1, 3, 12, 13, 7}, R"(_*_*_)", R"(WednesdayJanuaryWednesdayJanuaryWednesda)"},
    {{2000, 1, 3, 12, 13, 7}, R"(0)", R"()"},
    {{2023, 7, 4, 13, 23, 59}, R"(#)", R"(13th)"},
    {{2023, 7, 4, 13, 23, 59}, R"(1/02/03)", R"(2023/07/13)"},
    {{2023, 7, 4, 13, 23, 59}, R"(!-2-3)", R"(23-7-13)"},
    {{2023, 7, 4, 13, 23, 59}, R"(0!.02.03)", R"(23.07.13)"},
    {{2023, 7, 4, 13, 23, 59}, R"($:5)", R"(23:59)"},
    {{2023, 7, 4, 13, 23, 59}, R"(4:05 &)", R"(11:59 p.m.)"},
    {{2023, 7, 4, 13, 23, 59}, R"(+ 4)", R"(P.M. 11)"},
    {{2023, 7, 4, 13, 23, 59}, R"(7 4)", R"(오후 11)"},
    {{2023, 7, 4, 13, 23, 59}, R"(*@_^)", R"(JulyJul.ThursdayThu.)"},
    {{2023, 7, 4, 13, 23, 59}, R"(3일 6)", R"(13일 목)"},
    {{2023, 7, 4, 13, 23, 59}, R"(@ #, 1)", R"(Jul. 13th, 2023)"},
    {{2023, 7, 4, 13, 23, 59}, R"(\1\23)", R"(1213)"},
    {{2023, 7, 4, 13, 23, 59}, R"(02/03/! 0$:0%)", R"(07/13/23 23:59)"},
    {{2023, 7, 4, 13, 23, 59}, R"(_*_*_)", R"(ThursdayJulyThursdayJulyThursday)"},
    {{2023, 7, 4, 13, 23, 59}, R"(0)", R"()"},
    {{2010, 6, 3, 2, 1, 2}, R"(#)", R"(2nd)"},
    {{2010, 6, 3, 2, 1, 2}, R"(0#)", R"(02nd)"},
    {{2010, 6, 3, 2, 1, 2}, R"(3일 6 _)", R"(2일 수 Wednesday)"},
    {{2031, 5, 6, 3, 18, 20}, R"(#)", R"(3rd)"},
    {{2031, 5, 6, 3, 18, 20}, R"(0#)", R"(03rd)"},
    {{2031, 5, 6, 3, 18, 20}, R"(3일 6 _)", R"(3일 토 Saturday)"},
    {{2021, 2, 0, 21, 9, 0}, R"(#)", R"(21st)"},
    {{2021, 2, 0, 21, 9, 0}, R"(0#)", R"(21st)"},
    {{2021, 2, 0, 21, 9, 0}, R"(3일 6 _)", R"(21일 일 Sunday)"},
    {{2022, 10, 6, 22, 11, 45}, R"(#)", R"(22nd)"},
    {{2022, 10, 6, 22, 11, 45}, R"(0#)", R"(22nd)"},
    {{2022, 10, 6, 22, 11, 45}, R"(3일 6 _)", R"(22일 토 Saturday)"},
    {{2025, 8, 6, 23, 15, 1}, R"(#)", R"(23rd)"},
    {{2025, 8, 6, 23, 15, 1}, R"(0#)", R"(23rd)"},
    {{2025, 8, 6, 23, 15, 1}, R"(3일 6 _)", R"(23일 토 Saturday)"},
    {{2030, 12, 2, 31, 8, 8}, R"(#)", R"(31st)"},
    {{2030, 12, 2, 31, 8, 8}, R"(0#)", R"(31st)"},
    {{2030, 12, 2, 31, 8, 8}, R"(3일 6 _)", R"(31일 화 Tuesday)"},
    {{2026, 9, 3, 30, 10, 10}, R"(#)", R"(30th)"},
    {{2026, 9, 3, 30, 10, 10}, R"(0#)", R"(30th)"},
    {{2026, 9, 3, 30, 10, 10}, R"(3일 6 _)", R"(30일 수 Wednesday)"},
    {{2013, 4, 4, 4, 4, 4}, R"(#)", R"(4th)"},
    {{2013, 4, 4, 4, 4, 4}, R"(0#)", R"(04th)"},
    {{2013, 4, 4, 4, 4, 4}, R"(3일 6 _)", R"(4일 목 Thursday)"},
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of DateCase. The weekday is left out of the output: the first row prints as 2024-3-1 0:5 with
// its format.
void PrintTo(const DateCase& c, std::ostream* out) {
    *out << c.fields[0] << "-" << c.fields[1] << "-" << c.fields[3] << " " << c.fields[4] << ":" << c.fields[5]
         << " format \"" << c.format << "\"";
}

class DateFormatTest : public ::testing::TestWithParam<DateCase> {};

// The code is built by hand, so the date comes from the row and not from a clock. The table also
// covers the length limit: for January 2000 the format _*_*_ would need 9+7+9+7+9 = 41 units, and
// the expected text stops at 40, in the middle of the last Wednesday.
TEST_P(DateFormatTest, MatchesTheIndependentTable) {
    const DateCase& c = GetParam();
    // Zero filling matters here: the unit behind the copied format stays zero and ends it. With #
    // in unit 1, unit 2 is that zero.
    std::array<TextCode, 48> code{};
    // A code of several units repeats its code number in its first and last unit, so both ends of
    // the 48 are set.
    code[0] = code[47] = kCodeDate;
    Units format = unitsFromUtf8(c.format);
    // The copy starts at unit 1 and checks no bounds itself, so the longest format let through
    // ends at unit 39. An ASSERT is needed because an EXPECT would report the excess and still run
    // the copy.
    ASSERT_LE(format.size(), 39u);
    std::copy(format.begin(), format.end(), code.begin() + 1);
    for (int i = 0; i < 6; ++i)
        code[kDateYearUnit + i] = static_cast<TextCode>(c.fields[i]);
    // The extra unit is for the closing zero, which the loop below relies on to stop.
    TextCode out[kDateTextUnits + 1];
    formatDateCodeText(code.data(), out);
    Units text;
    for (int i = 0; out[i]; ++i)
        text.push_back(out[i]);
    EXPECT_EQ(text, unitsFromUtf8(c.expected));
}

// Every row becomes a test of its own, numbered from 0 in table order, so a row added in the
// middle shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Table, DateFormatTest, ::testing::ValuesIn(kDateCases));

// These tests take the date from the clock instead of a table row. Each test that formats a date
// fixes the wall time first, so the result does not depend on the day it runs.
class CodeTextTest : public DocModelTest {
protected:
    Units dateText(const char* format) {
        std::array<TextCode, 48> code{};
        code[0] = code[47] = kCodeDate;
        Units units = unitsFromUtf8(format);
        std::copy(units.begin(), units.end(), code.begin() + 1);
        // The date fields are filled from the clock after the format is in place; the format in
        // the units from 1 on has to survive this call, as the formatter reads both.
        getTodayDate(0, code.data(), nullptr);
        TextCode out[kDateTextUnits + 1];
        formatDateCodeText(code.data(), out);
        Units text;
        for (int i = 0; out[i]; ++i)
            text.push_back(out[i]);
        return text;
    }
};

TEST_F(CodeTextTest, EmptyFormatIsTheDefaultDate) {
    // WallTime puts the day before the weekday, the other way round from DateCase: 2024, 2, 29, 4
    // is Thursday, 29 February 2024.
    setWallTime(WallTime{2024, 2, 29, 4, 10, 0, 0});
    // With nothing copied, unit 1 is already the closing zero, and the formatter falls back to
    // year, month and day with their Korean endings. The month is not padded: 2, not 02.
    EXPECT_EQ(dateText(""), unitsFromUtf8("2024년 2월 29일"));
}

// Format 9 gives the document's file name without its directory, and 8 gives the directory with
// its closing slash. Both split the same path at its last slash.
TEST_F(CodeTextTest, FileNameAndDirectoryFormats) {
    setWallTime(WallTime{2024, 2, 29, 4, 10, 0, 0});
    curDocSlot().fileName = "/home/kim/letters/invite.qel";
    EXPECT_EQ(dateText("9"), unitsFromUtf8("invite.qel"));
    EXPECT_EQ(dateText("8"), unitsFromUtf8("/home/kim/letters/"));
    // A name without a directory leaves format 8 nothing to cut off, so the working directory is
    // expected in its place.
    curDocSlot().fileName = "noname01.qel";
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The root directory already ends in a slash, so only other directories get one added.
    std::string expected = std::string(cwd) + (std::string(cwd) == "/" ? "" : "/");
    // The formatted text holds at most kDateTextUnits units, so a deep working directory is
    // expected cut short. Taking the smaller size keeps resize from padding a short path with zero
    // characters.
    expected.resize(std::min<std::size_t>(expected.size(), kDateTextUnits));
    EXPECT_EQ(dateText("8"), unitsFromUtf8(expected));
}

TEST_F(CodeTextTest, AFinalBackslashEndsTheText) {
    setWallTime(WallTime{2024, 2, 29, 4, 10, 0, 0});
    // The C++ literal stands for 3 and one backslash. A backslash normally passes the next
    // character through as it is; here the closing zero follows, and the formatter has to stop
    // there instead of stepping over it.
    EXPECT_EQ(dateText("3\\"), unitsFromUtf8("29"));
}

// getCodeName returns the code's key, not a length, and writes the name into the buffer. The key
// is the code number plus 256 for each step of its variant: a header is 16 and a footer 16 + 256 =
// 272.
TEST_F(CodeTextTest, CodeNamesWithTheirDetails) {
    ParaNode* para = setDocText({"ab"});
    placeCursor(para, 1);
    ASSERT_TRUE(insCodeAtCursor(kCodeHeader));
    // The insertion does not move the cursor, so the bookmark lands at index 1, in front of the
    // header, and pushes the header on by its four units to index 5. Both pointers are taken only
    // after this, since an insertion shifts the units behind it.
    ASSERT_TRUE(insCodeAtCursor(kCodeBookmark));
    TextCode* bookmark = paraText(para) + 1;
    TextCode* header = paraText(para) + 5;
    getCodePayload<HeaderPayload>(header)->pages = kEvenPages;
    getCodePayload<BookmarkPayload>(bookmark)->kind = kBookmarkBlockStart;
    char name[64];
    EXPECT_EQ(getCodeName(header, name, sizeof name, kCodeNameBracketed), 16);
    EXPECT_EQ(std::string(name), johabFromUtf8("[머리말:짝]"));
    // The plain form has no brackets; the brace at the end of the name is the detail for the start
    // of a block.
    EXPECT_EQ(getCodeName(bookmark, name, sizeof name, kCodeNamePlain), 6);
    EXPECT_EQ(std::string(name), johabFromUtf8("책갈피 {"));
    getCodePayload<HeaderPayload>(header)->kind = kFooterKind;
    getCodePayload<HeaderPayload>(header)->pages = kOddPages;
    EXPECT_EQ(getCodeName(header, name, sizeof name, kCodeNameBracketed), 272);
    EXPECT_EQ(std::string(name), johabFromUtf8("[꼬리말:홀]"));

    // A hand-made code whose number has no name: the key is then the bare number and the name an
    // asterisk.
    TextCode unknown[4] = {3, 0, 0, 3};
    EXPECT_EQ(getCodeName(unknown, name, sizeof name, kCodeNameBracketed), 3);
    EXPECT_STREQ(name, "[*]");
    TextCode autoNumber[4] = {kCodeAutoNumber, kNumTable, 7, kCodeAutoNumber};
    // Unit 1 holds the kind of number, which picks the variant: 1042 is 18 + 4 * 256, the key of a
    // table number.
    EXPECT_EQ(getCodeName(autoNumber, name, sizeof name, kCodeNameKeyOnly), 1042);

    para->flags = kParaPageBreak;
    // The paragraph end shows as a page break when the paragraph carries that flag: 13 + 256 =
    // 269. Without the flag it is plain 13.
    EXPECT_EQ(getCodeKey(para, para->length - 1), 269);
    para->flags = 0;
    EXPECT_EQ(getCodeKey(para, para->length - 1), 13);
    EXPECT_EQ(getCodeName(paraText(para) + para->length - 1, name, sizeof name, kCodeNameBracketed), 13);
    EXPECT_STREQ(name, "") << "a paragraph end is never bracketed";
}

class CodePassTest : public DocModelTest {
protected:
    // A document paragraph with room for every code a test adds, so pointers into it stay valid.
    ParaNode* startText() {
        ParaNode* para = setDocText({"x"});
        EXPECT_TRUE(ensureParaCap(para, 1024, 0));
        placeCursor(para, 0);
        return para;
    }

    // Inserts a code at the cursor and steps past it.
    TextCode* addCode(int code) {
        EXPECT_TRUE(insCodeAtCursor(code));
        // The insertion leaves the cursor in front of the new code, so the address has to be taken
        // before the index moves on. Stepping past the code puts the next one behind it, which
        // keeps the text in the order of the calls and leaves earlier pointers on their codes.
        TextCode* units = paraText(g_editState.cursorPara) + g_editState.cursorIndex;
        g_editState.cursorIndex += CtrlCodeLengths[code];
        return units;
    }

    // A caption holding an automatic number of the kind.
    static void addCaptionNumber(FrameObj* frame, int kind) {
        // The cursor is borrowed: insertion works only at the cursor, so it is moved into the
        // caption and put back afterwards, and a test can go on adding codes where it was. The
        // frame's caption paragraph has to exist already.
        frame->hasCaption = 1;
        ParaNode* saved = g_editState.cursorPara;
        int savedIndex = g_editState.cursorIndex;
        g_editState.cursorPara = frame->caption;
        g_editState.cursorIndex = 0;
        EXPECT_TRUE(insCodeAtCursor(kCodeAutoNumber));
        // Unit 1 of an automatic number is its kind; the pass writes the number itself into unit
        // 2.
        paraText(frame->caption)[1] = static_cast<TextCode>(kind);
        g_editState.cursorPara = saved;
        g_editState.cursorIndex = savedIndex;
    }
};

TEST_F(CodePassTest, ObjectsAreNumberedInTextOrderWithTheirCaptions) {
    ParaNode* para = startText();
    addCode(kCodePicture);
    addCode(kCodePicture);
    renumberDoc();
    ParaNode* text = para;
    // These point to the payloads, not to units of the text, so they still name the same pictures
    // after another code is inserted in front. The second picture starts at 4 because a picture
    // code takes four units.
    PictureObj* first = getCodePayload<PictureObj>(paraText(text) + 0);
    PictureObj* second = getCodePayload<PictureObj>(paraText(text) + 4);
    addCaptionNumber(first, kNumPicture);
    addCaptionNumber(second, kNumPicture);
    renumberDoc();
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(second->number, 2);

    // A picture inserted before both moves them to 2 and 3, captions included.
    placeCursor(para, 0);
    addCode(kCodePicture);
    renumberDoc();
    EXPECT_EQ(getCodePayload<PictureObj>(paraText(text) + 0)->number, 1);
    EXPECT_EQ(first->number, 2);
    EXPECT_EQ(second->number, 3);
    EXPECT_EQ(paraText(first->caption)[2], 2);
    EXPECT_EQ(paraText(second->caption)[2], 3);
    // The frame list is rebuilt in text order.
    EXPECT_EQ(g_editState.pageFrames->nextFrame, first);
    // The new picture heads the list of frames, and the two older ones follow it in the order of
    // the text.
    EXPECT_EQ(first->nextFrame, second);
    // The new picture was given no caption, so the list of captioned frames starts with the next
    // one, now number 2.
    EXPECT_EQ(g_editState.captionFrames, first);
}

// Without the restart the three tables would be 1, 2 and 3. With it the next table takes exactly
// 10 and the one after it 11, while the equation has a count of its own and still starts at 1.
TEST_F(CodePassTest, NewNumberRestartsItsKind) {
    startText();
    TextCode* table1 = addCode(kCodeBox);
    TextCode* restart = addCode(kCodeNewNumber);
    // Unit 1 names the kind that is restarted and unit 2 the number the next object of that kind
    // takes.
    restart[1] = kNumTable;
    restart[2] = 10;
    TextCode* table2 = addCode(kCodeBox);
    TextCode* table3 = addCode(kCodeBox);
    TextCode* equation = addCode(kCodeBox);
    // A new box counts as a table until its kind is changed, so this has to happen before the
    // pass.
    getCodePayload<BoxObj>(equation)->boxKind = kBoxEquation;
    TextCode* textBox = addCode(kCodeBox);
    getCodePayload<BoxObj>(textBox)->boxKind = kBoxTextBox;
    renumberDoc();
    EXPECT_EQ(getCodePayload<BoxObj>(table1)->number, 1);
    EXPECT_EQ(getCodePayload<BoxObj>(table2)->number, 10);
    EXPECT_EQ(getCodePayload<BoxObj>(table3)->number, 11);
    EXPECT_EQ(getCodePayload<BoxObj>(equation)->number, 1);
    EXPECT_EQ(getCodePayload<BoxObj>(textBox)->number, 0) << "text boxes take no number";
}

TEST_F(CodePassTest, SwappingNotesTurnsTheirNumberCodes) {
    ParaNode* para = startText();
    TextCode* noteCode = addCode(kCodeNote);
    NotePayload* note = getCodePayload<NotePayload>(noteCode);
    // The number code has to stand inside the note's own text, so the cursor moves there before
    // the insertion.
    g_editState.cursorPara = note->text;
    g_editState.cursorIndex = 0;
    ASSERT_TRUE(insCodeAtCursor(kCodeAutoNumber));
    paraText(note->text)[1] = kNumFootnote;
    renumberDoc();
    EXPECT_EQ(note->number, 1);
    EXPECT_EQ(paraText(note->text)[2], 1);
    // This first pass sets the state to compare with: one footnote, numbered 1 both in the payload
    // and in its text.
    EXPECT_EQ(curDocSlot().pageSetup.footnoteCount, 1);

    // The swap command forces the pass, so note texts are walked even where numbers stay.
    EXPECT_TRUE(refreshCodes(para, kPassSwapNotes | kPassForce, kTextTopLevel, 0));
    // The swap has to reach four places together: the note's kind, the number code inside its
    // text, the list of endnotes and the footnote count. One left behind would make them disagree.
    EXPECT_EQ(note->kind, kEndnote);
    EXPECT_EQ(paraText(note->text)[1], kNumEndnote);
    EXPECT_EQ(g_editState.endnotes, note);
    EXPECT_EQ(curDocSlot().pageSetup.footnoteCount, 0);
}

// One format code governs the dates after it, not just the next one. The format is four units
// long, so a date receives it in units 1 to 4 and a closing zero in unit 5.
TEST_F(CodePassTest, DateFormatsCarryOntoLaterDateCodes) {
    startText();
    TextCode* format = addCode(kCodeDateFormat);
    Units shape = unitsFromUtf8("3일 6");
    std::copy(shape.begin(), shape.end(), format + 1);
    TextCode* first = addCode(kCodeDate);
    TextCode* second = addCode(kCodeDate);
    TextCode* named = addCode(kCodeDate);
    // Set after the insertion and before the pass, so the pass meets a date that already has the
    // file-name format.
    named[1] = '9';
    renumberDoc();
    EXPECT_EQ(Units(first + 1, first + 1 + shape.size()), shape);
    EXPECT_EQ(first[1 + shape.size()], 0);
    EXPECT_EQ(Units(second + 1, second + 1 + shape.size()), shape);
    EXPECT_EQ(named[1], '9');
    EXPECT_EQ(named[2], 0) << "a file-name date code keeps its own format";
}

TEST_F(CodePassTest, RefreshingDatesTakesTheClock) {
    ParaNode* para = startText();
    // The insertion stamps the code with the clock, so 2001 has to be set before the code is added
    // and 2030 only afterwards.
    setWallTime(WallTime{2001, 1, 1, 1, 0, 0, 0});
    TextCode* date = addCode(kCodeDate);
    setWallTime(WallTime{2030, 12, 25, 3, 18, 45, 0});
    // Without the refresh flag the pass leaves the date as it was and returns false.
    EXPECT_FALSE(refreshCodes(para, 0, kTextTopLevel, 0));
    EXPECT_EQ(date[kDateYearUnit], 2001);
    EXPECT_TRUE(refreshCodes(para, kPassRefreshDates, kTextTopLevel, 0));
    EXPECT_EQ(date[kDateYearUnit], 2030);
    EXPECT_EQ(date[kDateYearUnit + 1], 12);
    // The day is three units after the year because the weekday lies between month and day.
    EXPECT_EQ(date[kDateYearUnit + 3], 25);
    EXPECT_EQ(date[kDateYearUnit + 5], 45);
}

TEST_F(CodePassTest, CodeMaskFollowsTheText) {
    ParaNode* para = startText();
    placeCursor(para, 1);
    addCode(kCodeTab);
    addCode(kCodeOutline);
    // The insertions keep the mask up to date themselves; clearing it shows that the result comes
    // from scanning the text.
    para->codeMask = 0;
    updateCodeMask(para);
    EXPECT_EQ(para->codeMask, 1u << kCodeTab | 1u << kCodeOutline);
    EXPECT_TRUE(hasNumberedCodes(para));
    // A 13 inside a code's units is no paragraph end.
    paraText(para)[2] = kParaEndCode;
    // Unit 2 lies inside the tab, which starts at unit 1. A scan that looked at every unit would
    // stop there and lose the outline bit; stepping by code length passes over it.
    updateCodeMask(para);
    EXPECT_EQ(para->codeMask, 1u << kCodeTab | 1u << kCodeOutline);
}

} // namespace
} // namespace qel
