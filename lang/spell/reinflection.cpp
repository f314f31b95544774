// Re-inflection: a stem of one category given the ending another word was written with. The
// ending is first read by the shape its first syllable takes after a stem (a consonant ending, an
// 으 form, 습니다, 는다, or an 아/어 form), then built again on the new stem the way its class
// conjugates: the irregular stem letters (ㄷ to ㄹ, ㅂ to 우/워, ㅅ dropped, ㅎ, ㄹ dropped, 르 to
// ㄹ라/ㄹ러, 으 dropped, 러, 우 to 어), the joining pieces of the stem-forming categories, and the
// contractions of an open stem with 아/어.
#include "lang/spell/suggestions.h"

#include <algorithm>
#include <array>

namespace qel {

namespace {

using JamoBytes = std::vector<uint8_t>;

uint8_t initialByte(char32_t jamo) {
    return static_cast<uint8_t>(kJamoByteInitial | initialField(jamo));
}
uint8_t medialByte(char32_t jamo) {
    return static_cast<uint8_t>(kJamoByteMedial | medialField(jamo));
}
uint8_t finalByte(char32_t jamo) {
    return static_cast<uint8_t>(kJamoByteFinal | finalField(jamo));
}
bool isInitialByte(uint8_t b) {
    return (b & kJamoByteClassMask) == kJamoByteInitial;
}
bool isFinalByte(uint8_t b) {
    return (b & kJamoByteClassMask) == kJamoByteFinal;
}

JamoBytes bytesOf(const JamoPattern& p) {
    return JamoBytes(p.bytes.begin(), p.bytes.begin() + p.length);
}
bool startsWith(std::span<const uint8_t> text, const JamoPattern& p) {
    return text.size() >= static_cast<std::size_t>(p.length) &&
           std::equal(p.bytes.begin(), p.bytes.begin() + p.length, text.begin());
}
bool startsWithAny(std::span<const uint8_t> text, std::span<const JamoPattern> patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const JamoPattern& p) { return startsWith(text, p); });
}
// Whether the text starts with a syllable of that initial and vowel, whatever its final.
bool startsWithSyllable(std::span<const uint8_t> text, char32_t initial, char32_t vowel) {
    return text.size() >= 3 && text[0] == initialByte(initial) && text[1] == medialByte(vowel);
}

bool isBright(uint8_t medial) {
    for (char32_t v : {U'ㅏ', U'ㅑ', U'ㅗ', U'ㅘ', U'ㅛ'})
        if (medial == medialByte(v))
            return true;
    return false;
}

// The shapes an ending's first part takes after a stem ending in a consonant and after an open
// stem: 으면/면, 습니다/ㅂ니다, 는다/ㄴ다, 어서/아서 (or merged into the stem), or the same text.
enum class Shape { Consonant, Eu, Seup, Neun, Aeo };
struct EndingForm {
    Shape shape;
    JamoBytes rest; // what follows the shape's own part; for Eu and Aeo it starts with the final
                    // byte of the 으 or 아/어 syllable (or of the open stem it merged into)
};

// Endings whose open-stem form has dropped 으 (가면, 가니, 가시고, ...), and the texts that follow an
// open stem whose 아/어 merged into it (가서, 가도, 가요, 가라).
constexpr JamoPattern kEuDropped[] = {jamoOf(U"면"), jamoOf(U"며"), jamoOf(U"니"), jamoOf(U"시"),
                                      jamoOf(U"세"), jamoOf(U"셔"), jamoOf(U"오"), jamoOf(U"러"),
                                      jamoOf(U"려"), jamoOf(U"마"), jamoOf(U"므")};
constexpr JamoPattern kAfterMergedAeo[] = {jamoOf(U"서"), jamoOf(U"도"), jamoOf(U"야"), jamoOf(U"요"), jamoOf(U"라")};
constexpr JamoPattern kDeclarativeAfterNeun[] = {jamoOf(U"다"), jamoOf(U"대"), jamoOf(U"데"),
                                                 jamoOf(U"단"), jamoOf(U"담"), jamoOf(U"답")};

JamoBytes tailFrom(std::span<const uint8_t> tail, std::size_t at) {
    return JamoBytes(tail.begin() + static_cast<std::ptrdiff_t>(std::min(at, tail.size())), tail.end());
}

