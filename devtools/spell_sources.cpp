#include "devtools/spell_sources.h"

#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "lang/spell/analyser.h"
#include "lang/spell/spell_engine.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace qel::spellwriter {

namespace {

// hunspell-ko spells its words with conjoining jamo: they are put together into syllables here.
std::u32string composeJamo(const std::u32string& text) {
    std::u32string out;
    for (char32_t c : text) {
        if (!out.empty()) {
            char32_t& last = out.back();
            if (last >= 0x1100 && last <= 0x1112 && c >= 0x1161 && c <= 0x1175) {
                last = 0xAC00 + ((last - 0x1100) * 21 + (c - 0x1161)) * 28;
                continue;
            }
            if (last >= 0xAC00 && last <= 0xD7A3 && (last - 0xAC00) % 28 == 0 && c >= 0x11A8 && c <= 0x11C2) {
                last += c - 0x11A7;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

std::u32string decodeAll(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = decodeUtf8(utf8, i);
        if (c)
            out.push_back(c);
    }
    return out;
}

// The codes of a source word without its blanks; false when a character has no code.
bool wordCodes(std::string_view utf8, std::vector<TextCode>& codes) {
    codes.clear();
    for (char32_t c : composeJamo(decodeAll(utf8))) {
        if (c == U' ')
            continue;
        const TextCode code = unicodeToTextCode(c);
        if (!code)
            return false;
        codes.push_back(code);
    }
    return !codes.empty();
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

// A category as the sources write it: a number, "!" after it for a non-standard form.
bool parseCategory(std::string text, uint8_t& category) {
    bool nonStandard = false;
    if (!text.empty() && text.back() == '!') {
        nonStandard = true;
        text.pop_back();
    }
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return false;
    const int n = std::stoi(text);
    if (n > kLastCategory)
        return false;
    category = static_cast<uint8_t>(n | (nonStandard ? kNonStandardCategory : 0));
    return true;
}

// A comma-separated list of categories.
bool parseCategories(const std::string& text, std::vector<uint8_t>& categories) {
    categories.clear();
    std::istringstream in(text);
    std::string one;
    while (std::getline(in, one, ',')) {
        uint8_t category = 0;
        if (!parseCategory(one, category))
            return false;
        categories.push_back(category);
    }
    return !categories.empty();
}

// Whether a word ends in a rule's ending. A leading compatibility consonant stands for the final
// of the syllable before the rest: "ㅂ다" matches 가깝다; a leading compatibility vowel for the
// vowel of an open syllable before it: "ㅡ다" matches 바쁘다.
bool endsWith(const std::vector<TextCode>& word, const std::u32string& ending) {
    if (ending == U"*")
        return true;
    std::u32string rest = ending;
    char32_t final = 0, vowel = 0;
    if (!rest.empty() && rest[0] >= 0x3131 && rest[0] <= 0x314E) {
        final = rest[0];
        rest.erase(0, 1);
    } else if (!rest.empty() && rest[0] >= 0x314F && rest[0] <= 0x3163) {
        vowel = rest[0];
        rest.erase(0, 1);
    }
    // An ending without a leading letter may be the whole word (하다 is the rule 하다's own word,
    // left out by it rather than read as a verb of its own by a later rule).
    if (word.size() < rest.size() || (word.size() == rest.size() && (final || vowel)))
        return false;
    const std::size_t at = word.size() - rest.size();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (word[at + i] != johabOfCodePoint(rest[i]))
            return false;
    }
    if (at == 0)
        return true;
    const TextCode before = word[at - 1];
    if (vowel) {
        // The syllable 아 (U+C544) plus the vowel's place in the compatibility block.
        const TextCode withVowel = johabOfCodePoint(static_cast<char32_t>(0xC544 + (vowel - 0x314F) * 28));
        return hangul::isHangulCode(before) && hangul::finalOf(before) == hangul::kFinalFill &&
               hangul::medialOf(before) == hangul::medialOf(withVowel);
    }
    if (!final)
        return true;
    return hangul::isHangulCode(before) && hangul::finalOf(before) == hangul::finalFieldOfJamo(final);
}

struct GroupRule {
    std::u32string ending;
    std::vector<uint8_t> categories; // empty: the word is left out
};

bool readLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::ifstream in(path);
    if (!in)
        return error = "cannot read " + path, false;
    lines.clear();
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return true;
}

bool isComment(const std::string& line) {
    return line.empty() || line[0] == '#';
}

std::string at(const std::string& path, std::size_t line) {
    return path + ":" + std::to_string(line + 1) + ": ";
}

bool readCategories(const std::string& path, std::map<std::string, std::vector<GroupRule>>& rules, std::string& error) {
    std::vector<std::string> lines;
    if (!readLines(path, lines, error))
        return false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (isComment(lines[n]))
            continue;
        const std::vector<std::string> f = splitTabs(lines[n]);
        GroupRule rule;
        if (f.size() < 3)
            return error = at(path, n) + "expected group, ending and category", false;
        rule.ending = decodeAll(f[1]);
        if (f[2] != "-" && !parseCategories(f[2], rule.categories))
            return error = at(path, n) + "bad category " + f[2], false;
        rules[f[0]].push_back(rule);
    }
    return true;
}

void addStem(CompiledSources& out, const std::vector<TextCode>& citation, const std::vector<TextCode>& stem,
             uint8_t category) {
    SourceStem s;
    s.citation = citation;
    s.stem.word = stem;
    s.stem.items.push_back({category, 0, -1});
    out.stems.push_back(std::move(s));
}

bool readHunspell(const std::string& path, const std::map<std::string, std::vector<GroupRule>>& rules,
                  CompiledSources& out, std::string& error) {
    std::vector<std::string> lines;
    if (!readLines(path, lines, error))
        return false;
    std::vector<TextCode> word, stem;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.empty())
            continue;
        const std::size_t slash = line.find('/');
        const std::string group = slash == std::string::npos ? "none" : line.substr(slash + 1);
        const auto found = rules.find(group);
        if (found == rules.end())
            return error = at(path, n) + "no category rule for the group " + group, false;
        if (!wordCodes(line.substr(0, slash), word) || word.size() > static_cast<std::size_t>(kMaxKeyCodes)) {
            ++out.skipped;
            continue;
        }
        const GroupRule* rule = nullptr;
        for (const GroupRule& r : found->second) {
            if (endsWith(word, r.ending)) {
                rule = &r;
                break;
            }
        }
        if (!rule)
            return error = at(path, n) + "no rule of the group " + group + " fits the word", false;
        // A category without a citation ending of its own (the auxiliaries') takes the stem of
        // the category before it, and is left out with it.
        std::vector<TextCode> first;
        bool failed = false;
        for (uint8_t category : rule->categories) {
            std::vector<TextCode> tail;
            attachCitationEnding(tail, category);
            if (tail.empty() && failed)
                continue;
            if (tail.empty() && !first.empty()) {
                stem = first;
            } else if (!stemOfCitation(word, category, stem)) {
                failed = true;
                continue;
            }
            if (first.empty())
                first = stem;
            addStem(out, word, stem, category);
        }
        out.skipped += first.empty() ? 1 : 0;
    }
    return true;
}

