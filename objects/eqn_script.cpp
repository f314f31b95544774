/*
 * Turns the text of an equation script into a tree of nodes in a fixed pool, ready for layout. The
 * text is copied out of its paragraphs, rewritten by tokenizeEqnScript into a zero-terminated
 * stream in which keywords are marker and code pairs, and then parsed by recursive descent. The
 * parser looks at a token with peek and moves past it with skip, so the position in the stream is
 * the state its functions share. Nodes refer to each other by pool index, with 0 meaning no node.
 * Parse functions return 0 for success or an error number, which callers pass up unchanged and
 * eqnErrorMessage puts into words.
 */
#include "objects/eqn_script.h"

#include "base/johab_literal.h"
#include "core/ctrl_codes.h"
#include "core/para_node.h"

#include <algorithm>
#include <cstring>

namespace qel {

using namespace literals;

namespace {

// A script or limit is 64 percent of the size it hangs on, rounded down, so nested scripts run
// 100, 64, 40.
constexpr int kScriptPercent = 64;
// The largest value a SCALE node keeps; anything above it, and zero, is stored as 100.
constexpr int kMaxScale = 100;
// Letters an upper-cased copy holds when looked up among the capitalised keywords.
constexpr int kUpperCopyMax = 10;
// Word characters a function name takes with it, counting the name's own.
constexpr int kFunctionWordMax = 7;

bool isAsciiLetter(uint16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isUpper(uint16_t c) {
    return c >= 'A' && c <= 'Z';
}

bool isLower(uint16_t c) {
    return c >= 'a' && c <= 'z';
}

bool isDigit(uint16_t c) {
    return c >= '0' && c <= '9';
}

// Characters after which a single character is copied without a keyword lookup.
bool endsSingle(uint16_t c) {
    return c == ' ' || c == '^' || c == '_' || c == '#' || c == '{' || c == '}' || c == '&' || c == '"' || c == '~' ||
           c == '`';
}

// Characters copied to the token stream as they stand.
bool copiedAsIs(uint16_t c) {
    return c == ' ' || c == '#' || c == '&' || isDigit(c) || c == '^' || c == '_' || c == '`' || c == '{' || c == '}' ||
           c == '~';
}

bool isMarker(uint16_t c) {
    return c == kEqnTokCommand || c == kEqnTokFunction || c == kEqnTokBigOp || c == kEqnTokDecoration;
}

// Codes that end a word.
bool endsWord(uint16_t c) {
    return c == 0 || c == ' ' || isMarker(c) || c == '"' || c == '#' || c == '&' || c == '^' || c == '_' || c == '`' ||
           c == '{' || c == '}';
}

// Codes after a function name that leave the name a word of its own.
bool endsFunction(uint16_t c) {
    return c == '"' || c == '#' || c == '&' || c == '^' || c == '_' || c == '`' || c == '{' || c == '}' || c == '~';
}

// The text needs a terminating zero but no length: a zero in it differs from the name's next
// letter, so the loop stops there.
bool isPrefix(const char* name, const uint16_t* text) {
    int i = 0;
    for (; name[i]; ++i)
        if (text[i] != static_cast<unsigned char>(name[i]))
            return false;
    // An empty name is not a prefix of anything, which keeps blank table entries from matching.
    return i > 0;
}

} // namespace

// Clears the nodes and chains them through `lower`, the last link being 0. With a count of 4 the
// chain is 0, 1, 2, 3, 0. Earlier node indices are meaningless after this call.
void initEqnNodePool(EqnPool& pool, int count) {
    count = std::clamp(count, 1, kEqnPoolNodes);
    pool.nodes.fill(EqnNode{});
    // Node 0 heads the free list of nodes 1 to count - 1.
    for (int i = 0; i < count; ++i)
        pool.nodes[static_cast<std::size_t>(i)].lower = static_cast<int16_t>(i + 1 < count ? i + 1 : 0);
}

// Pops the head of the free list, or returns 0 when the list is empty. Index 0 can mean failure
// because node 0 only heads the list and is not handed out.
int allocEqnNode(EqnPool& pool) {
    const int16_t head = pool.nodes[0].lower;
    if (head <= 0 || head >= kEqnPoolNodes)
        return 0;
    EqnNode& node = pool.nodes[static_cast<std::size_t>(head)];
    // The link must be read before the node is cleared on the next line, or the rest of the free
    // list would be lost. Clearing also matters to the caller, since `lower` later means a
    // subscript or lower part.
    pool.nodes[0].lower = node.lower;
    node = EqnNode{};
    return head;
}

// The result depends on the mode. Mode 0 joins the paragraphs of the ring inside "eqalign{" and
// "}" and returns the number of codes written. The other modes copy a single stretch of the first
// paragraph from `offset` and return the offset in the paragraph at which to go on reading.
int getEqnScript(const ParaNode* ring, TextCode* dst, int offset, int limit, int mode) {
    // The 16 codes held back leave room for the eight of "eqalign{", the closing brace and the
    // terminating zero, ten in all.
    const int maxCodes = std::max(limit - 16, 0);
    int n = 0;
    if (mode == 0) {
        for (const char* c = "eqalign{"; *c; ++c)
            dst[n++] = static_cast<TextCode>(*c);
        int copied = 0;
        const ParaNode* para = ring;
        do {
            const TextCode* text = paraText(para);
            for (int i = 0; i < para->length && copied < maxCodes; ++copied) {
                const TextCode code = text[i];
                dst[n++] = isCtrlCode(code) ? TextCode(' ') : code;
                // A control code can be longer than one code. It gives one blank in the copy,
                // while the source index jumps over its whole length so that its contents are not
                // taken for text.
                i += getCodeLength(code);
            }
            // The walk ends on a null link as well as on coming back to the start, so a chain that
            // is not closed works too.
            para = para->next;
        } while (para && para != ring && copied < maxCodes);
        dst[n++] = '}';
        dst[n] = 0;
        return n;
    }
    const TextCode* text = paraText(ring);
    int i = std::max(offset, 0);
    while (i < ring->length && n < maxCodes) {
        const TextCode code = text[i];
        if (isCtrlCode(code) || (mode == 2 && code == ' ')) {
            dst[n] = 0;
            // The returned offset lies past the code that ended the stretch, so a caller passing
            // it back in does not stop on the same code again. In mode 2 a blank ends the stretch
            // as a control code does.
            return i + getCodeLength(code);
        }
        dst[n++] = code;
        ++i;
    }
    dst[n] = 0;
    return i;
}

// Returns the index of the longest name that the text starts with, or 0 for none. Both ends of the
// range are included, and index 0 is skipped because it stands for no match. Among names of equal
// length the first one found stays.
int findEqnKeyword(int first, int last, const uint16_t* text) {
    int found = 0;
    std::size_t foundLength = 0;
    for (int i = std::max(first, 1); i <= last && i < kEqnKeywordCount - 1; ++i) {
        const char* name = EqnKeywordTable[static_cast<std::size_t>(i)].name;
        if (isPrefix(name, text) && std::strlen(name) > foundLength) {
            found = i;
            foundLength = std::strlen(name);
        }
    }
    return found;
}

// Lookups are made at the start of a run of letters and again right after a keyword found there. A
// run that starts with no keyword is copied whole, so a keyword name in its middle is not
// recognised.
std::vector<uint16_t> tokenizeEqnScript(const uint16_t* s) {
    std::vector<uint16_t> out;
    std::size_t i = 0;
    while (s[i]) {
        const uint16_t c = s[i];
        if (isCtrlCode(c)) {
            // A control code stands for a blank, as in the text the script is taken from; the
            // stream's own markers are control codes, so none reaches it from the script.
            out.push_back(' ');
            ++i;
        } else if (copiedAsIs(c)) {
            out.push_back(c);
            ++i;
        } else if (c == '"') {
            out.push_back(s[i++]);
            // Text between quotes is copied without keyword lookup. If the closing quote is
            // missing, the copy runs to the end of the script, and readEqnToken later marks the
            // string as unclosed.
            while (s[i] && s[i] != '"')
                out.push_back(s[i++]);
            if (s[i])
                out.push_back(s[i++]);
        } else if (c == '\'') {
            // Two apostrophes in a row become one code, so three give 0x2033 followed by 0x2032.
            const bool twice = s[i + 1] == '\'';
            out.push_back(twice ? 0x2033 : 0x2032);
            // A lone character followed by a blank, brace, script sign or the like skips the
            // keyword search. The terminating zero is not among those followers, so the last
            // character of a script still goes through the search.
            i += twice ? 2 : 1;
        } else if (endsSingle(s[i + 1])) {
            out.push_back(c);
            ++i;
        } else if (c == '\\') {
            // The letters after a backslash are copied as they stand, which keeps a word that
            // spells a keyword from being turned into one.
            out.push_back(s[i++]);
            if (isAsciiLetter(s[i])) {
                while (isAsciiLetter(s[i]))
                    out.push_back(s[i++]);
            } else if (s[i]) {
                out.push_back(isCtrlCode(s[i]) ? uint16_t(' ') : s[i]);
                ++i;
            }
        } else {
            // The first run of the table is searched with the text's own case. The second run is
            // tried only when that fails.
            int k = findEqnKeyword(1, kEqnFirstRunEnd, s + i);
            if (k == 0 && isUpper(c) && isUpper(s[i + 1])) {
                k = findEqnKeyword(kEqnFirstRunEnd + 1, kEqnSecondRunEnd - 1, s + i);
            } else if (k == 0 && isAsciiLetter(c) && isLower(s[i + 1])) {
                // The second run is matched against an upper-cased copy, so "over" and "Over" are
                // both looked up as "OVER", but "oVER" is not because its second letter is a
                // capital. The copy stops at the first code that is not a lower-case letter, and
                // its extra zeroed element terminates it.
                uint16_t upper[kUpperCopyMax + 1] = {};
                upper[0] = isLower(c) ? static_cast<uint16_t>(c - 32) : c;
                int n = 1;
                while (n < kUpperCopyMax && isLower(s[i + static_cast<std::size_t>(n)])) {
                    upper[n] = static_cast<uint16_t>(s[i + static_cast<std::size_t>(n)] - 32);
                    ++n;
                }
                k = findEqnKeyword(kEqnFirstRunEnd + 1, kEqnSecondRunEnd - 1, upper);
            }
            if (k != 0) {
                const EqnKeyword& key = EqnKeywordTable[static_cast<std::size_t>(k)];
                // Bit 0 of the kind is masked off, so two kinds that differ only in that bit take
                // the same branch.
                switch (key.kind & ~1) {
                case kEqnSymbol:
                    out.push_back(key.code);
                    break;
                case kEqnFunction:
                    // A function name is stored as its table index rather than a code, because
                    // setWordText has to spell the name out again.
                    out.push_back(kEqnTokFunction);
                    out.push_back(static_cast<uint16_t>(k));
                    break;
                case kEqnCommand:
                    out.push_back(kEqnTokCommand);
                    out.push_back(key.code);
                    break;
                case kEqnDecoration:
                    out.push_back(kEqnTokDecoration);
                    out.push_back(key.code);
                    break;
                default:
                    out.push_back(kEqnTokBigOp);
                    out.push_back(key.code);
                    break;
                }
                // Only the matched name is consumed. Letters that directly follow it are handled
                // on the next pass as new input.
                i += std::strlen(key.name);
            } else if (isAsciiLetter(c)) {
                while (isAsciiLetter(s[i]))
                    out.push_back(s[i++]);
            } else {
                out.push_back(s[i++]);
            }
        }
    }
    // The readers of the stream look for this zero instead of checking a length.
    out.push_back(0);
    return out;
}

// Reads one token without changing the stream. The token's length includes the blanks before it,
// so adding it to the position lands right after the token. For a command the kind is the
// command's own code, and for a brace or separator it is the character itself.
EqnToken readEqnToken(const uint16_t* text) {
    EqnToken token;
    int p = 0;
    while (text[p] == ' ')
        ++p;
    const uint16_t c = text[p];
    auto take = [&](uint16_t code) {
        // Codes that no longer fit are dropped from the token, yet the position still moves over
        // them.
        if (token.count < static_cast<int>(token.codes.size()))
            token.codes[static_cast<std::size_t>(token.count++)] = code;
    };
    if (c == 0) {
        // The terminating zero is not counted in the length, so reading again at the end gives the
        // end token again.
        token.kind = kEqnEnd;
    } else if (c == kEqnTokCommand || c == kEqnTokBigOp || c == kEqnTokDecoration) {
        take(c);
        take(text[p + 1]);
        token.kind = c == kEqnTokCommand ? text[p + 1] : c == kEqnTokBigOp ? kEqnBigOpToken : kEqnDecorationToken;
        // If the marker is the last code before the zero, only the marker is consumed and the
        // position stays on the terminator.
        p += text[p + 1] ? 2 : 1;
    } else if (c == '#' || c == '&' || c == '^' || c == '_' || c == '{' || c == '}') {
        take(c);
        token.kind = c;
        ++p;
    } else if (c == '"') {
        // The word's text records where the string starts and its length with both quotes.
        int end = p + 1;
        while (text[end] && text[end] != '"')
            ++end;
        const bool closed = text[end] == '"';
        // The four codes are the quote, the start relative to `text`, the length with quotes, and
        // whether the string is closed. For one blank followed by "ab" in quotes they are the
        // quote, 1, 4 and 1, and the token's length is 5.
        take('"');
        take(static_cast<uint16_t>(p));
        take(static_cast<uint16_t>(end - p + (closed ? 1 : 0)));
        take(closed ? 1 : 0);
        token.kind = kEqnWord;
        p = closed ? end + 1 : end;
    } else if (c == '`' || c == '~') {
        // A run of one of these characters makes a word of its own. Tildes are stored as blanks,
        // and a run over the word limit goes on in the next token.
        while (text[p] == c && token.count < kEqnWordMax) {
            take(c == '~' ? ' ' : c);
            ++p;
        }
        token.kind = kEqnWord;
    } else if (c == kEqnTokFunction) {
        const int index = text[p + 1];
        take(c);
        take(static_cast<uint16_t>(index));
        p += index ? 2 : 1;
        const int nameLength =
            index > 0 && index < kEqnKeywordCount
                ? static_cast<int>(std::strlen(EqnKeywordTable[static_cast<std::size_t>(index)].name))
                : 0;
        // The name and the codes taken with it come to at most seven, so a three-letter name takes
        // up to four codes after it.
        if (!endsFunction(text[p]))
            for (int more = 0; more < kFunctionWordMax - nameLength && !endsWord(text[p]) && text[p] != '~'; ++more)
                take(text[p++]);
        token.kind = kEqnWord;
    } else if (c == '\\') {
        take(c);
        ++p;
        if (isAsciiLetter(text[p])) {
            while (isAsciiLetter(text[p]) && token.count < kEqnWordMax)
                take(text[p++]);
        } else if (text[p]) {
            take(text[p++]);
        }
        token.kind = kEqnWord;
    } else {
        // The codes that end a word all have a branch above, so the first code here is a word
        // character and the position moves on. A word longer than the limit is split into several
        // tokens.
        while (!endsWord(text[p]) && token.count < kEqnWordMax) {
            take(text[p] == '~' ? ' ' : text[p]);
            ++p;
        }
        token.kind = kEqnWord;
    }
    token.length = p;
    return token;
}

namespace {

EqnNode& nodeAt(EqnParse& parse, int index) {
    return parse.pool.nodes[static_cast<std::size_t>(index)];
}

EqnToken peek(const EqnParse& parse) {
    return readEqnToken(parse.tokens.data() + parse.pos);
}

// The token must have been peeked at the current position, since its length counts from there.
void skip(EqnParse& parse, const EqnToken& token) {
    parse.pos += static_cast<std::size_t>(token.length);
}

int scaled(int size, int percent) {
    return size * percent / 100;
}

bool isPileCommand(int kind) {
    return kind == kEqnPile || kind == kEqnLPile || kind == kEqnRPile;
}

// Tokens that leave a required item missing.
bool endsItem(int kind) {
    return kind == kEqnEnd || kind == '}' || kind == '#' || kind == '&' || kind == '^' || kind == '_' ||
           kind == kEqnFrom || kind == kEqnTo || kind == kEqnOver || kind == kEqnAtop || kind == kEqnChoose;
}

// Takes the first character of the next token for REL, NOT, LEFT, RIGHT and BIGG: the code, or -1
// when the token has none (a command or the end), -2 for a closing brace.
int takeFirstChar(EqnParse& parse) {
    const uint16_t* text = parse.tokens.data() + parse.pos;
    int p = 0;
    while (text[p] == ' ')
        ++p;
    const uint16_t c = text[p];
    if (c == 0 || c == kEqnTokCommand)
        return -1;
    if (c == '}')
        return -2;
    int code = c;
    int taken = 1;
    if (c == kEqnTokBigOp || c == kEqnTokDecoration || c == kEqnTokFunction) {
        const EqnToken token = readEqnToken(text + p);
        code = c == kEqnTokFunction ? ' ' : text[p + 1];
        taken = token.length;
    } else if (c == '\\' && text[p + 1]) {
        code = text[p + 1];
        taken = 2;
    }
    parse.pos += static_cast<std::size_t>(p + taken);
    return code;
}

int parseItem(EqnParse& parse, int16_t* link, int size, bool scripts);

// Attaches the scripts that follow an item until another token comes. A superscript is parsed with
// its own scripts, so x^a^b puts b on a, while a subscript is parsed without them, so in x_a^b the
// superscript returns to x.
int parseScripts(EqnParse& parse, int node, int size) {
    for (;;) {
        const EqnToken token = peek(parse);
        if (token.kind == '^') {
            // The upper link may already be filled, for example by the TO limit of a big operator,
            // and a superscript would overwrite it.
            if (nodeAt(parse, node).upper != 0)
                return 10;
            skip(parse, token);
            if (const int error = parseItem(parse, &nodeAt(parse, node).upper, scaled(size, kScriptPercent), true))
                return error;
        } else if (token.kind == '_') {
            skip(parse, token);
            // A second subscript belongs to the first: x_a_b is x with the subscript a_b.
            int owner = node;
            while (nodeAt(parse, owner).lower != 0)
                owner = nodeAt(parse, owner).lower;
            // The size follows the subscript the new one hangs on. In x_a_b at size 100, a gets 64
            // and b gets 40.
            const int ownerSize = owner == node ? size : nodeAt(parse, owner).size;
            if (const int error =
                    parseItem(parse, &nodeAt(parse, owner).lower, scaled(ownerSize, kScriptPercent), false))
                return error;
        } else {
            return 0;
        }
    }
}

// Takes a node from the pool and stores its index in `link`, which joins it to the tree. Returns 0
// and leaves the link alone when the pool is used up, which callers report as error 1.
int newNode(EqnParse& parse, int16_t* link, int type, int size) {
    const int node = allocEqnNode(parse.pool);
    if (node == 0)
        return 0;
    *link = static_cast<int16_t>(node);
    nodeAt(parse, node).type = static_cast<int16_t>(type);
    nodeAt(parse, node).size = static_cast<int16_t>(size);
    return node;
}

void setWordText(EqnParse& parse, int node, const EqnToken& token, std::size_t start) {
    EqnNode& n = nodeAt(parse, node);
    std::size_t w = 0;
    auto put = [&](uint16_t code) {
        // Text beyond the node's capacity is dropped, keeping one place for the closing zero.
        if (w < kEqnTextWords - 1)
            n.text[w++] = code;
    };
    if (token.codes[0] == '"') {
        put('"');
        // A quoted string stays in the token stream and the node holds its position and length, so
        // the stream has to live as long as the node is used. The position is turned from
        // token-relative into an index into the whole stream. It can be 0, so these words must be
        // read by place and not up to the first zero.
        put(static_cast<uint16_t>(start + token.codes[1]));
        put(token.codes[2]);
    } else if (token.codes[0] == kEqnTokFunction) {
        // The name is spelled out between an upright and an italic mark, so only the name itself
        // is upright and the codes taken along with it are italic again.
        put(kEqnUpright);
        const int index = token.codes[1];
        if (index > 0 && index < kEqnKeywordCount)
            for (const char* c = EqnKeywordTable[static_cast<std::size_t>(index)].name; *c; ++c)
                put(static_cast<unsigned char>(*c));
        put(kEqnItalic);
        for (int i = 2; i < token.count; ++i)
            put(token.codes[static_cast<std::size_t>(i)]);
    } else {
        // A backslash word prints without its backslash.
        const int first = token.codes[0] == '\\' && token.count > 1 ? 1 : 0;
        for (int i = first; i < token.count; ++i)
            put(token.codes[static_cast<std::size_t>(i)]);
    }
    n.text[w] = 0;
}

int parseArgument(EqnParse& parse, int16_t* link, int size) {
    return parseItem(parse, link, size, true);
}

// Parses one item into `link`, and its scripts too if `scripts` is set. The node is linked in
// before its parts are parsed, so after an error the tree may hold an unfinished item.
int parseItem(EqnParse& parse, int16_t* link, int size, bool scripts) {
    const EqnToken token = peek(parse);
    if (endsItem(token.kind))
        return 5;
    // Kept before the token is skipped, because setWordText needs it to place a quoted string in
    // the stream.
    const std::size_t start = parse.pos;
    int node = 0;
    auto make = [&](int type) {
        node = newNode(parse, link, type, size);
        return node != 0;
    };
    switch (token.kind) {
    case kEqnWord: {
        if (token.codes[0] == '"' && token.codes[3] == 0)
            return 8;
        if (!make(kEqnWord))
            return 1;
        skip(parse, token);
        setWordText(parse, node, token, start);
        break;
    }
    case kEqnBigOpToken: {
        const uint16_t code = token.codes[1];
        // Two of the codes get the integral node type; the others share the big operator type and
        // are told apart by their text.
        if (!make(code == 0x222B || code == 0x222E ? kEqnNodeIntegral : kEqnBigOpToken))
            return 1;
        skip(parse, token);
        EqnNode& n = nodeAt(parse, node);
        if (code == 'H' || code == 'I') {
            const char* word = code == 'H' ? "lim" : "Lim";
            for (int i = 0; word[i]; ++i)
                n.text[static_cast<std::size_t>(i)] = static_cast<uint16_t>(word[i]);
        } else {
            n.text[0] = code;
        }
        // FROM and TO may come in either order, once each. They fill the same lower and upper
        // links that scripts use. A second FROM is left in the stream, and in a plain list it then
        // gives error 9.
        for (;;) {
            const EqnToken limit = peek(parse);
            int16_t* part = limit.kind == kEqnFrom && nodeAt(parse, node).lower == 0 ? &nodeAt(parse, node).lower
                            : limit.kind == kEqnTo && nodeAt(parse, node).upper == 0 ? &nodeAt(parse, node).upper
                                                                                     : nullptr;
            if (!part)
                break;
            skip(parse, limit);
            if (const int error = parseArgument(parse, part, scaled(size, kScriptPercent)))
                return error;
        }
        break;
    }
    case kEqnDecorationToken:
    case kEqnOverline:
    case kEqnUnderline: {
        if (!make(kEqnDecorationToken))
            return 1;
        skip(parse, token);
        nodeAt(parse, node).text[0] = token.kind == kEqnOverline    ? 0x04A5
                                      : token.kind == kEqnUnderline ? 0x04D2
                                                                    : token.codes[1];
        if (const int error = parseArgument(parse, &nodeAt(parse, node).child, size))
            return error;
        break;
    }
    case kEqnPhantom:
    case kEqnSqrt:
        if (!make(token.kind))
            return 1;
        skip(parse, token);
        if (const int error = parseArgument(parse, &nodeAt(parse, node).child, size))
            return error;
        break;
    case kEqnBinom:
        if (!make(kEqnBinom))
            return 1;
        skip(parse, token);
        nodeAt(parse, node).text[0] = '(';
        nodeAt(parse, node).text[1] = ')';
        if (const int error = parseArgument(parse, &nodeAt(parse, node).upper, size))
            return error;
        if (const int error = parseArgument(parse, &nodeAt(parse, node).lower, size))
            return error;
        break;
    case kEqnMatrix:
    case kEqnPMatrix:
    case kEqnBMatrix:
    case kEqnDMatrix: {
        if (!make(kEqnMatrix))
            return 1;
        skip(parse, token);
        static constexpr const char* kBrackets[] = {"", "()", "[]", "||"};
        // The index relies on the four matrix kinds being consecutive and in the order of this
        // table. The node type is the same for all four, so afterwards only the text tells the
        // brackets apart.
        const char* brackets = kBrackets[token.kind - kEqnMatrix];
        for (int i = 0; brackets[i]; ++i)
            nodeAt(parse, node).text[static_cast<std::size_t>(i)] = static_cast<uint16_t>(brackets[i]);
        if (const int error = parseEqnMatrix(parse, node, size))
            return error;
        break;
    }
    case kEqnPile:
    case kEqnLPile:
    case kEqnRPile:
    case kEqnEqAlign:
    case kEqnCases:
        if (!make(token.kind))
            return 1;
        skip(parse, token);
        if (token.kind == kEqnCases)
            nodeAt(parse, node).text[0] = '{';
        if (const int error = parseEqnPile(parse, node, size))
            return error;
        break;
    case kEqnRel:
    case kEqnBuildRel: {
        if (!make(token.kind))
            return 1;
        skip(parse, token);
        const int relation = takeFirstChar(parse);
        if (relation < 0)
            return 6;
        nodeAt(parse, node).text[0] = static_cast<uint16_t>(relation);
        if (const int error = parseArgument(parse, &nodeAt(parse, node).upper, size))
            return error;
        if (token.kind == kEqnRel)
            if (const int error = parseArgument(parse, &nodeAt(parse, node).lower, size))
                return error;
        break;
    }
    case kEqnScale: {
        if (!make(kEqnScale))
            return 1;
        skip(parse, token);
        const uint16_t* text = parse.tokens.data() + parse.pos;
        int p = 0;
        while (text[p] == ' ')
            ++p;
        if (!isDigit(text[p]))
            return 7;
        int value = 0;
        // The cap at each digit keeps a long number from overflowing: 99999 goes through 9, 99 and
        // 999 to 1000 and is then stored as 100.
        for (; isDigit(text[p]); ++p)
            value = std::min(value * 10 + (text[p] - '0'), 1000);
        parse.pos += static_cast<std::size_t>(p);
        nodeAt(parse, node).text[0] = static_cast<uint16_t>(value == 0 || value > kMaxScale ? kMaxScale : value);
        // Returns before the scripts are looked for. A script sign after SCALE is therefore picked
        // up by parseEqnList, which wraps the node in a group.
        return 0;
    }
    case kEqnNot:
    case kEqnLeft:
    case kEqnRight:
    case kEqnBigg: {
        if (!make(token.kind))
            return 1;
        skip(parse, token);
        int mark = takeFirstChar(parse);
        if (mark == -2 && token.kind == kEqnRight)
            mark = '}';
        if (mark < 0)
            return 6;
        EqnNode& n = nodeAt(parse, node);
        // A dot or a tilde stands for an empty delimiter and is stored as a blank.
        n.text[0] = static_cast<uint16_t>(mark == '.' || mark == '~' ? ' ' : mark);
        if (token.kind == kEqnNot) {
            n.text[kEqnNotSlashWord] = '/';
        } else if (token.kind == kEqnLeft) {
            // Open LEFT nodes form a stack threaded through the nodes: each one stores its depth
            // and the LEFT that was open before it, and `openLeft` is the top. For two nested
            // LEFTs the depths are 1 and 2.
            n.text[kEqnCountWord] = static_cast<uint16_t>(++parse.leftDepth);
            n.text[kEqnFormWord] = static_cast<uint16_t>(parse.openLeft);
            parse.openLeft = static_cast<int16_t>(node);
        } else if (token.kind == kEqnRight && parse.openLeft != 0) {
            // RIGHT makes the enclosing LEFT the top again. A RIGHT with no LEFT open leaves the
            // stack and the depth untouched.
            parse.openLeft = static_cast<int16_t>(nodeAt(parse, parse.openLeft).text[kEqnFormWord]);
            --parse.leftDepth;
        }
        break;
    }
    case '{':
        if (!make(kEqnNodeGroup))
            return 1;
        skip(parse, token);
        if (const int error = parseEqnList(parse, &nodeAt(parse, node).child, size))
            return error;
        // parseEqnList also stops at "#" and at the end of the stream, so the brace has to be
        // checked here.
        if (peek(parse).kind != '}')
            return 3;
        skip(parse, peek(parse));
        break;
    default:
        // Font commands such as RM are handled by parseEqnList alone, so one in the place of an
        // argument, as in x^ followed by RM, ends here.
        return 9;
    }
    return scripts ? parseScripts(parse, node, size) : 0;
}

} // namespace

int parseEqnItem(EqnParse& parse, int16_t* link, int size) {
    return parseItem(parse, link, size, true);
}

// Parses items one after another, chained through `next`. It stops at "#", "}" or the end without
// consuming the token, which leaves the caller to decide whether that ending is right. An empty
// list is no error and leaves the link as it was.
int parseEqnList(EqnParse& parse, int16_t* link, int size) {
    EqnToken token = peek(parse);
    if (token.kind == kEqnFrom || token.kind == kEqnTo || token.kind == kEqnOver || token.kind == kEqnAtop ||
        token.kind == kEqnChoose || token.kind == '^' || token.kind == '_')
        return 5;
    int16_t* slot = link;
    const int itemSize = size;
    for (;;) {
        token = peek(parse);
        if (token.kind == kEqnEnd || token.kind == '#' || token.kind == '}')
            return 0;
        int16_t* itemLink = slot;
        // Font changes and cell separators become nodes of the list itself, so they apply in order
        // with the items around them.
        if (token.kind == kEqnRm || token.kind == kEqnIt || token.kind == kEqnMit || token.kind == '&') {
            if (newNode(parse, slot, token.kind, itemSize) == 0)
                return 1;
            skip(parse, token);
        } else if (token.kind == kEqnFrom || token.kind == kEqnTo || token.kind == kEqnOver || token.kind == kEqnAtop ||
                   token.kind == kEqnChoose) {
            return 9;
        } else {
            // SCALE scales what follows it when the list is laid out; sizes here stay unscaled.
            if (const int error = parseEqnItem(parse, slot, itemSize))
                return error;
        }
        for (;;) {
            token = peek(parse);
            if (token.kind == kEqnOver || token.kind == kEqnAtop || token.kind == kEqnChoose) {
                // The item just parsed becomes the upper part of the fraction that takes its place.
                const int16_t item = *itemLink;
                const int type = token.kind == kEqnChoose ? kEqnBinom : token.kind;
                const int fraction = newNode(parse, itemLink, type, itemSize);
                if (fraction == 0)
                    return 1;
                skip(parse, token);
                EqnNode& f = nodeAt(parse, fraction);
                f.upper = item;
                if (token.kind == kEqnChoose) {
                    f.text[0] = '(';
                    f.text[1] = ')';
                }
                if (const int error = parseArgument(parse, &nodeAt(parse, fraction).lower, itemSize))
                    return error;
            } else if (token.kind == '^' || token.kind == '_') {
                // Scripts after an item that takes none go to a group around it.
                const int16_t item = *itemLink;
                const int group = newNode(parse, itemLink, kEqnNodeGroup, itemSize);
                if (group == 0)
                    return 1;
                nodeAt(parse, group).child = item;
                if (const int error = parseScripts(parse, group, itemSize))
                    return error;
            } else {
                break;
            }
        }
        // Taken only now, because the link may have come to hold a fraction or a group. The item
        // inside it thus keeps an empty `next`.
        slot = &nodeAt(parse, *itemLink).next;
    }
}

namespace {

// Rows after the opening brace: lists separated by "#" up to the closing brace, each under a row
// node; the row count goes to `rows`.
int parseRows(EqnParse& parse, int node, int size, int& rows) {
    int16_t* slot = &nodeAt(parse, node).child;
    rows = 0;
    for (;;) {
        const int row = newNode(parse, slot, kEqnNodeRow, size);
        if (row == 0)
            return 1;
        if (const int error = parseEqnList(parse, &nodeAt(parse, row).child, size))
            return error;
        // Empty rows count too: "a#}" gives two rows, the second without items.
        ++rows;
        slot = &nodeAt(parse, row).next;
        const EqnToken token = peek(parse);
        if (token.kind == '}') {
            skip(parse, token);
            return 0;
        }
        if (token.kind != '#')
            return 3;
        skip(parse, token);
    }
}

} // namespace

// Requires the opening brace and leaves the stream after the closing one. The row count is stored
// only when all rows have parsed.
int parseEqnPile(EqnParse& parse, int node, int size) {
    if (peek(parse).kind != '{')
        return 2;
    skip(parse, peek(parse));
    int rows = 0;
    if (const int error = parseRows(parse, node, size, rows))
        return error;
    nodeAt(parse, node).text[kEqnCountWord] = static_cast<uint16_t>(rows);
    return 0;
}

// The form word records how the children are to be read: 0 when they are columns, each a pile, and
// 1 when they are rows whose cells are separated by "&" nodes. The count word is the number of
// columns or of rows accordingly.
int parseEqnMatrix(EqnParse& parse, int node, int size) {
    if (peek(parse).kind != '{')
        return 2;
    skip(parse, peek(parse));
    EqnToken token = peek(parse);
    int count = 0;
    if (isPileCommand(token.kind)) {
        // Given by columns, each a pile.
        int16_t* slot = &nodeAt(parse, node).child;
        while (isPileCommand(token.kind)) {
            const int column = newNode(parse, slot, token.kind, size);
            if (column == 0)
                return 1;
            skip(parse, token);
            // The column's own brace pair is consumed here, so the next token is either another
            // pile command or the brace that closes the matrix.
            if (const int error = parseEqnPile(parse, column, size))
                return error;
            ++count;
            slot = &nodeAt(parse, column).next;
            token = peek(parse);
        }
        if (token.kind != '}')
            return 3;
        skip(parse, token);
        nodeAt(parse, node).text[kEqnFormWord] = 0;
    } else {
        // Checked before parseRows, which would accept an empty list as one empty row.
        if (token.kind == '}')
            return 4;
        // Given by rows: lists separated by "#", cells by "&".
        if (const int error = parseRows(parse, node, size, count))
            return error;
        nodeAt(parse, node).text[kEqnFormWord] = 1;
    }
    nodeAt(parse, node).text[kEqnCountWord] = static_cast<uint16_t>(count);
    return 0;
}

// Resets the shared state, so one EqnParse can be used for several scripts, each replacing the
// tree and stream of the one before.
int parseEqnScript(EqnParse& parse, const uint16_t* script) {
    parse.tokens = tokenizeEqnScript(script);
    parse.pos = 0;
    parse.leftDepth = 0;
    parse.openLeft = 0;
    initEqnNodePool(parse.pool, kEqnPoolNodes);
    // In node 0 `next` leads to the tree while `lower` still heads the free list, so the two do
    // not disturb each other. The outermost size is 100 percent.
    return parseEqnList(parse, &parse.pool.nodes[0].next, 100);
}

const char* eqnErrorMessage(int error) {
    static constexpr const char* kMessages[] = {
        "",
        "너무 긴 수식입니다."_jh,
        "왼쪽 { 이 필요합니다."_jh,
        "오른쪽 } 이 필요합니다."_jh,
        "빈 행렬입니다."_jh,
        "완성되지 않은 식입니다."_jh,
        "LEFT,RIGHT에 문자가 필요합니다."_jh,
        "크기(0~100)값이 필요합니다."_jh,
        "오른쪽 따옴표가 필요합니다."_jh,
        "지원되지 않는 명령이 있습니다."_jh,
        "내부에러(위첨자)"_jh,
        "내부에러(Unchained Link)"_jh,
    };
    // The messages stand at the index of their error number, so a new number needs its text at the
    // matching place and a wider range here. Zero and unknown numbers give an empty string.
    return error >= 1 && error <= 11 ? kMessages[error] : "";
}

} // namespace qel
