/*
 * Turns the readable particle and ending sources into dictionary files. A reader hands the fields
 * of each line to a callback that checks and collects them, stopping at the first error; a class
 * must stand before the class word that names it, and a class word before the ending that uses it.
 * A writer sorts the entries by text and prepares both a trie word and a fixed-size record for
 * each. One helper then takes the form that suits the version, completes the header counts and
 * writes header and body together.
 */
#include "devtools/affix_dic_writer.h"

#include "base/byte_order.h"
#include "base/hangul_fields.h"
#include "base/unicode_map.h"
#include "devtools/spell_dic_writer.h"
#include "lang/spell/spell_dic_format.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace qel::spellwriter {

namespace {

// A text of the sources: syllables, and a leading lone consonant (ㄴ, ㄹ, ㅁ, ㅂ, ...) that stands for
// a final joined to the syllable before, stored with the fill initial and medial.
bool parseText(const std::string& utf8, std::vector<TextCode>& out) {
    // The numbers go into the final field of the code, so a leading ㄴ gives final 5 beside the
    // fill initial and medial.
    static const std::map<char32_t, unsigned> kFinals = {{U'ㄱ', 2},  {U'ㄴ', 5},  {U'ㄹ', 9},  {U'ㅁ', 17},
                                                         {U'ㅂ', 19}, {U'ㅅ', 21}, {U'ㅆ', 22}, {U'ㅇ', 23}};
    out.clear();
    std::size_t i = 0;
    bool first = true;
    while (i < utf8.size()) {
        const char32_t c = decodeUtf8(utf8, i);
        if (first && kFinals.count(c)) {
            out.push_back(hangul::makeCode(hangul::kInitialFill, hangul::kMedialFill, kFinals.at(c)));
        } else {
            std::string one;
            appendUtf8(one, c);
            const std::vector<TextCode> code = utf8ToText(one);
            if (code.size() != 1 || !hangul::isHangulCode(code[0]))
                return false;
            out.push_back(code[0]);
        }
        first = false;
    }
    return !out.empty();
}

// The lines of a source without comments and blank lines, split into fields, with their numbers.
bool forEachLine(const std::string& path, std::string& error,
                 const std::function<bool(const std::vector<std::string>&, std::string&)>& onLine) {
    std::ifstream in(path);
    if (!in)
        return error = "cannot read " + path, false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A # cuts the line wherever it stands, so a comment may follow an entry. Lines left
        // without words are skipped but still counted, which keeps the number in a message true to
        // the source.
        if (const std::size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;)
            words.push_back(w);
        std::string message;
        // The callback runs only with at least one field, so the readers can use f[0] unchecked.
        if (!words.empty() && !onLine(words, message))
            return error = path + ":" + std::to_string(number) + ": " + message, false;
    }
    return true;
}

// Returns -1 for text that is no number, has anything after the number or lies outside low to
// high, so low must not be negative. Base 0 accepts prefixes: 0x0F is 15 and 010 is 8. Missing
// digits and overflow both arrive as exceptions from stoi.
int parseNumber(const std::string& text, int low, int high) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used, 0);
        return used == text.size() && value >= low && value <= high ? value : -1;
    } catch (...) {
        return -1;
    }
}

// Orders by code value; when one text begins the other, no code differs and the shorter one comes
// first.
int compareKeys(const std::vector<TextCode>& a, const std::vector<TextCode>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Sorts a copy, so the caller's list keeps its order; entries with equal texts stay in source
// order.
template <typename T>
std::vector<T> sortedByText(std::vector<T> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const T& x, const T& y) { return compareKeys(x.text, y.text) < 0; });
    return items;
}

// Appends the trie of the words (version 2.0) or else the older records, each scrambled with its
// number, then writes the header and the body.
bool writeAffixFile(DicKind kind, DicHeader h, std::vector<uint8_t> body, const std::vector<TrieWord>* words,
                    const std::vector<std::vector<uint8_t>>& records, const std::string& path, std::string& error) {
    if (words) {
        BuiltTrie trie;
        if (!buildTrie(TrieForm::Node14, *words, trie, error))
            return false;
        h.nodeCount = static_cast<uint16_t>(trie.nodeCount);
        h.indexCount = static_cast<uint16_t>(trie.indexCount);
        appendTrie(body, trie);
    } else {
        for (std::size_t r = 0; r < records.size(); ++r) {
            std::vector<uint8_t> record = records[r];
            // The number takes part in the scrambling, so the records must already be in their
            // final order. What the caller put into the body before them stays plain.
            scrambleWords(record, static_cast<uint16_t>(r));
            body.insert(body.end(), record.begin(), record.end());
        }
        h.recordCount = static_cast<uint16_t>(records.size());
    }
    const auto head = packDicHeader(kind, h);
    std::vector<uint8_t> file(head.begin(), head.end());
    file.insert(file.end(), body.begin(), body.end());
    return writeWholeFile(path, file, error);
}

} // namespace

