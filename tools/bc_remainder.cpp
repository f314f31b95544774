#include "tools/bc_remainder.h"

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace qel {

namespace {

constexpr std::string_view kRemainderFunction = "qel_remainder";

// The tokens of bc's language as far as the operands of a '%' are concerned.
enum class TokenKind {
    Operand, // a number or a name
    Open,    // ( [
    Close,   // ) ]
    Percent,
    Minus,
    Step,    // ++ --
    Power,   // ^
    Product, // * /
    Other,   // every other operator, separator and string: never part of a product
};

struct Token {
    TokenKind kind;
    std::size_t begin;
    std::size_t end;
};

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '.';
}

TokenKind singleCharKind(char c) {
    if (c == '(' || c == '[')
        return TokenKind::Open;
    if (c == ')' || c == ']')
        return TokenKind::Close;
    if (c == '*' || c == '/')
        return TokenKind::Product;
    if (c == '%')
        return TokenKind::Percent;
    if (c == '-')
        return TokenKind::Minus;
    return c == '^' ? TokenKind::Power : TokenKind::Other;
}

std::vector<Token> tokensOf(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    const auto skipTo = [&](std::string_view end) {
        const std::size_t found = text.find(end, at);
        at = found == std::string_view::npos ? text.size() : found + end.size();
    };
    while (at < text.size()) {
        const std::size_t begin = at;
        const char c = text[at];
        const std::string_view two = text.substr(at, 2);
        TokenKind kind = TokenKind::Other;
        if (c == ' ' || c == '\t' || two == "\\\n") {
            at += c == '\\' ? 2 : 1;
            continue;
        }
        if (two == "/*" || c == '#') {
            ++at;
            skipTo(c == '#' ? "\n" : "*/");
            continue;
        }
        if (c == '"') {
            ++at;
            skipTo("\"");
        } else if (isNumberChar(c)) {
            while (at < text.size() && isNumberChar(text[at]))
                ++at;
            kind = TokenKind::Operand;
        } else if (c >= 'a' && c <= 'z') {
            while (at < text.size() && isNameChar(text[at]))
                ++at;
            kind = TokenKind::Operand;
        } else if (two == "++" || two == "--") {
            at += 2;
            kind = TokenKind::Step;
        } else if (two.size() == 2 && (two[1] == '=' || two == "&&" || two == "||") && std::strchr("+-*/%^=<>!&|", c)) {
            at += 2;
        } else {
            ++at;
            kind = singleCharKind(c);
        }
        tokens.push_back({kind, begin, at});
    }
    return tokens;
}

constexpr std::size_t kNoToken = static_cast<std::size_t>(-1);

// The bracket that closes the one opened at `from` (forwards), or opens the one closed there
// (backwards); kNoToken when there is none.
std::size_t matchingBracket(const std::vector<Token>& tokens, std::size_t from, bool forwards) {
    const std::ptrdiff_t step = forwards ? 1 : -1;
    int depth = 0;
    for (auto i = static_cast<std::ptrdiff_t>(from); i >= 0 && i < std::ssize(tokens); i += step) {
        const TokenKind kind = tokens[static_cast<std::size_t>(i)].kind;
        if (kind == TokenKind::Open || kind == TokenKind::Close)
            depth += (kind == TokenKind::Open) == forwards ? 1 : -1;
        if (depth == 0)
            return static_cast<std::size_t>(i);
    }
    return kNoToken;
}

bool endsOperand(const Token& token) {
    return token.kind == TokenKind::Operand || token.kind == TokenKind::Close || token.kind == TokenKind::Step;
}

// The first token of the factor that ends at `last`: a number, a name, a call, an array element or
// a bracket, with its steps and unary minus signs; kNoToken when there is none.
std::size_t factorStart(const std::vector<Token>& tokens, std::size_t last) {
    auto at = static_cast<std::ptrdiff_t>(last);
    const auto kindAt = [&](std::ptrdiff_t i) { return tokens[static_cast<std::size_t>(i)].kind; };
    while (at >= 0 && kindAt(at) == TokenKind::Step)
        --at;
    if (at < 0)
        return kNoToken;
    if (kindAt(at) == TokenKind::Close) {
        const std::size_t open = matchingBracket(tokens, static_cast<std::size_t>(at), false);
        if (open == kNoToken)
            return kNoToken;
        at = static_cast<std::ptrdiff_t>(open);
        if (at > 0 && kindAt(at - 1) == TokenKind::Operand)
            --at;
    } else if (kindAt(at) != TokenKind::Operand) {
        return kNoToken;
    }
    // A minus after an operand is the binary one.
    while (at > 0 &&
           (kindAt(at - 1) == TokenKind::Step || (kindAt(at - 1) == TokenKind::Minus &&
                                                  (at == 1 || !endsOperand(tokens[static_cast<std::size_t>(at - 2)])))))
        --at;
    return static_cast<std::size_t>(at);
}

// The first token of the left operand of the '%' at `percent`: the factors before it joined by
// *, /, % and ^; kNoToken when there is none.
std::size_t leftOperand(const std::vector<Token>& tokens, std::size_t percent) {
    if (percent == 0)
        return kNoToken;
    std::size_t first = factorStart(tokens, percent - 1);
    while (first != kNoToken && first >= 2) {
        const TokenKind joint = tokens[first - 1].kind;
        if (joint != TokenKind::Product && joint != TokenKind::Power && joint != TokenKind::Percent)
            break;
        first = factorStart(tokens, first - 2);
    }
    return first;
}

// The token after the factor that starts at `at`: unary minus signs, a number, a name, a call, an
// array element or a bracket, and a power of it; kNoToken when there is no whole factor.
std::size_t afterFactor(const std::vector<Token>& tokens, std::size_t at) {
    while (at < tokens.size() && (tokens[at].kind == TokenKind::Minus || tokens[at].kind == TokenKind::Step))
        ++at;
    if (at >= tokens.size())
        return kNoToken;
    if (tokens[at].kind == TokenKind::Operand && at + 1 < tokens.size() && tokens[at + 1].kind == TokenKind::Open)
        ++at;
    if (tokens[at].kind == TokenKind::Open) {
        at = matchingBracket(tokens, at, true);
        if (at == kNoToken)
            return kNoToken;
    } else if (tokens[at].kind != TokenKind::Operand) {
        return kNoToken;
    }
    ++at;
    while (at < tokens.size() && tokens[at].kind == TokenKind::Step)
        ++at;
    if (at < tokens.size() && tokens[at].kind == TokenKind::Power)
        return afterFactor(tokens, at + 1);
    return at;
}

} // namespace

