// The English checker's word list: the bucket tables of the English dictionary, the buckets read on
// first use, the case-kept names and abbreviations, the word check, the exact look-up and the
// similarity scan that fills the suggestion list.
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "lang/spell/eng_words.h"
#include "lang/spell/spell_engine_state.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace qel {

namespace {

// One- and two-letter words that are right without a look-up: a word is in it when the word with a
// comma on each side occurs in it.
constexpr std::string_view kShortWords =
    ",a,ac,ad,af,ah,ai,am,an,ap,ar,as,at,au,av,aw,ax,ay,az,be,bi,bo,bs,by,cf,cm,co,cu,cz,da,db,de,do,dr,dx,ed,eh,el,"
    "em,en,by,ca,cc,cf,eg,ex,fe,fm,ft,gm,go,ha,he,hi,ho,hz,i,id,ie,if,il,in,io,is,it,jo,jr,ka,kb,km,ks,kw,ky,la,lb,"
    "lf,lo,lp,ma,mb,mc,md,me,mi,mo,mr,ms,mu,mv,my,na,no,nu,nv,o,of,oh,ok,ol,on,op,or,os,ow,ox,oz,pa,pc,ph,pi,pm,po,pp,"
    "pr,ps,pt,ra,re,rf,sc,sd,si,sl,so,sp,sq,st,ta,th,ti,tn,to,tp,tv,tx,";

// The vowels a similarity scan also tries in the first and in the second place.
constexpr std::string_view kVowels = "aeiouwy";

EnglishDicState& eng() {
    return spellEngine().englishWords;
}

bool inShortWords(const char* word, int n) {
    char key[4] = {',', 0, 0, 0};
    if (n < 1 || n > 2)
        return false;
    std::memcpy(key + 1, word, static_cast<std::size_t>(n));
    key[n + 1] = ',';
    return kShortWords.find(std::string_view(key, static_cast<std::size_t>(n + 2))) != std::string_view::npos;
}

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
char toLower(char c) {
    return isUpper(c) ? static_cast<char>(c + 32) : c;
}
char toUpper(char c) {
    return isLower(c) ? static_cast<char>(c - 32) : c;
}

// Reads the bucket into a block of its own the first time; out of memory, loaded buckets other
// than the one the look-up holds are given back in index order. False (not found) when the bucket
// cannot be read (71) or kept (50).
const uint8_t* bucketData(int b) {
    EnglishDicState& e = eng();
    const auto at = static_cast<std::size_t>(b);
    if (e.sizes[at] == 0)
        return nullptr;
    if (e.buckets[at].data())
        return e.buckets[at].data();
    const int fd = spellEngine().english.fd;
    const std::size_t size = e.sizes[at];
    const off_t where = static_cast<off_t>(e.offsets[at]) + kEngBucketBase;
    if (fd < 0 || !e.readBuffer.data() || e.readBuffer.size() < size || ::lseek(fd, where, SEEK_SET) != where ||
        readFd(fd, e.readBuffer.data(), size) != static_cast<long>(size)) {
        reportSpellSlotError(kErrDamagedFile, kSlotEnglish);
        return nullptr;
    }
    while (!e.buckets[at].allocate(size)) {
        std::size_t victim = 0;
        while (victim < e.buckets.size() &&
               (!e.buckets[victim].data() || victim == at || static_cast<int>(victim) == e.held))
            ++victim;
        if (victim == e.buckets.size()) {
            reportSpellError(kErrOutOfMemory);
            return nullptr;
        }
        e.buckets[victim].release();
    }
    std::memcpy(e.buckets[at].data(), e.readBuffer.data(), size);
    return e.buckets[at].data();
}

// Marks the bucket as read by the running look-up for the lifetime of the hold.
class BucketHold {
public:
    explicit BucketHold(int b) : m_before(eng().held) { eng().held = b; }
    ~BucketHold() { eng().held = m_before; }
    BucketHold(const BucketHold&) = delete;
    BucketHold& operator=(const BucketHold&) = delete;

private:
    int m_before;
};

// The exact look-up of a word's rest (the letters after the bucket's two) in bytes [from, to) of
// a bucket. In a group's plain letters before its first depth mark, a letter that differs from the
// rest's letter at the same place skips to the next group; past the words of the rest's first
// letter the scan ends, the words being sorted.
bool scanExact(const uint8_t* data, std::size_t from, std::size_t to, std::string_view rest) {
    EngStreamDecoder dec;
    bool prefix = true;
    const int n = static_cast<int>(rest.size());
    const int first = n > 0 ? engLetterCode(rest[0]) : -1;
    for (std::size_t pos = from; pos < to; ++pos) {
        switch (dec.feed(data[pos])) {
        case EngStreamDecoder::GroupStart:
            prefix = true;
            break;
        case EngStreamDecoder::Damaged:
            return false;
        case EngStreamDecoder::MarkedLetter:
            prefix = false;
            break;
        case EngStreamDecoder::Letter:
            if (prefix) {
                const int i = dec.length - 1;
                if (i >= n || dec.rest[static_cast<std::size_t>(i)] != rest[static_cast<std::size_t>(i)]) {
                    while (pos + 1 < to && data[pos + 1] != kEngGroupStart)
                        ++pos;
                }
            }
            break;
        case EngStreamDecoder::WordEnd:
            if (dec.length == n && std::string_view(dec.rest.data(), static_cast<std::size_t>(n)) == rest)
                return true;
            if (first >= 0 && first != kEngApostrophe && dec.length > 0 && first < engLetterCode(dec.rest[0]))
                return false;
            break;
        }
    }
    return false;
}

// How close a dictionary word d (length ld) comes to the typed word t (length lt): letters in
// place count 2, a transposition 4; one letter left out or put in on either side is stepped over;
// letters of d left after the whole of t cost 2 each, and a word more than one letter longer
// loses the difference. Both are read with two 0 bytes beyond their ends.
int similarityScore(const char* t, int lt, const char* d, int ld) {
    int s = 0, i = 0, j = 0;
    while (j < lt && i < ld) {
        if (t[j] == d[i]) {
            s += 2;
        } else if (t[j] != d[i + 1]) {
            if (t[j + 1] == d[i])
                ++j;
            if (t[j] == d[i])
                s += 2;
        } else if (t[j + 1] == d[i]) {
            ++i;
            ++j;
            s += 4;
        } else {
            ++i;
            if (t[j + 1] == d[i])
                ++j;
            if (t[j] == d[i])
                s += 2;
        }
        ++i;
        ++j;
    }
    if (j >= lt && ld > i)
        s -= 2 * (ld - i);
    if (ld > lt + 1)
        s += lt - ld;
    return std::max(s, 0) / 2;
}

// The buckets a similarity scan reads: the word's own, then those with the other vowels in the
// first place (from the typed vowel on, round to it), then in the second place.
int similarityBuckets(const char* word, std::array<int, 16>& out) {
    int count = 0;
    const auto add = [&](char a, char b) {
        const int bucket = engBucketOf(a, b);
        if (bucket >= 0 && std::find(out.begin(), out.begin() + count, bucket) == out.begin() + count)
            out[static_cast<std::size_t>(count++)] = bucket;
    };
    add(word[0], word[1]);
    for (int place = 0; place < 2; ++place) {
        const std::size_t v = kVowels.find(word[place]);
        if (v == std::string_view::npos)
            continue;
        for (std::size_t k = 1; k < kVowels.size(); ++k) {
            const char other = kVowels[(v + k) % kVowels.size()];
            add(place == 0 ? other : word[0], place == 0 ? word[1] : other);
        }
    }
    return count;
}

// Fills the suggestion list with the words of the buckets that score at least the minimum, in the
// typed word's case. A full list gives up the first entry of this scan that scores lower; the best
// of this scan then moves to its first place.
bool scanSimilar(const char* word, const char* typed, int n, int percent) {
    EnglishDicState& e = eng();
    const int minimum = n * percent / 10;
    const int scanStart = e.suggestionCount;
    std::array<char, kMaxEngWord + 3> t{};
    std::memcpy(t.data(), word, static_cast<std::size_t>(n));
    std::array<int, 16> buckets{};
    const int bucketCount = similarityBuckets(word, buckets);
    for (int k = 0; k < bucketCount; ++k) {
        const int b = buckets[static_cast<std::size_t>(k)];
        const BucketHold hold(b);
        const uint8_t* data = bucketData(b);
        if (!data)
            continue;
        const std::size_t size = e.sizes[static_cast<std::size_t>(b)];
        std::array<char, kMaxEngWord + 3> d{};
        d[0] = engLetterChar(b / kEngBucketSide);
        d[1] = engLetterChar(b % kEngBucketSide - 1);
        EngStreamDecoder dec;
        for (std::size_t pos = 0; pos < size; ++pos) {
            const EngStreamDecoder::Event event = dec.feed(data[pos]);
            if (event == EngStreamDecoder::Damaged)
                break;
            if (event != EngStreamDecoder::WordEnd)
                continue;
            const int length = dec.length + 2;
            if (std::min(length, n) < minimum)
                continue;
            std::memcpy(d.data() + 2, dec.rest.data(), static_cast<std::size_t>(dec.length));
            d[static_cast<std::size_t>(length)] = 0;
            d[static_cast<std::size_t>(length) + 1] = 0;
            const int score = similarityScore(t.data(), n, d.data(), length);
            if (score < minimum)
                continue;
            offerEngSuggestion(d.data(), typed, score, scanStart);
        }
    }
    if (e.suggestionCount <= scanStart)
        return false;
    const auto first = static_cast<std::ptrdiff_t>(scanStart);
    const auto best =
        std::max_element(e.scores.begin() + first, e.scores.begin() + e.suggestionCount) - e.scores.begin();
    std::rotate(e.suggestions.begin() + first, e.suggestions.begin() + best, e.suggestions.begin() + best + 1);
    std::rotate(e.scores.begin() + first, e.scores.begin() + best, e.scores.begin() + best + 1);
    return true;
}

// The case-kept words' section, read whole the first time a word is not among the ordinary words;
// null when the file has none, or when it cannot be read or its start table does not hold
// together (71) or it cannot be kept (50).
const uint8_t* nameSection() {
    EnglishDicState& e = eng();
    const DicHeader& h = spellEngine().english.header;
    if (h.namesSize == 0)
        return nullptr;
    if (e.names.data())
        return e.names.data();
    const int fd = spellEngine().english.fd;
    const int64_t length = fd < 0 ? -1 : getFileLength(fd);
    if (h.namesSize < kEngNameTableBytes || static_cast<int64_t>(h.namesOffset) + h.namesSize > length) {
        reportSpellSlotError(kErrDamagedFile, kSlotEnglish);
        return nullptr;
    }
    if (!e.names.allocate(h.namesSize)) {
        reportSpellError(kErrOutOfMemory);
        return nullptr;
    }
    const off_t where = static_cast<off_t>(h.namesOffset);
    bool whole = ::lseek(fd, where, SEEK_SET) == where && readFd(fd, e.names.data(), h.namesSize) == h.namesSize;
    uint32_t start = 0;
    for (std::size_t b = 0; whole && b <= static_cast<std::size_t>(kEngBucketCount); ++b) {
        const uint32_t next = loadLe32(e.names.data() + 4 * b);
        whole = next >= start;
        start = next;
    }
    if (!whole || start != h.namesSize - kEngNameTableBytes) {
        e.names.release();
        reportSpellSlotError(kErrDamagedFile, kSlotEnglish);
        return nullptr;
    }
    return e.names.data();
}

// A word kept as `stored` is right typed in that very spelling, in all capitals, or, when it
// begins with a small letter, with a capital first letter (at the start of a sentence).
bool caseFits(std::string_view stored, std::string_view typed) {
    if (stored == typed || std::none_of(typed.begin(), typed.end(), isLower))
        return true;
    return isLower(stored[0]) && typed[0] == toUpper(stored[0]) && stored.substr(1) == typed.substr(1);
}

// Whether the typed word (n letters; lower the same in small letters) is a name or abbreviation
// of the dictionary in a case it is right in. A length byte that leaves its bucket ends the scan.
bool isEngName(const char* lower, const char* typed, int n) {
    if (spellEngine().checker.mode.replaceOnly || n < 2 || n > kEngMaxLetters)
        return false;
    const int b = engBucketOf(lower[0], lower[1]);
    const uint8_t* section = b < 0 ? nullptr : nameSection();
    if (!section)
        return false;
    const uint8_t* words = section + kEngNameTableBytes;
    const uint32_t end = loadLe32(section + 4 * static_cast<std::size_t>(b + 1));
    const std::string_view small(lower, static_cast<std::size_t>(n));
    for (uint32_t pos = loadLe32(section + 4 * static_cast<std::size_t>(b)); pos < end;) {
        const int length = words[pos];
        if (length < 2 || length > kEngMaxLetters || end - pos - 1 < static_cast<uint32_t>(length))
            return false;
        const std::string_view stored(reinterpret_cast<const char*>(words + pos + 1), static_cast<std::size_t>(length));
        if (length == n &&
            std::equal(stored.begin(), stored.end(), small.begin(), [](char s, char l) { return toLower(s) == l; }) &&
            caseFits(stored, std::string_view(typed, static_cast<std::size_t>(n))))
            return true;
        pos += 1 + static_cast<uint32_t>(length);
    }
    return false;
}

} // namespace