// The readings of an ending, likeliest first. afterOpen: the stem it was written after ends in an
// open syllable (tail then starts on that syllable's final byte, or on the next syllable).
std::vector<EndingForm> readEnding(std::span<const uint8_t> tail, bool afterOpen) {
    std::vector<EndingForm> out;
    if (tail.empty()) {
        out.push_back(
            {afterOpen ? Shape::Aeo : Shape::Consonant, afterOpen ? JamoBytes{kJamoByteNoFinal} : JamoBytes{}});
        return out;
    }
    if (isFinalByte(tail[0])) {
        const uint8_t fin = tail[0];
        const std::span<const uint8_t> next = tail.subspan(1);
        if (fin == kJamoByteNoFinal) {
            if (startsWithAny(next, kEuDropped))
                out.push_back({Shape::Eu, tailFrom(tail, 0)});
            if (next.empty() || startsWithAny(next, kAfterMergedAeo))
                out.push_back({Shape::Aeo, tailFrom(tail, 0)});
            out.push_back({Shape::Consonant, tailFrom(tail, 1)});
        } else if (fin == finalByte(U'ㅆ')) {
            out.push_back({Shape::Aeo, tailFrom(tail, 0)});
        } else if (fin == finalByte(U'ㅂ') && startsWith(next, jamoOf(U"니"))) {
            out.push_back({Shape::Seup, tailFrom(tail, 1)});
        } else if (fin == finalByte(U'ㄴ') && startsWithAny(next, kDeclarativeAfterNeun)) {
            out.push_back({Shape::Neun, tailFrom(tail, 1)});
            out.push_back({Shape::Eu, tailFrom(tail, 0)});
        } else {
            out.push_back({Shape::Eu, tailFrom(tail, 0)});
        }
        return out;
    }
    if (!isInitialByte(tail[0]) || tail.size() < 3)
        return out;
    if (startsWithSyllable(tail, U'ㅇ', U'ㅏ') || startsWithSyllable(tail, U'ㅇ', U'ㅓ') ||
        startsWithSyllable(tail, U'ㅇ', U'ㅕ'))
        out.push_back({Shape::Aeo, tailFrom(tail, 2)});
    else if (startsWithSyllable(tail, U'ㅇ', U'ㅡ'))
        out.push_back({Shape::Eu, tailFrom(tail, 2)});
    else if (startsWith(tail, jamoOf(U"습")))
        out.push_back({Shape::Seup, tailFrom(tail, 3)});
    else if (startsWith(tail, jamoOf(U"는")) && startsWithAny(tail.subspan(3), kDeclarativeAfterNeun))
        out.push_back({Shape::Neun, tailFrom(tail, 3)});
    if (afterOpen && startsWithAny(tail, kEuDropped)) {
        JamoBytes rest{kJamoByteNoFinal};
        rest.insert(rest.end(), tail.begin(), tail.end());
        out.push_back({Shape::Eu, rest});
    }
    out.push_back({Shape::Consonant, tailFrom(tail, 0)});
    return out;
}

// How a category's stem conjugates.
enum class StemClass {
    Regular, // ends in a consonant, or open and contracting with 아/어
    Ha,      // 하: 하여, 해
    Digeut,  // ㄷ before consonants, ㄹ before vowels (듣고, 들어)
    Bieup,   // ㅂ before consonants, 우 before 으 forms and 워/와 for 아/어 (가깝고, 가까운, 가까워)
    Hieut, // ㅎ before consonants, dropped before 으, the vowel turned ㅐ before 아/어 (파랗고, 파란, 파래)
    Siot,  // ㅅ before consonants, dropped before vowels without contracting (낫고, 나은, 나아)
    Rieul, // ㄹ dropped before ㄴ, ㅂ, ㅅ and 오 and without 으 (살고, 사는, 삽니다, 살면)
    Reu,   // 르 becomes ㄹ라 or ㄹ러 before 아/어 (흘러, 몰라)
    EuDrop, // 으 dropped before 아/어 (써, 아파)
    Reo,    // 러 after the stem before 어 (푸르러)
    U,      // 우 becomes 어 (퍼)
};

