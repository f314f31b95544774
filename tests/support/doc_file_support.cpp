/*
 * Fills the current document window with one fixed document that uses many kinds of paragraph,
 * code, payload and frame, and writes the current document out as text, so that two states of it
 * can be compared as strings. The building half goes from the bottom up: character and paragraph
 * shapes are interned first, the styles and the body then refer to them by index, and the finished
 * paragraph ring is installed in the current slot before the cursor and the codes are settled. The
 * dumping half walks the same structures and prints shapes and payloads by their contents, not by
 * pool index or handle. Both halves work on the program's global state, so the right window and
 * slot must be current before either is called.
 */
#include "tests/support/doc_file_support.h"

#include "base/byte_order.h"
#include "base/install_dirs.h"
#include "base/temp_registry.h"
#include "core/bridge/editor_services.h"
#include "core/cursor.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "storage/file_names.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace qel::test {

namespace {

// An information block: its id, its length and its bytes.
void addInfoBlock(std::vector<uint8_t>& blocks, uint16_t id, const std::vector<uint8_t>& body) {
    // The length counts the body alone, without these four bytes of heading, and it is cut to 16
    // bits, so a body must stay below 65536 bytes.
    appendLe16(blocks, id);
    appendLe16(blocks, static_cast<uint16_t>(body.size()));
    blocks.insert(blocks.end(), body.begin(), body.end());
}

// The blocks the fixture's codes give: its bookmark (a block start, "책갈피1") as a record of a
// 16-unit name, the kind and an unused u32; its target ("target-one", one use, kind 1) as a 37-byte
// name, the use count and the kind; and a block of a kind nothing here reads, kept as it came.
std::vector<uint8_t> informationBlocks() {
    // The name takes 4 of the 16 units and the other 12 stay zero. With the kind and the u32 the
    // record comes to 32 + 2 + 4 = 38 bytes.
    std::vector<uint8_t> bookmark(32, 0);
    // This name and the kind below must match the bookmark payload that buildBody makes, and the
    // target name further down must match its cross-reference target. Change them together.
    const Units name = unitsFromUtf8("책갈피1");
    for (std::size_t i = 0; i < name.size(); ++i)
        storeLe16(&bookmark[2 * i], name[i]);
    appendLe16(bookmark, kBookmarkBlockStart);
    appendLe32(bookmark, 0);
    // 37 name bytes, 4 for the use count and 2 for the kind make a record of 43 bytes.
    std::vector<uint8_t> target(37, 0);
    const std::string targetName = "target-one";
    std::copy(targetName.begin(), targetName.end(), target.begin());
    appendLe32(target, 1);
    appendLe16(target, 1);
    // With a 4-byte heading each, the three blocks take 42 + 47 + 9 = 98 bytes. dumpDoc prints
    // them byte by byte, so their order counts too.
    std::vector<uint8_t> blocks;
    addInfoBlock(blocks, kInfoBlockBookmarks, bookmark);
    addInfoBlock(blocks, kInfoBlockRefTargets, target);
    addInfoBlock(blocks, 9, {'k', 'e', 'p', 't', '!'});
    return blocks;
}

// Starts from the default shape, so a group or field not set here keeps its default value. The
// latin and hangul fonts come from the caller; groups 2 and 5 take font 1, which is why
// buildFixtureDoc registers two fonts for each of the later groups. The result is a pool index,
// not the shape itself.
int charShapeOf(int size, int hangulFont, int latinFont, uint8_t attributes, uint8_t colour) {
    CharShape shape = makeDefaultCharShape();
    shape.size = static_cast<int16_t>(size);
    shape.fonts[0] = static_cast<uint8_t>(hangulFont);
    shape.fonts[1] = static_cast<uint8_t>(latinFont);
    shape.fonts[2] = 1;
    shape.fonts[5] = 1;
    shape.widthRatios[0] = 90;
    shape.widthRatios[6] = 120;
    shape.letterSpacings[1] = -5;
    shape.letterSpacings[6] = 7;
    shape.attributes = attributes;
    shape.charColour = colour;
    shape.shadeColour = 2;
    shape.shadeRatio = 30;
    return internShape(shape);
}

// Returns the index of an interned shape together with a reference the caller has to give back,
// which buildFixtureDoc does once the body is built. With customTabs the shape also gets its own
// tab stops, two columns, a border and shading; without it those keep their defaults.
int paraShapeOf(int left, int indent, int spacing, uint8_t align, bool customTabs) {
    ParaShape shape = makeDefaultParaShape();
    shape.leftMargin = static_cast<int16_t>(left);
    shape.rightMargin = 300;
    shape.indent = static_cast<int16_t>(indent);
    shape.lineSpacing = static_cast<int16_t>(spacing);
    shape.spaceBelow = 100;
    shape.spaceAbove = 50;
    shape.alignment = align;
    shape.wordSpacing = 3;
    if (customTabs) {
        TabSet tabs;
        // The used stops are not contiguous: entries 0, 1 and 39 are filled and those between are
        // left alone, so code that stops at the first unused entry would lose the last one.
        tabs.stops[0] = {kTabRight, 1, 2000};
        tabs.stops[1] = {kTabDecimal, 0, 4000};
        tabs.stops[39] = {kTabCentre, 1, 30000};
        // The tab set is interned before the paragraph shape, because the shape holds only its
        // index.
        shape.tabSet = static_cast<int16_t>(internShape(tabs));
        shape.columns = 2;
        shape.columnGap = 500;
        shape.columnDivider = 1;
        shape.borderLine = 4;
        shape.borderJoining = 1;
        shape.shadeRatio = 20;
    }
    int index = internShape(shape);
    // The interned reference is the caller's to hand on; the pool keeps the shape through it.
    return index;
}

// Sets the part shared by boxes, pictures and lines. It assigns every field it touches, flags
// included, so a caller that wants further flags must add them afterwards.
void fillFrame(FrameObj& frame, int ownerCode, const FixtureOptions& options) {
    frame.anchorKind = 1;
    frame.wrapKind = 2;
    frame.hPos = -3;
    frame.vPos = 700;
    frame.flags = 0x04;
    frame.ownerCode = static_cast<int16_t>(ownerCode);
    frame.outerMargins = {213, 213, 100, 100};
    frame.innerMargins = {35, 35, 35, 35};
    frame.cellMargins = {14, 14, 20, 20};
    frame.contentWidth = 3600;
    frame.contentHeight = 1800;
    // With v2Frames the three caption measures are zero and the text gap further down is 213
    // instead of 300; the rest of the frame is the same in both cases.
    frame.sideCaptionWidth = options.v2Frames ? 0 : 500;
    frame.captionBand = options.v2Frames ? 0 : 460;
    frame.captionTextHeight = options.v2Frames ? 0 : 250;
    frame.outerWidth = 4100;
    frame.outerHeight = 2300;
    frame.textGap = options.v2Frames ? 213 : 300;
    frame.keepLineSpacing = 1;
    frame.placedX = 1200;
    frame.placedY = 3400;
    frame.page = 2;
    frame.placement = -1;
    frame.captionPos = 1;
}

// Makes a box with its cells side by side, each with its own text ring, and a caption ring. Two
// cells stand at x 0 and 1800 and together fill the content width of 3600 that fillFrame sets.
BoxObj* newBox(uint8_t kind, int cells, const FixtureOptions& options) {
    auto* box = allocPayload<BoxObj>();
    fillFrame(*box, kCodeBox, options);
    box->boxKind = kind;
    box->baseline = kind == kBoxEquation ? 120 : 0;
    box->sizeProtected = kind == kBoxTable;
    box->cells = static_cast<CellRec*>(allocMem(sizeof(CellRec) * static_cast<std::size_t>(cells)));
    box->cellCount = static_cast<int16_t>(cells);
    for (int i = 0; i < cells; ++i) {
        // allocMem hands over plain memory, so each record is constructed in place first. That
        // gives fields not set below, such as y, a definite value for dumpPayload to print.
        new (&box->cells[i]) CellRec{};
        CellRec& cell = box->cells[i];
        cell.colour = static_cast<int16_t>(i + 1);
        cell.x = static_cast<int16_t>(i * 1800);
        cell.width = 1800;
        cell.height = 600;
        cell.contentHeight = 500;
        // The first cell has a set height and no protection, the later ones a set height of 0 and
        // a protection value equal to their index.
        cell.setHeight = i ? 0 : 600;
        cell.centred = 1;
        cell.borders = {1, 2, 3, 4};
        cell.shading = 15;
        cell.diagonals = 2;
        cell.isProtected = static_cast<uint8_t>(i);
        cell.live = 1;
        cell.text = textRing(i ? "셀 둘" : "cell one 하나");
    }
    box->caption = textRing("표 캡션");
    return box;
}

// A temporary file of the program with a picture's bytes, as the picture dialog leaves one.
std::string makePictureTempFile(const std::string& bytes) {
    std::string name;
    EXPECT_EQ(makeTempName(installDir(kDirTemp) + "qel", name, ".pcx"), 0);
    // The name is registered before anything is written to it, and the caller gets it back to
    // store in a picture.
    noteOwnTempFile(name);
    writeFile(name, bytes);
    return name;
}

// Returns the paragraphs joined in a ring in the order they are pushed. buildFixtureDoc puts the
// cursor two links on from the returned node, in the paragraph with per-character shapes, so a
// paragraph added ahead of that one would move the cursor elsewhere.
ParaNode* buildBody(const FixtureOptions& options, int shapeA, int shapeB, int paraA, int paraB) {
    std::vector<ParaNode*> paras;

    // Plain Hangul and Latin text; a paragraph with flags that files carry.
    ParaLook first;
    first.paraShape = paraA;
    first.charShape = shapeA;
    first.style = 1;
    first.flags = kParaFileFlag | kParaWidowOrphan;
    first.lines = 2;
    paras.push_back(buildPara(unitsFromUtf8("첫 문단은 한글과 English가 섞인 글입니다."), first));

    // The same paragraph shape: written with the same-shape flag.
    ParaLook second = first;
    // The copy keeps the shapes and the style of the first paragraph. The flags are replaced, not
    // added to, so the two flags set there do not carry over.
    second.flags = kParaPageBreak;
    second.lines = 1;
    Units text = unitsFromUtf8("둘째 ");
    text += codeUnits(kCodeTab, {1200});
    text += unitsFromUtf8("탭 뒤");
    text += codeUnits(kCodeNoBreakBlank);
    text += codeUnits(kCodeFixedBlank);
    text += codeUnits(kCodeSoftHyphen, {1});
    text += Units{kCodeEmpty};
    // Symbols of the two pages the older layout exchanges.
    text += Units{0x2F21, 0x3341, 0x2F7E};
    paras.push_back(buildPara(text, second));

    // Per-character shapes, codes among them.
    ParaLook shaped;
    shaped.paraShape = paraB;
    shaped.charShape = shapeB;
    shaped.style = 2;
    shaped.flags = kParaProtFirst;
    shaped.lines = 3;
    // Three entries for a much longer text; the loop after buildPara then evens out the shapes
    // within each code.
    shaped.shapes = {static_cast<int16_t>(shapeA), static_cast<int16_t>(shapeA), static_cast<int16_t>(shapeB)};
    text = unitsFromUtf8("모양이 글자마다 다른 문단");
    Units date = codeUnits(kCodeDateFormat);
    // Unit 0 is the code itself, so the format begins at unit 1.
    date[1] = '3';
    date[2] = 0xB4A5; // a Johab syllable inside the format
    text += date;
    text += codeUnits(kCodeDate, {'3', 0xB4A5});
    text += unitsFromUtf8(" 끝");
    ParaNode* shapedPara = buildPara(text, shaped);
    // A code keeps one shape for all its units.
    int16_t* shapes = paraShapes(shapedPara);
    // Moves on by whole codes, so i is at the first unit of a character or code each time.
    // dumpPara reads the shape at those positions only, and so relies on the units inside a code
    // agreeing with the first.
    for (int i = 0; i < shapedPara->length;) {
        int length = getCodeLength(paraText(shapedPara)[i]);
        // For a code of 4 units at i, entries i + 1 to i + 3 take the value of entry i. A plain
        // character has length 1 and is left as it is.
        for (int k = 1; k < length; ++k)
            shapes[i + k] = shapes[i];
        i += length;
    }
    paras.push_back(shapedPara);

    // Numbering and layout codes.
    ParaLook plain;
    // This look is shared by the numbering, payload, Latin-range and empty paragraphs, and copied
    // for the frames, so a change here reaches all of them.
    plain.paraShape = paraA;
    plain.charShape = shapeA;
    plain.flags = kParaColumnBreak;
    text = codeUnits(kCodeNewNumber, {kNumPicture, 5});
    text += codeUnits(kCodeAutoNumber, {kNumPage, 0});
    text += codeUnits(kCodePageNumPos, {3, 7});
    text += codeUnits(kCodeOddPageHide, {1});
    text += codeUnits(kCodeMergeField, {'3'});
    text += codeUnits(kCodeOverlap, {'A', 'B', 'C'});
    text += codeUnits(kCodeContentsMark, {2});
    text += codeUnits(kCodeIndexMark, {'k', 'e', 'y'});
    // The operands are positional: the run of zeros is what puts the two brackets in the last two
    // places.
    text += codeUnits(kCodeOutline, {1, 0x0203, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '(', ')'});
    text += unitsFromUtf8("번호들");
    paras.push_back(buildPara(text, plain));

    // Payload codes: bookmarks, cross-references, kept variable payloads, notes and side texts.
    auto* bookmark = allocPayload<BookmarkPayload>();
    Units name = unitsFromUtf8("책갈피1");
    // Copies just the name's own units, with no terminator; the rest of the array stays as
    // allocPayload left it.
    std::copy(name.begin(), name.end(), bookmark->name.begin());
    bookmark->kind = kBookmarkBlockStart;
    auto* target = allocPayload<CrossRefPayload>();
    std::strcpy(target->name.data(), "target-one");
    target->kind = 1;
    auto* reference = allocPayload<CrossRefPayload>();
    // The target and the reference have the same name and kind, and this field is what tells them
    // apart.
    reference->isReference = 1;
    std::strcpy(reference->name.data(), "target-one");
    reference->kind = 1;
    // The length is in bytes and the data in 16-bit units: 6 bytes are the 3 units allocated
    // below.
    reference->dataLength = 6;
    reference->data = static_cast<TextCode*>(allocMem(3 * sizeof(TextCode)));
    reference->data[0] = 'p';
    reference->data[1] = 0xB4A5;
    reference->data[2] = '7';
    auto* kept = allocPayload<VarPayload>();
    kept->length = 5;
    kept->bytes = static_cast<unsigned char*>(allocMem(5));
    // The bytes include a zero in the middle, so they are copied by count; a string copy would
    // stop after two of them.
    std::memcpy(kept->bytes, "\x01\xff\x00kp", 5);
    // Neither length nor bytes are set, the case in which dumpPayload finds no bytes to print.
    auto* keptEmpty = allocPayload<VarPayload>();
    auto* footnote = allocPayload<NotePayload>();
    footnote->text = textRing("각주 글");
    footnote->width = 9000;
    auto* endnote = allocPayload<NotePayload>();
    endnote->kind = kEndnote;
    endnote->text = textRing("미주 글");
    endnote->width = 8000;
    auto* comment = allocPayload<CommentPayload>();
    comment->text = textRing("숨은 설명");
    auto* header = allocPayload<HeaderPayload>();
    header->text = textRing("머리말 글");
    header->pages = kOddPages;
    auto* footer = allocPayload<HeaderPayload>();
    footer->text = textRing("꼬리말");
    footer->kind = kFooterKind;
    // Each payload is tied to exactly one code in the text, which is how it is found again:
    // dumpPayload goes from the code to its handle and from there to the object.
    text = payloadCode(kCodeBookmark, bookmark);
    text += payloadCode(kCodeCrossRef, target);
    text += unitsFromUtf8("참조 ");
    text += payloadCode(kCodeCrossRef, reference);
    // The plain numbers 27 and 3 are codes that dumpPayload has no case of its own for; they reach
    // its default branch, which reads the object as a VarPayload.
    text += payloadCode(27, kept);
    text += payloadCode(3, keptEmpty);
    text += payloadCode(kCodeNote, footnote);
    text += payloadCode(kCodeNote, endnote);
    text += payloadCode(kCodeComment, comment);
    text += payloadCode(kCodeHeader, header);
    text += payloadCode(kCodeHeader, footer);
    text += unitsFromUtf8(" 끝");
    paras.push_back(buildPara(text, plain));

    // Frames: a table, a text box, an equation, a hypertext button, pictures and a line.
    BoxObj* table = newBox(kBoxTable, 2, options);
    BoxObj* textBox = newBox(kBoxTextBox, 1, options);
    BoxObj* equation = newBox(kBoxEquation, 1, options);
    BoxObj* button = newBox(kBoxHyperText, 1, options);
    // Added after newBox, since fillFrame assigns the flags; the 0x04 set there is kept.
    button->flags |= kFrameHyperLink;
    button->link = static_cast<LinkRec*>(allocMem(sizeof(LinkRec)));
    // Constructed in place for the same reason as the cells in newBox: the memory from allocMem
    // holds no object yet.
    new (button->link) LinkRec{};
    std::strcpy(button->link->target.data(), "other.qel");
    button->link->trailing = 0x5A;

    // The three pictures differ in where their image is: in a file known by name, in bytes held by
    // the payload, and in a temporary file.
    auto* filePicture = allocPayload<PictureObj>();
    fillFrame(*filePicture, kCodePicture, options);
    std::strcpy(filePicture->fileName.data(), "pics/logo.pcx");
    filePicture->hScale = 100;
    filePicture->vScale = 80;
    filePicture->hSkip = 5;
    filePicture->caption = textRing("그림 캡션");
    auto* dataPicture = allocPayload<PictureObj>();
    fillFrame(*dataPicture, kCodePicture, options);
    std::strcpy(dataPicture->fileName.data(), "held.bmp");
    dataPicture->dataInfo = {1, 2, 3, 4};
    dataPicture->dataSize = 10;
    // Ten bytes without a terminator, so whoever reads them has to go by dataSize.
    dataPicture->data = static_cast<unsigned char*>(allocMem(10));
    std::memcpy(dataPicture->data, "0123456789", 10);
    dataPicture->caption = textRing("");
    auto* embedded = allocPayload<PictureObj>();
    fillFrame(*embedded, kCodePicture, options);
    embedded->storageKind = kPictureInTempFile;
    // The blank after the last escape ends it; with the letter e directly behind, the compiler
    // would take that as another hex digit. The content has no zero byte, so the string holds all
    // 27 bytes.
    std::string picture = makePictureTempFile(std::string("\x0a\x05\x01\x08 embedded picture bytes"));
    std::strcpy(embedded->fileName.data(), picture.c_str());
    embedded->caption = textRing("묻은 그림");
    auto* line = allocPayload<LineObj>();
    fillFrame(*line, kCodeLine, options);
    line->x1 = 10;
    line->y1 = 20;
    line->x2 = 3000;
    line->y2 = 20;
    line->thickness = 8;
    line->shade = 100;
    line->colour = 3;

    text = payloadCode(kCodeBox, table);
    text += payloadCode(kCodeBox, textBox);
    text += payloadCode(kCodeBox, equation);
    text += payloadCode(kCodeBox, button);
    text += payloadCode(kCodePicture, filePicture);
    text += payloadCode(kCodePicture, dataPicture);
    text += payloadCode(kCodePicture, embedded);
    text += payloadCode(kCodeLine, line);
    // Keeps the shapes of the plain look but replaces its column break flag.
    ParaLook frames = plain;
    frames.flags = kParaProtLast;
    paras.push_back(buildPara(text, frames));

    // Latin-range characters the oldest layout moves to symbols, and an empty paragraph.
    paras.push_back(buildPara(Units{'x', 129, 133, 'y'}, plain));
    // No units at all: the loops that walk a paragraph's text must cope with a length of 0.
    paras.push_back(buildPara(Units{}, plain));
    return ringOf(paras);
}

} // namespace