// --- The case of a suggestion.

EngCase engCaseOf(const char* typed) {
    EngCase c;
    const std::size_t n = std::strlen(typed);
    c.firstCapital = n > 0 && isUpper(typed[0]);
    c.allCapitals = c.firstCapital && std::none_of(typed, typed + n, isLower);
    c.possessive = eng().possessive;
    return c;
}

void restoreEngCase(const char* word, const EngCase& c, EngWord& out) {
    std::size_t n = std::min(std::strlen(word), static_cast<std::size_t>(kMaxEngWord));
    std::memcpy(out.data(), word, n);
    if (c.possessive && n + 2 <= static_cast<std::size_t>(kMaxEngWord)) {
        out[n++] = '\'';
        out[n++] = 's';
    }
    out[n] = 0;
    if (c.allCapitals)
        std::transform(out.data(), out.data() + n, out.data(), toUpper);
    else if (c.firstCapital && n > 0)
        out[0] = toUpper(out[0]);
}

bool offerEngSuggestion(const char* word, const char* typed, int score, int scanStart) {
    EnglishDicState& e = eng();
    EngWord w{};
    restoreEngCase(word, engCaseOf(typed), w);
    const auto end = e.suggestions.begin() + e.suggestionCount;
    if (std::any_of(e.suggestions.begin(), end, [&](const EngWord& s) { return std::strcmp(s.data(), w.data()) == 0; }))
        return false;
    int at = e.suggestionCount;
    if (at >= kMaxEngSuggestions) {
        if (scanStart < 0)
            return false;
        at = scanStart;
        while (at < kMaxEngSuggestions && e.scores[static_cast<std::size_t>(at)] >= score)
            ++at;
        if (at >= kMaxEngSuggestions)
            return false;
    } else {
        ++e.suggestionCount;
    }
    e.suggestions[static_cast<std::size_t>(at)] = w;
    e.scores[static_cast<std::size_t>(at)] = score;
    return true;
}

