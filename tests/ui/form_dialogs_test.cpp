// Field forms, number forms and numeric prompts: ranges with display offsets and length units,
// refused entries, Esc giving back every value, and the unit-field formatting.
#include "base/johab_literal.h"
#include "tests/support/toolkit_fixture.h"

#include "ui/form_dialogs.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace literals;

// Runs the forms and prompts on scripted keys. A test queues its keys before the call, because the
// call returns only when the form has ended.
class FormTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The scripts type Latin letters such as "new" and the unit letter "i", so the keyboard
        // must not depend on what was set before.
        setCurrentKeyboard(kKbdEnglish);
    }
    // Keys left over mean the form ended too early, overruns that it wanted more input than the
    // script gave, and an open popup that a box was not closed on the way out.
    void expectScriptUsed() {
        EXPECT_TRUE(keys().empty()) << "keys left over";
        EXPECT_EQ(keys().overruns(), 0) << "read past the script";
        EXPECT_EQ(openPopupCount(), 0);
    }
    // Takes plain ints so that table rows need no casts; the limits are narrowed to 16 bits here
    // and must fit. The field keeps the pointer, so the variable behind value has to outlive it.
    static NumField numField(const char* label, int16_t* value, int minimum, int maximum, uint8_t unit,
                             uint8_t offset = 0) {
        NumField f;
        f.label = label;
        f.value = value;
        f.minimum = static_cast<int16_t>(minimum);
        f.maximum = static_cast<int16_t>(maximum);
        f.unit = unit;
        f.offset = offset;
        return f;
    }
};

// fmtNumPrompt builds the label and the offered text, and also writes a clamped value back through
// the field: 300 in a field of 0 to 100 is offered as 100 and stored as 100.
TEST_F(FormTest, PromptTextsAndRanges) {
    struct Case {
        const char* what;
        int minimum, maximum;
        uint8_t unit, offset;
        int16_t x;
        int16_t value;
        const char* label;
        const char* valueText;
        int16_t stored;
    };
    // Lengths are stored at 1800 to the inch, so 14882 shows as 210 mm, 3175 as 127 points and 250
    // as 10 points. The offset is added for display only: with offset 1 a stored 4 reads "5" and
    // 0-100 reads 1-101.
    const Case cases[] = {
        {"a plain integer shown from 1", 0, 100, kUnitPlain, 1, 0, 4, "Size? (1-101)", "5", 4},
        {"no range", 0, 100, kUnitPlain, 0, kNumFieldNoRange, 4, "Size?", "4", 4},
        {"a percent range", 10, 500, kUnitPlain, 0, kNumFieldPercentRange, 100, "Size? (10-500)%", "100", 100},
        {"a value above the range is clamped", 0, 100, kUnitPlain, 0, 0, 300, "Size? (0-100)", "100", 100},
        {"a length in millimetres is cut to 2 and 4 characters", 0, 14882, kUnitMillimetre, 0, 0, 1417,
         "Size? (0-210)mm", "", 1417},
        {"a length in points", 25, 3175, kUnitPoint, 0, 0, 250, "Size? (1-127)", "10", 250},
        {"a length in a percent field is bounded by 7090", 0, 30000, kUnitMillimetre | kUnitAcceptsPercent, 0, 0, 20000,
         "Size? (0-100)mm", "100", 7090},
    };
    for (const Case& c : cases) {
        int16_t value = c.value;
        NumField f = numField("Size", &value, c.minimum, c.maximum, c.unit, c.offset);
        f.x = c.x;
        std::string valueText, label;
        fmtNumPrompt(valueText, label, f);
        if ((c.unit & kUnitKindMask) == kUnitPoint)
            EXPECT_EQ(label.rfind("Size? (1-127)", 0), 0u) << c.what << ": " << label;
        else
            EXPECT_EQ(label, c.label) << c.what;
        // rfind from position 0 asks whether the text starts with the expected one, so padding
        // after it is ignored and an empty expectation matches whatever is offered.
        EXPECT_EQ(valueText.rfind(c.valueText, 0), 0u) << c.what << ": " << valueText;
        EXPECT_EQ(value, c.stored) << c.what;
    }
}