// The order of the steps matters. Fonts come before the shapes that number them, shapes before the
// styles and the body, the body before it is installed and numbered, and the cursor and the code
// pass come last because they need the installed ring.
void buildFixtureDoc(const FixtureOptions& options) {
    const char* hangulFonts[] = {"명조", "고딕", "필기"};
    for (const char* font : hangulFonts)
        registerMenuFont(0, (johab(font)).c_str(), 0);
    registerMenuFont(1, "Times", 'T');
    // This name is also in group 0, so a font name alone does not tell the group.
    registerMenuFont(1, (johab("필기")).c_str(), 0);
    for (int group = 2; group < kScriptGroups; ++group) {
        registerMenuFont(group, ("Base" + std::to_string(group)).c_str(), 0);
        registerMenuFont(group, ("Second" + std::to_string(group)).c_str(), 0);
    }

    const int shapeA = charShapeOf(250, 1, 0, kAttrBold, 1);
    const int shapeB = charShapeOf(300, 2, 1, kAttrItalic | kAttrUnderline, 7);
    const int paraA = paraShapeOf(0, 0, 160, kAlignLeft, false);
    // The line spacing carries a flag and a value in one number: the fixed pitch bit joined with
    // 400. The negative indent stays smaller than the left margin of 600.
    const int paraB = paraShapeOf(600, -300, kFixedLinePitch | 400, kAlignCentre, true);

    StyleRec style;
    std::string name = johab("본문");
    std::copy(name.begin(), name.end(), style.name.begin());
    style.paraShape = static_cast<int16_t>(paraA);
    style.charShape = static_cast<int16_t>(shapeA);
    addStyle(g_docWindows.curWin, style, kAddStyleKeep);
    // Starts from a fresh record, because the copy below writes only the characters of the name
    // and would leave the tail of a longer earlier one.
    style = StyleRec{};
    name = johab("제목");
    std::copy(name.begin(), name.end(), style.name.begin());
    style.paraShape = static_cast<int16_t>(paraB);
    style.charShape = static_cast<int16_t>(shapeB);
    addStyle(g_docWindows.curWin, style, kAddStyleKeep);
    for (int i = 0; i < options.extraStyles; ++i) {
        style = StyleRec{};
        std::string extra = "style " + std::to_string(i);
        std::copy(extra.begin(), extra.end(), style.name.begin());
        // The extra styles alternate: style 0 takes paraB, style 1 takes paraA, and so on.
        style.paraShape = static_cast<int16_t>(i % 2 ? paraA : paraB);
        style.charShape = static_cast<int16_t>(shapeA);
        addStyle(g_docWindows.curWin, style, kAddStyleKeep);
    }

    ParaNode* body = buildBody(options, shapeA, shapeB, paraA, paraB);
    // The references from paraShapeOf are given back only now, when the styles and the body have
    // been made with these shapes; released earlier, a shape could leave the pool while its index
    // was still to be used.
    releaseParaShape(paraA);
    releaseParaShape(paraB);
    DocSlot& slot = curDocSlot();
    installDocRing(body);
    // The cursor line of dumpDoc prints a paragraph's number, so the ring is numbered as soon as
    // it is in place.
    renumberParas(body, body);

    PageSetup& setup = slot.pageSetup;
    setup.paperKind = 5;
    setup.landscape = 1;
    setup.margins = {1000, 1100, 1200, 1300, 500, 600, 100};
    std::string title = johab("제목 있는 문서");
    // Copies the Johab bytes without a terminator; dumpDoc limits its reading to the size of the
    // array.
    std::copy(title.begin(), title.end(), setup.title.begin());
    std::strcpy(setup.nextDoc.data(), "next.qel");
    setup.continuePageNumbers = 1;
    setup.firstPageNumber = 3;
    setup.firstFootnoteNumber = 2;
    setup.footnoteSuffix = ')';
    setup.footnoteGaps = {213, 142, 71};
    setup.footnoteSeparator = 2;
    setup.borderGaps = {355, 355, 400, 400};
    setup.borderLine = 2;
    setup.hideBlankLines = 1;
    setup.moveFrames = 1;

    // One string for each summary line. The array has the size of the constant, so raising
    // kSummaryLines without adding strings would leave null pointers at the end.
    const char* summary[kSummaryLines] = {"제목 있는 문서", "주제", "지은이", "2024.3.15", "열쇠말", "",
                                          "기타",           "",     "셋째"};
    for (int line = 0; line < kSummaryLines; ++line) {
        // Cleared first, since the copy covers only the text's own units. An empty string thus
        // gives a line of zeros.
        slot.summary.lines[line].fill(0);
        Units units = unitsFromUtf8(summary[line]);
        std::copy(units.begin(), units.end(), slot.summary.lines[line].begin());
    }

    // Information blocks: the bookmark block (records of 38 bytes) and the cross-reference target
    // block (records of 43) the codes give, and a block of a kind nothing here reads; and an
    // embedded data record of a kind nothing here reads.
    slot.keptInfoBlocks = informationBlocks();
    std::string dataFile;
    EXPECT_EQ(makeTempName(installDir(kDirTemp) + "qel", dataFile, ".$$d"), 0);
    noteOwnTempFile(dataFile);
    // The explicit count of 14 (4 + 4 + 6) keeps the zero bytes; without it the string would end
    // after the first byte. The literal is split before the text because its d and a are hex
    // digits and would be drawn into the escape. The second number, 6, matches the six bytes that
    // follow.
    writeFile(dataFile, std::string("\x07\x00\x00\x00\x06\x00\x00\x00"
                                    "data!!",
                                    14));
    slot.dataFileName = dataFile;

    ParaNode* cursor = body->next->next;
    // Index 3 is the blank after the first three syllables, a plain character and not the inside
    // of a code.
    setCursor(cursor, 3);
    // As an editor leaves a document: numbers and dates settled by the code pass.
    refreshCodes(body, kPassRefreshDates, kTextTopLevel, 0);
    // Set last, so it holds whatever state the steps above left.
    slot.modified = kDocModified;
}

