/*
 * Checks the equation keyword table, the parser of equation scripts and the reading of a script
 * out of paragraph text. The parser's token stream and node tree are each turned into a short
 * string, so that a case is one line of script beside its expected strings. The nodes live in one
 * pool and refer to each other by index, 0 meaning none, and the show functions follow these
 * indices recursively from the node after the root. The tree is only shown when parsing gave no
 * error. The table tests come first, because the parser cases rely on its sorted runs and
 * longest-prefix lookup.
 */
#include "objects/eqn_script.h"

#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "tests/support/doc_test_support.h"
#include "tests/support/private_dir.h"
#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qel {
namespace {

using namespace literals;

// The text must be ASCII: each char becomes one code. The added 0 ends the text for the parser and
// the keyword lookup, which get only a pointer and no length.
std::vector<uint16_t> codes(const std::string& ascii) {
    std::vector<uint16_t> out(ascii.begin(), ascii.end());
    out.push_back(0);
    return out;
}

std::string hex(unsigned code) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", code);
    return buf;
}

// Codes 32 to 126 show as themselves, the rest as hex in angle brackets: 0x2192 gives "<2192>".
std::string showCode(uint16_t c) {
    return c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "<" + hex(c) + ">";
}

// The token stream with markers spelt out: [N] a command, [name] a function, [op X] and [deco X].
std::string showTokens(const std::vector<uint16_t>& tokens) {
    std::string out;
    // A marker and the code after it are read in one step by ++i, so the test for the ending 0
    // never looks at a marker's argument. The argument is a number for a command, a table index
    // for a function and a character code for the other two.
    for (std::size_t i = 0; i < tokens.size() && tokens[i]; ++i) {
        const uint16_t c = tokens[i];
        if (c == kEqnTokCommand)
            out += "[" + std::to_string(tokens[++i]) + "]";
        else if (c == kEqnTokFunction)
            out += std::string("[") + EqnKeywordTable[tokens[++i]].name + "]";
        else if (c == kEqnTokBigOp)
            out += "[op " + hex(tokens[++i]) + "]";
        else if (c == kEqnTokDecoration)
            out += "[deco " + hex(tokens[++i]) + "]";
        else
            out += showCode(c);
    }
    return out;
}

// A type without a name here shows as "?" and its number, so an unexpected node fails the
// comparison and tells which type it was.
std::string typeName(int type) {
    switch (type) {
    case kEqnBigOpToken:
        return "op";
    case kEqnNodeIntegral:
        return "int";
    case kEqnDecorationToken:
        return "deco";
    case kEqnOver:
        return "over";
    case kEqnAtop:
        return "atop";
    case kEqnBinom:
        return "binom";
    case kEqnRm:
        return "rm";
    case kEqnIt:
        return "it";
    case kEqnMit:
        return "mit";
    case kEqnMatrix:
        return "matrix";
    case kEqnPhantom:
        return "phantom";
    case kEqnPile:
        return "pile";
    case kEqnLPile:
        return "lpile";
    case kEqnRPile:
        return "rpile";
    case kEqnRel:
        return "rel";
    case kEqnBuildRel:
        return "buildrel";
    case kEqnScale:
        return "scale";
    case kEqnCases:
        return "cases";
    case kEqnEqAlign:
        return "eqalign";
    case kEqnNot:
        return "not";
    // The column separator of a matrix has its own character as node type.
    case '&':
        return "&";
    case kEqnLeft:
        return "left";
    case kEqnRight:
        return "right";
    case kEqnBigg:
        return "bigg";
    case kEqnSqrt:
        return "sqrt";
    case kEqnNodeRow:
        return "row";
    default:
        return "?" + std::to_string(type);
    }
}

std::string showText(const EqnNode& n) {
    std::string out;
    // The text ends at a 0 or at the full array, so a text that fills all its words needs no 0.
    for (int i = 0; i < kEqnTextWords && n.text[static_cast<std::size_t>(i)]; ++i) {
        const uint16_t c = n.text[static_cast<std::size_t>(i)];
        // These two codes are font switches inside a word, not characters: "sinx" is one word,
        // upright for "sin" and italic again for "x".
        out += c == kEqnUpright ? "<up>" : c == kEqnItalic ? "<it>" : showCode(c);
    }
    return out;
}

