// Bookmarks set, gone to and deleted through the bookmark list (^QB) as a user does it.
#include "core/ctrl_codes.h"
#include "core/payloads.h"
#include "tests/support/main_loop_fixture.h"
#include "tools/bookmarks.h"
#include "tools/office_services.h"

namespace qel::test {
namespace {

std::string entryName(const BookmarkEntry& entry) {
    std::string out;
    for (TextCode unit : entry.name) {
        if (!unit)
            break;
        out += static_cast<char>(unit);
    }
    return out;
}

class BookmarkCommandsTest : public MainLoopTest {
protected:
    void openBookmarkList() { keys().pause(kSettleMs).key(XK_q, kModCtrl).key(XK_b); }
};

// The list stays open after Ins added a bookmark: Esc closes it. Digits type the same in either
// keyboard mode.
TEST_F(BookmarkCommandsTest, SetGoToAndDeleteThroughTheList) {
    installLines({"hello world"});
    keys().key(XK_End);
    openBookmarkList();
    keys().pause(kSettleMs).key(XK_Insert);
    keys().pause(kSettleMs).text("12").key(XK_Return);
    keys().pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).key(XK_Home);
    openBookmarkList();
    keys().pause(kSettleMs).key(XK_Up).key(XK_Return);
    quitAnswering(1);
    runLoop();
    ASSERT_EQ(bookmarkTable(0).size(), 1u);
    EXPECT_EQ(entryName(bookmarkTable(0)[0]), "12");
    const TextCode* text = paraText(getCursorPara());
    EXPECT_EQ(text[11], kCodeBookmark) << "the code stands where the cursor was";
    EXPECT_EQ(getCursorIndex(), 11 + CtrlCodeLengths[kCodeBookmark]) << "going to it puts the cursor past it";
    EXPECT_EQ(docText(0), "hello world<6>");
}

TEST_F(BookmarkCommandsTest, DelInTheListRemovesTheCodeAndKeepsTheCursor) {
    installLines({"hello world"});
    keys().key(XK_Right).key(XK_Right);
    openBookmarkList();
    keys().pause(kSettleMs).key(XK_Insert);
    keys().pause(kSettleMs).text("7").key(XK_Return);
    keys().pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).key(XK_End);
    openBookmarkList();
    keys().pause(kSettleMs).key(XK_Up).key(XK_Delete);
    keys().pause(kSettleMs).key(XK_Escape);
    quitAnswering(1);
    runLoop();
    EXPECT_TRUE(bookmarkTable(0).empty());
    EXPECT_EQ(paraText(getCursorPara())[2], 'l') << "the code is gone";
    EXPECT_EQ(getCursorIndex(), 11);
}

// Names already taken are made unique with asterisks, before a block name's closing brace too,
// and a name at its longest turns its last codes into asterisks.
TEST_F(BookmarkCommandsTest, TakenNamesBecomeUnique) {
    struct Case {
        const char* name;
        uint16_t kind;
        const char* expected;
    };
    const Case cases[] = {
        {"a", kBookmarkPosition, "a"},
        {"a", kBookmarkPosition, "a*"},
        {"a", kBookmarkPosition, "a**"},
        {"abcdefghijklmno", kBookmarkPosition, "abcdefghijklmno"},
        {"abcdefghijklmno", kBookmarkPosition, "abcdefghijklmn*"},
        {"abcdefghijklmno", kBookmarkPosition, "abcdefghijklm**"},
        {"{b}", kBookmarkBlockStart, "{b}"},
        {"{b}", kBookmarkBlockStart, "{b}"},
        {"{b}", kBookmarkBlockEnd, "{b*}"},
    };
    std::vector<std::unique_ptr<BookmarkPayload>> payloads;
    for (const Case& c : cases) {
        auto payload = std::make_unique<BookmarkPayload>();
        for (int i = 0; c.name[i]; ++i)
            payload->name[static_cast<std::size_t>(i)] = static_cast<TextCode>(c.name[i]);
        payload->kind = c.kind;
        ASSERT_TRUE(addBookmark(*payload)) << c.name;
        std::string got;
        for (TextCode unit : payload->name)
            if (unit)
                got += static_cast<char>(unit);
        EXPECT_EQ(got, c.expected);
        payloads.push_back(std::move(payload));
    }
    EXPECT_EQ(entryName(bookmarkTable(0).back()), "{b*}") << "the pasted pair's start takes the new name";
}

} // namespace
} // namespace qel::test