namespace {

// Declared ahead because the dump is recursive: a paragraph prints its payloads, and a payload
// such as a note or a box prints the rings of text inside it.
void dumpRing(std::ostringstream& out, const ParaNode* ring, int depth);

// Prints the shape's values and leaves out the index, so equal shapes give equal text even if they
// were interned in a different order.
std::string dumpCharShape(int index) {
    const CharShape& s = getCharShape(index);
    std::ostringstream out;
    out << "cs(" << s.size;
    // The conversions to int matter for byte-sized fields, which a stream would otherwise write as
    // characters.
    for (int g = 0; g < kScriptGroups; ++g)
        out << " " << int(s.fonts[g]) << "/" << int(s.widthRatios[g]) << "/" << int(s.letterSpacings[g]);
    out << " c" << int(s.charColour) << " s" << int(s.shadeColour) << "/" << int(s.shadeRatio) << " a"
        << int(s.attributes) << ")";
    return out.str();
}

// Like dumpCharShape, prints contents in place of pool indexes, the tab set included.
std::string dumpParaShape(int index) {
    const ParaShape& s = getParaShape(index);
    std::ostringstream out;
    out << "ps(" << s.leftMargin << " " << s.rightMargin << " " << s.indent << " " << s.lineSpacing << " "
        << s.spaceBelow << " " << int(s.wordSpacing) << " " << int(s.alignment) << " " << int(s.columns) << " "
        << int(s.columnDivider) << " " << s.columnGap << " " << int(s.shadeRatio) << " " << int(s.borderLine) << " "
        << int(s.borderJoining) << " " << s.spaceAbove << " tabs";
    // Stops with position 0 count as unused and are skipped. The set made by paraShapeOf therefore
    // gives three entries, the last one ending in 1@30000, with no sign of the slot each came
    // from.
    for (const TabStop& stop : getTabSet(s.tabSet).stops)
        if (stop.position)
            out << " " << int(stop.kind) << "/" << int(stop.leader) << "@" << stop.position;
    out << ")";
    return out.str();
}

void dumpFrame(std::ostringstream& out, const FrameObj& f) {
    out << " frame(" << int(f.anchorKind) << " " << int(f.wrapKind) << " " << f.hPos << " " << f.vPos << " "
        << int(f.flags) << " " << f.ownerCode;
    for (auto* margins : {&f.outerMargins, &f.innerMargins, &f.cellMargins})
        for (int16_t m : *margins)
            out << " " << m;
    out << " " << f.contentWidth << " " << f.contentHeight << " " << f.sideCaptionWidth << " " << f.captionBand << " "
        << f.captionTextHeight << " " << f.outerWidth << " " << f.outerHeight << " " << f.textGap << " "
        << int(f.keepLineSpacing) << " " << f.placedX << " " << f.placedY << " " << f.page << " " << f.placement << " "
        << f.captionPos << " " << f.number << ")";
}

// Expects code to point at the first unit of a code that has a payload. That unit chooses the type
// the object is cast to, so it must agree with what was stored under the handle; if nothing is
// found, a marker is printed and the dump goes on.
void dumpPayload(std::ostringstream& out, const TextCode* code, int depth) {
    const int kind = code[0];
    void* object = lookupPayload(getCodeHandle(code), kind);
    if (!object) {
        out << "{no payload}";
        return;
    }
    out << "{";
    switch (kind) {
    case kCodeBookmark: {
        auto* p = static_cast<BookmarkPayload*>(object);
        out << "bookmark " << p->kind;
        for (TextCode unit : p->name)
            out << " " << unit;
        break;
    }
    case kCodeCrossRef: {
        auto* p = static_cast<CrossRefPayload*>(object);
        out << "xref " << int(p->isReference) << " " << p->name.data() << " " << p->kind << " " << p->dataLength;
        // Turns a length in bytes into units, rounding up: 6 gives 3, and 5 would give 3 as well.
        // The data pointer is tested in the condition, so a reference without data prints its
        // length alone.
        for (int i = 0; p->data && i < (p->dataLength + 1) / 2; ++i)
            out << " " << p->data[i];
        break;
    }
    case kCodeBox: {
        auto* p = static_cast<BoxObj*>(object);
        out << "box " << int(p->boxKind) << " " << p->baseline << " " << p->sizeProtected
            << " link "
            // A file target comes back absolute, against the directory the document was read from.
            << (p->link ? std::filesystem::path(p->link->target.data()).filename().string() + "/" +
                              std::to_string(p->link->trailing)
                        : "-");
        dumpFrame(out, *p);
        for (int i = 0; i < p->cellCount; ++i) {
            const CellRec& c = p->cells[i];
            out << " cell(" << c.colour << " " << c.x << " " << c.y << " " << c.width << " " << c.height << " "
                << c.contentHeight << " " << c.setHeight << " " << int(c.centred) << " " << int(c.borders[0])
                << int(c.borders[1]) << int(c.borders[2]) << int(c.borders[3]) << " " << int(c.shading) << " "
                << int(c.diagonals) << " " << int(c.isProtected) << " " << int(c.live) << ")";
            // One level deeper, which indents the text of the cell under the paragraph that holds
            // the box.
            dumpRing(out, c.text, depth + 1);
        }
        out << " caption";
        dumpRing(out, p->caption, depth + 1);
        break;
    }
    case kCodePicture: {
        auto* p = static_cast<PictureObj*>(object);
        out << "picture " << int(p->storageKind) << " " << p->hSkip << " " << p->vSkip << " " << p->hScale << " "
            << p->vScale << " data " << p->dataSize << " " << int(p->dataInfo[0]) << int(p->dataInfo[3]);
        if (p->data)
            out << " " << std::string(reinterpret_cast<const char*>(p->data), static_cast<std::size_t>(p->dataSize));
        // The name of a temporary file is made anew each time, so only the size of its content is
        // printed; for the fixture's picture that is 27 bytes.
        if (p->storageKind == kPictureInTempFile)
            out << " file " << readFile(p->fileName.data()).size() << " bytes";
        else
            out << " name " << p->fileName.data();
        dumpFrame(out, *p);
        dumpRing(out, p->caption, depth + 1);
        break;
    }
    case kCodeLine: {
        auto* p = static_cast<LineObj*>(object);
        out << "line " << p->x1 << " " << p->y1 << " " << p->x2 << " " << p->y2 << " " << p->thickness << " "
            << p->shade << " " << p->colour;
        // Works on a copy with the caption position and the number cleared, so these two fields of
        // a line never make a difference in the dump and the document itself is not changed.
        LineObj head = *p;
        head.captionPos = 0;
        head.number = 0;
        dumpFrame(out, head);
        break;
    }
    case kCodeComment:
        out << "comment";
        dumpRing(out, static_cast<CommentPayload*>(object)->text, depth + 1);
        break;
    case kCodeHeader: {
        auto* p = static_cast<HeaderPayload*>(object);
        out << "header " << int(p->kind) << " " << int(p->pages);
        dumpRing(out, p->text, depth + 1);
        break;
    }
    case kCodeNote: {
        auto* p = static_cast<NotePayload*>(object);
        out << "note " << p->number << " " << p->kind << " " << p->width;
        dumpRing(out, p->text, depth + 1);
        break;
    }
    // Takes in every code without a case above and reads it as a VarPayload, so a new payload type
    // needs its own case before it appears in a document that is dumped.
    default: {
        auto* p = static_cast<VarPayload*>(object);
        out << "kept " << p->length;
        for (int i = 0; p->bytes && i < p->length; ++i)
            out << " " << int(p->bytes[i]);
        break;
    }
    }
    out << "}";
}

// Prints the paragraph's settings and line records first, then its text on a second line with one
// more blank of indent. Characters come out as numbers, codes as # with their operands in
// brackets, followed by the payload if there is one.
void dumpPara(std::ostringstream& out, const ParaNode* para, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << "para style " << int(para->style) << " flags "
        << int(para->flags) << " mask " << para->codeMask << " " << dumpParaShape(para->paraShape) << " "
        << dumpCharShape(para->charShape) << " lines";
    for (int line = 0; line < para->lineCount; ++line) {
        const LineRec& rec = *getLineRec(para, line);
        out << " [" << rec.start << " " << rec.justifyExtra << " " << rec.tallest << " " << rec.y << " "
            << rec.leftStart << " " << rec.leftLimit << " " << rec.rightLimit << "]";
    }
    out << "\n" << std::string(static_cast<std::size_t>(depth) * 2 + 1, ' ');
    const TextCode* text = paraText(para);
    const int16_t* shapes = paraShapes(para);
    for (int i = 0; i < para->length;) {
        const int length = getCodeLength(text[i]);
        // Without per-character shapes the pointer is null, and the paragraph's own shape printed
        // above stands for the whole text.
        if (shapes)
            out << "<" << dumpCharShape(shapes[i]) << ">";
        if (!isCtrlCode(text[i])) {
            out << " " << text[i];
        } else {
            out << " #" << text[i] << "(";
            // The first and last units are not printed as operands, and for a payload code neither
            // are units 1 and 2. With a length of 8, a payload code prints units 3 to 6 and
            // another code units 1 to 6.
            for (int k = 1; k + 1 < length; ++k)
                if (!hasPayload(text[i]) || k > 2)
                    out << text[i + k] << ",";
            out << ")";
            if (hasPayload(text[i]))
                dumpPayload(out, text + i, depth);
        }
        i += length;
    }
    out << "\n";
}

void dumpRing(std::ostringstream& out, const ParaNode* ring, int depth) {
    out << "\n";
    // A missing ring is printed differently from a ring with one empty paragraph, so the two can
    // be told apart.
    if (!ring) {
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << "(no text)\n";
        return;
    }
    const ParaNode* para = ring;
    // The ring has no end marker; the walk stops on coming back to the start. Testing after the
    // step lets a single paragraph that points to itself be printed once.
    do {
        dumpPara(out, para, depth);
        para = para->next;
    } while (para != ring);
}

} // namespace

