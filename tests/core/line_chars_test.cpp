// The strokes and weights of every line character against the character names Python's unicodedata
// gives, the pen sets' pieces, and the junctions a new stroke makes.
#include "base/unicode_map.h"
#include "core/line_chars.h"
#include "tests/support/private_dir.h"
#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

// Reads, for each code, the strokes its Unicode name gives as four letters for left, right, up and
// down: '-' no stroke, 'l' light or single, 'h' heavy, 'd' double. A name part without a weight
// ("LIGHT DOWN AND RIGHT") takes the weight of the part next to it.
std::map<TextCode, std::string> strokesFromNames(const std::vector<TextCode>& codes) {
    std::string list;
    for (TextCode code : codes) {
        char line[32];
        std::snprintf(line, sizeof line, "%u %X\n", code, static_cast<unsigned>(textCodeToUnicode(code)));
        list += line;
    }
    const test::PrivateDir dir("line-chars");
    const std::string script =
        "import sys, unicodedata\n"
        "weights = {'LIGHT': 'l', 'SINGLE': 'l', 'HEAVY': 'h', 'DOUBLE': 'd'}\n"
        "dirs = {'LEFT': 'L', 'RIGHT': 'R', 'UP': 'U', 'DOWN': 'D', 'HORIZONTAL': 'LR', 'VERTICAL': 'UD'}\n"
        "for line in open(sys.argv[1]):\n"
        "    code, ch = line.split()\n"
        "    name = unicodedata.name(chr(int(ch, 16)), '')\n"
        "    if not name.startswith('BOX DRAWINGS '):\n"
        "        print(code, 'not-a-box-drawing-character', name.replace(' ', '_') or '?')\n"
        "        continue\n"
        "    parts = []\n"
        "    for part in name[len('BOX DRAWINGS '):].split(' AND '):\n"
        "        words = part.split()\n"
        "        w = [weights[x] for x in words if x in weights]\n"
        "        parts.append((''.join(dirs[x] for x in words if x in dirs), w[0] if w else None))\n"
        "    got = {}\n"
        "    for i, (d, w) in enumerate(parts):\n"
        "        w = w or (parts[i - 1][1] if i > 0 else parts[i + 1][1])\n"
        "        for x in d:\n"
        "            got[x] = w\n"
        "    print(code, ''.join(got.get(x, '-') for x in 'LRUD'))\n";
    EXPECT_TRUE(test::writeBytes(dir.path() + "/names.py", script.data(), script.size()));
    EXPECT_TRUE(test::writeBytes(dir.path() + "/codes", list.data(), list.size()));
    std::istringstream out(test::runAndRead("python3 " + dir.path() + "/names.py " + dir.path() + "/codes 2>&1"));
    std::map<TextCode, std::string> result;
    unsigned code;
    std::string strokes;
    while (out >> code >> strokes) {
        std::string rest;
        std::getline(out, rest);
        result[static_cast<TextCode>(code)] = strokes + rest;
    }
    return result;
}

char weightLetter(int weight) {
    switch (weight) {
    case 0:
    case 3:
        return 'l';
    case 1:
    case 4:
        return 'd';
    case 2:
    case 5:
        return 'h';
    default:
        return '?';
    }
}

// The same four letters from our own tables: the directions of getLineDirs, the weights of the
// character's set for the own pieces, of its stroke byte for the standard ones.
std::string strokesFromTables(TextCode code) {
    const int dirs = getLineDirs(code);
    const int strokes = getMixedLineStrokes(code);
    std::string out;
    for (int bit : {kLineLeft, kLineRight, kLineUp, kLineDown}) {
        const bool horizontal = bit & kLineHorizontal;
        char letter = '-';
        if (!(dirs & bit)) {
            letter = '-';
        } else if (code <= kLastOwnLineCode) {
            const int set = getLineCharSet(code) - 1;
            letter = weightLetter(horizontal ? lineSetHWeight(set) : lineSetVWeight(set));
        } else if (code <= kLastMixedLineChar) {
            letter = (strokes >> 4) & bit ? 'h' : 'l';
        } else {
            const int kind = strokes >> 4;
            const bool isDouble = kind == 3 || (horizontal ? kind == 5 : kind == 6);
            letter = isDouble ? 'd' : 'l';
        }
        out += letter;
    }
    return out;
}

// Every code of the line-drawing ranges that shows a character.
std::vector<TextCode> everyLineCode() {
    std::vector<TextCode> codes;
    for (TextCode c = kFirstBasicLinePiece; c <= kLastBasicLinePiece; ++c)
        codes.push_back(c);
    for (TextCode c = kFirstMixedLineChar; c <= kLastMixedLineChar; ++c)
        codes.push_back(c);
    for (TextCode c = kFirstDoubleLineChar; c <= kLastDoubleLineChar; ++c)
        if (textCodeToUnicode(c) != kReplacementChar)
            codes.push_back(c);
    return codes;
}

// Every own piece and every standard box-drawing character has the strokes and weights its name
// says; among them ┞ to ╊, whose left and up strokes must not be lost.
TEST(LineCharsTest, StrokesAndWeightsMatchTheUnicodeNames) {
    const std::vector<TextCode> codes = everyLineCode();
    const std::map<TextCode, std::string> named = strokesFromNames(codes);
    ASSERT_EQ(named.size(), codes.size());
    for (TextCode code : codes) {
        EXPECT_NE(getLineCharSet(code), 0) << code;
        EXPECT_EQ(strokesFromTables(code), named.at(code))
            << code << " U+" << std::hex << static_cast<unsigned>(textCodeToUnicode(code));
    }
}

