// Words joined by sentence marks with no blank after them, over the installed dictionaries: each
// side is checked on its own and a wrong side reported alone; the joined words are one unit only
// when every side is a word.
#include "tests/lang/spell/installed_spell_fixture.h"

namespace qel::test {
namespace {

using WordTokensTest = InstalledSpellTest;

TEST_F(WordTokensTest, EachSideOfAMarkIsCheckedOnItsOwn) {
    // The state and the reported text.
    using Report = std::pair<int, std::string>;
    struct Case {
        const char* text;
        std::vector<Report> reports;
    };
    const Case cases[] = {
        {"댓가.이것에서", {{kStateMisspelt, "댓가"}}},
        {"이것에서.댓가", {{kStateMisspelt, "댓가"}}},
        {"댓가.댓가", {{kStateMisspelt, "댓가"}, {kStateMisspelt, "댓가"}}},
        // Three sides, the middle one wrong; the marks stay out of the report.
        {"학교.댓가,학생", {{kStateMisspelt, "댓가"}}},
        {"댓가.이것에서.", {{kStateMisspelt, "댓가"}}},
        // Every side a word: the unit, for the blank after its mark.
        {"학교.학생", {{kStateNoBlankAfterMark, "학교.학생"}}},
        {"학교,학생!", {{kStateNoBlankAfterMark, "학교,학생!"}}},
        // With the blank each word is a token of its own, as before.
        {"댓가. 이것에서", {{kStateMisspelt, "댓가"}}},
        {"학교. 학생", {}},
    };
    for (const Case& c : cases) {
        const std::vector<TextCode> text = terminated(c.text);
        std::vector<Report> reports;
        for (const SpellResult& r : check(c.text))
            reports.push_back(
                {r.state, utf8Of(std::vector<TextCode>(text.begin() + r.start, text.begin() + r.start + r.length))});
        EXPECT_EQ(reports, c.reports) << c.text;
    }
}

} // namespace
} // namespace qel::test