// Prints styles, page setup, summary, kept blocks, the data file, the cursor and then the whole
// text, all read from the current slot and window. Nothing is changed, so it can be called before
// and after an operation and the results compared.
std::string dumpDoc() {
    std::ostringstream out;
    const DocSlot& slot = curDocSlot();
    const StyleTable& styles = curStyleTable();
    out << "styles " << styles.count << "\n";
    for (int i = 0; i < styles.count; ++i)
        out << " " << styles.styles[i].name.data() << " " << dumpParaShape(styles.styles[i].paraShape) << " "
            << dumpCharShape(styles.styles[i].charShape) << "\n";
    const PageSetup& s = slot.pageSetup;
    out << "setup " << int(s.paperKind) << " " << int(s.landscape) << " " << s.paperLength << " " << s.paperWidth;
    for (int16_t m : s.margins)
        out << " " << m;
    // The title is read up to the size of its array, as it may fill it without a terminator. Some
    // values follow each other without a blank: footnote gaps of 213, 142 and 71 appear as
    // 21314271.
    out << " " << int(s.continuePageNumbers) << " " << int(s.continueFootnoteNumbers) << " " << s.nextDoc.data() << " "
        << std::string(s.title.data(), strnlen(s.title.data(), s.title.size())) << " " << s.firstPageNumber << " "
        << s.firstFootnoteNumber << " " << int(s.footnoteSuffix) << " " << s.footnoteCount << " " << s.footnoteGaps[0]
        << s.footnoteGaps[1] << s.footnoteGaps[2] << " " << int(s.footnoteSeparator) << " " << s.borderGaps[0]
        << s.borderGaps[3] << " " << s.borderLine << " " << int(s.hideBlankLines) << int(s.moveFrames) << "\n";
    // Zero units are skipped, so blank lines and the unused ends of lines add nothing.
    out << "summary";
    for (const auto& line : slot.summary.lines)
        for (TextCode unit : line)
            if (unit)
                out << " " << unit;
    out << "\nkept";
    for (uint8_t byte : slot.keptInfoBlocks)
        out << " " << int(byte);
    out << "\ndata";
    // The conversion through unsigned char keeps bytes from 128 up positive where char is signed.
    if (!slot.dataFileName.empty())
        for (char byte : readFile(slot.dataFileName))
            out << " " << int(static_cast<unsigned char>(byte));
    out << "\n";
    // Prints the paragraph's number because a pointer would differ between runs, and -1 when there
    // is no cursor paragraph.
    out << "cursor " << (g_editState.cursorPara ? g_editState.cursorPara->number : -1) << " "
        << g_editState.cursorIndex;
    dumpRing(out, slot.paraList, 0);
    return out.str();
}

} // namespace qel::test