// The stem's own text put before the ending: the joining piece of a stem-forming category (the
// syllables that the analyser takes after the stem) and the class the joined stem then has.
struct Joined {
    std::u32string_view piece;
    StemClass stemClass;
};
Joined joinedOf(uint8_t category) {
    switch (category) {
    case 16:
    case 17:
    case 18:
    case 48:
        return {U"하", StemClass::Ha};
    case 19:
        return {U"다", StemClass::Bieup};
    case 20:
    case 49:
        return {U"없", StemClass::Regular};
    case 21:
    case 50:
        return {U"있", StemClass::Regular};
    case 22:
        return {U"스러", StemClass::Bieup};
    case 23:
        return {U"거리", StemClass::Regular};
    case 24:
        return {U"뜨리", StemClass::Regular};
    case 25:
        return {U"", StemClass::Digeut};
    case 26:
    case 27:
        return {U"", StemClass::EuDrop};
    case 30:
    case 31:
        return {U"", StemClass::Bieup};
    case 32:
        return {U"", StemClass::Hieut};
    case 34:
    case 35:
        return {U"", StemClass::Reo};
    case 36:
    case 37:
    case 38:
    case 39:
        return {U"", StemClass::U};
    case 40:
    case 41:
        return {U"", StemClass::Siot};
    case 42:
    case 43:
        return {U"", StemClass::Rieul};
    case 44:
    case 45:
    case 46:
    case 47:
        return {U"", StemClass::Reu};
    default:
        return {U"", StemClass::Regular};
    }
}