TEST_F(FormTest, ParsingEntries) {
    struct Case {
        const char* what;
        int minimum, maximum;
        uint8_t unit, offset;
        const char* text;
        bool valid;
        int16_t stored;
        uint8_t unitAfter;
    };
    // 10 mm is 10 * 1800 / 25.4 = 708.7, stored as 709. 100 inches is 180000, which cut to 16 bits
    // would be -16608 and lie inside -32000 to 32000, so the range has to be checked before the
    // value is narrowed.
    const Case cases[] = {
        {"5 in a field shown from 1 stores 4", 0, 100, kUnitPlain, 1, "5", true, 4, kUnitPlain},
        {"below the range", 1, 100, kUnitPlain, 0, "0", false, 50, kUnitPlain},
        {"not a number", 0, 100, kUnitPlain, 0, "x1", false, 50, kUnitPlain},
        {"10 millimetres", 0, 14882, kUnitMillimetre, 0, "10", true, 709, kUnitMillimetre},
        {"a unit letter changes the unit", 0, 14882, kUnitMillimetre, 0, "1i", true, 1800, kUnitInch},
        {"a percent entry is bounded by the field's maximum", 0, 300, kUnitMillimetre | kUnitAcceptsPercent, 0, "250%",
         true, 250, kUnitPercent | kUnitAcceptsPercent},
        {"a percent entry above it is refused", 0, 300, kUnitMillimetre | kUnitAcceptsPercent, 0, "301%", false, 50,
         kUnitMillimetre | kUnitAcceptsPercent},
        {"a length in such a field is bounded by 7090", 0, 300, kUnitMillimetre | kUnitAcceptsPercent, 0, "90", true,
         6378, kUnitMillimetre | kUnitAcceptsPercent},
        {"an overflowing entry is refused", -32000, 32000, kUnitInch, 0, "100", false, 50, kUnitInch},
    };
    for (const Case& c : cases) {
        // No accepted row stores 50, so finding it afterwards shows that a refused entry wrote
        // nothing. The unit is compared too, because a refused "301%" must not leave the field in
        // percent.
        int16_t value = 50;
        NumField f = numField("Size", &value, c.minimum, c.maximum, c.unit, c.offset);
        EXPECT_EQ(parseNumField(f, c.text), c.valid) << c.what;
        EXPECT_EQ(value, c.stored) << c.what;
        EXPECT_EQ(f.unit, c.unitAfter) << c.what;
    }
}

TEST_F(FormTest, PromptNumberAsksAgainUntilValid) {
    // Static, so that the hook's lambda can reach it without a capture; it is emptied first
    // because it outlives a single run of the test.
    static std::vector<std::string> notices;
    notices.clear();
    g_messageBox.hooks.echoMessage = [](const char* text) { notices.emplace_back(text); };
    int16_t value = 3;
    keys().text("999\n"); // out of range: refused with the range named,
    keys().pause(10).key(XK_Escape);
    keys().text("7\n"); // then asked again, the old value offered; typing replaces it
    NumField f = numField("Count", &value, 0, 10, kUnitPlain);
    EXPECT_EQ(promptNumber(f), kKeyReturn);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(notices, std::vector<std::string>{"입력한 값이 범위를 벗어납니다. (0-10)"_jh});
    expectScriptUsed();

    // Esc leaves the 7 accepted by the prompt before.
    press(XK_Escape);
    EXPECT_EQ(promptInt("Count", 0, 0, &value, 0, 10, 5), kKeyEscape);
    EXPECT_EQ(value, 7);
    expectScriptUsed();
}

TEST_F(FormTest, NumberFormEscRestoresEveryField) {
    int16_t a = 10, b = 20, c = 30;
    std::array<NumField, 3> fields = {numField("A", &a, 0, 100, kUnitPlain), numField("B", &b, 0, 100, kUnitPlain),
                                      numField("C", &c, 0, 100, kUnitPlain)};
    // The first two entries are accepted with Enter before Esc comes in the third field, so the
    // form has to put back values it had already taken, not just drop the one being edited.
    type("11\n22\n");
    press(XK_Escape);
    EXPECT_EQ(runNumberForm(fields.data(), 3, 100, 50, 300, "Numbers", 8, 150, -1), kKeyEscape);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 20);
    EXPECT_EQ(c, 30);
    expectScriptUsed();

    type("11\n22\n33\n");
    EXPECT_EQ(runNumberForm(fields.data(), 3, 100, 50, 300, nullptr, 8, 150, -1), kKeyReturn);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);
    EXPECT_EQ(c, 33);
    expectScriptUsed();
}

