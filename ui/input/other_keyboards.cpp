/*
 * Turns key presses into text codes for the keyboards that need their own handling: kana, romaji,
 * Hebrew, symbol pages, Dvorak, and the kana and Hanja keyboards typed through Hangul.
 * readOtherKeyboard is the entry; it first hands out a kana left pending by the previous call and
 * then passes control to the reader of the keyboard. What the returned number means depends on
 * g_keyInput.compState, which the readers test and set along with it. g_inputMethod carries
 * pending kana, romaji letters and the last Hebrew code from one call to the next.
 */
#include "ui/input/other_keyboards.h"

#include "base/code_conv.h"
#include "base/unicode_map.h"
#include "core/bridge/status_line_hooks.h"
#include "gfx/popup_stack.h"
#include "ui/input/dvorak_remap.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/input/keyboard_files.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace qel {

namespace {

constexpr uint8_t kCapsLockBit = 0x40;

// A shiftByte equal to kMouseShiftByte counts as Caps Lock off, whatever its bit 0x40 is.
bool capsLockOn() {
    return g_keyInput.shiftByte != kMouseShiftByte && (g_keyInput.shiftByte & kCapsLockBit);
}

int swapCase(int c) {
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    return c;
}

TextCode hiragana(char32_t ch) {
    return unicodeToTextCode(ch);
}

// --- Kana by key (keyboards 8 and 9).

struct KanaKey {
    // Letter keys are stored in upper case, and kanaOfKey raises the typed letter before it
    // searches. Small kana on the digit row are listed under the shifted character, such as '#'
    // for ぁ.
    char key;
    char32_t kana;
};
constexpr KanaKey kKanaKeys[] = {
    {'1', U'ぬ'}, {'2', U'ふ'},  {'3', U'あ'},  {'4', U'う'}, {'5', U'え'}, {'6', U'お'}, {'7', U'や'}, {'8', U'ゆ'},
    {'9', U'よ'}, {'0', U'わ'},  {'-', U'ほ'},  {'Q', U'た'}, {'W', U'て'}, {'E', U'い'}, {'R', U'す'}, {'T', U'か'},
    {'Y', U'ん'}, {'U', U'な'},  {'I', U'に'},  {'O', U'ら'}, {'P', U'せ'}, {'[', U'へ'}, {']', U'ぉ'}, {'A', U'ち'},
    {'S', U'と'}, {'D', U'し'},  {'F', U'は'},  {'G', U'き'}, {'H', U'く'}, {'J', U'ま'}, {'K', U'の'}, {'L', U'り'},
    {';', U'れ'}, {'\'', U'け'}, {'\\', U'む'}, {'Z', U'つ'}, {'X', U'さ'}, {'C', U'そ'}, {'V', U'ひ'}, {'B', U'こ'},
    {'N', U'み'}, {'M', U'も'},  {',', U'ね'},  {'.', U'る'}, {'/', U'め'}, {'"', U'ろ'}, {'#', U'ぁ'}, {'$', U'ぅ'},
    {'%', U'ぇ'}, {'&', U'ゃ'},  {'*', U'ゅ'},  {'(', U'ょ'}, {')', U'を'},
};

// --- Romaji (keyboards 10 and 11).

struct RomajiEntry {
    // Spellings are upper case and at most three letters long, which readRomaji relies on when it
    // starts afresh after three. No spelling may appear twice or be the beginning of another:
    // matchRomaji waits for exactly one match, so the shorter one would never give its kana.
    const char* spelling;
    char32_t kana;   // 0: the code one past the last kana
    char32_t second; // 0: none
};
constexpr RomajiEntry kRomaji[] = {
    {"A", U'あ', 0},       {"I", U'い', 0},       {"U", U'う', 0},       {"E", U'え', 0},       {"O", U'お', 0},
    {"LA", U'ぁ', 0},      {"LI", U'ぃ', 0},      {"LU", U'ぅ', 0},      {"LE", U'ぇ', 0},      {"LO", U'ぉ', 0},
    {"KA", U'か', 0},      {"KI", U'き', 0},      {"KU", U'く', 0},      {"KE", U'け', 0},      {"KO", U'こ', 0},
    {"KYA", U'き', U'ゃ'}, {"KYI", U'き', U'ぃ'}, {"KYU", U'き', U'ゅ'}, {"KYE", U'き', U'ぇ'}, {"KYO", U'き', U'ょ'},
    {"SA", U'さ', 0},      {"SI", U'し', 0},      {"SU", U'す', 0},      {"SE", U'せ', 0},      {"SO", U'そ', 0},
    {"SYA", U'し', U'ゃ'}, {"SYI", U'し', U'ぃ'}, {"SYU", U'し', U'ゅ'}, {"SYE", U'し', U'ぇ'}, {"SYO", U'し', U'ょ'},
    {"SHA", U'し', U'ゃ'}, {"SHU", U'し', U'ゅ'}, {"SHE", U'し', U'ぇ'}, {"SHO", U'し', U'ょ'}, {"SHI", U'し', 0},
    {"TA", U'た', 0},      {"TI", U'ち', 0},      {"TU", U'つ', 0},      {"TE", U'て', 0},      {"TO", U'と', 0},
    {"CHI", U'ち', 0},     {"TSU", U'つ', 0},     {"LTU", U'っ', 0},     {"TYA", U'ち', U'ゃ'}, {"TYI", U'ち', U'ぃ'},
    {"TYU", U'ち', U'ゅ'}, {"TYE", U'ち', U'ぇ'}, {"TYO", U'ち', U'ょ'}, {"CYA", U'ち', U'ゃ'}, {"CYI", U'ち', U'ぃ'},
    {"CYU", U'ち', U'ゅ'}, {"CYE", U'ち', U'ぇ'}, {"CYO", U'ち', U'ょ'}, {"CHA", U'ち', U'ゃ'}, {"CHU", U'ち', U'ゅ'},
    {"CHE", U'ち', U'ぇ'}, {"CHO", U'ち', U'ょ'}, {"THA", U'て', U'ゃ'}, {"THI", U'て', U'ぃ'}, {"THU", U'て', U'ゅ'},
    {"THE", U'て', U'ぇ'}, {"THO", U'て', U'ょ'}, {"NA", U'な', 0},      {"NI", U'に', 0},      {"NU", U'ぬ', 0},
    {"NE", U'ね', 0},      {"NO", U'の', 0},      {"NYA", U'に', U'ゃ'}, {"NYI", U'に', U'ぃ'}, {"NYU", U'に', U'ゅ'},
    {"NYE", U'に', U'ぇ'}, {"NYO", U'に', U'ょ'}, {"HA", U'は', 0},      {"HI", U'ひ', 0},      {"HU", U'ふ', 0},
    {"HE", U'へ', 0},      {"HO", U'ほ', 0},      {"HYA", U'ひ', U'ゃ'}, {"HYI", U'ひ', U'ぃ'}, {"HYU", U'ひ', U'ゅ'},
    {"HYE", U'ひ', U'ぇ'}, {"HYO", U'ひ', U'ょ'}, {"FA", U'ふ', U'ぁ'},  {"FI", U'ふ', U'ぃ'},  {"FU", U'ふ', 0},
    {"FE", U'ふ', U'ぇ'},  {"FO", U'ふ', U'ぉ'},  {"FYA", U'ふ', U'ゃ'}, {"FYI", U'ふ', U'ぃ'}, {"FYU", U'ふ', U'ゅ'},
    {"FYE", U'ふ', U'ぇ'}, {"FYO", U'ふ', U'ょ'}, {"MA", U'ま', 0},      {"MI", U'み', 0},      {"MU", U'む', 0},
    {"ME", U'め', 0},      {"MO", U'も', 0},      {"MYA", U'み', U'ゃ'}, {"MYI", U'み', U'ぃ'}, {"MYU", U'み', U'ゅ'},
    {"MYE", U'み', U'ぇ'}, {"MYO", U'み', U'ょ'}, {"YA", U'や', 0},      {"YI", U'い', 0},      {"YU", U'ゆ', 0},
    {"YE", U'い', U'ぇ'},  {"YO", U'よ', 0},      {"LYA", U'ゃ', 0},     {"LYI", U'ぃ', 0},     {"LYU", U'ゅ', 0},
    {"LYE", U'ぇ', 0},     {"LYO", U'ぉ', 0},     {"RA", U'ら', 0},      {"RI", U'り', 0},      {"RU", U'る', 0},
    {"RE", U'れ', 0},      {"RO", U'ろ', 0},      {"RYA", U'り', U'ゃ'}, {"RYI", U'り', U'ぃ'}, {"RYU", U'り', U'ゅ'},
    {"RYE", U'り', U'ぇ'}, {"RYO", U'り', U'ょ'}, {"WA", U'わ', 0},      {"WI", U'う', U'ぃ'},  {"WU", U'う', 0},
    {"WE", U'う', U'ぇ'},  {"WO", U'を', 0},      {"NN", U'ん', 0},      {"GA", U'が', 0},      {"GI", U'ぎ', 0},
    {"GU", U'ぐ', 0},      {"GE", U'げ', 0},      {"GO", U'ご', 0},      {"GYA", U'ぎ', U'ゃ'}, {"GYI", U'ぎ', U'ぃ'},
    {"GYU", U'ぎ', U'ゅ'}, {"GYE", U'ぎ', U'ぇ'}, {"GYO", U'ぎ', U'ょ'}, {"ZA", U'ざ', 0},      {"ZI", U'じ', 0},
    {"ZU", U'ず', 0},      {"ZE", U'ぜ', 0},      {"ZO", U'ぞ', 0},      {"JI", U'じ', 0},      {"JYA", U'じ', U'ゃ'},
    {"JYI", U'じ', U'ぃ'}, {"JYU", U'じ', U'ゅ'}, {"JYE", U'じ', U'ぇ'}, {"JYO", U'じ', U'ょ'}, {"ZYA", U'じ', U'ゃ'},
    {"ZYI", U'じ', U'ぃ'}, {"ZYU", U'じ', U'ゅ'}, {"ZYE", U'じ', U'ぇ'}, {"ZYO", U'じ', U'ょ'}, {"JA", U'じ', U'ゃ'},
    {"JU", U'じ', U'ゅ'},  {"JE", U'じ', U'ぇ'},  {"JO", U'じ', U'ょ'},  {"DA", U'だ', 0},      {"DI", U'ぢ', 0},
    {"DU", U'づ', 0},      {"DE", U'で', 0},      {"DO", U'ど', 0},      {"DYA", U'ぢ', U'ゃ'}, {"DYI", U'ぢ', U'ぃ'},
    {"DYU", U'ぢ', U'ゅ'}, {"DYE", U'ぢ', U'ぇ'}, {"DYO", U'ぢ', U'ょ'}, {"DHA", U'で', U'ゃ'}, {"DHI", U'で', U'ぃ'},
    {"DHU", U'で', U'ゅ'}, {"DHE", U'で', U'ぇ'}, {"DHO", U'で', U'ょ'}, {"BA", U'ば', 0},      {"BI", U'び', 0},
    {"BU", U'ぶ', 0},      {"BE", U'べ', 0},      {"BO", U'ぼ', 0},      {"BYA", U'び', U'ゃ'}, {"BYI", U'び', U'ぃ'},
    {"BYU", U'び', U'ゅ'}, {"BYE", U'び', U'ぇ'}, {"BYO", U'び', U'ょ'}, {"PA", U'ぱ', 0},      {"PI", U'ぴ', 0},
    {"PU", U'ぷ', 0},      {"PE", U'ぺ', 0},      {"PO", U'ぽ', 0},      {"PYA", U'ぴ', U'ゃ'}, {"PYI", U'ぴ', U'ぃ'},
    {"PYU", U'ぴ', U'ゅ'}, {"PYE", U'ぴ', U'ぇ'}, {"PYO", U'ぴ', U'ょ'}, {"VA", U'ぷ', U'ぁ'},  {"VI", U'ぷ', U'ぃ'},
    {"VU", U'ぷ', 0},      {"VE", U'ぷ', U'ぇ'},  {"VO", U'ぷ', U'ぉ'},  {"WWI", U'ゐ', 0},     {"WWE", U'ゑ', 0},
    {"WWU", 0, 0},         {"KK", U'っ', 0},      {"TT", U'っ', 0},      {"PP", U'っ', 0},      {"SS", U'っ', 0},
    {"ZZ", U'っ', 0},      {"JJ", U'っ', 0},      {"DD", U'っ', 0},      {"BB", U'っ', 0},      {"FF", U'っ', 0},
    {"HH", U'っ', 0}};
constexpr TextCode kKanaPastLast = kHiraganaBase + 84;

TextCode romajiKana(char32_t ch) {
    return ch ? hiragana(ch) : kKanaPastLast;
}

// --- Symbol pages.

// Keyboards 20 and 21: the symbol each key '!'..'~' types, through the Unicode map (a KS C 5601
// symbol); a full-width blank (U+3000) where a key has none. U+FFFD holds the place of the one
// shape of the system's own symbol page, which has no Unicode character.
constexpr std::u32string_view kFullSymbolKeys = U"ˇ　‘’“〃　∥＼\u00AD≠÷≒∝¡"            // ! to / (* is the soft hyphen)
                                                U"″、。·‥…°˙¨′"                        // 0 to 9
                                                U"ː　∞〓∽¿˘"                           // : to @
                                                U"≥⅞¾∋》⊇⊃∩↓∨⇒　　⊥↕∃〕」≫』←⅜〉¼】⅓"  // A to Z
                                                U"×⅜∴”≡　"                             // [ to `
                                                U"≤⅝　∈《⊆⊂∪↑∧　⇔　∠↔∀〔「≪『→⅛〈⅔【½" // a to z
                                                U"±【∵∼";                              // { to ~
// The position in the string is key - '!', so a character added or dropped shifts the keys after
// it. Blanks keep the places of keys without a symbol.
constexpr std::u32string_view kFullShapeKeys = U"♩＂＃♬♭　’　　　　㏂◆．／"            // ! to /
                                               U"　℃℉\u212B￠￡￥￦‰　"       // 0 to 9 (3 is the angstrom sign)
                                               U"：；㏘　　？♪"               // : to @
                                               U"◆↙▧♥●♣☎☞▼♨‡㉿♀↘◀▶★⊙♠◇▲▩◑▥■▒" // A to Z
                                               U"　　\uFFFD　¶‘"              // [ to `
                                               U"◇↗▨♡○♧☏☜▽※†㈜♂↖◁▷☆◎♤◈△▦◐▤□▣" // a to z
                                               U"　　　　";                   // { to ~
static_assert(kFullSymbolKeys.size() == 94 && kFullShapeKeys.size() == 94);
constexpr TextCode kShapeWithoutCharacter = 0x37FA;

TextCode fullSymbolCode(char32_t ch) {
    return ch == kReplacementChar ? kShapeWithoutCharacter : unicodeToTextCode(ch);
}

// Keyboards 22 and 23: the keys of the consonants and syllables.
constexpr const char* kCircledConsonantKeys = "!@#$%^&*()_+-=";
constexpr const char* kCircledSyllableKeys = "{}[]:\";'<>?,./";

TextCode circledOf(int key, bool parenthesized) {
    uint16_t row = parenthesized ? 0xA900 : 0xA800;
    if (key >= '1' && key <= '9')
        return ksSymToInt(static_cast<uint16_t>(row | (0xE7 + key - '1')));
    // 0 stands for ten and follows 9 (0xEF), so it cannot share the sum above.
    if (key == '0')
        return ksSymToInt(static_cast<uint16_t>(row | 0xF0));
    if (key >= 'a' && key <= 'z')
        return ksSymToInt(static_cast<uint16_t>(row | (0xCD + key - 'a')));
    // strchr also finds the terminating zero, hence the test of key itself.
    if (const char* at = std::strchr(kCircledConsonantKeys, key); at && key)
        return ksSymToInt(static_cast<uint16_t>(row | (0xB1 + (at - kCircledConsonantKeys))));
    if (const char* at = std::strchr(kCircledSyllableKeys, key); at && key)
        return ksSymToInt(static_cast<uint16_t>(row | (0xBF + (at - kCircledSyllableKeys))));
    return parenthesized ? 0x36A0 : 0x3640;
}

// --- Hebrew (keyboard 18): cells of the Hebrew page, 0-26 the letters alef to tav with the final
// forms in alphabetical order, 30 the dagesh, 31-41 the vowel points; 48-50 bet, kaf and pe with
// dagesh.
constexpr uint8_t kNoCell = 255;
constexpr uint8_t kDagesh = 30;

// The table is indexed by key - 32, from the space to '~': 't' is 116 and sets entry 84 to cell 0.
// Keys not listed keep kNoCell and type themselves.
std::array<uint8_t, 95> makeHebrewKeys() {
    std::array<uint8_t, 95> keys{};
    keys.fill(kNoCell);
    // The Israeli standard layout for the letters; the points on the shifted letter keys.
    const std::pair<char, uint8_t> layout[] = {
        {'t', 0},  {'c', 1},  {'d', 2},  {'s', 3},       {'v', 4},  {'u', 5},  {'z', 6},  {'j', 7},
        {'y', 8},  {'h', 9},  {'l', 10}, {'f', 11},      {'k', 12}, {'o', 13}, {'n', 14}, {'i', 15},
        {'b', 16}, {'x', 17}, {'g', 18}, {';', 19},      {'p', 20}, {'.', 21}, {'m', 22}, {'e', 23},
        {'r', 24}, {'a', 25}, {',', 26}, {'=', kDagesh}, {'Q', 31}, {'W', 32}, {'E', 33}, {'R', 34},
        {'T', 35}, {'Y', 36}, {'U', 37}, {'I', 38},      {'O', 39}, {'P', 40}, {'{', 41}};
    for (auto [key, cell] : layout)
        keys[static_cast<std::size_t>(key - 32)] = cell;
    return keys;
}
const std::array<uint8_t, 95> kHebrewKeys = makeHebrewKeys();

int combineHebrew(int c, int v) {
    // The letter must be a plain cell below 30. A bet that already has its dagesh is cell 48, so a
    // second dagesh does not combine and comes out as a cell of its own.
    if (v == kDagesh && c < 30) {
        switch (c) {
        case 1:
            return 48;
        case 11:
            return 49;
        case 20:
            return 50;
        default:
            return -1;
        }
    }
    return -1;
}

int readHebrew(int key) {
    InputMethodState& s = g_inputMethod;
    int& state = g_keyInput.compState;
    if (key < 32 || key > 126)
        return key;
    uint8_t v = kHebrewKeys[static_cast<std::size_t>(key - 32)];
    state = kCompStarted;
    if (v == kNoCell)
        return key;
    // hebrewCode is what the previous key gave, and a plain character below kHebrewBase cannot
    // combine. After 'c' (cell 1) the key '=' gives cell 48, and kCompChanged marks it as a new
    // form of the open letter instead of a further one.
    if (s.hebrewCode >= kHebrewBase) {
        int combined = combineHebrew(s.hebrewCode - kHebrewBase, v);
        if (combined >= 0) {
            state = kCompChanged;
            return kHebrewBase + combined;
        }
    }
    return kHebrewBase + v;
}

// --- Romaji collection.

std::string collectedLetters() {
    const InputMethodState& s = g_inputMethod;
    return std::string(s.romajiLetters.data(), static_cast<std::size_t>(s.romajiCount));
}

void showRomaji() {
    std::string letters = collectedLetters();
    char text[8];
    // The letters are padded to three so that the colon keeps its column: one letter K shows as "K
    // :". Four characters and the zero fit the buffer.
    std::snprintf(text, sizeof text, "%-3s:", letters.c_str());
    showStatusInputText(g_inputMethod.romajiCount ? text : "");
}

void keepLetters(const std::string& letters) {
    InputMethodState& s = g_inputMethod;
    s.romajiCount = static_cast<int>(letters.size());
    for (std::size_t i = 0; i < letters.size() && i < s.romajiLetters.size(); ++i)
        s.romajiLetters[i] = letters[i];
}

// After a letter: 0 when more letters are needed, else the kana to give (its second kana pending).
TextCode matchRomaji(bool katakana) {
    InputMethodState& s = g_inputMethod;
    std::string letters = collectedLetters();
    int matches = 0;
    const RomajiEntry* complete = nullptr;
    // Counts the spellings that begin with the letters so far. K has many and waits, and KY still
    // has five; KYA has one, complete, so き is returned and ゃ left pending. TS has one match too
    // but is not complete, so it waits for U.
    for (const RomajiEntry& e : kRomaji) {
        if (std::strncmp(e.spelling, letters.c_str(), letters.size()) != 0)
            continue;
        ++matches;
        if (std::strlen(e.spelling) == letters.size())
            complete = &e;
    }
    TextCode offset = katakana ? kKatakanaOffset : 0;
    if (matches == 1 && complete) {
        TextCode kana = static_cast<TextCode>(romajiKana(complete->kana) + offset);
        s.pendingKana = complete->second ? static_cast<TextCode>(hiragana(complete->second) + offset) : 0;
        // A doubled consonant gives っ and its second letter stays as the start of the next kana:
        // KKA becomes っ, then か. NN is itself the spelling of ん and leaves nothing behind.
        bool doubled = letters.size() == 2 && letters[0] == letters[1] && letters[0] != 'N';
        keepLetters(doubled ? letters.substr(1) : std::string());
        return kana;
    }
    if (matches == 0) {
        // An N followed by a letter that continues no spelling is ん, and that last letter starts
        // the next kana: NKA becomes ん, then か.
        if (letters.size() >= 2 && letters[0] == 'N') {
            keepLetters(letters.substr(letters.size() - 1));
            return static_cast<TextCode>(hiragana(U'ん') + offset);
        }
        // Any other dead end drops the letters, including the one just typed.
        keepLetters(std::string());
    }
    return 0;
}

int readRomaji(bool katakana, int x, int y, int caretKind) {
    InputMethodState& s = g_inputMethod;
    for (;;) {
        KeyCode key = getKey(x, y, caretKind);
        bool letter = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
        if (letter && g_keyInput.compState == kCompFinished) {
            // There is room for three letters; a fourth begins a new spelling.
            if (s.romajiCount >= 3)
                keepLetters(std::string());
            s.romajiLetters[static_cast<std::size_t>(s.romajiCount++)] = static_cast<char>(key >= 'a' ? key - 32 : key);
            TextCode kana = matchRomaji(katakana);
            // Shown only after matching, since matchRomaji may have cleared the letters or kept
            // just the last one.
            showRomaji();
            if (kana) {
                g_keyInput.compState = kCompFinished;
                return kana;
            }
            continue;
        }
        if (key == kKeyBackspace && s.romajiCount > 0) {
            --s.romajiCount;
            showRomaji();
            continue;
        }
        // Any other key abandons an unfinished spelling and is returned itself, with its
        // punctuation converted unless it is a command.
        s.romajiCount = 0;
        showStatusInputText("");
        return g_keyInput.compState == kCompFinished ? transformKanaPunctuation(key) : key;
    }
}

// --- Kana and Hanja through the Hangul automaton.

bool isLoneConsonant(TextCode code) {
    JamoTriple t;
    return splitSyllable(code, t) && t.initial && !t.medial && !t.final;
}

void showSyllables(const TextCode* codes, int n, int open) {
    std::string text;
    auto add = [&text](TextCode code) {
        // The status line takes Johab text, two bytes to a syllable with the high byte first.
        uint16_t johab = intToJohab(code);
        text += static_cast<char>(johab >> 8);
        text += static_cast<char>(johab & 0xFF);
    };
    for (int i = 0; i < n; ++i)
        add(codes[i]);
    if (open)
        add(static_cast<TextCode>(open));
    showStatusInputText(text.c_str());
}

void startComposing(bool kana) {
    g_inputMethod.composer.setKeyboard(pairHangulKeyboard(), kana);
}

// The keyboard composing through Hangul, shown on the status line while its syllables stand open
// (-1: none); the line is drawn again when it changes.
void setTempKeyboard(int keyboard) {
    if (g_inputMethod.tempKeyboard == keyboard)
        return;
    g_inputMethod.tempKeyboard = keyboard;
    redrawStatusLine();
}

int readKanaThroughHangul(bool katakana, int x, int y, int caretKind) {
    int& state = g_keyInput.compState;
    bool shown = false;
    for (;;) {
        startComposing(true);
        int code = composeKey(x, y, caretKind);
        // The syllable is still open and is shown on the status line only, so nothing is returned.
        // As the caller does not see it start, the loop moves the state on to composing itself.
        if (state == kCompStarted || state == kCompChanged) {
            setTempKeyboard(katakana ? kKbdHangulKatakana : kKbdHangulHiragana);
            showSyllables(nullptr, 0, code);
            shown = true;
            if (state == kCompStarted)
                state = kCompComposing;
            continue;
        }
        if (state == kCompEnded) {
            g_inputMethod.tempKeyboard = -1; // the line is drawn again as the syllable leaves it
            showStatusInputText("");
            shown = false;
            TextCode kana = 0, small = 0;
            int found = hangulToKana(static_cast<TextCode>(code), kana, small);
            // A finished syllable without a kana, or a lone consonant that hangulToKana answers
            // with a negative value, is dropped and reading goes on. Nothing has entered the text
            // by then, so there is nothing to take back.
            if (found == 0 || (found < 0 && isLoneConsonant(static_cast<TextCode>(code))) || !kana)
                continue;
            TextCode offset = katakana ? kKatakanaOffset : 0;
            // A syllable can stand for a kana and a small one. The small one waits for the next
            // readOtherKeyboard call, so the offset for Katakana is added now.
            g_inputMethod.pendingKana = small ? static_cast<TextCode>(small + offset) : 0;
            state = kCompFinished;
            return kana + offset;
        }
        if (shown && state == kCompCommand && code == kKeyDel) {
            // BackSpace took the last letter of a syllable that only the status line showed.
            g_inputMethod.tempKeyboard = -1;
            // The delete command is swallowed: passed on, it would reach the caller as a delete,
            // though the text never held this syllable.
            showStatusInputText("");
            shown = false;
            state = kCompFinished;
            continue;
        }
        // A key that belongs to no syllable ends the composing display. The composer is set again
        // without the kana argument before the key is returned.
        setTempKeyboard(-1);
        g_inputMethod.composer.setKeyboard(g_inputMethod.composer.keyboard());
        return state == kCompFinished ? transformKanaPunctuation(code) : code;
    }
}

inline constexpr int kHanjaWordMax = 5;

// Collects syllables into a word on the status line until another key arrives, then has the hook
// find a Hanja for it. The key that ends a word is used up by the lookup; with no word collected
// it is returned unchanged. The keyboard number serves only the status display here, as the hook
// gets just the word.
int readHanjaByMeaning(int keyboard, int x, int y, int caretKind) {
    int& state = g_keyInput.compState;
    std::array<TextCode, kHanjaWordMax> word{};
    int n = 0;
    for (;;) {
        startComposing(false);
        int code = composeKey(x, y, caretKind);
        if (state == kCompStarted || state == kCompChanged) {
            setTempKeyboard(keyboard);
            showSyllables(word.data(), n, code);
            if (state == kCompStarted)
                state = kCompComposing;
            continue;
        }
        if (state == kCompEnded) {
            // Syllables after the fifth are discarded, which keeps the index inside word.
            if (n < kHanjaWordMax)
                word[static_cast<std::size_t>(n++)] = static_cast<TextCode>(code);
            showSyllables(word.data(), n, 0);
            continue;
        }
        if (n == 0) {
            setTempKeyboard(-1);
            return code;
        }
        g_inputMethod.tempKeyboard = -1; // the line is drawn again as the word leaves it
        showStatusInputText("");
        TextCode hanja = 0;
        auto hook = g_inputMethod.hooks.findHanjaByMeaning;
        // A missing hook counts as a failed lookup. Any answer but 0 drops the word, and the loop
        // goes on reading for a new one.
        int answer = hook ? hook(word.data(), n, hanja) : -3;
        n = 0;
        if (answer == 0) {
            state = kCompFinished;
            return hanja;
        }
    }
}

// Turns code 131 into 132 and 134 into 135 when the hook reports the first of the pair open before
// the cursor. This needs the smartQuotes setting and no open popup; other codes pass unchanged.
int smartSymbolQuote(int code) {
    const InputMethodState& s = g_inputMethod;
    bool popup = openPopupCount() > 0;
    if ((code == 131 || code == 134) && s.settings.smartQuotes && !popup && s.hooks.openQuoteBeforeCursor &&
        s.hooks.openQuoteBeforeCursor(static_cast<TextCode>(code), static_cast<TextCode>(code + 1)))
        return code + 1;
    return code;
}

} // namespace

