// Character shapes as conditions and changes: the fields a condition uses, matching a character's
// shape, changing a shape, and the block change over runs of shapes (a uniform paragraph stays
// uniform, codes keep one shape, a change that asks nothing changes no index).
#include "core/char_shape_cond.h"
#include "tests/support/layout_test_support.h"

#include <random>

namespace qel::test {
namespace {

// Starts a condition or change in which no field is asked. The reset values differ from 0, since a
// spacing or shade ratio of 0 counts as asked.
CharShapeCond anyCond() {
    CharShapeCond cond;
    resetShapeCond(cond);
    return cond;
}

// A condition as the block command hands it on: the mask is the bits asked on or off.
CharShapeCond condAsked(uint8_t on, uint8_t off) {
    // A character matches when its attributes under the mask equal the on bits. Asking bold on and
    // italic off gives a mask of both with only bold set, so bold underlined text matches and bold
    // italic text does not.
    CharShapeCond cond = anyCond();
    cond.onBits = on;
    cond.offBits = static_cast<uint8_t>(on | off);
    return cond;
}

// A change as the block command hands it on: the keep mask is every bit not asked off.
CharShapeCond changeAsked(uint8_t on, uint8_t off) {
    // The new attributes are the old ones under the keep mask, joined with the on bits. The field
    // offBits thus means the opposite of what it means in a condition, where it selects the bits
    // to compare, so the results of the two helpers can't be exchanged.
    CharShapeCond change = anyCond();
    change.onBits = on;
    change.offBits = static_cast<uint8_t>(~off);
    return change;
}

class CharShapeCondTest : public LayoutTest {
protected:
    // Returns the index of a default shape with these two fields replaced. Equal shapes share an
    // index, so the tests can compare plain numbers.
    int shapeWith(uint8_t attributes, int16_t size = 250) {
        CharShape shape = makeDefaultCharShape();
        shape.attributes = attributes;
        shape.size = size;
        return internShape(shape);
    }
    // Gives units [from, to) of the paragraph their own shape.
    static void setShapes(ParaNode* para, int from, int to, int shape) {
        // Setting a unit on its own is what gives a paragraph its per-character shapes. A failed
        // assertion leaves only this helper, not the test that called it.
        for (int i = from; i < to; ++i)
            ASSERT_TRUE(setCharShapeAt(para, i, shape));
    }
    // One index for each unit, not for each code, with the end code included: "abcd" gives five
    // entries. It reads the same whether the paragraph has one shape or one per character, so
    // tests check paraShapes separately.
    static std::vector<int> shapesOf(const ParaNode* para) {
        std::vector<int> shapes;
        for (int i = 0; i < para->length; ++i)
            shapes.push_back(getCharShapeAt(para, i));
        return shapes;
    }
    // The indexes a cursor can stand on: the first unit of each code, and the paragraph's length.
    static std::vector<int> codeStarts(const ParaNode* para) {
        // For "a<t>b" this gives 0, 1, 5, 6 and the length 7. Blocks limited by these indexes
        // never begin or end inside a code.
        std::vector<int> starts;
        for (int i = 0; i < para->length; i += getCodeLength(paraText(para)[i]))
            starts.push_back(i);
        starts.push_back(para->length);
        return starts;
    }
    // Attributes are easier to foresee than indexes when a change creates shapes the test has not
    // interned itself.
    static std::vector<uint8_t> attributesOf(const ParaNode* para) {
        std::vector<uint8_t> attributes;
        for (int i = 0; i < para->length; ++i)
            attributes.push_back(getCharShape(getCharShapeAt(para, i)).attributes);
        return attributes;
    }
};

TEST_F(CharShapeCondTest, FlagsNameTheFieldsAConditionUses) {
    struct Case {
        const char* what;
        void (*set)(CharShape&);
        int flags;
    };
    // The rows with 0 show that a field counts by being asked, not by being nonzero. The attribute
    // byte raises no flag because attributes are asked through the two bit masks. The setters are
    // plain function pointers, so their lambdas can't capture anything.
    const Case cases[] = {
        {"nothing asked", [](CharShape&) {}, 0},
        {"size", [](CharShape& s) { s.size = 300; }, kCondSize},
        {"one group's font", [](CharShape& s) { s.fonts[kGroupHanja] = 2; }, kCondFonts},
        {"one group's width ratio", [](CharShape& s) { s.widthRatios[kGroupUser] = 80; }, kCondWidthRatios},
        {"a spacing of 0", [](CharShape& s) { s.letterSpacings[kGroupHangul] = 0; }, kCondSpacings},
        {"the character colour", [](CharShape& s) { s.charColour = kColourRed; }, kCondColours},
        {"the shade colour", [](CharShape& s) { s.shadeColour = kColourBlack; }, kCondColours},
        {"a shade ratio of 0", [](CharShape& s) { s.shadeRatio = 0; }, kCondShadeRatio},
        {"the attribute byte alone", [](CharShape& s) { s.attributes = kAttrBold; }, 0},
        {"size and colour",
         [](CharShape& s) {
             s.size = 300;
             s.charColour = kColourBlue;
         },
         kCondSize | kCondColours},
    };
    for (const Case& c : cases) {
        // A fresh condition for each row keeps the fields of earlier rows from adding their flags.
        CharShapeCond cond = anyCond();
        c.set(cond.shape);
        EXPECT_EQ(getShapeCondFlags(cond), c.flags) << c.what;
    }
}

TEST_F(CharShapeCondTest, MatchingComparesTheMaskedAttributesAndTheFlaggedFields) {
    CharShape shape = makeDefaultCharShape();
    shape.attributes = kAttrBold | kAttrUnderline;
    shape.size = 300;
    shape.fonts[kGroupEnglish] = 3;
    shape.charColour = kColourRed;
    setDocParas({"ab"});
    ParaNode* para = paraAt(0);
    // The paragraph has one shape for all its units, so the match at index 1 below reads this one.
    // The field is 16 bits wide, and the index has to fit it.
    para->charShape = static_cast<int16_t>(internShape(shape));

    // With useFlags false the flags are passed as 0 and the shape's fields are not compared, so
    // asking size 250 matches a character of size 300. The attribute masks are not covered by the
    // flags.
    struct Case {
        const char* what;
        CharShapeCond cond;
        bool useFlags;
        bool matches;
    };
    std::vector<Case> cases = {
        {"nothing asked", condAsked(0, 0), true, true},
        {"bold on", condAsked(kAttrBold, 0), true, true},
        {"bold and underline on", condAsked(kAttrBold | kAttrUnderline, 0), true, true},
        {"italic on", condAsked(kAttrItalic, 0), true, false},
        {"italic off", condAsked(0, kAttrItalic), true, true},
        {"bold off", condAsked(0, kAttrBold), true, false},
    };
    // Starts with an empty attribute mask, so the field set by the caller alone decides the match.
    auto withShape = [](void (*set)(CharShape&)) {
        CharShapeCond cond = condAsked(0, 0);
        set(cond.shape);
        return cond;
    };
    cases.push_back({"size 300", withShape([](CharShape& s) { s.size = 300; }), true, true});
    cases.push_back({"size 250", withShape([](CharShape& s) { s.size = 250; }), true, false});
    cases.push_back({"size 250 without flags", withShape([](CharShape& s) { s.size = 250; }), false, true});
    cases.push_back({"English font 3", withShape([](CharShape& s) { s.fonts[kGroupEnglish] = 3; }), true, true});
    cases.push_back({"Hangul font 3", withShape([](CharShape& s) { s.fonts[kGroupHangul] = 3; }), true, false});
    cases.push_back({"red characters", withShape([](CharShape& s) { s.charColour = kColourRed; }), true, true});
    cases.push_back({"a white shade", withShape([](CharShape& s) { s.shadeColour = kColourWhite; }), true, false});
    cases.push_back({"spacing 0", withShape([](CharShape& s) { s.letterSpacings.fill(0); }), true, true});
    // One group that differs is enough to fail: the shape keeps its default ratio for this group.
    cases.push_back({"ratio 90", withShape([](CharShape& s) { s.widthRatios[kGroupHanja] = 90; }), true, false});
    cases.push_back({"shade ratio 0", withShape([](CharShape& s) { s.shadeRatio = 0; }), true, true});
    for (const Case& c : cases) {
        const int flags = c.useFlags ? getShapeCondFlags(c.cond) : 0;
        EXPECT_EQ(matchShapeAt(para, 1, flags, c.cond), c.matches) << c.what;
    }
}

// Indexes start at 0, so -1 is free to mean that the shape would stay the same. That covers both a
// change that asks nothing and one whose result equals the shape it started from.
TEST_F(CharShapeCondTest, AChangeSetsWhatItAsksAndReportsNoChangeAsMinusOne) {
    const int plain = shapeWith(0);
    const int bold = shapeWith(kAttrBold);
    const int superscript = shapeWith(kAttrSuperscript);

    EXPECT_EQ(applyShapeChange(plain, changeAsked(0, 0)), -1) << "nothing asked";
    EXPECT_EQ(applyShapeChange(bold, changeAsked(kAttrBold, 0)), -1) << "bold already";
    EXPECT_EQ(applyShapeChange(plain, changeAsked(kAttrBold, 0)), bold) << "equal shapes share an index";
    EXPECT_EQ(applyShapeChange(bold, changeAsked(0, kAttrBold)), plain);
    // The keep mask clears superscript before the on bits add subscript, so the two never stand
    // together in the result.
    EXPECT_EQ(getCharShape(applyShapeChange(superscript, changeAsked(kAttrSubscript, kAttrSuperscript))).attributes,
              kAttrSubscript);

    CharShapeCond change = changeAsked(0, 0);
    change.shape.size = 300;
    change.shape.fonts[kGroupHanja] = 2;
    change.shape.letterSpacings[kGroupUser] = -10;
    change.shape.charColour = kColourBlue;
    const int changed = applyShapeChange(bold, change);
    // The test has to stop here on -1, which is no index that getCharShape could look up below.
    ASSERT_GE(changed, 0);
    // Built from the old shape, so the comparison also proves that bold and the groups not asked
    // for are kept.
    CharShape expected = getCharShape(bold);
    expected.size = 300;
    expected.fonts[kGroupHanja] = 2;
    expected.letterSpacings[kGroupUser] = -10;
    expected.charColour = kColourBlue;
    EXPECT_EQ(getCharShape(changed), expected);
}

// The block runs from unit 1 of the first paragraph up to, but not including, unit 3 of the last.
// The condition looks at the bold bit alone, so the bold italic run matches too and keeps its
// italic.
TEST_F(CharShapeCondTest, BoldRunsOfAMixedBlockGetUnderlinedAndNothingElse) {
    const int plain = shapeWith(0);
    const int bold = shapeWith(kAttrBold);
    const int boldItalic = shapeWith(kAttrBold | kAttrItalic);
    setDocParas({"aaBBccDD", "EEEE", "ffGG"});
    ParaNode* first = paraAt(0);
    ParaNode* second = paraAt(1);
    ParaNode* third = paraAt(2);
    first->charShape = static_cast<int16_t>(plain);
    setShapes(first, 2, 4, bold);
    setShapes(first, 6, 8, boldItalic);
    second->charShape = static_cast<int16_t>(bold);
    third->charShape = static_cast<int16_t>(plain);
    setShapes(third, 2, 4, bold);
    markOrdinaryBlock(first, 1, third, 3);

    ASSERT_TRUE(changeBlockCharShape(condAsked(kAttrBold, 0), changeAsked(kAttrUnderline, 0)));

    // These have to stay const: b | u is an int, and inside the braces it may narrow to uint8_t
    // only as a constant expression.
    const uint8_t u = kAttrUnderline, b = kAttrBold, i = kAttrItalic;
    EXPECT_EQ(attributesOf(first), (std::vector<uint8_t>{0, 0, b | u, b | u, 0, 0, b | i | u, b | i | u, 0}));
    EXPECT_EQ(paraShapes(second), nullptr) << "a whole paragraph of one shape keeps one shape";
    EXPECT_EQ(getCharShape(second->charShape).attributes, b | u);
    EXPECT_EQ(attributesOf(third), (std::vector<uint8_t>{0, 0, b | u, b, 0})) << "the block ends after unit 2";
}

TEST_F(CharShapeCondTest, CoverageDecidesBetweenTheParagraphShapeAndPerCharacterShapes) {
    const int plain = shapeWith(0);
    const int bold = shapeWith(kAttrBold);
    const int italic = shapeWith(kAttrItalic);
    const int boldItalic = shapeWith(kAttrBold | kAttrItalic);
    struct Case {
        const char* what;
        // The end is exclusive, so 4 stops before the end code of "abcd" and only a block that
        // goes on into paragraph 2 covers it. Without the end code the paragraph needs
        // per-character shapes, as its last entry stays plain.
        int from, to; // the block in paragraph 1 of "xx" / "abcd" / "yy"; -1: from paragraph 0 or to 2
        bool perCharacter;
        std::vector<int> shapes; // paragraph 1, end code included
    };
    const Case cases[] = {
        {"a part", 1, 3, true, {plain, bold, bold, plain, plain}},
        {"up to the end code", 0, 4, true, {bold, bold, bold, bold, plain}},
        {"across the end code", 0, -1, false, {bold, bold, bold, bold, bold}},
        {"from the paragraph before", -1, 4, true, {bold, bold, bold, bold, plain}},
    };
    for (const Case& c : cases) {
        setDocParas({"xx", "abcd", "yy"});
        for (int p = 0; p < 3; ++p)
            paraAt(p)->charShape = static_cast<int16_t>(plain);
        markOrdinaryBlock(c.from < 0 ? paraAt(0) : paraAt(1), c.from < 0 ? 1 : c.from, c.to < 0 ? paraAt(2) : paraAt(1),
                          c.to < 0 ? 1 : c.to);
        // The condition asks nothing, so every character of the block matches and coverage alone
        // decides the outcome.
        changeBlockCharShape(condAsked(0, 0), changeAsked(kAttrBold, 0));
        EXPECT_EQ(paraShapes(paraAt(1)) != nullptr, c.perCharacter) << c.what;
        EXPECT_EQ(shapesOf(paraAt(1)), c.shapes) << c.what;
    }

    // Per-character shapes that all become one shape are folded back into the paragraph's shape.
    setDocParas({"abcd"});
    ParaNode* para = paraAt(0);
    para->charShape = static_cast<int16_t>(italic);
    setShapes(para, 0, 2, boldItalic);
    // Ending at 5 takes in the end code. Units 0 and 1 are bold italic already and the rest turn
    // from italic into it, which leaves one shape for the whole paragraph.
    markOrdinaryBlock(para, 0, para, 5);
    changeBlockCharShape(condAsked(0, 0), changeAsked(kAttrBold, 0));
    EXPECT_EQ(paraShapes(para), nullptr);
    EXPECT_EQ(para->charShape, boldItalic);

    // The block that ends just before the end code of the text's last paragraph takes it too.
    setDocParas({"abcd"});
    paraAt(0)->charShape = static_cast<int16_t>(plain);
    // The same 0 to 4 left the end code plain in the table above, where another paragraph
    // followed.
    markOrdinaryBlock(paraAt(0), 0, paraAt(0), 4);
    changeBlockCharShape(condAsked(0, 0), changeAsked(kAttrBold, 0));
    EXPECT_EQ(paraShapes(paraAt(0)), nullptr);
    EXPECT_EQ(paraAt(0)->charShape, bold);

    // A uniform paragraph covered whole changes only when the condition holds at its start.
    setDocParas({"ab", "cd"});
    paraAt(0)->charShape = static_cast<int16_t>(italic);
    paraAt(1)->charShape = static_cast<int16_t>(plain);
    // Both paragraphs are covered whole, end codes included. The first is italic and takes bold;
    // the second fails the condition and keeps its index.
    markOrdinaryBlock(paraAt(0), 0, paraAt(1), 3);
    changeBlockCharShape(condAsked(kAttrItalic, 0), changeAsked(kAttrBold, 0));
    EXPECT_EQ(paraAt(0)->charShape, boldItalic);
    EXPECT_EQ(paraAt(1)->charShape, plain);
}

TEST_F(CharShapeCondTest, TheUnitsOfACodeTakeTheShapeOfItsFirstUnit) {
    const int plain = shapeWith(0);
    const int bold = shapeWith(kAttrBold);
    setDocParas({"a<t>b"});
    ParaNode* para = paraAt(0);
    para->charShape = static_cast<int16_t>(plain);
    const int tabLength = CtrlCodeLengths[kCodeTab];
    // The block covers exactly the tab. The check of each unit matters because the inner units
    // hold data of the code and must not be left with a different shape from the first.
    markOrdinaryBlock(para, 1, para, 1 + tabLength);
    ASSERT_TRUE(changeBlockCharShape(condAsked(0, 0), changeAsked(kAttrBold, 0)));
    for (int k = 0; k < tabLength; ++k)
        EXPECT_EQ(getCharShapeAt(para, 1 + k), bold) << "unit " << k;
    EXPECT_EQ(getCharShapeAt(para, 0), plain);
    EXPECT_EQ(getCharShapeAt(para, 1 + tabLength), plain);
}

TEST_F(CharShapeCondTest, TheLayoutFollowsTheNewSizeAndPaginationIsDirty) {
    setDocParas({"abcdefgh"});
    ParaNode* para = paraAt(0);
    ASSERT_EQ(para->lineCount, 1);
    // Pagination has to be settled first; otherwise a flag still set from building the text would
    // satisfy the last check without the change having done anything.
    paginateUpTo(-1, false);
    ASSERT_FALSE(g_editState.pagination.pending);
    markOrdinaryBlock(para, 0, para, 9);
    CharShapeCond change = changeAsked(0, 0);
    // At size 250 the eight letters take 1000 units and fit one line. At 1000 they take 4000,
    // which needs two.
    change.shape.size = 1000; // 500 units a Latin letter: four to a 2000-unit line
    ASSERT_TRUE(changeBlockCharShape(condAsked(0, 0), change));
    EXPECT_EQ(para->lineCount, 2);
    EXPECT_TRUE(g_editState.pagination.pending);
}

// Documents of random runs of random shapes, random blocks: a change that asks nothing, whatever
// the condition, leaves every shape index as it was.
TEST_F(CharShapeCondTest, AChangeThatAsksNothingKeepsEveryShapeIndex) {
    // Six attribute values by two sizes make 12 shapes, the number that pick(12) draws from below.
    // The two have to change together.
    std::vector<int> pool;
    for (uint8_t attributes : {0, 1, 2, 6, 0x20, 0x41})
        for (int16_t size : {250, 300})
            pool.push_back(shapeWith(attributes, size));
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // A new engine for each seed makes a document depend on its seed alone, so the seed in a
        // failure message is enough to find that document again.
        std::mt19937 random(seed);
        // Gives 0 to n - 1. The count must be above 0, as it is the divisor.
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::vector<std::string> texts;
        const int paragraphs = 1 + pick(5);
        // A count of 0 is possible and gives an empty paragraph with just its end code. The shapes
        // drawn below go to single units, so even the units of one tab may differ, and those
        // indexes have to survive as well.
        for (int p = 0; p < paragraphs; ++p)
            texts.push_back(repeatText(pick(3) == 0 ? "a<t>" : "ab", pick(6)));
        setDocParas(texts);
        for (int p = 0; p < paragraphs; ++p) {
            ParaNode* para = paraAt(p);
            para->charShape = static_cast<int16_t>(pool[static_cast<std::size_t>(pick(12))]);
            if (pick(2))
                for (int i = 0; i < para->length; ++i)
                    setCharShapeAt(para, i, pool[static_cast<std::size_t>(pick(12))]);
        }
        const int startPara = pick(paragraphs);
        // Drawn from the paragraphs that are left, at least one, so the end paragraph never comes
        // before the start. Within a single paragraph the two indexes are drawn independently and
        // may be equal or reversed.
        const int endPara = startPara + pick(paragraphs - startPara);
        const std::vector<int> starts = codeStarts(paraAt(startPara));
        const std::vector<int> ends = codeStarts(paraAt(endPara));
        markOrdinaryBlock(paraAt(startPara), starts[static_cast<std::size_t>(pick(static_cast<int>(starts.size())))],
                          paraAt(endPara), ends[static_cast<std::size_t>(pick(static_cast<int>(ends.size())))]);
        std::vector<std::vector<int>> before;
        // Kept besides the indexes because a fold into one paragraph shape could leave each index
        // equal and still change how the paragraph stores them.
        std::vector<bool> perCharacterBefore;
        for (int p = 0; p < paragraphs; ++p) {
            before.push_back(shapesOf(paraAt(p)));
            perCharacterBefore.push_back(paraShapes(paraAt(p)) != nullptr);
        }
        CharShapeCond cond = condAsked(static_cast<uint8_t>(pick(2) ? kAttrBold : 0), 0);
        if (pick(2))
            cond.shape.size = 250;

        // False reports that nothing changed, whether or not characters of the block met the
        // condition.
        EXPECT_FALSE(changeBlockCharShape(cond, changeAsked(0, 0))) << "seed " << seed;
        for (int p = 0; p < paragraphs; ++p) {
            EXPECT_EQ(shapesOf(paraAt(p)), before[static_cast<std::size_t>(p)]) << "seed " << seed << " para " << p;
            EXPECT_EQ(paraShapes(paraAt(p)) != nullptr, perCharacterBefore[static_cast<std::size_t>(p)])
                << "seed " << seed << " para " << p;
        }
    }
}

} // namespace
} // namespace qel::test
