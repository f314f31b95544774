// Cross-references set through ^KS and ^KR, chosen in the target chooser and made through the Tools
// menu, as a user does it; the reference texts the make command writes, checked against the pages
// the pagination put the targets on.
#include "base/memory.h"
#include "core/code_edit.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/menu_keys.h"
#include "tests/support/subprocess.h"
#include "tools/cross_refs.h"
#include "tools/generated_docs_passes.h"
#include "tools/ref_targets.h"
#include "ui/input/input_method.h"

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace qel::test {
namespace {

ParaNode* paraAt(int n) {
    ParaNode* para = g_editState.curText;
    for (int i = 0; i < n; ++i)
        para = para->next;
    return para;
}

CrossRefPayload* crossRefIn(ParaNode* para) {
    const TextCode* text = paraText(para);
    for (int i = 0; i + 1 < para->length; i += getCodeLength(text[i]))
        if (text[i] == kCodeCrossRef)
            return getCodePayload<CrossRefPayload>(text + i);
    return nullptr;
}

std::string refText(const CrossRefPayload* ref) {
    std::string out;
    for (int i = 0; ref && ref->data && i < ref->dataLength / 2 && ref->data[i]; ++i)
        out += static_cast<char>(ref->data[i]);
    return out;
}

class CrossRefTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        showMenuBar();
        setCurrentKeyboard(kKbdEnglish);
    }

    // One script on the loop from the cursor's place, ended by Alt+X and the save question.
    void runStep(int questions = 1) {
        quitAnswering(questions);
        g_mainLoop.quit = false;
        runLoop();
    }

    // ^KS at paragraph n, the name typed over the text offered.
    void placeTarget(int n, const std::string& name) {
        setCursor(paraAt(n), 0);
        keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_s).pause(kSettleMs).text(name).key(XK_Return);
        runStep();
    }

    // ^KR at paragraph n: the target row `row` of the chooser, then "- 완료 -".
    void placeReference(int n, int row) {
        setCursor(paraAt(n), 0);
        keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_r).pause(kSettleMs).key(XK_Return).pause(kSettleMs);
        for (int i = 0; i < row; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs).key(XK_Down).key(XK_Down).key(XK_Return);
        runStep();
    }

    void makeReferences() {
        pressMenuChoice(keys(), 8, 12, 3);
        runStep();
    }

    static std::string pageOf(int n) { return std::to_string(getPageNumberAt(paraAt(n), 0)); }

    // The lines laid out and paginated with a reference to "t" at the start of the first one,
    // showing `shown` ("?" for 0); the first paragraph's line count.
    static int layoutWithReference(const std::vector<std::string>& lines, int shown) {
        installLines(lines);
        CrossRefPayload& pending = g_editState.pendingCrossRef;
        pending = CrossRefPayload{};
        pending.name[0] = 't';
        pending.isReference = 1;
        setCursor(paraAt(0), 0);
        EXPECT_TRUE(insCodeAtCursor(kCodeCrossRef));
        pending = CrossRefPayload{};
        resetCrossRefRun();
        if (shown > 0) {
            CollectedTarget target{"t", 0, {TargetRecord{}}};
            target.records[0].numbers[0] = shown;
            g_crossRefRun.targets.push_back(target);
        }
        updateRefText(2, *crossRefIn(paraAt(0)), paraAt(0), 0, false);
        resetCrossRefRun();
        relayoutDoc();
        resetPageTable();
        paginateUpTo(-1, false);
        return paraAt(0)->lineCount;
    }

    // Makes the first of the lines a paragraph that takes one more line when a reference before
    // it shows two digits than when it shows "?" or one: a word of narrow letters and more and more
    // words after it, until the line's room left lies between the widths of one and two digits.
    static bool makeFirstLineTight(std::vector<std::string>& lines) {
        for (int letters = 1; letters < 12; ++letters) {
            lines[0] = std::string(static_cast<std::size_t>(letters), 'i');
            for (int words = 0; words < 60; ++words) {
                const int one = layoutWithReference(lines, 1);
                if (one > 1)
                    break;
                if (layoutWithReference(lines, 10) > one && layoutWithReference(lines, 0) == one)
                    return true;
                lines[0] += " ab";
            }
        }
        return false;
    }
};