// Declared ahead because showNode and showList call each other.
std::string showList(const EqnPool& pool, int first);

// A node as text: a word as its text, a group in braces, others by name with their text, argument,
// superscript or numerator (^) and subscript or denominator (_).
std::string showNode(const EqnPool& pool, int index) {
    const EqnNode& n = pool.nodes[static_cast<std::size_t>(index)];
    std::string out;
    if (n.type == kEqnWord) {
        // A quoted word doesn't hold its characters but where they stand in the token stream:
        // start and length, both quotes counted. "a b" in quotes at the start of the script gives
        // @0+5.
        out = n.text[0] == '"' ? "\"@" + std::to_string(n.text[1]) + "+" + std::to_string(n.text[2]) : showText(n);
    } else if (n.type == kEqnScale) {
        // Here the first text word is the percentage itself, not a character, so it must not go
        // through showText.
        out = "scale" + std::to_string(n.text[0]);
    } else if (n.type == kEqnNodeGroup) {
        out = "{" + showList(pool, n.child) + "}";
    } else {
        out = typeName(n.type);
        if (n.text[0])
            out += "'" + showText(n) + "'";
        if (n.child)
            out += "(" + showList(pool, n.child) + ")";
    }
    // The size is a percentage and shows only when it isn't 100. A script takes 64 % of the size
    // around it, rounded down: in x^a^b, a has 64 and b 64 x 64 / 100 = 40.
    if (n.size != 100)
        out += "%" + std::to_string(n.size);
    // An upper or lower part is a single node, not a list; several items come as one group node,
    // as in x^{a+b}.
    if (n.upper)
        out += "^[" + showNode(pool, n.upper) + "]";
    if (n.lower)
        out += "_[" + showNode(pool, n.lower) + "]";
    return out;
}

std::string showList(const EqnPool& pool, int first) {
    std::string out;
    // Node 0 is the root and is never a member of a list, so index 0 can end one.
    for (int i = first; i; i = pool.nodes[static_cast<std::size_t>(i)].next)
        out += (out.empty() ? "" : " ") + showNode(pool, i);
    return out;
}

struct Parsed {
    int error = 0;
    std::string tokens;
    std::string tree;
};

Parsed parse(const std::string& script) {
    auto parse = std::make_unique<EqnParse>();
    const std::vector<uint16_t> text = codes(script);
    Parsed result;
    result.error = parseEqnScript(*parse, text.data());
    // The tokens are shown even after an error; the tree then stays empty.
    result.tokens = showTokens(parse->tokens);
    if (result.error == 0)
        result.tree = showList(parse->pool, parse->pool.nodes[0].next);
    return result;
}

// The table is two sorted runs: 1 to kEqnFirstRunEnd, and from there to just before
// kEqnSecondRunEnd. The entries at 0 and kEqnSecondRunEnd are guards with empty names.
TEST(EqnKeywordTableTest, RunsAreSortedBetweenTheirGuardsAndCountedByKind) {
    const auto& table = EqnKeywordTable;
    EXPECT_STREQ(table[0].name, "");
    EXPECT_EQ(table[0].code, 0x2150);
    EXPECT_STREQ(table[kEqnSecondRunEnd].name, "");
    EXPECT_EQ(table[kEqnSecondRunEnd].code, 0x2150);
    EXPECT_STREQ(table[kEqnFirstRunEnd].name, "zeta");
    for (int i = 2; i < kEqnSecondRunEnd; ++i) {
        // The order starts afresh at the second run, so its first name isn't compared with "zeta".
        if (i == kEqnFirstRunEnd + 1)
            continue;
        EXPECT_LT(std::strcmp(table[i - 1].name, table[i].name), 0) << table[i - 1].name << " / " << table[i].name;
    }
    int kinds[256] = {};
    for (int i = 1; i < kEqnSecondRunEnd; ++i) {
        // The lowest bit of a kind tells the run, set for the first; the other bits are the kind
        // proper. Clearing it below counts both runs together.
        EXPECT_EQ(table[i].kind & 1, i <= kEqnFirstRunEnd ? 1 : 0) << table[i].name;
        ++kinds[table[i].kind & ~1];
        // Capitalised names of the second run are found by an upper-cased lookup.
        if (i > kEqnFirstRunEnd) {
            for (const char* c = table[i].name; *c; ++c)
                EXPECT_TRUE(*c >= 'A' && *c <= 'Z') << table[i].name;
        }
    }
    // A keyword added, dropped or given another kind changes one of these counts, even where the
    // order still holds.
    EXPECT_EQ(kinds[kEqnCommand], 39);
    EXPECT_EQ(kinds[kEqnDecoration], 14);
    EXPECT_EQ(kinds[kEqnBigOp], 22);
    EXPECT_EQ(kinds[kEqnFunction], 37);
    EXPECT_EQ(kinds[kEqnSymbol], 243);
}

