// The suggestion list in a host buffer: duplicates kept once, the kinds table of the first 30
// items, the host told of each item, refusal when the list or its buffer is full, and the message
// texts handed out by item.
#include "lang/spell/spell_engine_state.h"
#include "tests/lang/spell/spell_fixture.h"

namespace qel::test {
namespace {

std::vector<const TextCode*>& itemsSeen() {
    static std::vector<const TextCode*> seen;
    return seen;
}

TEST(SuggestionList, KeepsEachTextOnceAndKindsForTheFirst30) {
    std::vector<TextCode> buffer(2000);
    itemsSeen().clear();
    beginSuggestions(buffer.data(), buffer.size(), 40, [](const TextCode* item) { itemsSeen().push_back(item); });
    EXPECT_EQ(addSuggestion(kMarkOrdinary, terminated("며칠").data(), nullptr, 3, 0), 0);
    EXPECT_EQ(addSuggestion(kMarkUnverified, terminated("며칠").data(), nullptr, 4, 0), 0);
    EXPECT_EQ(addSuggestion(kMarkLoanword, terminated("컴퓨터").data(), terminated("컴퓨타").data(), 14, 2), 0);
    EXPECT_TRUE(isSuggested(terminated("컴퓨타").data())) << "a loanword item answers by its second text";
    EXPECT_EQ(addSuggestion(kMarkOrdinary, terminated("컴퓨타").data(), nullptr, 3, 0), 0);
    int count = 0;
    ASSERT_EQ(endSuggestions(count).size(), 2u);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(itemsSeen().size(), 2u);
    const TextCode* loanword = endSuggestions(count)[1];
    EXPECT_EQ(loanword[0], kMarkLoanword);
    EXPECT_EQ(utf8Of({loanword + 1, loanword + 4}), "컴퓨터");
    EXPECT_EQ(loanword[5], kMarkOrdinary);
    EXPECT_EQ(utf8Of({loanword + 6, loanword + 9}), "컴퓨타");
    for (int i = 2; i < 31; ++i) {
        const std::vector<TextCode> text = {static_cast<TextCode>('a' + i % 26), static_cast<TextCode>('0' + i / 26),
                                            0};
        ASSERT_EQ(addSuggestion(kMarkOrdinary, text.data(), nullptr, i % 19, 0), 0);
    }
    endSuggestions(count);
    EXPECT_EQ(count, 31) << "the 31st item is listed";
    EXPECT_EQ(spellEngine().suggestions.kinds.size(), 30u) << "but has no kinds entry";
    EXPECT_EQ(itemsSeen().size(), 31u);
    // Messages by item: the kind's text, its length in Johab bytes plus 6; 0 and an empty text past
    // the kinds.
    TextCode message[80] = {};
    const std::string spelling = "철자가 틀렸습니다.";
    std::size_t johabBytes = 0;
    for (TextCode c : codes(spelling))
        johabBytes += c >= 0x80 ? 2 : 1;
    EXPECT_EQ(getSuggestionMessage(0, message, false), static_cast<int>(johabBytes) + 6);
    EXPECT_EQ(utf8Of({message, message + codes(spelling).size()}), spelling);
    EXPECT_EQ(message[codes(spelling).size()], 0);
    EXPECT_EQ(getSuggestionMessage(0, nullptr, true), static_cast<int>(johabBytes) + 6);
    EXPECT_EQ(getSuggestionMessage(30, message, false), 0);
    EXPECT_EQ(message[0], 0);
    EXPECT_EQ(getSuggestionMessage(count, message, false), 0);
}

TEST(SuggestionList, RefusesWhenFull) {
    struct Case {
        std::size_t capacity;
        int maxItems;
        int accepted;
    };
    // Each item takes four codes: its mark, two codes and the 0.
    const Case cases[] = {{100, 3, 3}, {10, 10, 2}, {100, 0, 0}};
    for (const Case& c : cases) {
        std::vector<TextCode> buffer(c.capacity);
        beginSuggestions(buffer.data(), buffer.size(), c.maxItems, nullptr);
        int accepted = 0;
        for (int i = 0; i < 5; ++i) {
            const TextCode text[] = {static_cast<TextCode>('a' + i), 'x', 0};
            if (addSuggestion(kMarkOrdinary, text, nullptr, 0, 0) == 0)
                ++accepted;
            else
                break;
        }
        EXPECT_EQ(accepted, c.accepted) << c.capacity << " " << c.maxItems;
        int count = -1;
        EXPECT_EQ(endSuggestions(count).empty(), c.accepted == 0);
        EXPECT_EQ(count, c.accepted);
    }
}

} // namespace
} // namespace qel::test