std::string remainderDefinition() {
    // Its digits 0 and 1 mean the same in every input base the expression may set.
    return "define " + std::string(kRemainderFunction) + "(a,b){auto s,r;s=scale;scale=0;if(a/1!=a||b/1!=b){print \"" +
           std::string(kNotWholeRemainderMark) + "\\n\";halt};r=a%b;scale=s;return(r)}\n";
}

std::string withRemainderCalls(std::string expression) {
    std::string text = std::move(expression);
    for (std::size_t skipped = 0;;) {
        const std::vector<Token> tokens = tokensOf(text);
        std::size_t seen = 0;
        std::size_t percent = kNoToken;
        for (std::size_t i = 0; i < tokens.size() && percent == kNoToken; ++i)
            if (tokens[i].kind == TokenKind::Percent && seen++ == skipped)
                percent = i;
        if (percent == kNoToken)
            return text;
        const std::size_t first = leftOperand(tokens, percent);
        const std::size_t after = afterFactor(tokens, percent + 1);
        if (first == kNoToken || after == kNoToken) {
            ++skipped;
            continue;
        }
        const std::size_t left = tokens[first].begin;
        const std::size_t right = tokens[after - 1].end;
        text = text.substr(0, left) + std::string(kRemainderFunction) + "(" +
               text.substr(left, tokens[percent].begin - left) + "," +
               text.substr(tokens[percent].end, right - tokens[percent].end) + ")" + text.substr(right);
    }
}

} // namespace qel