// The pages computed by addition are laid out like ASCII from the space on, so 'A' (65) on the
// Greek page is 0x500 + 33 = 0x521. The other pages go through a table or circledOf. Keys outside
// '!' to '~' are returned as they are.
int symbolPageCode(int keyboard, int key) {
    if (key < '!' || key > '~')
        return key;
    auto at = static_cast<std::size_t>(key - '!');
    switch (keyboard) {
    case kKbdGreek:
        return 0x500 + key - 32;
    case kKbdCyrillic:
        return 0x700 + key - 32;
    case kKbdFullLatin:
        return 0x34C0 + key - 32;
    case kKbdShapes:
        return 0x3060 + key - 32;
    case kKbdMath1:
        return 0x3120 + key - 32;
    case kKbdMath2:
        return 0x3180 + key - 32;
    case kKbdFullSymbols:
        return fullSymbolCode(kFullSymbolKeys[at]);
    case kKbdFullShapes:
        return fullSymbolCode(kFullShapeKeys[at]);
    case kKbdCircled:
    case kKbdParenthesized:
        return circledOf(key, keyboard == kKbdParenthesized);
    default: {
        int page = keyboard - kKbdUser1;
        // Caps Lock is undone here, so on a user page only Shift chooses between the two codes of
        // a letter key. The swap stays within the letters and the index within 0 to 93.
        int k = capsLockOn() ? swapCase(key) : key;
        return g_keyboardFiles.userPages[static_cast<std::size_t>(page)][static_cast<std::size_t>(k - '!')];
    }
    }
}