bool isOpen(const JamoBytes& stem) {
    return !stem.empty() && stem.back() == kJamoByteNoFinal;
}
JamoBytes withFinal(JamoBytes stem, uint8_t fin) {
    if (isOpen(stem))
        stem.back() = fin;
    return stem;
}
JamoBytes concat(JamoBytes a, std::span<const uint8_t> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// An open stem followed by text that starts with a final byte: the final goes into the stem's
// last syllable.
JamoBytes mergeInto(JamoBytes stem, std::span<const uint8_t> rest) {
    if (!rest.empty() && isFinalByte(rest[0]) && isOpen(stem)) {
        stem.back() = rest[0];
        rest = rest.subspan(1);
    }
    return concat(std::move(stem), rest);
}
// The stem's last vowel, and the one before it for a stem ending in 으 or 르.
uint8_t vowelAt(const JamoBytes& stem, std::size_t syllableFromEnd) {
    const std::size_t need = 3 * (syllableFromEnd + 1);
    return stem.size() >= need ? stem[stem.size() - need + 1] : 0;
}
// 아 after a bright vowel, 어 otherwise.
char32_t harmony(uint8_t medial) {
    return isBright(medial) ? U'ㅏ' : U'ㅓ';
}

// The 아/어 form on an open stem: contracted where the vowels merge, else the 아/어 syllable
// written out (both when either may stand).
void addOpenAeo(const JamoBytes& stem, const JamoBytes& rest, std::vector<JamoBytes>& out) {
    struct Merge {
        char32_t stemVowel, joined;
        bool alsoWritten; // the syllable may also be written out (기어, 두어)
    };
    static constexpr Merge kMerges[] = {
        {U'ㅏ', U'ㅏ', false}, {U'ㅓ', U'ㅓ', false}, {U'ㅐ', U'ㅐ', true}, {U'ㅔ', U'ㅔ', true}, {U'ㅕ', U'ㅕ', false},
        {U'ㅣ', U'ㅕ', true},  {U'ㅜ', U'ㅝ', true},  {U'ㅗ', U'ㅘ', true}, {U'ㅚ', U'ㅙ', true},
    };
    const uint8_t last = vowelAt(stem, 0);
    const char32_t vowel = harmony(last);
    JamoBytes written = stem;
    written.insert(written.end(), {initialByte(U'ㅇ'), medialByte(vowel)});
    written = concat(written, rest);
    for (const Merge& m : kMerges) {
        if (last != medialByte(m.stemVowel))
            continue;
        JamoBytes merged = stem;
        merged[merged.size() - 2] = medialByte(m.joined);
        out.push_back(mergeInto(merged, rest));
        if (m.alsoWritten)
            out.push_back(written);
        return;
    }
    out.push_back(written);
}

// A regular stem (open or ending in a consonant) with an ending of that shape.
void addRegular(const JamoBytes& stem, const EndingForm& e, std::vector<JamoBytes>& out) {
    const bool open = isOpen(stem);
    switch (e.shape) {
    case Shape::Consonant:
        out.push_back(mergeInto(stem, e.rest));
        return;
    case Shape::Eu:
        out.push_back(open ? mergeInto(stem, e.rest)
                           : concat(concat(stem, JamoBytes{initialByte(U'ㅇ'), medialByte(U'ㅡ')}), e.rest));
        return;
    case Shape::Seup:
        out.push_back(open ? concat(withFinal(stem, finalByte(U'ㅂ')), e.rest)
                           : concat(concat(stem, bytesOf(jamoOf(U"습"))), e.rest));
        return;
    case Shape::Neun:
        out.push_back(open ? concat(withFinal(stem, finalByte(U'ㄴ')), e.rest)
                           : concat(concat(stem, bytesOf(jamoOf(U"는"))), e.rest));
        return;
    case Shape::Aeo:
        if (open) {
            addOpenAeo(stem, e.rest, out);
        } else {
            JamoBytes s = stem;
            s.insert(s.end(), {initialByte(U'ㅇ'), medialByte(harmony(vowelAt(stem, 0)))});
            out.push_back(concat(s, e.rest));
        }
        return;
    }
}

// The stem's last syllable with another vowel, the ending's rest merged into it.
JamoBytes withLastVowel(JamoBytes stem, char32_t vowel, std::span<const uint8_t> rest) {
    stem[stem.size() - 2] = medialByte(vowel);
    return mergeInto(std::move(stem), rest);
}

void addIrregular(const JamoBytes& stem, StemClass c, const EndingForm& e, std::vector<JamoBytes>& out) {
    const bool consonantShape = e.shape == Shape::Consonant || e.shape == Shape::Seup || e.shape == Shape::Neun;
    switch (c) {
    case StemClass::Regular:
        addRegular(stem, e, out);
        return;
    case StemClass::Ha:
        if (e.shape == Shape::Aeo) {
            out.push_back(concat(concat(stem, JamoBytes{initialByte(U'ㅇ'), medialByte(U'ㅕ')}), e.rest));
            out.push_back(withLastVowel(stem, U'ㅐ', e.rest));
            return;
        }
        addRegular(stem, e, out);
        return;
    case StemClass::Digeut:
        addRegular(withFinal(stem, finalByte(consonantShape ? U'ㄷ' : U'ㄹ')), e, out);
        return;
    case StemClass::Bieup:
        if (consonantShape) {
            addRegular(withFinal(stem, finalByte(U'ㅂ')), e, out);
        } else if (e.shape == Shape::Eu) {
            addRegular(concat(stem, bytesOf(jamoOf(U"우"))), e, out);
        } else {
            // 워 after most stems, 와 after the one-syllable 돕- and 곱-.
            const bool oneBrightSyllable = stem.size() == 3 && vowelAt(stem, 0) == medialByte(U'ㅗ');
            for (const char32_t v : oneBrightSyllable ? std::u32string_view(U"ㅘㅝ") : std::u32string_view(U"ㅝㅘ")) {
                JamoBytes s = stem;
                s.insert(s.end(), {initialByte(U'ㅇ'), medialByte(v)});
                out.push_back(concat(s, e.rest));
            }
        }
        return;
    case StemClass::Hieut:
        if (consonantShape) {
            addRegular(withFinal(stem, finalByte(U'ㅎ')), e, out);
        } else if (e.shape == Shape::Eu) {
            out.push_back(mergeInto(stem, e.rest));
        } else {
            const uint8_t last = vowelAt(stem, 0);
            const char32_t vowel = last == medialByte(U'ㅑ')   ? U'ㅒ'
                                   : last == medialByte(U'ㅕ') ? U'ㅖ'
                                   : last == medialByte(U'ㅓ') ? U'ㅔ'
                                                               : U'ㅐ';
            out.push_back(withLastVowel(stem, vowel, e.rest));
            if (vowel == U'ㅔ')
                out.push_back(withLastVowel(stem, U'ㅐ', e.rest));
        }
        return;
    case StemClass::Siot:
        if (consonantShape) {
            addRegular(withFinal(stem, finalByte(U'ㅅ')), e, out);
        } else {
            // The stem keeps its open syllable and the ending its own: 나아, 나으면, 나은.
            JamoBytes s = stem;
            s.insert(s.end(),
                     {initialByte(U'ㅇ'), medialByte(e.shape == Shape::Eu ? U'ㅡ' : harmony(vowelAt(stem, 0)))});
            out.push_back(concat(s, e.rest));
        }
        return;
    case StemClass::Rieul: {
        const JamoBytes full = withFinal(stem, finalByte(U'ㄹ'));
        if (e.shape == Shape::Aeo) {
            addRegular(full, e, out);
        } else if (e.shape == Shape::Consonant) {
            const bool drops = !e.rest.empty() && (e.rest[0] == initialByte(U'ㄴ') || e.rest[0] == initialByte(U'ㅂ') ||
                                                   e.rest[0] == initialByte(U'ㅅ'));
            out.push_back(drops ? mergeInto(stem, e.rest) : concat(full, e.rest));
        } else if (e.shape == Shape::Eu) {
            // 으 is never written: 산, 살, 사니, 사시고, 살면, 삶.
            const bool lastR = !e.rest.empty() && e.rest[0] == finalByte(U'ㄹ');
            const bool lastM = !e.rest.empty() && e.rest[0] == finalByte(U'ㅁ');
            if (lastR)
                out.push_back(concat(full, tailFrom(e.rest, 1)));
            else if (lastM)
                out.push_back(concat(withFinal(stem, finalByte(U'ㄻ')), tailFrom(e.rest, 1)));
            else if (!e.rest.empty() && e.rest[0] == kJamoByteNoFinal &&
                     startsWith(std::span<const uint8_t>(e.rest).subspan(1), jamoOf(U"면")))
                out.push_back(concat(full, tailFrom(e.rest, 1)));
            else
                out.push_back(mergeInto(stem, e.rest));
        } else {
            addRegular(stem, e, out); // 삽니다, 산다
        }
        return;
    }
    case StemClass::Reu:
        if (e.shape == Shape::Aeo && stem.size() >= 6) {
            // 흐르 + 어 = 흘러: the syllable before takes ㄹ, 르 becomes 라 or 러 by that vowel.
            JamoBytes s(stem.begin(), stem.end() - 3);
            s.back() = finalByte(U'ㄹ');
            s.insert(s.end(), {initialByte(U'ㄹ'), medialByte(harmony(vowelAt(stem, 1)))});
            out.push_back(concat(s, e.rest));
            return;
        }
        addRegular(stem, e, out);
        return;
    case StemClass::EuDrop:
        if (e.shape == Shape::Aeo && vowelAt(stem, 0) == medialByte(U'ㅡ')) {
            const uint8_t before = vowelAt(stem, 1);
            out.push_back(withLastVowel(stem, before != 0 ? harmony(before) : U'ㅓ', e.rest));
            return;
        }
        addRegular(stem, e, out);
        return;
    case StemClass::Reo:
        if (e.shape == Shape::Aeo) {
            out.push_back(concat(concat(stem, JamoBytes{initialByte(U'ㄹ'), medialByte(U'ㅓ')}), e.rest));
            return;
        }
        addRegular(stem, e, out);
        return;
    case StemClass::U:
        if (e.shape == Shape::Aeo && vowelAt(stem, 0) == medialByte(U'ㅜ')) {
            out.push_back(withLastVowel(stem, U'ㅓ', e.rest));
            return;
        }
        addRegular(stem, e, out);
        return;
    }
}

// The main dictionary's entry of a stem given as jamo bytes of whole syllables; false when it has
// none.
bool findStemEntry(const JamoBytes& stem, DicEntryInfo& entry) {
    std::array<TextCode, kMaxKeyCodes + 2> codes{};
    if (stem.size() % 3 != 0 || stem.size() / 3 > static_cast<std::size_t>(kMaxKeyCodes))
        return false;
    JamoBytes terminated = stem;
    terminated.push_back(0);
    decodeJamoBytes(terminated.data(), codes.data(), static_cast<int>(stem.size()));
    return findMainWord(codes.data(), static_cast<int>(stem.size() / 3), entry, true) == 0;
}

} // namespace

