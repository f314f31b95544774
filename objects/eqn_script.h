// The equation script language: taking the script out of an equation box's text, the keyword
// table, the tokenizer, the token reader and the recursive-descent parser that builds the tree of
// equation nodes the layout measures and draws.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qel {

struct ParaNode;

// Keyword kinds. The low bit carries no meaning; the entries of the first run have it set.
enum : uint8_t {
    kEqnSymbol = 0,        // one character, the entry's code
    kEqnFunction = 2,      // printed upright as its own name
    kEqnCommand = 0x80,    // structural; the code is the command number
    kEqnDecoration = 0xC0, // a mark over or under its argument; the code is the mark
    kEqnBigOp = 0xE0,      // an operator with limits; the code is the operator
};

struct EqnKeyword {
    uint16_t code;
    uint8_t kind;
    const char* name;
};

// Two runs sorted by byte value, each framed by guards: entries 1-100 match as written, entries
// 101-355 are the capitalised keywords; entry 100 closes the first run and opens the second.
inline constexpr int kEqnKeywordCount = 357;
inline constexpr int kEqnFirstRunEnd = 100;
inline constexpr int kEqnSecondRunEnd = 356;
extern const std::array<EqnKeyword, kEqnKeywordCount> EqnKeywordTable;

// Command numbers. ABOVE, SUP and SUB carry the codes of "#", "^" and "_" and act like them.
enum EqnCommand : int {
    kEqnFrom = 6,
    kEqnTo = 7,
    kEqnOver = 8,
    kEqnAtop = 9,
    kEqnChoose = 10,
    kEqnBinom = 11,
    kEqnRm = 12,
    kEqnIt = 13,
    kEqnMit = 14,
    kEqnMatrix = 15,
    kEqnPMatrix = 16,
    kEqnBMatrix = 17,
    kEqnDMatrix = 18,
    kEqnPhantom = 19,
    kEqnPile = 21, // centred pile or column
    kEqnLPile = 22,
    kEqnRPile = 23,
    kEqnRel = 24,
    kEqnBuildRel = 25,
    kEqnScale = 27,
    kEqnCases = 28,
    kEqnEqAlign = 29,
    kEqnNot = 33,
    kEqnAbove = 35,
    kEqnLeft = 40,
    kEqnRight = 41,
    kEqnBigg = 43,
    kEqnSqrt = 75,
    kEqnSup = 94,
    kEqnSub = 95,
    kEqnOverline = 111,
    kEqnUnderline = 117,
};

// Token stream markers: a character stands as its code; these control codes, which no script
// holds, introduce the rest.
enum : uint16_t {
    kEqnTokCommand = 1,    // followed by the command number
    kEqnTokFunction = 2,   // followed by the keyword index
    kEqnTokBigOp = 3,      // followed by the operator's code
    kEqnTokDecoration = 4, // followed by the mark's code
};

// What readEqnToken returns besides a command number and the codes of # & ^ _ { }.
inline constexpr int kEqnEnd = 0;
inline constexpr int kEqnWord = 1;
inline constexpr int kEqnBigOpToken = 3;
inline constexpr int kEqnDecorationToken = 4;

// Node types besides the command numbers and the token kinds: a row of a pile or matrix, a braced
// group, an integral and the infix fractions (OVER, ATOP; CHOOSE becomes BINOM's type).
inline constexpr int kEqnNodeRow = 1000;
inline constexpr int kEqnNodeGroup = 123;
inline constexpr int kEqnNodeIntegral = 70;

// Marks inside a function name's text: the name upright, the rest italic.
inline constexpr uint16_t kEqnUpright = 6;
inline constexpr uint16_t kEqnItalic = 4;

inline constexpr int kEqnTextWords = 11;
// Fields of the text area past the short text.
inline constexpr int kEqnNotSlashWord = 6;
inline constexpr int kEqnCasesSpanWord = 8;
inline constexpr int kEqnCountWord = 9; // rows or columns of a pile or matrix; LEFT's depth
inline constexpr int kEqnFormWord = 10; // matrix: 0 given as columns, 1 as rows; LEFT: enclosing LEFT
inline constexpr int kEqnWordMax = 9;   // codes of a word node's text

struct EqnNode {
    int16_t type = 0;
    int16_t child = 0; // argument, group body or list of rows
    int16_t next = 0;
    int16_t upper = 0; // superscript, upper limit, numerator
    int16_t lower = 0; // subscript, lower limit, denominator
    int16_t size = 0;  // percent of the equation's base size
    int16_t yOffset = 0;
    int16_t ascent = 0;
    int16_t descent = 0; // zero or negative
    int16_t xOffset = 0;
    int16_t width = 0;
    std::array<uint16_t, kEqnTextWords> text{};
};

// Node 0 is not in the tree: it holds the free list (through lower), the top list (next) and the
// last layout's results.
inline constexpr int kEqnPoolNodes = 255;
struct EqnPool {
    std::array<EqnNode, kEqnPoolNodes> nodes;
};

void initEqnNodePool(EqnPool& pool, int count);
// A cleared node from the free list; 0 when the pool is used up.
int allocEqnNode(EqnPool& pool);

// At most this many codes of script are copied; the copy buffer holds them with the wrapping.
inline constexpr int kEqnScriptMax = 2000;
inline constexpr int kEqnScriptLimit = kEqnScriptMax + 16;

// Copies the script from a paragraph ring into `dst` (room for `limit` codes) and answers the
// offset just past the code that ended the copy. Mode 0: the whole ring as "eqalign{...}", every
// control code one blank; mode 1: from `offset` in the first paragraph to its first control code,
// written as 0; mode 2: as mode 1, a blank also ending it. At most limit - 16 script codes are
// copied; mode 0's closing brace and the terminating 0 are always written.
int getEqnScript(const ParaNode* ring, TextCode* dst, int offset, int limit, int mode);

// The index of the longest keyword of entries first to last that is a prefix of the text (which
// ends with 0); 0 when none is.
int findEqnKeyword(int first, int last, const uint16_t* text);

// Turns a 0-terminated script into a 0-terminated token stream. The stream is never longer than
// the script.
std::vector<uint16_t> tokenizeEqnScript(const uint16_t* script);

// One token read from the stream after its blanks: the kind, the codes it took (at most 10 for a
// word's text) and how far the stream advanced.
struct EqnToken {
    int kind = kEqnEnd;
    int length = 0; // stream codes the token took, blanks before it included
    std::array<uint16_t, 10> codes{};
    int count = 0; // codes used
};
EqnToken readEqnToken(const uint16_t* text);

// The parse of one script: the pool, the token stream and the position reached.
struct EqnParse {
    EqnPool pool;
    std::vector<uint16_t> tokens;
    std::size_t pos = 0;
    int leftDepth = 0;
    int16_t openLeft = 0; // the innermost LEFT still waiting for its RIGHT
};

// Each parses from the stream position into the node linked through `link`, at `size` percent,
// and answers 0 or an error number 1-11.
int parseEqnList(EqnParse& parse, int16_t* link, int size);
int parseEqnItem(EqnParse& parse, int16_t* link, int size);
int parseEqnPile(EqnParse& parse, int node, int size);
int parseEqnMatrix(EqnParse& parse, int node, int size);

// Tokenizes and parses a script; the tree's first node is node 0's `next`.
int parseEqnScript(EqnParse& parse, const uint16_t* script);

// The message of error 1-11 (Johab bytes); empty for others.
const char* eqnErrorMessage(int error);

} // namespace qel