// A reference shows "?" until the make command ran; then the page of each target of its name, in
// document order, whether the reference comes before or after them.
TEST_F(CrossRefTest, MakeWritesThePagesOfTheTargets) {
    struct Case {
        const char* what;
        int reference;
        std::vector<int> targets;
    };
    const Case cases[] = {
        {"a reference before its target on a later page", 1, {70}},
        {"a reference after its target", 75, {3}},
        {"two targets of one name", 1, {40, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeLongDoc(80);
        ASSERT_NE(pageOf(70), "1") << "the document runs over more than one page";
        for (int target : c.targets)
            placeTarget(target, "fig");
        ASSERT_EQ(refTargetTable(0).size(), 1u);
        placeReference(c.reference, 0);
        CrossRefPayload* ref = crossRefIn(paraAt(c.reference));
        ASSERT_NE(ref, nullptr);
        EXPECT_TRUE(ref->isReference);
        EXPECT_EQ(std::string(ref->name.data()), "fig");
        EXPECT_EQ(refText(ref), "?");

        makeReferences();
        std::string expected;
        for (int target : c.targets)
            expected += (expected.empty() ? "" : ", ") + pageOf(target);
        EXPECT_EQ(refText(crossRefIn(paraAt(c.reference))), expected);
        EXPECT_EQ(curDocSlot().modified, kDocModified);
    }
}

// The settings dialog's second row picks the number kind; a target of a page shows no picture
// number, so the reference reads "?".
TEST_F(CrossRefTest, ANumberTheTargetsPlaceLacksShowsAQuestionMark) {
    makeLongDoc(10);
    placeTarget(5, "t");
    setCursor(paraAt(1), 0);
    keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_r).pause(kSettleMs).key(XK_Return).pause(kSettleMs);
    keys().key(XK_Return).pause(kSettleMs).key(XK_Down).key(XK_Return).pause(kSettleMs);
    keys().key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return); // 그림번호
    keys().pause(kSettleMs).key(XK_Down).key(XK_Return);
    runStep();
    CrossRefPayload* ref = crossRefIn(paraAt(1));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->kind, 3);
    makeReferences();
    EXPECT_EQ(refText(crossRefIn(paraAt(1))), "?");
}

// The target chooser as the user sees it over the settings dialog: the targets in the order they
// were made and the row for another file.
TEST_F(CrossRefTest, ChooserOnTheScreen) {
    makeLongDoc(10);
    placeTarget(5, "figure one");
    placeTarget(2, "table two");
    setCursor(paraAt(0), 0);
    curDocSlot().modified = kDocSaved;
    redrawScreen();
    keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_r).pause(kSettleMs).key(XK_Return).pause(kSettleMs);
    LoopShot::arm(ui->screen, keys(), LoopShot::kDeepest);
    keys().key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    runStep(0);
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "ref_target_chooser", "tests/edit/golden"));
}

// Esc in the settings dialog, or "- 완료 -" without a target, inserts nothing.
TEST_F(CrossRefTest, AReferenceWithoutATargetIsNotInserted) {
    makeLongDoc(3);
    keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_r).pause(kSettleMs).key(XK_Escape);
    runStep(0);
    EXPECT_EQ(crossRefIn(paraAt(0)), nullptr);
}

// The text of a name with more targets than a reference can show stops after the last number
// that fits whole: 1000 to 1169 take 4 + 169 x 6 = 1018 codes, one more would pass 1023.
TEST_F(CrossRefTest, ALongListIsCutAfterTheLastWholeNumber) {
    makeLongDoc(1);
    resetCrossRefRun();
    CollectedTarget target{"many", 0, {}};
    for (int i = 0; i < 400; ++i) {
        TargetRecord record;
        record.numbers[0] = 1000 + i;
        target.records.push_back(record);
    }
    g_crossRefRun.targets.push_back(target);
    CrossRefPayload ref;
    ref.isReference = 1;
    std::strcpy(ref.name.data(), "many");
    updateRefText(2, ref, paraAt(0), 0, false);
    std::string expected = "1000";
    for (int n = 1001; n <= 1169; ++n)
        expected += ", " + std::to_string(n);
    EXPECT_EQ(refText(&ref), expected);
    EXPECT_GE(ref.dataLength, 2 * static_cast<int>(expected.size()) + 2) << "the buffer grew to hold it";
    freeMem(ref.data);
    resetCrossRefRun();
}

