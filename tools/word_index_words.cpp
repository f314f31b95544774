// The words the quick-finder index keeps: runs of Hangul, Hanja or Latin codes read from every
// text of a document, letters as capitals, at most 32 codes, a trailing Korean particle cut off.
#include "core/ctrl_codes.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "tools/quick_finder.h"

#include <algorithm>

namespace qel {

namespace {

#include "particle_table.inc"

// None stands both for codes that separate words and for the state in which no word is open.
enum class WordClass { None, Hangul, Hanja, Latin };

// The high bit is tested first, so Hanja is left with 0x4000 to 0x7FFF. Digits, blanks and
// accented Latin letters fall through to None.
WordClass classOf(TextCode code) {
    if (code & 0x8000)
        return WordClass::Hangul;
    if (code >= 0x4000)
        return WordClass::Hanja;
    if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))
        return WordClass::Latin;
    return WordClass::None;
}

// normaliseQuery uses the same folding, so a query matches the index whatever its case.
TextCode asStored(TextCode code) {
    return code >= 'a' && code <= 'z' ? static_cast<TextCode>(code - 'a' + 'A') : code;
}

// The binary search needs the table in ascending order, and tail must have Size codes to read.
template <std::size_t Size, std::size_t Count>
bool isParticle(const std::array<std::array<TextCode, Size>, Count>& table, const TextCode* tail) {
    std::array<TextCode, Size> key;
    std::copy_n(tail, Size, key.begin());
    return std::binary_search(table.begin(), table.end(), key);
}

// Reads the words of a ring and of the texts embedded in it.
class WordReader {
public:
    // Both functions are held by reference and must outlive the reader.
    WordReader(const std::function<bool(const IndexWord&)>& add, const std::function<bool()>& paragraphDone)
        : m_add(add), m_paragraphDone(paragraphDone) {}

    // Walks from the given paragraph until it comes round to it again. A false from either
    // callback ends the whole walk, through every level of embedded text; paragraphDone is also
    // called for embedded paragraphs.
    bool readRing(const ParaNode* ring) {
        if (!ring)
            return true;
        const ParaNode* para = ring;
        do {
            if (!readPara(paraText(para)) || !m_paragraphDone())
                return false;
            para = para->next;
        } while (para != ring);
        return true;
    }

private:
    bool readPara(const TextCode* text) {
        IndexWord word;
        WordClass current = WordClass::None;
        for (int i = 0; text[i] != kCodeParaEnd && text[i] != kCodeEmpty;) {
            const TextCode code = text[i];
            if (isCtrlCode(code)) {
                // The open word is handed over before the embedded texts are read, so a word never
                // runs across a control code. Stepping by the code's full length keeps its inner
                // units from being taken for letters.
                if (!endWord(word, current) || !readEmbedded(text + i))
                    return false;
                i += getCodeLength(code);
                continue;
            }
            const WordClass kind = classOf(code);
            // A change of class ends a word as a blank does: Latin letters followed directly by
            // Hangul give two words.
            if (kind != current && !endWord(word, current))
                return false;
            current = kind;
            // Codes past the limit are dropped while the run goes on, so the tail of a long run
            // does not become a word of its own.
            if (kind != WordClass::None && word.length < kMaxWordCodes)
                word.codes[static_cast<std::size_t>(word.length++)] = asStored(code);
            ++i;
        }
        return endWord(word, current);
    }

    // Runs of one code are dropped. The length is tested before the particle is cut, so a run of
    // two codes ending in a one-code particle still reaches m_add, with length 1.
    bool endWord(IndexWord& word, WordClass& current) {
        current = WordClass::None;
        if (word.length < 2) {
            word.length = 0;
            return true;
        }
        cutParticle(word);
        const bool more = m_add(word);
        word.length = 0;
        return more;
    }

    // Uses the same reader, so texts nested inside embedded texts are read too.
    bool readEmbedded(const TextCode* code) {
        return visitEmbeddedTexts(code, [this](const ParaNode* ring) { return readRing(ring); });
    }

    const std::function<bool(const IndexWord&)>& m_add;
    const std::function<bool()>& m_paragraphDone;
};

template <class Payload>
const ParaNode* ringOf(const TextCode* code) {
    const Payload* payload = getCodePayload<Payload>(code);
    return payload ? payload->text : nullptr;
}

} // namespace

// Stops at the first false from visit. A missing payload or an empty ring counts as visited, so it
// does not end the caller's walk.
bool visitEmbeddedTexts(const TextCode* code, const std::function<bool(const ParaNode*)>& visit) {
    const auto visitRing = [&](const ParaNode* ring) { return !ring || visit(ring); };
    switch (*code) {
    case kCodeComment:
        return visitRing(ringOf<CommentPayload>(code));
    case kCodeHeader:
        return visitRing(ringOf<HeaderPayload>(code));
    case kCodeNote:
        return visitRing(ringOf<NotePayload>(code));
    case kCodePicture: {
        const PictureObj* picture = getCodePayload<PictureObj>(code);
        return !picture || visitRing(picture->caption);
    }
    case kCodeBox: {
        const BoxObj* box = getCodePayload<BoxObj>(code);
        // One return for two cases: no box gives true and the walk goes on, a caption refused by
        // visit gives false.
        if (!box || !visitRing(box->caption))
            return !box;
        for (int c = 0; box->cells && c < box->cellCount; ++c)
            if (!visitRing(box->cells[c].text))
                return false;
        return true;
    }
    default:
        return true;
    }
}

// Tries the longest particle first and cuts at most one. The strict comparisons leave at least one
// code: a word of five codes ending in a three-code particle keeps two, while a word of three is
// tested for the shorter particles only.
void cutParticle(IndexWord& word) {
    const TextCode* codes = word.codes.data();
    const int n = word.length;
    if (n > 3 && isParticle(kParticles3, codes + n - 3))
        word.length -= 3;
    else if (n > 2 && isParticle(kParticles2, codes + n - 2))
        word.length -= 2;
    else if (n > 1 && isParticle(kParticles1, codes + n - 1))
        word.length -= 1;
}

// Takes the leading run of one class and ignores what follows it. A query that is null or starts
// with a blank, digit or control code gives an empty word. No particle is cut here; cutParticle is
// a separate step.
IndexWord normaliseQuery(const TextCode* query) {
    IndexWord word;
    if (!query)
        return word;
    const WordClass kind = classOf(query[0]);
    if (isCtrlCode(query[0]))
        return word;
    for (int i = 0; kind != WordClass::None && query[i] != 0 && !isCtrlCode(query[i]) && classOf(query[i]) == kind; ++i)
        if (word.length < kMaxWordCodes)
            word.codes[static_cast<std::size_t>(word.length++)] = asStored(query[i]);
    return word;
}

// False means that one of the callbacks stopped the reading early.
bool collectDocWords(const ParaNode* ring, const std::function<bool(const IndexWord&)>& add,
                     const std::function<bool()>& paragraphDone) {
    WordReader reader(add, paragraphDone);
    return reader.readRing(ring);
}

} // namespace qel
