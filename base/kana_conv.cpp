// Hangul <-> kana readings: kana typed through the Hangul keyboard, and kana turned back into Hangul.
#include "base/code_conv.h"
#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"

namespace qel {

namespace {

using namespace hangul;

// The code of a hiragana or katakana in the kana rows, by the one Unicode map.
TextCode kanaCode(char32_t kana) {
    return unicodeToTextCode(kana);
}

// The hiragana of a katakana: Unicode keeps the two blocks 0x60 apart.
constexpr char32_t hiraganaOf(char32_t katakana) {
    return katakana - (U'ア' - U'あ');
}

// Internal code of a modern syllable (the same as its Johab code).
constexpr TextCode syllableCode(char32_t syllable) {
    return johabOfCodePoint(syllable);
}

struct KanaReading {
    char32_t katakana;
    char32_t syllable;
};

// In search order: the first entry of a syllable wins when Hangul is read as kana.
constexpr KanaReading kKanaReadings[] = {
    {U'ア', U'아'}, {U'カ', U'카'}, {U'サ', U'사'}, {U'タ', U'타'}, {U'ナ', U'나'}, {U'ハ', U'하'}, {U'マ', U'마'},
    {U'ヤ', U'야'}, {U'ラ', U'라'}, {U'ワ', U'와'}, {U'ガ', U'가'}, {U'ザ', U'자'}, {U'ダ', U'다'}, {U'バ', U'바'},
    {U'パ', U'파'}, {U'イ', U'이'}, {U'キ', U'키'}, {U'シ', U'시'}, {U'チ', U'찌'}, {U'ニ', U'니'}, {U'ヒ', U'히'},
    {U'ミ', U'미'}, {U'リ', U'리'}, {U'ギ', U'기'}, {U'ジ', U'지'}, {U'ヂ', U'지'}, {U'ビ', U'비'}, {U'ピ', U'피'},
    {U'ウ', U'우'}, {U'ク', U'쿠'}, {U'ス', U'스'}, {U'ツ', U'쯔'}, {U'ヌ', U'누'}, {U'フ', U'후'}, {U'ム', U'무'},
    {U'ユ', U'유'}, {U'ル', U'루'}, {U'グ', U'구'}, {U'ズ', U'즈'}, {U'ヅ', U'즈'}, {U'ブ', U'부'}, {U'プ', U'푸'},
    {U'エ', U'에'}, {U'ケ', U'케'}, {U'セ', U'세'}, {U'テ', U'테'}, {U'ネ', U'네'}, {U'ヘ', U'헤'}, {U'メ', U'메'},
    {U'レ', U'레'}, {U'ゲ', U'게'}, {U'ゼ', U'제'}, {U'デ', U'데'}, {U'ベ', U'베'}, {U'ペ', U'페'}, {U'オ', U'오'},
    {U'コ', U'코'}, {U'ソ', U'소'}, {U'ト', U'토'}, {U'ノ', U'노'}, {U'ホ', U'호'}, {U'モ', U'모'}, {U'ヨ', U'요'},
    {U'ロ', U'로'}, {U'ゴ', U'고'}, {U'ゾ', U'조'}, {U'ド', U'도'}, {U'ボ', U'보'}, {U'ポ', U'포'}, {U'ヲ', U'오'},
};

// Kana that join a following small ya into one syllable (with a small yu or yo the vowel changes).
constexpr KanaReading kContractedReadings[] = {
    {U'キ', U'캬'}, {U'シ', U'샤'}, {U'チ', U'챠'}, {U'ニ', U'냐'}, {U'ヒ', U'햐'}, {U'ミ', U'먀'},
    {U'リ', U'랴'}, {U'ギ', U'갸'}, {U'ジ', U'쟈'}, {U'ビ', U'뱌'}, {U'ピ', U'퍄'},
};

// Readings of Hangul as kana that differ from the way back, searched first.
struct HangulReading {
    char32_t syllable;
    char32_t hiragana;
};
constexpr HangulReading kSpecialReadings[] = {
    {U'호', U'ほ'}, {U'치', U'ち'}, {U'츠', U'つ'}, {U'디', U'ぢ'}, {U'드', U'づ'},
    {U'어', U'を'}, {U'수', U'す'}, {U'추', U'つ'}, {U'주', U'ず'}, {U'두', U'づ'},
};

// A ya-syllable becomes its yu- or yo-syllable by these steps of the medial field (ya 5, yu 26, yo 19).
constexpr TextCode kYaToYu = (26 - 5) << 5;
constexpr TextCode kYaToYo = (19 - 5) << 5;

constexpr unsigned initialFieldOf(char32_t consonant) {
    return initialOf(johabOfCodePoint(consonant));
}
constexpr unsigned vowelFieldOf(char32_t vowel) {
    return medialOf(johabOfCodePoint(vowel));
}
// Final consonants are named by a syllable that ends in them, since the compatibility jamo of a
// consonant that can begin a syllable stands for its initial.
constexpr unsigned finalFieldOf(char32_t syllable) {
    return finalOf(johabOfCodePoint(syllable));
}

// Whether a code is the katakana or its hiragana.
bool matchesKana(TextCode kana, char32_t katakana) {
    return kana == kanaCode(katakana) || kana == kanaCode(hiraganaOf(katakana));
}

} // namespace

int hangulToKana(TextCode code, TextCode& kana, TextCode& smallKana) {
    kana = 0;
    smallKana = 0;
    if (!isHangulCode(code))
        return 0;
    if (code == syllableCode(U'오')) {
        kana = kanaCode(U'お');
        return -1;
    }
    unsigned initial = initialOf(code), medial = medialOf(code), final = finalOf(code);
    if (!(initial == initialFieldOf(U'ㅇ') && final == kFinalFill)) {
        if (medial == vowelFieldOf(U'ㅑ'))
            smallKana = kanaCode(U'ゃ');
        else if (medial == vowelFieldOf(U'ㅠ'))
            smallKana = kanaCode(U'ゅ');
        else if (medial == vowelFieldOf(U'ㅛ'))
            smallKana = kanaCode(U'ょ');
        if (smallKana)
            medial = vowelFieldOf(U'ㅣ');
    }
    if (initial == initialFieldOf(U'ㄲ'))
        initial = initialFieldOf(U'ㅋ');
    else if (initial == initialFieldOf(U'ㄸ'))
        initial = initialFieldOf(U'ㅌ');
    else if (initial == initialFieldOf(U'ㅃ'))
        initial = initialFieldOf(U'ㅍ');
    else if (initial == initialFieldOf(U'ㅆ'))
        initial = initialFieldOf(U'ㅅ');

    if (medial == kMedialFill && final == kFinalFill) {
        if (initial == initialFieldOf(U'ㅅ')) {
            kana = kanaCode(U'っ');
            return -1;
        }
        if (initial == initialFieldOf(U'ㅇ') || initial == initialFieldOf(U'ㄴ') || initial == initialFieldOf(U'ㅁ')) {
            kana = kanaCode(U'ん');
            return -1;
        }
    }
    if (initial == kInitialFill && medial == kMedialFill) {
        if (final == finalFieldOf(U'앗')) {
            kana = kanaCode(U'っ');
            return 1;
        }
        if (final == finalFieldOf(U'앙') || final == finalFieldOf(U'안') || final == finalFieldOf(U'암')) {
            kana = kanaCode(U'ん');
            return 1;
        }
    }

    TextCode syllable = makeCode(initial, medial, final);
    for (const HangulReading& reading : kSpecialReadings) {
        if (syllableCode(reading.syllable) == syllable) {
            kana = kanaCode(reading.hiragana);
            return 1;
        }
    }
    for (const KanaReading& reading : kKanaReadings) {
        if (syllableCode(reading.syllable) == syllable) {
            kana = kanaCode(hiraganaOf(reading.katakana));
            return 1;
        }
    }
    smallKana = 0;
    return 0;
}

TextCode kanaToHangul(TextCode kana, TextCode next, int& count) {
    if (kana < kFirstKanaCode || kana >= kFirstSymbolCode) {
        count = 0;
        return 0;
    }
    count = 2;
    for (const KanaReading& reading : kContractedReadings) {
        if (!matchesKana(kana, reading.katakana))
            continue;
        TextCode ya = syllableCode(reading.syllable);
        if (matchesKana(next, U'ャ'))
            return ya;
        if (matchesKana(next, U'ュ'))
            return static_cast<TextCode>(ya + kYaToYu);
        if (matchesKana(next, U'ョ'))
            return static_cast<TextCode>(ya + kYaToYo);
    }
    count = 1;
    for (const KanaReading& reading : kKanaReadings) {
        if (matchesKana(kana, reading.katakana))
            return syllableCode(reading.syllable);
    }
    return 0;
}

} // namespace qel