namespace {

int readKanaKey(bool katakana, int x, int y, int caretKind) {
    KeyCode key = getKey(x, y, caretKind);
    if (g_keyInput.compState == kCompCommand)
        return key;
    int add = 0;
    // These two keys are prefixes for the following kana. The plain, voiced and half-voiced kana
    // have consecutive codes, so は after '>' becomes ば (+1) and after '<' becomes ぱ (+2). A
    // command as the second key is returned and the prefix forgotten.
    if (key == '<' || key == '>') {
        add = key == '<' ? 2 : 1;
        key = getKey(x, y, caretKind);
        if (g_keyInput.compState == kCompCommand)
            return key;
    }
    // With Caps Lock on, an unshifted e arrives as 'E' and would give the small ぃ; swapping the
    // case back leaves that choice to Shift.
    int c = capsLockOn() ? swapCase(key) : key;
    TextCode kana = kanaOfKey(c);
    // A key without a kana is returned as a character and a prefix before it is lost, so '<' typed
    // twice gives one '<'.
    if (!kana)
        return c < '"' || c > 'z' ? c : (c >= 'a' && c <= 'z' ? c - 32 : c);
    return kana + add + (katakana ? kKatakanaOffset : 0);
}

} // namespace

TextCode kanaOfKey(int key) {
    if (key < '"' || key > 'z')
        return 0;
    // E and Z must be tested before the letter is raised: e is い and z is つ, while their shifted
    // keys give the small ぃ and っ. Other letters give the same kana in both cases.
    if (key == 'E')
        return hiragana(U'ぃ');
    if (key == 'Z')
        return hiragana(U'っ');
    int upper = key >= 'a' && key <= 'z' ? key - 32 : key;
    for (const KanaKey& k : kKanaKeys)
        if (k.key == upper)
            return hiragana(k.kana);
    return 0;
}