// Our own stems: "stem <TAB> categories" with the stem written as the dictionary holds it.
bool readExtra(const std::string& path, CompiledSources& out, std::string& error) {
    std::vector<std::string> lines;
    if (!readLines(path, lines, error))
        return false;
    std::vector<TextCode> stem;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (isComment(lines[n]))
            continue;
        const std::vector<std::string> f = splitTabs(lines[n]);
        std::vector<uint8_t> categories;
        if (f.size() != 2 || !wordCodes(f[0], stem) || stem.size() > static_cast<std::size_t>(kMaxKeyCodes) ||
            !parseCategories(f[1], categories))
            return error = at(path, n) + "expected a stem and its categories", false;
        for (uint8_t category : categories) {
            std::vector<TextCode> citation = stem;
            attachCitationEnding(citation, category);
            addStem(out, citation, stem, category);
        }
    }
    return true;
}

// The native numerals from 11 to 99, each a ten and a unit written as one word (열하나, 스물셋,
// 아흔아홉), their determiners (열한, 스물두, 서른세, 마흔네; from 다섯 on the numeral itself
// determines) and their ordinals in 째 (열한째, 열두째, 스물셋째), with those of the tens from 20
// on (스무째, 서른째). The word list has the tens and the units alone.
void addNativeNumerals(CompiledSources& out) {
    struct Ten {
        const char* numeral;
        const char* ordinal; // nullptr: the word list has it (열째)
    };
    static constexpr Ten kTens[] = {{"열", nullptr},    {"스물", "스무째"}, {"서른", "서른째"},
                                    {"마흔", "마흔째"}, {"쉰", "쉰째"},     {"예순", "예순째"},
                                    {"일흔", "일흔째"}, {"여든", "여든째"}, {"아흔", "아흔째"}};
    struct Unit {
        const char* numeral;
        const char* determiner; // nullptr: the numeral itself
        const char* ordinal;
    };
    static constexpr Unit kUnits[] = {
        {"하나", "한", "한째"},      {"둘", "두", "두째"},        {"셋", "세", "셋째"},
        {"넷", "네", "넷째"},        {"다섯", nullptr, "다섯째"}, {"여섯", nullptr, "여섯째"},
        {"일곱", nullptr, "일곱째"}, {"여덟", nullptr, "여덟째"}, {"아홉", nullptr, "아홉째"}};
    std::vector<TextCode> word;
    const auto add = [&](const std::string& utf8, uint8_t category) {
        if (wordCodes(utf8, word))
            addStem(out, word, word, category);
    };
    for (const Ten& ten : kTens) {
        if (ten.ordinal)
            add(ten.ordinal, kCategoryNumeral);
        for (const Unit& unit : kUnits) {
            add(std::string(ten.numeral) + unit.numeral, kCategoryNumeral);
            add(std::string(ten.numeral) + unit.ordinal, kCategoryNumeral);
            if (unit.determiner)
                add(std::string(ten.numeral) + unit.determiner, kCategoryBare);
        }
    }
}