std::vector<JamoBytes> inflectLongStem(std::span<const uint8_t> word) {
    std::vector<JamoBytes> out;
    // 스런 shortened from 스러운 after a stem of -스럽다 (갑작스런, 자랑스런): the ㄴ put on 스럽 as
    // its class takes it (갑작스러운).
    static constexpr JamoPattern kSeureon = jamoOf(U"스런");
    if (word.size() > static_cast<std::size_t>(kSeureon.length) && word.size() % 3 == 0) {
        const std::size_t k = word.size() - static_cast<std::size_t>(kSeureon.length);
        DicEntryInfo entry;
        const JamoBytes stem(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(k));
        if (startsWith(word.subspan(k), kSeureon) && findStemEntry(stem, entry) && entryHasCategory(entry, 22)) {
            const JamoBytes tail{finalByte(U'ㄴ')};
            return inflectStem(stem, 22, true, tail, true);
        }
    }
    // The short stem ends in the final that its long stem's last syllable begins with: ㅈ and ㄷ
    // before 이 (갖 of 가지, 딛 of 디디), ㄹ before 으 (머물 of 머무르, 서툴 of 서투르).
    struct Dropped {
        char32_t final, initial, vowel;
    };
    static constexpr Dropped kDropped[] = {{U'ㅈ', U'ㅈ', U'ㅣ'}, {U'ㄷ', U'ㄷ', U'ㅣ'}, {U'ㄹ', U'ㄹ', U'ㅡ'}};
    for (std::size_t k = 3; k + 3 <= word.size(); k += 3) {
        if (word[k] != initialByte(U'ㅇ'))
            continue;
        const uint8_t fin = word[k - 1];
        const auto dropped = std::find_if(std::begin(kDropped), std::end(kDropped),
                                          [&](const Dropped& d) { return finalByte(d.final) == fin; });
        if (dropped == std::end(kDropped))
            continue;
        JamoBytes shortStem(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(k));
        DicEntryInfo entry;
        // A stem that loses its ㄹ is held without it (머무 of 머물다).
        JamoBytes open = shortStem;
        open.back() = kJamoByteNoFinal;
        if (!(findStemEntry(shortStem, entry) && entryHasCategory(entry, kCategoryShortStem)) &&
            !(dropped->final == U'ㄹ' && findStemEntry(open, entry) && entryHasCategory(entry, kCategoryShortStem)))
            continue;
        JamoBytes longStem = open;
        longStem.insert(longStem.end(), {initialByte(dropped->initial), medialByte(dropped->vowel), kJamoByteNoFinal});
        DicEntryInfo longEntry;
        if (!findStemEntry(longStem, longEntry))
            continue;
        for (int i = 0; i < longEntry.categoryCount; ++i) {
            const uint8_t category = categoryNumber(longEntry.categories[static_cast<std::size_t>(i)]);
            if (!(categoryFlags(category) & kCatPredicate))
                continue;
            const std::span<const uint8_t> tail = word.subspan(k);
            for (JamoBytes& form : inflectStem(longStem, category, false, tail, false))
                if (std::find(out.begin(), out.end(), form) == out.end())
                    out.push_back(std::move(form));
            break;
        }
    }
    return out;
}

