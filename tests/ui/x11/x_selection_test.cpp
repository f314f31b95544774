// The PRIMARY and CLIPBOARD selections against xclip: the program's Hangul text read back as UTF-8
// and as KS C 5601 (checked with iconv), text that xclip owns received in either form, and the
// loss of a selection.
#include "tests/support/x_fixture.h"

#include "base/unicode_map.h"

#include <X11/Xatom.h>

#include <iconv.h>

namespace qel {
namespace {

using test::BackgroundProgram;
using test::XFrontEndTest;

// Text with a line break, ASCII, Hangul of the 2350 and one syllable that KS C 5601 lacks.
const std::string kFirstLine = "한글 QEL 똠";
const std::string kSecondLine = "둘째 줄";

// Joins the two lines with code 10, the line break inside a block. When the block is served as
// UTF-8 that code comes out as a newline, which is what the PRIMARY test compares with.
std::vector<TextCode> documentText() {
    std::vector<TextCode> text = utf8ToText(kFirstLine);
    text.push_back(10);
    std::vector<TextCode> second = utf8ToText(kSecondLine);
    text.insert(text.end(), second.begin(), second.end());
    return text;
}

// Converts through a scratch buffer of four bytes per input byte plus four, then trims the part
// iconv left unused. For example, 3 input bytes get 16 bytes of room, and if 14 are left over the
// result has 2. The input is copied because iconv takes a pointer to non-const text.
std::string iconvConvert(const std::string& text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in = text, out(text.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1)) << text;
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// The source's lambda reads this flag when it is called, so a test can withdraw the block after
// PRIMARY has been claimed. As a global it outlives a test, so SetUp sets it back to true.
bool g_blockSelected = true;

SelectionSource documentSource() {
    SelectionSource source;
    source.blockSelected = [] { return g_blockSelected; };
    source.blockText = documentText;
    source.scrapText = [] { return utf8ToText("스크랩"); };
    return source;
}

// Sets the selection source after the base fixture's SetUp has run, so that each test starts with
// a marked block and a filled scrap.
class XSelectionTest : public XFrontEndTest {
protected:
    void SetUp() override {
        XFrontEndTest::SetUp();
        g_blockSelected = true;
        setSelectionSource(documentSource());
    }

    test::ProgramResult readSelection(const char* selection, const char* target) {
        return run({"xclip", "-o", "-selection", selection, "-t", target});
    }

    // xclip owns the selection with the given bytes until the test ends or takes the selection.
    std::unique_ptr<BackgroundProgram> offerWithXclip(const char* selection, const char* target,
                                                      const std::string& bytes) {
        // With -quiet xclip stays in the foreground, so the process started here is the one that
        // owns the selection. The caller must keep the returned object, since the offer is meant
        // to last as long as it does.
        auto xclip = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{"xclip", "-i", "-quiet", "-selection", selection, "-t", target}, bytes);
        // xclip starts as a separate process and takes the selection some time after launch. A
        // paste requested before that would find no owner to answer it.
        Atom atom = std::string(selection) == "primary" ? g_xFrontEnd.atoms.primary : g_xFrontEnd.atoms.clipboard;
        EXPECT_TRUE(pumpUntil([&] { return XGetSelectionOwner(display(), atom) != None; }))
            << "xclip never took " << selection;
        return xclip;
    }