bool readParticleSource(const std::string& path, std::vector<ParticleSource>& out, std::string& error) {
    out.clear();
    return forEachLine(path, error, [&](const std::vector<std::string>& f, std::string& message) {
        ParticleSource p;
        const int type = f.size() >= 2 ? parseNumber(f[1], kAgreeAny, kAgreeFinalNotRieul) : -1;
        if (!parseText(f[0], p.text) || type < 0 || f.size() > 3 || (f.size() == 3 && f[2] != "nonstandard"))
            return message = "expected: particle, agreement type 1-5, optionally \"nonstandard\"", false;
        // Nine codes fill bytes 2 to 19 of an older record, right up to the value at byte 20.
        if (p.text.size() > static_cast<std::size_t>(kParticleRecordCodes))
            return message = "a particle of more than 9 syllables", false;
        p.classByte = static_cast<uint8_t>(type);
        p.nonStandard = f.size() == 3;
        out.push_back(p);
        return true;
    });
}

// Names serve only while reading: the two maps turn them into 1-based numbers, taken from the list
// size after each push, so 0 stays free for none. After a failure, out still holds what was read
// before the bad line.
bool readEndingSource(const std::string& path, EndingDicSource& out, std::string& error) {
    out = EndingDicSource{};
    std::map<std::string, int> records, words;
    return forEachLine(path, error, [&](const std::vector<std::string>& f, std::string& message) {
        if (f[0] == "class") {
            // class NAME item... ; an item is class/variant or class/variant/condition
            std::vector<uint8_t> items;
            for (std::size_t i = 2; i < f.size(); ++i) {
                // The condition stays 0 when an item has only two parts: 5/2 gives class 5,
                // variant 2, condition 0, while 5/2/3 sets condition 3.
                int stemClass = -1, variant = -1, condition = 0;
                const int parts = std::sscanf(f[i].c_str(), "%d/%d/%d", &stemClass, &variant, &condition);
                if (parts < 2 || stemClass < 0 || stemClass > 15 || (variant != 1 && variant != 2) || condition < 0 ||
                    condition > 7)
                    return message = "bad class item " + f[i], false;
                items.push_back(makeClassItem(stemClass, variant, condition));
            }
            if (f.size() < 2 || items.size() > static_cast<std::size_t>(kMaxClassItems) || records.count(f[1]))
                return message = "a class needs a new name and at most 19 items", false;
            out.classRecords.push_back(items);
            records[f[1]] = static_cast<int>(out.classRecords.size());
            return true;
        }
        if (f[0] == "word") {
            // word NAME four class names or "-"
            std::array<uint8_t, 4> word{};
            if (f.size() != 6 || words.count(f[1]))
                return message = "a class word needs a new name and four classes", false;
            for (std::size_t i = 0; i < 4; ++i) {
                // A dash leaves the 0 the array started with.
                if (f[i + 2] == "-")
                    continue;
                if (!records.count(f[i + 2]))
                    return message = "unknown class " + f[i + 2], false;
                word[i] = static_cast<uint8_t>(records[f[i + 2]]);
            }
            out.classWords.push_back(word);
            // The number is combined with the flags and the type byte in one trie value, so it
            // must fit the mask.
            if (out.classWords.size() > kEndingClassWordMask)
                return message = "too many class words", false;
            words[f[1]] = static_cast<int>(out.classWords.size());
            return true;
        }
        // ending type flags... class-word
        EndingSource e;
        const int type = f.size() >= 3 ? parseNumber(f[1], 0, 15) : -1;
        if (!parseText(f[0], e.text) || type < 0 || !words.count(f.back()))
            return message = "expected: ending, type 0-15, flags, class word", false;
        // Eight codes fill bytes 0 to 15 of an older record; a ninth would run into the length and
        // flags at byte 16.
        if (e.text.size() > static_cast<std::size_t>(kEndingRecordCodes))
            return message = "an ending of more than 8 syllables", false;
        e.typeByte = static_cast<uint8_t>(type);
        // Walks the fields between the type and the class word, which is the last field. A flag
        // adds its bits to the type byte or to flags: type 3 with copula gives 0x23, and with
        // flag20 as well 0xA3, while noun leaves the type byte alone.
        for (std::size_t i = 2; i + 1 < f.size(); ++i) {
            static const std::map<std::string, std::pair<uint8_t, uint8_t>> kFlags = {
                {"end", {kEndingEndsUnit, 0}},
                {"copula", {0x20, 0}},
                {"flag10", {0x40, 0}},
                {"flag20", {0x80, 0}},
                {"noun", {0, kEndingAfterSubstantive}},
                {"nonstandard", {0, kEndingNonStandard}}};
            if (!kFlags.count(f[i]))
                return message = "unknown flag " + f[i], false;
            e.typeByte |= kFlags.at(f[i]).first;
            e.flags |= kFlags.at(f[i]).second;
        }
        e.classWord = words[f.back()];
        out.endings.push_back(e);
        return true;
    });
}