TEST(EqnKeywordTableTest, EveryDrawnCodeShowsACharacterAndGreekLettersTheirOwn) {
    std::string greek;
    for (int i = 1; i < kEqnSecondRunEnd; ++i) {
        const EqnKeyword& key = EqnKeywordTable[static_cast<std::size_t>(i)];
        const int kind = key.kind & ~1;
        if (kind == kEqnCommand || kind == kEqnFunction)
            continue;
        TextCode code = key.code;
        if (kind == kEqnDecoration) {
            // BOLD, and the marks drawn as lines, have no glyph.
            if (code == 0x2101 || code == 0x04A5 || code == 0x04D2 || code == 0x04F9 || code == 0x04FB)
                continue;
            // These marks are looked up 0x1C50 higher: the hat, 0x04A2, as 0x20F2.
            if (code >= 0x04A0 && code <= 0x04AF)
                code = static_cast<TextCode>(code + 0x1C50);
        }
        const char32_t ch = textCodeToUnicode(code);
        EXPECT_NE(ch, kReplacementChar) << key.name;
        if (code >= 0x0500 && code <= 0x058F)
            greek += std::string(key.name) + " " + hex(static_cast<unsigned>(ch)) + "\n";
    }
    // Python's character names: alpha is GREEK SMALL LETTER ALPHA, ALPHA the capital, and each
    // variant a Greek character naming its letter (Unicode spells lambda LAMDA).
    const test::PrivateDir dir("eqn-greek");
    ASSERT_TRUE(test::writeBytes(dir.path() + "/greek", greek.data(), greek.size()));
    const std::string script =
        "import sys, unicodedata\n"
        "for line in open(sys.argv[1]):\n"
        "    key, code = line.split()\n"
        "    name = unicodedata.name(chr(int(code, 16)))\n"
        "    if key.startswith('var'):\n"
        "        ok = name.startswith('GREEK') and key[3:].upper() in name\n"
        "    else:\n"
        "        case = 'SMALL' if key.islower() else 'CAPITAL'\n"
        "        ok = name == 'GREEK ' + case + ' LETTER ' + key.upper().replace('LAMBDA', 'LAMDA')\n"
        "    if not ok:\n"
        "        print(key, name)\n";
    ASSERT_TRUE(test::writeBytes(dir.path() + "/check.py", script.data(), script.size()));
    // The script prints only letters whose name doesn't fit, so empty output is success. Error
    // output is read too, so a Python traceback fails the test instead of passing as silence.
    EXPECT_EQ(test::runAndRead("python3 " + dir.path() + "/check.py " + dir.path() + "/greek 2>&1"), "");
}

TEST(EqnKeywordTableTest, FindsTheLongestPrefixOfOneRun) {
    struct Case {
        const char* text;
        bool secondRun;
        const char* found;
    };
    // "or " has its blank in the name, so "orx" doesn't match. A lookup without a match gives an
    // entry with an empty name.
    const Case cases[] = {
        {"sinx", false, "sin"},   {"sinhx", false, "sinh"}, {"pile", false, "pile"}, {"pix", false, "pi"},
        {"INFTY", true, "INFTY"}, {"INFx", true, "INF"},    {"IN", true, "IN"},      {"<<<x", false, "<<<"},
        {"or x", false, "or "},   {"orx", false, ""},       {"alpha", true, ""},     {"zeta", false, "zeta"},
    };
    for (const Case& c : cases) {
        const std::vector<uint16_t> text = codes(c.text);
        // Both bounds are inclusive and leave the guards out.
        const int k = c.secondRun ? findEqnKeyword(kEqnFirstRunEnd + 1, kEqnSecondRunEnd - 1, text.data())
                                  : findEqnKeyword(1, kEqnFirstRunEnd, text.data());
        EXPECT_STREQ(EqnKeywordTable[k].name, c.found) << c.text;
    }
}