void clearEngSuggestions() {
    eng().suggestionCount = 0;
}

int checkEngStem(const char* word, const char* expected, int n, bool writeBack) {
    if (n <= 0 || n > kMaxKeyCodes)
        return 0;
    std::array<TextCode, kMaxKeyCodes + 1> codes{}, want{};
    std::copy_n(reinterpret_cast<const unsigned char*>(word), n, codes.begin());
    if (expected)
        std::copy_n(reinterpret_cast<const unsigned char*>(expected), n, want.begin());
    const int answer =
        checkEnglishStem(codes.data(), expected ? want.data() : nullptr, n | (writeBack ? kEnglishStemWriteBack : 0));
    if (answer != 0 || writeBack)
        return answer;
    std::copy_n(reinterpret_cast<const unsigned char*>(word), n, codes.begin());
    return checkEnglishStem(codes.data(), nullptr, n | kEnglishStemWriteBack) == 1 ? -1 : 0;
}

// --- Interface.

bool loadEngIndex(int fd) {
    EnglishDicState& e = eng();
    freeEngIndex();
    const off_t where = static_cast<off_t>(spellEngine().english.header.dataOffset);
    SpellBlock staging;
    if (!staging.allocate(kEngTablesBytes)) {
        reportSpellError(kErrOutOfMemory);
        return false;
    }
    if (::lseek(fd, where, SEEK_SET) != where ||
        readFd(fd, staging.data(), kEngOffsetTableBytes) != static_cast<long>(kEngOffsetTableBytes) ||
        readFd(fd, staging.data() + kEngOffsetTableBytes, kEngSizeTableBytes) !=
            static_cast<long>(kEngSizeTableBytes) ||
        readFd(fd, staging.data() + kEngOffsetTableBytes + kEngSizeTableBytes, kEngSizeTableBytes) !=
            static_cast<long>(kEngSizeTableBytes)) {
        reportSpellSlotError(kErrDamagedFile, kSlotEnglish);
        return false;
    }
    const uint8_t* sizes = staging.data() + kEngOffsetTableBytes;
    const uint8_t* splits = sizes + kEngSizeTableBytes;
    uint16_t largest = 0;
    for (std::size_t b = 0; b < static_cast<std::size_t>(kEngBucketCount); ++b) {
        e.offsets[b] = loadLe32(staging.data() + 4 * b);
        e.sizes[b] = loadLe16(sizes + 2 * b);
        e.splits[b] = std::min(loadLe16(splits + 2 * b), e.sizes[b]);
        largest = std::max(largest, e.sizes[b]);
    }
    if (!e.readBuffer.allocate(largest)) {
        reportSpellError(kErrOutOfMemory);
        return false;
    }
    e.loaded = true;
    return true;
}