bool conjugatesIrregularly(uint8_t category) {
    const StemClass c = joinedOf(category).stemClass;
    return c != StemClass::Regular && c != StemClass::Ha;
}

std::vector<JamoBytes> inflectStem(std::span<const uint8_t> stem, uint8_t category, bool joinPiece,
                                   std::span<const uint8_t> tail, bool afterOpen) {
    std::vector<JamoBytes> out;
    if (stem.empty() || stem.size() % 3 == 1)
        return out;
    JamoBytes base(stem.begin(), stem.end());
    if (base.size() % 3 == 2)
        base.push_back(kJamoByteNoFinal);
    // A stem of category 33 takes ㅐ as its last vowel before any ending.
    if (category == 33)
        base[base.size() - 2] = medialByte(U'ㅐ');
    const Joined joined = joinedOf(category);
    StemClass stemClass = joined.stemClass;
    if (!joined.piece.empty()) {
        if (joinPiece) {
            for (char32_t c : joined.piece) {
                const uint16_t code = johabOfCodePoint(c);
                base.insert(base.end(), {static_cast<uint8_t>(kJamoByteInitial | hangul::initialOf(code)),
                                         static_cast<uint8_t>(kJamoByteMedial | hangul::medialOf(code)),
                                         static_cast<uint8_t>(kJamoByteFinal | hangul::finalOf(code))});
            }
        } else {
            stemClass = StemClass::Regular;
        }
    }
    for (const EndingForm& e : readEnding(tail, afterOpen)) {
        std::vector<JamoBytes> forms;
        addIrregular(base, stemClass, e, forms);
        for (JamoBytes& f : forms)
            if (std::find(out.begin(), out.end(), f) == out.end())
                out.push_back(std::move(f));
    }
    return out;
}

} // namespace qel