TEST(EqnScriptTest, ScriptsBecomeTokensAndTrees) {
    struct Case {
        const char* script;
        const char* tokens;
        const char* tree;
    };
    // OVER groups from the left, repeated scripts nest to the right. A keyword may be the start of
    // a longer word, as in "alphabet", and a Greek name with only its first letter capital gives
    // the capital, while "aLPHA" stays plain letters. SCALE with 0 or 250 falls back to 100. A
    // script straight after RM hangs on a group around it, since RM itself draws nothing.
    const Case cases[] = {
        {"sinx", "[sin]x", "<up>sin<it>x"},
        {"alphabet", "<0541>bet", "<0541>bet"},
        {"Alpha", "<0521>", "<0521>"},
        {"aLPHA", "aLPHA", "aLPHA"},
        {"a or b", "a [or ]b", "a <up>or <it>b"},
        {"a or{b}", "a or{b}", "a or {b}"},
        {"e^x", "e^x", "e^[x%64]"},
        {"x^a^b", "x^a^b", "x^[a%64^[b%40]]"},
        {"x_a^b", "x_a^b", "x^[b%64]_[a%64]"},
        {"x_a_b", "x_a_b", "x_[a%64_[b%40]]"},
        {"x^{a+b}", "x^{a+b}", "x^[{a+b%64}%64]"},
        {"{a+b} over c", "{a+b} [8] c", "over^[{a+b}]_[c]"},
        {"a over b over c", "a [8] b [8] c", "over^[over^[a]_[b]]_[c]"},
        {"n choose k", "n [10] k", "binom'()'^[n]_[k]"},
        {"sum from i=1 to n", "[op 2211] [6] i=1 [7] n", "op'<2211>'^[n%64]_[i=1%64]"},
        {"int from 0 to 1", "[op 222B] [6] 0 [7] 1", "int'<222B>'^[1%64]_[0%64]"},
        {"lim from x->0", "[op 0048] [6] x<2192>0", "op'lim'_[x<2192>0%64]"},
        {"sqrt x", "[75] x", "sqrt(x)"},
        {"hat xy", "[deco 04A2] xy", "deco'<04A2>'(xy)"},
        {"overline x", "[111] x", "deco'<04A5>'(x)"},
        {"LEFT ( a RIGHT .", "[40] ( a [41] .", "left'(' a right' '"},
        {"LEFT ( pile{a#b} RIGHT )", "[40] ( [21]{a#b} [41] )", "left'(' pile(row(a) row(b)) right')'"},
        {"matrix{a&b#c&d}", "[15]{a&b#c&d}", "matrix(row(a & b) row(c & d))"},
        {"pmatrix{col{a#b} col{c#d}}", "[16]{[21]{a#b} [21]{c#d}}",
         "matrix'()'(pile(row(a) row(b)) pile(row(c) row(d)))"},
        {"cases{1 # 2}", "[28]{1 # 2}", "cases'{'(row(1) row(2))"},
        {"rel -> a b", "[24] <2192> a b", "rel'<2192>'^[a]_[b]"},
        {"not =", "[33] =", "not'='"},
        {"SCALE 50 x", "[27] 50 x", "scale50 x"},
        {"SCALE 0 x", "[27] 0 x", "scale100 x"},
        {"SCALE 250 x", "[27] 250 x", "scale100 x"},
        {"rm x^2", "[12] x^2", "rm x^[2%64]"},
        {"rm ^2", "[12] ^2", "{rm}^[2%64]"},
        {"a\\alpha \\{", "a\\alpha \\{", "a\\alpha {"},
        {"x'' y'", "x<2033> y<2032>", "x<2033> y<2032>"},
        {"\"a b\" c", "\"a b\" c", "\"@0+5 c"},
        {"a~b ``c", "a~b ``c", "a b `` c"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.script);
        EXPECT_EQ(p.error, 0) << c.script;
        EXPECT_EQ(p.tokens, c.tokens) << c.script;
        EXPECT_EQ(p.tree, c.tree) << c.script;
    }
}