void freeEngIndex() {
    EnglishDicState& e = eng();
    for (SpellBlock& b : e.buckets)
        b.release();
    e.readBuffer.release();
    e.names.release();
    e.offsets.fill(0);
    e.sizes.fill(0);
    e.splits.fill(0);
    e.held = -1;
    e.loaded = false;
}

int lookupEngWord(const char* word, const char* typed, int size, int percent, int flags) {
    if (spellEngine().checker.mode.replaceOnly || size <= 0 || size > kMaxEngWord)
        return 0;
    bool foundNotAccepted = false;
    if (!(flags & kEngLookSkipUser)) {
        const int stem = checkEngStem(word, typed, size, (flags & kEngLookFoundNotAccepted) != 0);
        if (stem > 0)
            return 1;
        foundNotAccepted = stem < 0;
    }
    const bool refused = foundNotAccepted && !(flags & kEngLookFoundNotAccepted);
    if (!refused && size <= 2 && inShortWords(word, size))
        return 1;
    // Two-letter words outside the short list are looked up too ("we", "up"): their bucket holds
    // them with an empty rest.
    if (refused || size < 2)
        return 0;
    EnglishDicState& e = eng();
    if (!e.loaded)
        return 0;
    if (flags & kEngLookSimilar)
        return scanSimilar(word, typed, size, percent) ? 1 : 0;
    const int b = engBucketOf(word[0], word[1]);
    if (b < 0)
        return 0;
    const BucketHold hold(b);
    const uint8_t* data = bucketData(b);
    if (!data)
        return 0;
    const std::string_view rest(word + 2, static_cast<std::size_t>(size - 2));
    constexpr int kSplitLetter = 'n' - 'a';
    const auto at = static_cast<std::size_t>(b);
    const bool upper = !rest.empty() && engLetterCode(rest[0]) >= kSplitLetter;
    return scanExact(data, upper ? e.splits[at] : 0, upper ? e.sizes[at] : e.splits[at], rest) ? 1 : 0;
}