// A reference whose target lies on a page numbered with two digits grows from "?" to two digits:
// the make command lays its paragraph out again, as a layout made afresh places its lines.
TEST_F(CrossRefTest, AReferenceGrowingToTwoDigitsRelaysItsParagraph) {
    std::vector<std::string> lines(400);
    for (std::size_t i = 1; i < lines.size(); ++i)
        lines[i] = "paragraph " + std::to_string(i) + " of a long document";
    ASSERT_TRUE(makeFirstLineTight(lines)) << "a paragraph whose line count a second digit changes";
    installLines(lines);
    const int target = static_cast<int>(lines.size()) - 1;
    ASSERT_EQ(pageOf(target).size(), 2u) << "the target's page number has two digits";
    placeTarget(target, "far");
    placeReference(0, 0);
    ASSERT_EQ(refText(crossRefIn(paraAt(0))), "?");
    const int before = paraAt(0)->lineCount;

    makeReferences();
    EXPECT_EQ(refText(crossRefIn(paraAt(0))), pageOf(target));
    const std::vector<std::string> made = lineTexts(paraAt(0));
    EXPECT_EQ(static_cast<int>(made.size()), before + 1) << "the wider reference takes one more line";
    relayoutDoc();
    EXPECT_EQ(lineTexts(paraAt(0)), made);
}

// A document chained to another asks before the make command rewrites and saves the chain; "no"
// leaves every reference and the document as they were.
TEST_F(CrossRefTest, NoToTheChainQuestionChangesNothing) {
    makeLongDoc(10);
    placeTarget(5, "t");
    placeReference(1, 0);
    const char next[] = "second.qel";
    std::copy(std::begin(next), std::end(next), curDocSlot().pageSetup.nextDoc.begin());
    curDocSlot().modified = kDocSaved;
    pressMenuChoice(keys(), 8, 12, 3);
    keys().pause(kSettleMs).key(XK_n);
    runStep(0);
    EXPECT_EQ(refText(crossRefIn(paraAt(1))), "?");
    EXPECT_EQ(curDocSlot().modified, kDocSaved);
    EXPECT_FALSE(std::filesystem::exists(m_user / "second.qel"));
}

// A reference and its target that push each other across a page end never settle: the target
// ends page one (numbered 10), the next page starts again at 1. The reference showing "10" takes
// one more line and pushes the target over to the page numbered 1; showing "1" it lets the target
// back. The make command gives up after its last pass with the message.
TEST_F(CrossRefTest, ATargetPushedToAndFroStopsWithTheMessage) {
    std::vector<std::string> lines(120);
    for (std::size_t i = 1; i < lines.size(); ++i)
        lines[i] = "line " + std::to_string(i);
    ASSERT_TRUE(makeFirstLineTight(lines)) << "a paragraph whose line count a second digit changes";
    // The target goes at the start of page one's last paragraph, the new number after it.
    layoutWithReference(lines, 0);
    int last = 1;
    while (getPageNumberAt(paraAt(last + 1), 0) == getPageNumberAt(paraAt(0), 0))
        ++last;

    installLines(lines);
    curDocSlot().pageSetup.firstPageNumber = 10;
    placeTarget(last, "t");
    placeReference(0, 0);
    setCursor(paraAt(last + 1), 0);
    const TextCode newPageNumber[2] = {0, 1};
    ASSERT_TRUE(putCodeAtCursor(kCodeNewNumber, true, newPageNumber, 2));
    renumberDoc();
    relayoutDoc();
    resetPageTable();
    paginateUpTo(-1, false);
    ASSERT_EQ(refText(crossRefIn(paraAt(0))), "?");
    ASSERT_EQ(pageOf(last), "10");
    ASSERT_EQ(pageOf(last + 1), "1");

    std::vector<std::string>& notices = watchNotices();
    pressMenuChoice(keys(), 8, 12, 3);
    keys().pause(kSettleMs).key(XK_Escape);
    runStep();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "참조 만들기를 수행할 수 없습니다.");
    const std::string shown = refText(crossRefIn(paraAt(0)));
    EXPECT_TRUE(shown == "1" || shown == "10") << shown;
}