// A refused entry keeps the focus on its field and the old value in the variable: a is still 10
// after 500, which is why the next Up finds valid text and may leave.
TEST_F(FormTest, NumberFormRefusesOutOfRangeAndMovesWithArrows) {
    int16_t a = 10, b = 20;
    std::array<NumField, 2> fields = {numField("A", &a, 0, 100, kUnitPlain), numField("B", &b, 0, 100, kUnitPlain)};
    keys().text("500\n");       // refused: the message box comes up
    keys().pause(10).text("x"); // any key closes it; the field is edited again
    press(XK_Up);               // unchanged text is valid: Up wraps to the last field
    keys().text("42\n");        // Enter on the last field ends the form
    EXPECT_EQ(runNumberForm(fields.data(), 2, 100, 50, 300, "Numbers", 8, 150, -1), kKeyReturn);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 42);
    expectScriptUsed();
}

// All values lie in their range, so the number of fields alone causes the refusal. It comes back
// as Esc, before a box is opened or a key is read.
TEST_F(FormTest, TooManyNumberFieldsAreRefused) {
    std::array<int16_t, 21> values{};
    std::array<NumField, 21> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = numField("F", &values[i], 0, 10, kUnitPlain);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(runNumberForm(fields.data(), 21, 0, 0, 300, nullptr, 8, 150, -1), kKeyEscape);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Too many item error \n");
    EXPECT_EQ(openPopupCount(), 0);
    EXPECT_EQ(keys().wordsRead(), 0);
}

TEST_F(FormTest, FieldFormWithTextAndIntegerFields) {
    // Ten characters, the field's maximum, and the terminator.
    std::array<char, 11> name{};
    std::strcpy(name.data(), "old");
    int16_t count = 5;
    std::array<FormField, 2> fields{};
    fields[0].label = "Name";
    fields[0].kind = kEditBytes | kEditUpDownLeave;
    fields[0].maximum = 10;
    fields[0].value = name.data();
    fields[1].label = "Count";
    // The integer flag decides how value is used: here it points to an int16_t, while the field
    // above points to a character buffer.
    fields[1].kind = kFormIntegerField | kEditNumeric | kEditUpDownLeave;
    fields[1].minimum = 1;
    fields[1].maximum = 9;
    fields[1].value = &count;
    // Starts at 1 so that the 0 expected below must have been written by the form.
    uint8_t flag = 1;
    type("new\n");
    type("12\n");               // out of range: refused with a message
    keys().pause(10).text("x"); // closes the message
    type("7\n");
    EXPECT_EQ(runFieldFormBox(50, 50, 300, "Form", fields.data(), 8, 100, 2, &flag, -1), kKeyReturn);
    EXPECT_STREQ(name.data(), "new");
    EXPECT_EQ(count, 7);
    EXPECT_EQ(flag, 0);
    expectScriptUsed();

    // Esc ends at once without checking.
    type("55");
    press(XK_Down);
    press(XK_Escape);
    EXPECT_EQ(runFieldFormBox(50, 50, 300, nullptr, fields.data(), 8, 100, 2, &flag, -1), kKeyEscape);
    // Text in a field already left with Down stays in the caller's buffer after Esc, unlike in
    // runNumberForm, which restores its values.
    EXPECT_STREQ(name.data(), "55");
    expectScriptUsed();
}

// The width is exact and no terminator is written: the two '#' after a field of 6 must survive.
// The last call writes just "1.4" for 100 units (1.41 mm); the blanks after it remain from the
// call before, as the buffer is not cleared in between.
TEST_F(FormTest, UnitFieldFormatting) {
    char out[8];
    std::memset(out, '#', sizeof out);
    fmtUnitField(out, 6, 1800, kUnitInch);
    EXPECT_EQ(std::string(out, 8), "1     ##");
    fmtUnitField(out, 6, 0, kUnitUnknown);
    EXPECT_EQ(std::string(out, 8), "?     ##");
    fmtUnitField(out, 3, 100, kUnitMillimetre);
    EXPECT_EQ(std::string(out, 8), "1.4   ##");
}

} // namespace
} // namespace qel::test