    // The answer to a paste request arrives through X events, so the test pumps until the ready
    // event can be peeked. It then takes that event out of the queue, so that a later wait cannot
    // be satisfied by it, and reads the text.
    std::vector<TextCode> pasteFrom(Atom selection) {
        requestPaste(selection, CurrentTime);
        InputEvent event;
        EXPECT_TRUE(pumpUntil([&] { return peekInputEvent(&event, inputKindBit(kEvSelectionReady), false) == 1; }));
        getInputEvent(&event, inputKindBit(kEvSelectionReady), false);
        return getPastedText();
    }
};

TEST_F(XSelectionTest, PrimaryServesTheBlockInUtf8AndKsCode) {
    // Releasing button 1 over the window with a block marked claims PRIMARY.
    ASSERT_EQ(run({"xdotool", "mousemove", "--window", windowId(), "20", "20", "click", "1"}).exitCode, 0);
    ASSERT_TRUE(pumpUntil([] { return g_xFrontEnd.selectionOwner == g_xFrontEnd.mainWindow; }));

    test::ProgramResult utf8 = readSelection("primary", "UTF8_STRING");
    EXPECT_EQ(utf8.exitCode, 0);
    EXPECT_EQ(utf8.output, kFirstLine + "\n" + kSecondLine);

    // KS C 5601 has no 똠: the KS text carries its initial consonant, as the plain-text export does.
    std::string expectedKs = iconvConvert("한글 QEL ㄸ\n" + kSecondLine, "EUC-KR", "UTF-8");
    test::ProgramResult ks = readSelection("primary", "STRING");
    EXPECT_EQ(ks.exitCode, 0);
    EXPECT_EQ(ks.output, expectedKs);
    test::ProgramResult compound = readSelection("primary", "COMPOUND_TEXT");
    // The escape sequence in front designates KS C 5601 as the right-hand character set in
    // compound text. The bytes after it are the same as those served for STRING.
    EXPECT_EQ(compound.output, "\x1b$)C" + expectedKs);

    test::ProgramResult targets = readSelection("primary", "TARGETS");
    // The order of the targets is checked as well as their presence.
    EXPECT_EQ(targets.output, "TARGETS\nUTF8_STRING\nCOMPOUND_TEXT\nSTRING\n");

    // Cut buffer 0 holds the KS text too.
    int count = 0;
    char* cut = XFetchBytes(display(), &count);
    ASSERT_NE(cut, nullptr);
    // The byte count from XFetchBytes sets the length of the string, and the buffer belongs to the
    // caller, who releases it with XFree.
    EXPECT_EQ(std::string(cut, static_cast<std::size_t>(count)), expectedKs);
    XFree(cut);
}

TEST_F(XSelectionTest, ClipboardServesTheScrap) {
    EXPECT_EQ(claimClipboard(), window());
    EXPECT_EQ(readSelection("clipboard", "UTF8_STRING").output, "스크랩");
    EXPECT_EQ(readSelection("clipboard", "STRING").output, iconvConvert("스크랩", "EUC-KR", "UTF-8"));
}

TEST_F(XSelectionTest, NoBlockNoPrimary) {
    // The claim comes before the flag is cleared, so the window still owns PRIMARY when xclip
    // asks. What is tested is the refusal of a request, not a missing owner.
    claimPrimary(window(), CurrentTime);
    g_blockSelected = false;
    test::ProgramResult refused = readSelection("primary", "UTF8_STRING");
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(refused.output, "");
}

TEST_F(XSelectionTest, LosingPrimaryEndsTheBlockWithEsc) {
    claimPrimary(window(), CurrentTime);
    ASSERT_EQ(g_xFrontEnd.selectionOwner, window());
    auto xclip = offerWithXclip("primary", "UTF8_STRING", "other");
    ASSERT_TRUE(waitForKeys(1));
    // The low byte 0x1B is the ASCII code of Esc. Losing the selection reaches the program as a
    // key press.
    EXPECT_EQ(m_keys[0], 0x011B);
    // The recorded owner goes back to zero, so the program no longer counts PRIMARY as its own.
    EXPECT_EQ(g_xFrontEnd.selectionOwner, 0u);
}

TEST_F(XSelectionTest, ReceivesUtf8WhenOffered) {
    auto xclip = offerWithXclip("clipboard", "UTF8_STRING", "붙여 넣기\n둘째");
    std::vector<TextCode> expected = utf8ToText("붙여 넣기");
    // A newline in received text becomes code 13, whereas documentText uses code 10 for a break in
    // the text it gives out.
    expected.push_back(13);
    std::vector<TextCode> second = utf8ToText("둘째");
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(pasteFrom(g_xFrontEnd.atoms.clipboard), expected);
}

TEST_F(XSelectionTest, ReceivesKsCodeAsString) {
    // xclip offers only STRING: the UTF-8 and compound-text requests are refused first.
    auto xclip = offerWithXclip("clipboard", "STRING", iconvConvert("한국어 text", "EUC-KR", "UTF-8"));
    EXPECT_EQ(pasteFrom(g_xFrontEnd.atoms.clipboard), utf8ToText("한국어 text"));
    // The recorded type shows which of the requests was answered, which the text alone could not
    // prove.
    EXPECT_EQ(g_xFrontEnd.pasteType, XA_STRING);
}

TEST_F(XSelectionTest, ReceivesCompoundText) {
    std::string ks = iconvConvert("가나다", "EUC-KR", "UTF-8");
    // The text switches sets twice: ASCII "ab", an escape to KS C 5601 for the Hangul, then an
    // escape that puts the right half of Latin-1 in its place before "cd". None of the escape
    // bytes may show up in the pasted text.
    auto xclip = offerWithXclip("clipboard", "COMPOUND_TEXT", "ab\x1b$)C" + ks + "\x1b-Acd");
    EXPECT_EQ(pasteFrom(g_xFrontEnd.atoms.clipboard), utf8ToText("ab가나다cd"));
}

TEST_F(XSelectionTest, EmptyPrimaryFallsBackToTheClipboard) {
    // PRIMARY has an owner here but its text is empty, so the fallback is set off by the empty
    // answer. Both xclip objects stay in scope until the paste is over.
    auto emptyPrimary = offerWithXclip("primary", "UTF8_STRING", "");
    auto clipboard = offerWithXclip("clipboard", "UTF8_STRING", "클립보드");
    EXPECT_EQ(pasteFrom(g_xFrontEnd.atoms.primary), utf8ToText("클립보드"));
}

TEST_F(XSelectionTest, LongTextIsCutAtACharacterBoundary) {
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "한"; // 12000 bytes of UTF-8
    auto xclip = offerWithXclip("clipboard", "UTF8_STRING", text);
    std::vector<TextCode> pasted = pasteFrom(g_xFrontEnd.atoms.clipboard);
    // Each syllable takes 3 bytes, so 3413 of them end at byte 10239 and one more would end at
    // 10242, past the cut.
    EXPECT_EQ(pasted.size(), 3413u); // 10239 bytes hold 3413 whole characters
    // Comparing the whole vector also catches a broken last character, which a check of the size
    // could miss.
    EXPECT_EQ(pasted, std::vector<TextCode>(3413, utf8ToText("한")[0]));
}

} // namespace
} // namespace qel