// Two documents printed as a chain: the first names the second as its next, the second continues
// its page numbers. "Yes" to the question makes the first's reference show the page of the
// second's target counted on from the first's last page, and writes the second's start page into
// its file, as python's struct reads it.
TEST_F(CrossRefTest, ChainedDocumentsContinueTheirPageNumbers) {
    struct Cwd {
        std::filesystem::path old = std::filesystem::current_path();
        ~Cwd() { std::filesystem::current_path(old); }
    } cwd;
    std::filesystem::current_path(m_user);
    auto saveAs = [](const char* name) {
        ASSERT_EQ(saveDocFile(name, kSaveDoc, kFileKindDocV300, false, false), 1);
        curDocSlot().fileName = (std::filesystem::current_path() / name).string();
        curDocSlot().modified = kDocSaved;
    };

    makeLongDoc(60);
    placeTarget(50, "t");
    const int ownPage = getPageNumberAt(paraAt(50), 0);
    curDocSlot().pageSetup.continuePageNumbers = 1;
    saveAs("second.qel");

    makeLongDoc(80);
    const int firstPages = getPageNumberAt(g_editState.curText->prev, 0);
    ASSERT_GT(firstPages, 1);
    CrossRefPayload& pending = g_editState.pendingCrossRef;
    pending = CrossRefPayload{};
    pending.name[0] = 't';
    pending.isReference = 1;
    setCursor(paraAt(1), 0);
    ASSERT_TRUE(insCodeAtCursor(kCodeCrossRef));
    pending = CrossRefPayload{};
    const char next[] = "second.qel";
    std::copy(std::begin(next), std::end(next), curDocSlot().pageSetup.nextDoc.begin());
    saveAs("first.qel");

    pressMenuChoice(keys(), 8, 12, 3);
    keys().pause(kSettleMs).key(XK_y);
    runStep(0);
    EXPECT_EQ(std::filesystem::path(curDocSlot().fileName).filename(), "first.qel");
    EXPECT_EQ(refText(crossRefIn(paraAt(1))), std::to_string(firstPages + ownPage));
    const ProgramResult start = runProgram(
        {"python3", "-c", "import struct,sys; print(struct.unpack_from('<H', open(sys.argv[1],'rb').read(), 128)[0])",
         (m_user / "second.qel").string()});
    ASSERT_TRUE(start.started && start.exitCode == 0);
    EXPECT_EQ(start.output, std::to_string(firstPages + 1) + "\n");
}

// Two documents that name each other as their next file: the make command walks each once, and
// the chain's end names the document met again; the first document is in the window again with
// its reference made.
TEST_F(CrossRefTest, AChainBackToTheFirstDocumentEndsWithTheMessageNamingIt) {
    struct Cwd {
        std::filesystem::path old = std::filesystem::current_path();
        ~Cwd() { std::filesystem::current_path(old); }
    } cwd;
    std::filesystem::current_path(m_user);
    auto saveAs = [](const char* name, const char* next) {
        PageSetup& setup = curDocSlot().pageSetup;
        setup.nextDoc.fill(0);
        std::snprintf(setup.nextDoc.data(), setup.nextDoc.size(), "%s", next);
        ASSERT_EQ(saveDocFile(name, kSaveDoc, kFileKindDocV300, false, false), 1);
        curDocSlot().fileName = (std::filesystem::current_path() / name).string();
        curDocSlot().modified = kDocSaved;
    };

    makeLongDoc(20);
    placeTarget(15, "t");
    const std::string targetPage = pageOf(15);
    saveAs("second.qel", "first.qel");
    makeLongDoc(10);
    CrossRefPayload& pending = g_editState.pendingCrossRef;
    pending = CrossRefPayload{};
    pending.name[0] = 't';
    pending.isReference = 1;
    setCursor(paraAt(1), 0);
    ASSERT_TRUE(insCodeAtCursor(kCodeCrossRef));
    pending = CrossRefPayload{};
    saveAs("first.qel", "second.qel");

    std::vector<std::string>& notices = watchNotices();
    pressMenuChoice(keys(), 8, 12, 3);
    keys().pause(kSettleMs).key(XK_y).pause(kSettleMs).key(XK_Escape);
    runStep(0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "연결된 문서 가운데 같은 문서가 다시 나옵니다. (first.qel)");
    EXPECT_EQ(std::filesystem::path(curDocSlot().fileName).filename(), "first.qel");
    EXPECT_EQ(refText(crossRefIn(paraAt(1))), targetPage) << "the reference was made from the chain walked";
}

} // namespace
} // namespace qel::test