TEST(EqnScriptTest, BrokenScriptsGiveTheirErrors) {
    struct Case {
        const char* script;
        int error;
    };
    // Error 5 is a missing operand on either side, 6 a missing delimiter. A bare "}" is no
    // delimiter for LEFT, yet a lone RIGHT takes it without an error. The last cases show that
    // mixed and repeated scripts are legal.
    const Case cases[] = {
        {"pile a", 2}, {"{a", 3},       {"pile{a#b", 3}, {"matrix{}", 4}, {"over a", 5},  {"a^", 5},
        {"sqrt", 5},   {"rel -> a", 5}, {"left", 6},     {"left }", 6},   {"not", 6},     {"scale x", 7},
        {"\"ab", 8},   {"a from b", 9}, {"x_a^b^c", 0},  {"x^a_b^c", 0},  {"right }", 0}, {"x_{a}^{b}^{c}", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.script).error, c.error) << c.script;
}

TEST(EqnScriptTest, ThePoolHolds254NodesAndThenFails) {
    std::string script;
    // The blank keeps the letters apart, so each takes one node; without it they would be a single
    // word.
    for (int i = 0; i < 254; ++i)
        script += "a ";
    EXPECT_EQ(parse(script).error, 0);
    EXPECT_EQ(parse(script + "b").error, 1);
    // Deep nesting is bounded by the pool too.
    EXPECT_EQ(parse(std::string(300, '{') + "a" + std::string(300, '}')).error, 1);
}

TEST(EqnScriptTest, ErrorMessagesAreTheEleven) {
    EXPECT_STREQ(eqnErrorMessage(1), "너무 긴 수식입니다."_jh);
    // The messages run from 1 to 11; a number just outside gives an empty string, not a null
    // pointer.
    EXPECT_STREQ(eqnErrorMessage(11), "내부에러(Unchained Link)"_jh);
    EXPECT_STREQ(eqnErrorMessage(0), "");
    EXPECT_STREQ(eqnErrorMessage(12), "");
}

TEST(EqnScriptTest, TheScriptComesFromTheBoxText) {
    ParaNode* ring = test::makeRing({"a over", "b"});
    // Filled with 0xFFFF so that the ending 0 seen below must have been written by the call.
    std::vector<TextCode> dst(kEqnScriptLimit, 0xFFFF);
    getEqnScript(ring, dst.data(), 0, kEqnScriptLimit, 0);
    // Mode 0 joins the paragraphs, each followed by a blank, and wraps them in eqalign{ }.
    EXPECT_EQ(showTokens(std::vector<uint16_t>(dst.begin(), dst.end())), "eqalign{a over b }");

    // Modes 1 and 2 copy up to the paragraph's end, mode 2 also to a blank.
    EXPECT_EQ(getEqnScript(ring, dst.data(), 2, kEqnScriptLimit, 1), 7);
    EXPECT_EQ(showTokens(std::vector<uint16_t>(dst.begin(), dst.end())), "over");
    // In these modes the result is the position to go on from, not the number of codes copied: 2
    // is just after the blank behind "a", and the 7 above lies past the six codes of "a over".
    EXPECT_EQ(getEqnScript(ring, dst.data(), 0, kEqnScriptLimit, 2), 2);
    EXPECT_EQ(showTokens(std::vector<uint16_t>(dst.begin(), dst.end())), "a");
    freeParaList(ring, kOwnerNone);

    // A longer script is cut at 2000 codes; the closing brace stays.
    ring = test::makeRing({std::string(2100, 'x')});
    const int n = getEqnScript(ring, dst.data(), 0, kEqnScriptLimit, 0);
    // In mode 0 the result is the length written: 8 for "eqalign{", the 2000 codes kept and 1 for
    // the brace. The ending 0 comes after it and isn't counted.
    EXPECT_EQ(n, 8 + 2000 + 1);
    // Without the brace a cut script would fail to parse with error 3, as "{a" does.
    EXPECT_EQ(dst[static_cast<std::size_t>(n) - 1], '}');
    EXPECT_EQ(dst[static_cast<std::size_t>(n)], 0);
    freeParaList(ring, kOwnerNone);
}

} // namespace
} // namespace qel