bool writeParticleDic(const std::vector<ParticleSource>& particles, const std::string& path, const std::string& version,
                      std::string& error) {
    DicHeader h;
    h.magic = dicMagicWithVersion(DicKind::Particle, version);
    std::vector<TrieWord> words;
    std::vector<std::vector<uint8_t>> records;
    for (const ParticleSource& p : sortedByText(particles)) {
        // The type goes into the high byte and the flag into the low one: a standard particle of
        // type 3 gets 0x0300.
        const auto value = static_cast<uint16_t>(p.classByte << 8 | (p.nonStandard ? kParticleNonStandard : 0));
        words.push_back({p.text, value, 0, false});
        std::vector<uint8_t> record(kAffixRecordSize, 0);
        record[0] = static_cast<uint8_t>(p.text.size() | (p.nonStandard ? kParticleNonStandard : 0));
        record[1] = p.classByte;
        for (std::size_t i = 0; i < p.text.size(); ++i)
            storeLe16(&record[2 + 2 * i], p.text[i]);
        storeLe16(&record[20], value);
        records.push_back(record);
    }
    return writeAffixFile(DicKind::Particle, h, {}, version == "2.0" ? &words : nullptr, records, path, error);
}

bool writeEndingDic(const EndingDicSource& source, const std::string& path, const std::string& version,
                    std::string& error) {
    const bool v20 = version == "2.0";
    DicHeader h;
    h.magic = dicMagicWithVersion(DicKind::Ending, version);
    h.classRecords = static_cast<uint16_t>(source.classRecords.size());
    std::vector<uint8_t> body;
    for (const std::vector<uint8_t>& items : source.classRecords) {
        // The zero fill behind the items keeps the records equally long, whatever their item
        // count.
        std::vector<uint8_t> record(kClassRecordSize, 0);
        record[0] = static_cast<uint8_t>(items.size());
        std::copy(items.begin(), items.end(), record.begin() + 1);
        body.insert(body.end(), record.begin(), record.end());
    }
    // The trie form keeps one table of class words between the class records and the trie, and its
    // values refer to it by number. The older form has no such table: each ending's record carries
    // its own copy of the four class numbers.
    if (v20) {
        h.classWords = static_cast<uint16_t>(source.classWords.size());
        for (const std::array<uint8_t, 4>& word : source.classWords)
            body.insert(body.end(), word.begin(), word.end());
    }
    std::vector<TrieWord> words;
    std::vector<std::vector<uint8_t>> records;
    for (const EndingSource& e : sortedByText(source.endings)) {
        // Type byte 0x23 with no flags and class word 4 gives 0x2304.
        words.push_back({e.text, static_cast<uint16_t>(e.typeByte << 8 | e.flags | e.classWord), 0, false});
        std::vector<uint8_t> record(kAffixRecordSize, 0);
        for (std::size_t i = 0; i < e.text.size(); ++i)
            storeLe16(&record[2 * i], e.text[i]);
        record[16] = static_cast<uint8_t>(e.text.size() | e.flags);
        record[17] = e.typeByte;
        // Class word 3 copies classWords[2] into bytes 18 to 21. For 0, or a number past the
        // table, these bytes stay zero.
        if (e.classWord >= 1 && static_cast<std::size_t>(e.classWord) <= source.classWords.size())
            std::copy_n(source.classWords[static_cast<std::size_t>(e.classWord - 1)].begin(), 4, record.begin() + 18);
        records.push_back(record);
    }
    return writeAffixFile(DicKind::Ending, h, body, v20 ? &words : nullptr, records, path, error);
}

} // namespace qel::spellwriter