// Each pen set's pieces, read by their Unicode names, have the piece's strokes in the set's weights,
// and the character a set draws belongs to that set again.
TEST(LineCharsTest, PiecesOfEverySetHaveItsStrokesAndWeights) {
    std::vector<TextCode> pieces;
    for (int set = 0; set < kLineSetCount; ++set)
        for (int bits = 0; bits < 16; ++bits)
            if (set != kUserLineSet && getLineJoinChar(bits, set) != ' ')
                pieces.push_back(getLineJoinChar(bits, set));
    const std::map<TextCode, std::string> named = strokesFromNames(pieces);
    for (int set = 0; set < kLineSetCount; ++set) {
        if (set == kUserLineSet)
            continue;
        int made = 0;
        for (int bits = 0; bits < 16; ++bits) {
            const TextCode piece = getLineJoinChar(bits, set);
            if (piece == ' ') {
                EXPECT_LE(__builtin_popcount(static_cast<unsigned>(bits)), 1) << "set " << set << " bits " << bits;
                continue;
            }
            ++made;
            std::string expected;
            for (int bit : {kLineLeft, kLineRight, kLineUp, kLineDown})
                expected += !(bits & bit)             ? '-'
                            : (bit & kLineHorizontal) ? weightLetter(lineSetHWeight(set))
                                                      : weightLetter(lineSetVWeight(set));
            EXPECT_EQ(named.at(piece), expected) << "set " << set << " bits " << bits;
            EXPECT_EQ(getLineDirs(piece), bits) << "set " << set << " bits " << bits;
        }
        EXPECT_EQ(made, kLinePiecesPerSet) << "set " << set;
    }
}

// The codes of the double-line range without a character have no strokes.
TEST(LineCharsTest, CodesWithoutACharacterHaveNoStrokes) {
    for (TextCode c = kFirstDoubleLineChar; c <= kLastDoubleLineChar; ++c) {
        if (textCodeToUnicode(c) == kReplacementChar) {
            EXPECT_EQ(getMixedLineStrokes(c), 0) << c;
        }
    }
    EXPECT_EQ(textCodeToUnicode(14303), kReplacementChar);
}

TEST(LineCharsTest, SetsOfCharacters) {
    struct Case {
        TextCode code;
        int set;
    };
    const Case cases[] = {
        {12289, 0},  {12296, 0},  {12297, 1},  {12306, 1},  {12307, 1},  {12317, 1},  {12318, 2},
        {12383, 7},  {12384, 0},  {13793, 9},  {13804, 11}, {13814, 10}, {13815, 13}, {13816, 11},
        {13833, 13}, {13841, 11}, {13853, 10}, {14297, 12}, {14293, 14}, {14294, 15}, {14303, 0},
        {14308, 0},  {'*', 0},    {' ', 0},    {0x8861, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getLineCharSet(c.code), c.set) << c.code;
}

TEST(LineCharsTest, ArrowClasses) {
    const std::pair<TextCode, int> cases[] = {{12288, 0}, {12289, 1}, {12293, 1}, {12294, 0}, {13381, 0}, {13382, 2},
                                              {13385, 2}, {13386, 0}, {8575, 0},  {8576, 2},  {8699, 2},  {8700, 0}};
    for (const auto& [code, kind] : cases)
        EXPECT_EQ(getArrowClass(code), kind) << code;
}

TEST(LineCharsTest, UserSetDrawsTheUserCharacter) {
    EXPECT_EQ(getLineJoinChar(kLineHorizontal, kUserLineSet), '*');
    g_lineDraw.userChar = '#';
    EXPECT_EQ(getLineJoinChar(15, kUserLineSet), '#');
    EXPECT_EQ(getLineJoinChar(kLineLeft, kUserLineSet), ' ');
    EXPECT_EQ(getLineJoinChar(3, 15), ' ');
    EXPECT_EQ(getLineJoinChar(3, -1), ' ');
}

// The set a stroke added to an existing character is drawn with.
TEST(LineCharsTest, ComposedSetsOfCrossings) {
    struct Case {
        TextCode code; // what stands at the cursor
        int moveDirs;
        int pen;
        int set;
    };
    const Case cases[] = {
        // A double horizontal pen across a thin own vertical: double over thin.
        {12317, kLineRight, 3, 5},
        // Thick pens over the own pieces are not mixed: the pen's own piece.
        {12317, kLineRight, 1, 1},
        {12317, kLineRight, 2, 2},
        // Thin pen across an own double vertical: thin over double.
        {12383, kLineLeft, 0, 6},
        // Vertical moves take the pen's vertical weight and the existing horizontal one.
        {12316, kLineDown, 3, 6},
        {12371, kLineUp, 0, 5},
        // Heavy standard pen across a light standard vertical: heavy over light.
        {13794, kLineRight, 9, 10},
        // Light standard pen down across a heavy standard horizontal: only the light standard set
        // gives the weights of an existing character, so the pen stays.
        {13804, kLineDown, 8, 8},
        // Own thin pen over a light standard piece: the standard junction.
        {13794, kLineRight, 0, 8},
        // Double standard pen down across a light standard horizontal: light over double.
        {13793, kLineDown, 11, 14},
        // A blank takes the pen.
        {' ', kLineRight, 4, 4},
        // The user's character takes the pen.
        {'*', kLineRight, 7, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(composeLineSet(c.code, getLineDirs(c.code), c.moveDirs, c.pen), c.set)
            << c.code << " move " << c.moveDirs << " pen " << c.pen;
}

} // namespace
} // namespace qel
