// The user dictionary's words: a typed word checked and turned into a record (its spacing marks
// taken out, 하다 and 's dropped), the sorted records searched, added, replaced and deleted, the
// Hanja words kept in step with the Hanja word dictionary, and the list text of a record.
#include "base/error_state.h"
#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "lang/hanja/hanja_dic.h"
#include "lang/hanja/hanja_reading.h"
#include "lang/spell/spell_engine_state.h"
#include "lang/spell/user_dic_words.h"
#include "lang/spell/word_checker.h"

#include <algorithm>

namespace qel {

namespace {

UserDicState& user() {
    return spellEngine().userDic;
}

// Only the unaccented ASCII letters count, so a digit or an accented letter gives Script::None in
// scriptOf.
bool isLetter(TextCode c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
TextCode lower(TextCode c) {
    return c >= 'A' && c <= 'Z' ? static_cast<TextCode>(c + 32) : c;
}
// Hangul codes can lie above kFirstHanjaCode too, so the range test alone would not tell the two
// apart.
bool isHanja(TextCode c) {
    return c >= kFirstHanjaCode && !hangul::isHangulCode(c);
}

enum class Script { Hangul, Hanja, English, None };
Script scriptOf(TextCode c) {
    return hangul::isHangulCode(c) ? Script::Hangul
           : isHanja(c)            ? Script::Hanja
           : isLetter(c)           ? Script::English
                                   : Script::None;
}

int lengthOf(const TextCode* word) {
    int n = 0;
    // Counting stops one past the limit: an overlong word gives 2 * kMaxKeyCodes + 1, which
    // makeUserRecord refuses.
    while (word[n] != 0 && n <= 2 * kMaxKeyCodes)
        ++n;
    return n;
}

// Returns false for the bool functions; the int functions write "return fail(code), -1", where the
// comma operator drops the false and yields -1.
bool fail(int code) {
    reportSpellError(code);
    return false;
}

// The Hangul reading of a Hanja word, code by code; false when a code has none.
bool readingOf(const UserDicRecord& r, std::array<TextCode, kUserWordCodes>& reading) {
    for (int i = 0; i < r.length(); ++i) {
        reading[static_cast<std::size_t>(i)] = getHanjaReading(r.word[static_cast<std::size_t>(i)]);
        // The codes before the failing one are already filled in, so reading may be used only
        // after a true result.
        if (reading[static_cast<std::size_t>(i)] == 0)
            return false;
    }
    return true;
}

// The first code is enough to decide, because makeUserRecord admits no second script into a word.
// The length test keeps a blank record out.
bool isHanjaRecord(const UserDicRecord& r) {
    return r.length() > 0 && isHanja(r.word[0]);
}

// A word with a code that has no reading gives false before addHanjaWord is called.
bool addToHanjaDic(const UserDicRecord& r) {
    std::array<TextCode, kUserWordCodes> reading{};
    return readingOf(r, reading) && addHanjaWord(reading.data(), r.word.data(), r.length());
}

void deleteFromHanjaDic(const UserDicRecord& r) {
    std::array<TextCode, kUserWordCodes> reading{};
    if (readingOf(r, reading))
        delHanjaWord(reading.data(), r.word.data(), r.length());
}

// Whether category `wanted` is among the entry's (16 also stands for 17, 18 and 48).
bool hasCategory(const DicEntryInfo& entry, uint8_t wanted) {
    for (int i = 0; i < entry.categoryCount; ++i) {
        // The entry's category is cut down to its number before the comparison; wanted is compared
        // as it is and must come without further bits.
        const uint8_t c = entry.categories[static_cast<std::size_t>(i)] & kItemCategoryMask;
        if (c == wanted || (wanted == kCategoryHadaNoun && (c == 17 || c == 18 || c == 48)))
            return true;
    }
    return false;
}

// Whether the main or a supplemental dictionary knows the Hangul word whole, with the same marks
// and every category of the record.
bool isKnownHangul(const UserDicRecord& r) {
    DicEntryInfo entry;
    const int n = r.length();
    // The main dictionary may answer with an entry for another length of stem, so one longer than
    // the word itself does not count.
    bool found = findMainWord(r.word.data(), n, entry, true) == 0 && static_cast<int>(entry.stemLength) <= n;
    if (!found) {
        // One code longer than the longest word and filled with zeros, so the key is ended by a 0
        // even when the word takes all kUserWordCodes.
        std::array<TextCode, kUserWordCodes + 1> key{};
        std::copy_n(r.word.begin(), n, key.begin());
        found = findSuppWord(key.data(), entry) == n;
    }
    // Marks must agree in number, place and kind, in the same order. A word the dictionary knows
    // with other spacing is therefore not known, and the user can enter it with his own.
    if (!found || entry.markCount != r.markCount())
        return false;
    for (int m = 0; m < r.markCount(); ++m)
        if (entry.marks[static_cast<std::size_t>(m)] != r.marks[static_cast<std::size_t>(m)])
            return false;
    for (int c = 0; c < r.categoryCount(); ++c)
        if (!hasCategory(entry, r.categories[static_cast<std::size_t>(c)]))
            return false;
    return true;
}

// The index of the record with exactly this word, or where it would be inserted (as -1 - place).
int searchRecord(const TextCode* key, int n) {
    // The lambda names a reference as its return type; without it, each record looked at would be
    // copied.
    return searchUserRecords(user().records, key, n, [](const UserDicRecord& r) -> const UserDicRecord& { return r; });
}

int searchRecord(const UserDicRecord& r) {
    return searchRecord(r.word.data(), r.length());
}

// Puts the record in its place (overwriting one with the same word); its index, or -1 when full.
int storeRecord(const UserDicRecord& r) {
    auto& records = user().records;
    const int at = searchRecord(r);
    user().changed = true;
    // Overwriting comes before the test for room, so a word already present can be stored again in
    // a full dictionary.
    if (at >= 0) {
        records[static_cast<std::size_t>(at)] = r;
        return at;
    }
    if (records.size() >= static_cast<std::size_t>(kMaxUserRecords))
        return fail(kErrSpellDicFull), -1;
    // Undoes the coding of searchRecord: a result of -4 means place 3, and -1 means place 0.
    // Inserting there keeps the records sorted.
    const int place = -1 - at;
    records.insert(records.begin() + place, r);
    return place;
}

} // namespace

// Negative when the record comes before the key, 0 when they are the same word, positive when it
// comes after. A key that starts with a letter is compared without regard to case, so "Apple" and
// "apple" are one word; other keys are compared code by code.
int compareUserKey(const UserDicRecord& record, const TextCode* key, int n) {
    const int length = record.length();
    if (n > 0 && isLetter(key[0])) {
        if (length == 0 || !isLetter(record.word[0]))
            return length == 0 || record.word[0] < lower(key[0]) ? -1 : 1;
        for (int i = 0; i < length && i < n; ++i) {
            const TextCode a = lower(record.word[static_cast<std::size_t>(i)]), b = lower(key[i]);
            if (a != b)
                return a < b ? -1 : 1;
        }
    } else {
        for (int i = 0; i < length && i < n; ++i) {
            const TextCode a = record.word[static_cast<std::size_t>(i)];
            if (a != key[i])
                return a < key[i] ? -1 : 1;
        }
    }
    // One is the beginning of the other, and the shorter comes first: record "ab" against key
    // "abc" gives -1.
    return length == n ? 0 : length < n ? -1 : 1;
}

// Only the codes of the word decide. Two records that differ in marks or categories alone are
// equal, so a word entered again with other spacing replaces the first.
int compareUserRecords(const UserDicRecord& a, const UserDicRecord& b) {
    return compareUserKey(a, b.word.data(), b.length());
}

// Returns 0 or -1. The first code sets the script that the rest must follow. The record is filled
// only after every code has been accepted, so a bad character leaves out blank, while the refusal
// of a known word leaves it filled. With checkKnown false a dictionary word passes, as
// findUserDicWord and groupUnderLemma need.
int makeUserRecord(const TextCode* word, UserDicRecord& out, bool permanent, bool checkKnown) {
    out = UserDicRecord{};
    int n = lengthOf(word);
    if (n == 0 || n > 2 * kMaxKeyCodes)
        return fail(kErrBadEntry), -1;
    std::vector<TextCode> text(word, word + n);
    std::vector<uint8_t> categories;
    const TextCode ha = johabOfCodePoint(U'하'), da = johabOfCodePoint(U'다');
    // At least one code must remain before the ending: 공부하다 becomes 공부 with two categories, but 하다
    // alone stays a word. The 하다 category goes first because getUserDicItem picks the ending by
    // the first category.
    if (n > 2 && text[n - 2] == ha && text[n - 1] == da) {
        categories = {kCategoryHadaNoun, kCategoryNoun};
        text.resize(static_cast<std::size_t>(n - 2));
    } else if (n > 2 && text[n - 2] == '\'' && (text[n - 1] == 's' || text[n - 1] == 'S')) {
        text.resize(static_cast<std::size_t>(n - 2));
    }
    if (categories.empty())
        categories = {kCategoryNoun};
    // A leading space, plus, period or digit has no script and is refused here.
    const Script script = scriptOf(text[0]);
    if (script == Script::None)
        return fail(kErrBadEntry), -1;
    const int longest = mainDicLongestWord();
    // Hangul and Hanja words may be four codes longer than the main dictionary's longest, as far
    // as the record has room: a longest word of 8 allows 12. A longest word of 0 sets no such
    // limit.
    const int maxCodes =
        script == Script::English || longest == 0 ? kUserWordCodes : std::min(longest + 4, kUserWordCodes);
    const int maxMarks = isSpellDicV11() ? 3 : kUserMarks;
    std::vector<TextCode> codes;
    std::vector<uint8_t> marks;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const TextCode c = text[i];
        // A period in an English word belongs to the word, as in "Mr."; elsewhere it is a mark for
        // an optional blank.
        const bool mark = c == ' ' || c == '+' || (c == '.' && script != Script::English);
        if (mark) {
            // A mark needs a code before it and a Hangul code right after it, so leading, trailing
            // and doubled marks are refused. So is "ice cream": only Hangul words can carry marks.
            const bool hangulFollows = i + 1 < text.size() && hangul::isHangulCode(text[i + 1]);
            if (codes.empty() || !hangulFollows || static_cast<int>(marks.size()) >= maxMarks)
                return fail(kErrBadEntry), -1;
            // The place is the number of codes already taken, and the mark itself is not stored
            // among them: 할 수 있다 gives the codes 할수있다 with blanks at places 1 and 2.
            marks.push_back(static_cast<uint8_t>(codes.size() | (c == ' '   ? kMarkBlankRequired
                                                                 : c == '+' ? kMarkNoBlank
                                                                            : kMarkBlankOptional)));
            continue;
        }
        const bool fits = scriptOf(c) == script || (script == Script::English && c == '.');
        if (!fits || static_cast<int>(codes.size()) >= maxCodes)
            return fail(kErrBadEntry), -1;
        codes.push_back(c);
    }
    out.lengthFlags = static_cast<uint8_t>(codes.size() | (permanent ? kUserPermanent : 0));
    // Categories are counted in the low four bits and marks in the high four: two categories and
    // one mark give 0x12.
    out.counts = static_cast<uint8_t>(categories.size() | marks.size() << 4);
    std::copy(codes.begin(), codes.end(), out.word.begin());
    std::copy(categories.begin(), categories.end(), out.categories.begin());
    std::copy(marks.begin(), marks.end(), out.marks.begin());
    if (checkKnown && (marks.empty() || script == Script::Hangul)) {
        std::vector<TextCode> key(codes);
        key.push_back(0);
        // A Hanja word is never refused as known; the Hangul test reads the finished record, so
        // the fields must be filled by now.
        const bool known = script == Script::Hangul ? isKnownHangul(out)
                           : script == Script::English
                               ? checkEnglishStem(key.data(), nullptr, static_cast<int>(codes.size())) > 0
                               : false;
        if (known)
            return fail(kErrSpellKnownWord), -1;
    }
    return 0;
}

// Gives the record's index, or -1 with entry left untouched. The lookup can also change the
// record, which is completed the first time it is found.
int findUserEntry(const TextCode* key, int n, DicEntryInfo& entry) {
    UserDicState& d = user();
    if (d.records.empty() || n <= 0 || n > kUserWordCodes || d.off)
        return -1;
    const int at = searchRecord(key, n);
    if (at < 0)
        return -1;
    UserDicRecord& r = d.records[static_cast<std::size_t>(at)];
    // The main dictionary's categories are joined to the user's own once. The flag is set even
    // when the main dictionary lacks the word, so that search is not repeated.
    if (!(r.lengthFlags & kUserCompleted)) {
        DicEntryInfo main;
        if (findMainWord(r.word.data(), r.length(), main, true) == 0 &&
            static_cast<int>(main.stemLength) <= r.length()) {
            int count = r.categoryCount();
            // The user's categories keep their places in front and duplicates are skipped: A, B
            // joined with B, C gives A, B, C. Those beyond kUserCategories are left out.
            for (int i = 0; i < main.categoryCount && count < kUserCategories; ++i) {
                const uint8_t c = main.categories[static_cast<std::size_t>(i)];
                if (std::find(r.categories.begin(), r.categories.begin() + count, c) == r.categories.begin() + count)
                    r.categories[static_cast<std::size_t>(count++)] = c;
            }
            // Only the low half is the category count; the mark count in the high half must
            // survive, so 0x12 with four categories becomes 0x14.
            r.counts = static_cast<uint8_t>((r.counts & 0xF0) | count);
        }
        r.lengthFlags |= kUserCompleted;
    }
    entry = DicEntryInfo{};
    entry.source = kFromUserDic;
    entry.stemLength = static_cast<uint32_t>(r.length());
    entry.categoryCount = r.categoryCount();
    std::copy_n(r.categories.begin(), r.categoryCount(), entry.categories.begin());
    entry.markCount = r.markCount();
    std::copy_n(r.marks.begin(), r.markCount(), entry.marks.begin());
    return at;
}

// The index of the word, -1 when the text cannot be a record, or -2 when it could be but is not
// there. Reporting is silenced for the check and then put back as it was.
int findUserDicWord(const TextCode* word) {
    UserDicRecord r;
    const bool report = isSpellErrorReport();
    setSpellErrorReport(false);
    const int made = makeUserRecord(word, r, true, false);
    setSpellErrorReport(report);
    if (made != 0)
        return -1;
    const int at = searchRecord(r);
    return at >= 0 ? at : -2;
}

namespace {

bool startsWith(const UserDicRecord& r, const std::vector<TextCode>& prefix, int n) {
    return r.length() >= n && std::equal(prefix.begin(), prefix.begin() + n, r.word.begin());
}

// The temporary Hangul word at index at, whose first lemma is given, joins the records that start
// with the lemma's stem and list the lemma among theirs: all are replaced by one record of the
// lemma, permanent when any of them was. The index of the record that holds the word.
int groupUnderLemma(int at, const std::vector<TextCode>& lemma) {
    auto& records = user().records;
    const int stem = lemmaStemLength(lemma);
    std::vector<TextCode> lemmaText = lemma;
    lemmaText.push_back(0);
    UserDicRecord grouped;
    // The lemma may well be a dictionary word, so it is not checked as known. When it cannot make
    // a record, the typed word simply stays where it is.
    if (stem == 0 || makeUserRecord(lemmaText.data(), grouped, false, false) != 0)
        return at;
    // The neighbours' own lemmas are found without the user's words, which list only themselves.
    std::vector<std::size_t> members = {static_cast<std::size_t>(at)};
    const bool wasOff = user().off;
    user().off = true;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const UserDicRecord& r = records[i];
        if (i == static_cast<std::size_t>(at) || !startsWith(r, lemma, stem))
            continue;
        // The first code of the list text is the permanence sign, so the word that is analysed,
        // with its citation ending, starts at the second.
        std::array<TextCode, kUserItemCodes> item{};
        getUserDicItem(static_cast<int>(i), item.data());
        int n = 0;
        while (item[static_cast<std::size_t>(n) + 1] != 0)
            ++n;
        if (lemmasContain(item.data() + 1, n, lemma))
            members.push_back(i);
    }
    user().off = wasOff;
    bool permanent = false;
    // Highest index first, since erasing moves all later records down: with 2 and 5 to go, erasing
    // 2 first would leave the other at 4.
    std::sort(members.rbegin(), members.rend());
    for (const std::size_t i : members) {
        permanent |= records[i].permanent();
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (permanent)
        grouped.lengthFlags |= kUserPermanent;
    return storeRecord(grouped);
}

} // namespace

int addUserDicWord(const TextCode* word, bool permanent) {
    UserDicRecord r;
    if (makeUserRecord(word, r, permanent, true) != 0)
        return -1;
    // Tested ahead of storeRecord so that a Hanja word does not enter the Hanja word dictionary
    // when its record has no room.
    if (searchRecord(r) < 0 && user().records.size() >= static_cast<std::size_t>(kMaxUserRecords))
        return fail(kErrSpellDicFull), -1;
    if (isHanjaRecord(r) && searchRecord(r) < 0 && !addToHanjaDic(r))
        return -1;
    // The lemma is found before the word itself is known, which would make it its own lemma.
    const bool group = !permanent && scriptOf(r.word[0]) == Script::Hangul;
    const std::vector<TextCode> lemma = group ? firstLemma(r.word.data(), r.length()) : std::vector<TextCode>{};
    const int at = storeRecord(r);
    if (at < 0 || lemma.empty())
        return at;
    return groupUnderLemma(at, lemma);
}

int replaceUserDicWord(int n, const TextCode* word) {
    auto& records = user().records;
    if (n < 0 || static_cast<std::size_t>(n) >= records.size())
        return -1;
    // A copy, because the record is erased below but still needed for the way back and for the
    // Hanja word dictionary.
    const UserDicRecord old = records[static_cast<std::size_t>(n)];
    // The new word is checked before the old one goes, and the old one comes back when the new
    // one cannot be stored.
    UserDicRecord fresh;
    if (makeUserRecord(word, fresh, old.permanent(), true) != 0)
        return -1;
    // When old and new are the same word, the Hanja word dictionary already has it, and it is
    // neither added here nor deleted below.
    if (isHanjaRecord(fresh) && compareUserRecords(old, fresh) != 0 && !addToHanjaDic(fresh))
        return -1;
    records.erase(records.begin() + n);
    const int at = storeRecord(fresh);
    if (at < 0) {
        storeRecord(old);
        return -1;
    }
    if (isHanjaRecord(old) && compareUserRecords(old, fresh) != 0)
        deleteFromHanjaDic(old);
    return searchRecord(fresh);
}

// Returns 1 when a record was deleted and 0 for an index out of range. removeUserDicWord passes
// syncHanja as false, so its removal is not carried on to the Hanja word dictionary.
int delUserDicItem(int n, bool syncHanja) {
    auto& records = user().records;
    if (n < 0 || static_cast<std::size_t>(n) >= records.size())
        return 0;
    const UserDicRecord old = records[static_cast<std::size_t>(n)];
    records.erase(records.begin() + n);
    user().changed = true;
    if (syncHanja && isHanjaRecord(old))
        deleteFromHanjaDic(old);
    return 1;
}

int removeUserDicWord(const TextCode* word) {
    const bool report = isSpellErrorReport();
    setSpellErrorReport(false);
    // Opened here for the Hanja word dictionary's editor: a removal it makes is saved at once, or it
    // would be gone with the records at the close.
    const bool openedHere = !user().loaded;
    int result = -1;
    if (openUserDic() == 0) {
        const int at = findUserDicWord(word);
        if (at >= 0 && delUserDicItem(at, false) == 1) {
            result = 0;
            if (openedHere)
                saveUserDic();
        }
        // Balances the successful open; a failed open has already set the count back to 0 and must
        // not be closed.
        closeUserDic();
    }
    setSpellErrorReport(report);
    return result;
}

// out needs room for kUserItemCodes codes: the sign, up to kUserItemCodes - 2 codes of text and
// the closing 0. A bad index gives -1 and a blank sign with empty text.
int getUserDicItem(int n, TextCode* out) {
    const auto& records = user().records;
    out[0] = ' ';
    out[1] = 0;
    if (n < 0 || static_cast<std::size_t>(n) >= records.size())
        return -1;
    const UserDicRecord& r = records[static_cast<std::size_t>(n)];
    // A star shows a temporary word, which saveUserDic does not write.
    out[0] = r.permanent() ? ' ' : '*';
    std::vector<TextCode> text;
    for (int i = 0; i < r.length(); ++i) {
        for (int m = 0; m < r.markCount(); ++m) {
            const uint8_t mark = r.marks[static_cast<std::size_t>(m)];
            // A mark goes before the code at its place: 할수 with a required blank at 1 is listed as
            // 할 수. The top two bits hold the kind.
            if ((mark & kMarkPlaceMask) == i)
                text.push_back((mark & 0xC0) == kMarkBlankRequired ? ' ' : (mark & 0xC0) == kMarkNoBlank ? '+' : '.');
        }
        text.push_back(r.word[static_cast<std::size_t>(i)]);
    }
    if (r.categoryCount() > 0)
        attachCitationEnding(text, r.categories[0]);
    text.resize(std::min<std::size_t>(text.size(), kUserItemCodes - 2));
    std::copy(text.begin(), text.end(), out + 1);
    out[text.size() + 1] = 0;
    return 0;
}

int userDicCount() {
    return static_cast<int>(user().records.size());
}

// The records stay loaded; findUserEntry alone heeds the switch here, so listing and editing go on
// working.
void setUserDicUse(bool on) {
    user().off = !on;
}

// Takes the temporary Hanja words out of the Hanja word dictionary but leaves their records here.
// They are copied first, so the records are not being walked while that dictionary is changed.
void dropTemporaryHanjaWords() {
    std::vector<UserDicRecord> hanja;
    for (const UserDicRecord& r : user().records)
        if (!r.permanent() && isHanjaRecord(r))
            hanja.push_back(r);
    for (const UserDicRecord& r : hanja)
        deleteFromHanjaDic(r);
}

} // namespace qel