// Matches a whole upper-case spelling and gives the Hiragana codes, with second 0 when there is
// just one. Both outputs stay untouched when the spelling is unknown.
bool lookUpRomaji(const char* spelling, TextCode& kana, TextCode& second) {
    for (const RomajiEntry& e : kRomaji)
        if (std::strcmp(e.spelling, spelling) == 0) {
            kana = romajiKana(e.kana);
            second = e.second ? hiragana(e.second) : 0;
            return true;
        }
    return false;
}

int readOtherKeyboard(int keyboard, int x, int y, int caretKind) {
    InputMethodState& s = g_inputMethod;
    // The second kana of a pair goes out before another key is read, whatever keyboard is now
    // chosen. It is cleared first so that it is given once.
    if (s.pendingKana) {
        TextCode kana = s.pendingKana;
        s.pendingKana = 0;
        g_keyInput.compState = kCompFinished;
        return kana;
    }
    switch (keyboard) {
    case kKbdEnglish:
    case kKbdDvorak: {
        KeyCode key = getKey(x, y, caretKind);
        if (keyboard == kKbdDvorak && !pairUsesDvorak() && key >= '!' && key <= '~') {
            // Caps Lock is taken out before the remap and put back after it, since it belongs to
            // the resulting letter. With it on, the ';' key still arrives as ';', becomes 's' in
            // Dvorak and is then raised to 'S'; the q key arrives as 'Q' and must give an
            // apostrophe, not a double quote.
            bool caps = capsLockOn();
            int c = caps ? swapCase(key) : key;
            c = static_cast<unsigned char>(dvorakCharAt(static_cast<char>(c)));
            key = caps ? swapCase(c) : c;
        }
        return key;
    }
    case kKbdHiragana:
    case kKbdKatakana:
        return readKanaKey(keyboard == kKbdKatakana, x, y, caretKind);
    case kKbdRomajiHiragana:
    case kKbdRomajiKatakana:
        return readRomaji(keyboard == kKbdRomajiKatakana, x, y, caretKind);
    case kKbdHangulHiragana:
    case kKbdHangulKatakana:
        return readKanaThroughHangul(keyboard == kKbdHangulKatakana, x, y, caretKind);
    case kKbdHanjaMeaning:
    case kKbdHanjaReading:
        return readHanjaByMeaning(keyboard, x, y, caretKind);
    case kKbdHebrew: {
        KeyCode key = getKey(x, y, caretKind);
        if (g_keyInput.compState == kCompCommand)
            return key;
        int code = readHebrew(key);
        // Kept for readHebrew, which joins a following dagesh to this letter.
        s.hebrewCode = code;
        return code;
    }
    default: {
        KeyCode key = getKey(x, y, caretKind);
        if (g_keyInput.compState == kCompCommand)
            return key;
        return smartSymbolQuote(symbolPageCode(keyboard, key));
    }
    }
}

} // namespace qel