// Explanations, confusable partners and replacements, by the word they are about (its citation
// form): "explain|note <TAB> word <TAB> text", "confusable <TAB> word <TAB> level <TAB> partner...",
// "replace <TAB> word <TAB> form...".
bool readInfo(const std::string& path, CompiledSources& out, std::string& error) {
    std::vector<std::string> lines;
    if (!readLines(path, lines, error))
        return false;
    std::map<std::vector<TextCode>, int> infoOf;
    std::map<std::vector<TextCode>, WarnWord> warnWords;
    std::vector<TextCode> word, text;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (isComment(lines[n]))
            continue;
        const std::vector<std::string> f = splitTabs(lines[n]);
        if (f.size() < 3 || !wordCodes(f[1], word))
            return error = at(path, n) + "expected a kind, a word and its text", false;
        std::vector<SourceStem*> stems;
        for (SourceStem& s : out.stems) {
            if (s.citation == word)
                stems.push_back(&s);
        }
        if (stems.empty())
            return error = at(path, n) + "the word " + f[1] + " is in no dictionary source", false;
        auto [place, added] = infoOf.emplace(word, static_cast<int>(out.dic.infos.size()));
        if (added)
            out.dic.infos.emplace_back();
        InfoData& info = out.dic.infos[static_cast<std::size_t>(place->second)];
        const std::string& kind = f[0];
        auto textOf = [&](const std::string& utf8) {
            const std::u32string chars = composeJamo(decodeAll(utf8));
            std::vector<TextCode> codes;
            for (char32_t c : chars)
                codes.push_back(unicodeToTextCode(c));
            return codes;
        };
        if (kind == "explain" || kind == "note") {
            (kind == "explain" ? info.explanations : info.notes).push_back({0, textOf(f[2])});
        } else if (kind == "confusable") {
            if (f.size() < 4 || f[2].size() != 1 || f[2][0] < '1' || f[2][0] > '3')
                return error = at(path, n) + "expected a level 1-3 and partners", false;
            for (SourceStem* s : stems)
                s->stem.items[0].level = f[2][0] - '0';
            for (std::size_t i = 3; i < f.size(); ++i)
                info.partners.push_back({0, textOf(f[i])});
            warnWords[word].word = word;
        } else if (kind == "replace") {
            for (std::size_t i = 2; i < f.size(); ++i) {
                if (!wordCodes(f[i], text))
                    return error = at(path, n) + "bad replacement " + f[i], false;
                // A standard form the sources hold is given as its own stem and category, so that
                // it is inflected the way it conjugates; another is taken as the word's category.
                const auto own = std::find_if(out.stems.begin(), out.stems.end(), [&](const SourceStem& s) {
                    return s.citation == text && !(s.stem.items[0].category & kNonStandardCategory);
                });
                if (own != out.stems.end()) {
                    info.replacements.push_back({kReplacementMessageBase, own->stem.word, own->stem.items[0].category});
                    continue;
                }
                std::vector<TextCode> stem;
                if (!stemOfCitation(text, stems[0]->stem.items[0].category, stem))
                    stem = text;
                info.replacements.push_back({kReplacementMessageBase, stem});
            }
            warnWords[word] = {word, true};
        } else {
            return error = at(path, n) + "unknown kind " + kind, false;
        }
        for (SourceStem* s : stems)
            s->stem.items[0].info = place->second;
    }
    // A replacement form's message value names the entry of its word in "warning.dic", whose
    // words are numbered in code order, so that the prompt can show that entry.
    int entry = 0;
    for (auto& [w, warn] : warnWords) {
        for (InfoText& form : out.dic.infos[static_cast<std::size_t>(infoOf.at(w))].replacements)
            form.tag = kReplacementMessageBase + entry;
        out.warnWords.push_back(warn);
        ++entry;
    }
    return true;
}

} // namespace