int checkEngWord(const char* word) {
    std::array<char, kMaxEngWord + 3> typed{}, lower{};
    const std::size_t full = strnlen(word, kMaxEngWord + 3);
    if (full > static_cast<std::size_t>(kMaxEngWord) + 2)
        return 0;
    int n = static_cast<int>(full);
    std::memcpy(typed.data(), word, full);
    std::transform(typed.begin(), typed.end(), lower.begin(), toLower);
    if (n >= 2 && lower[static_cast<std::size_t>(n - 2)] == '\'' && lower[static_cast<std::size_t>(n - 1)] == 's')
        n -= 2;
    else if (n >= 1 && lower[static_cast<std::size_t>(n - 1)] == '\'')
        n -= 1;
    typed[static_cast<std::size_t>(n)] = 0;
    lower[static_cast<std::size_t>(n)] = 0;
    if (n == 1)
        return 1;
    if (n > kMaxEngWord)
        return 0;
    const bool innerCapitals = std::any_of(typed.begin() + 1, typed.begin() + n, isUpper);
    const bool lowerLetters = std::any_of(typed.begin(), typed.begin() + n, isLower);
    // A word with inner capitals and small letters (a name) is right only as the user's, a
    // supplemental dictionary's or the names' word of that very spelling.
    if (innerCapitals && lowerLetters)
        return checkEngStem(typed.data(), typed.data(), n, false) == 1 || isEngName(lower.data(), typed.data(), n) ? 1
                                                                                                                   : 0;
    return lookupEngWord(lower.data(), typed.data(), n, 0, 0) == 1 || isEngName(lower.data(), typed.data(), n) ? 1 : 0;
}

std::span<const EngWord> engSuggestions() {
    const EnglishDicState& e = eng();
    return {e.suggestions.data(), static_cast<std::size_t>(e.suggestionCount)};
}

} // namespace qel