bool stemOfCitation(const std::vector<TextCode>& form, uint8_t category, std::vector<TextCode>& stem) {
    std::vector<TextCode> tail;
    attachCitationEnding(tail, category);
    if (tail.empty()) {
        stem = form;
        return !stem.empty();
    }
    if (form.size() <= tail.size() ||
        !std::equal(tail.begin(), tail.end(), form.end() - static_cast<long>(tail.size())))
        return false;
    // The stem with its last syllable as it is, or without its final when the ending brings one.
    for (int dropFinal = 1; dropFinal >= 0; --dropFinal) {
        stem.assign(form.begin(), form.end() - static_cast<long>(tail.size()));
        if (dropFinal) {
            TextCode& last = stem.back();
            if (!hangul::isHangulCode(last) || hangul::finalOf(last) == hangul::kFinalFill)
                continue;
            last = hangul::makeCode(hangul::initialOf(last), hangul::medialOf(last), hangul::kFinalFill);
        }
        std::vector<TextCode> back = stem;
        attachCitationEnding(back, category);
        if (back == form)
            return true;
    }
    return false;
}

bool compileSpellSources(const SpellSourcePaths& paths, CompiledSources& out, std::string& error) {
    out = CompiledSources{};
    std::map<std::string, std::vector<GroupRule>> rules;
    if (!paths.hunspellDic.empty() &&
        (!readCategories(paths.categories, rules, error) || !readHunspell(paths.hunspellDic, rules, out, error)))
        return false;
    if (!readExtra(paths.extra, out, error) || !readInfo(paths.info, out, error))
        return false;
    addNativeNumerals(out);
    for (const SourceStem& s : out.stems)
        out.dic.stems.push_back(s.stem);
    return true;
}

} // namespace qel::spellwriter
