/*
 * Reads text into document paragraphs and guesses which Hangul code a text is in. For the guess,
 * lines are counted under both readings into TextCodeCounts, and decideTextCode compares the
 * scores. For the import, TextParaReader takes bytes from a source and cuts them into paragraphs,
 * makeTextPara converts each to document units, and linkUnitsPara links it into the ring.
 * finishImportedParas then renumbers the enlarged document or installs the new one. The reader
 * carries its state from one paragraph to the next, so one reader has to serve the whole text.
 */
#include "storage/text_import.h"

#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "storage/doc_stream.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace qel {

using namespace literals;

namespace {

// The guess stops after this many lines, or once this many characters decided it.
constexpr int kGuessLineLimit = 400;
constexpr int kGuessCharLimit = 500;
constexpr int kGuessInvalidLimit = 30;
constexpr std::size_t kGuessLineSize = 1024;

// Syllables frequent in Korean prose, the same in either code.
constexpr const char* kFrequentSyllables =
    "이는다의하을에가어고한지로서은나것사기그를리있도라인적으자아문대과수여게들시해우말니일정구보러되상면제성생만전주"
    "내와야화조부할장소글오요미용위거없언관며각모실현통동된음식중유단려회때계히바경분신데비무"_jh;
constexpr int kFrequentCount = 100;

// The frequent syllables as codes in both readings. Each table is sorted by its own codes, because
// countReading looks them up by binary search.
struct FrequentSets {
    std::array<uint16_t, kFrequentCount> johab{};
    std::array<uint16_t, kFrequentCount> ks{};
    FrequentSets() {
        for (int i = 0; i < kFrequentCount; ++i) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(kFrequentSyllables) + 2 * i;
            const auto code = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
            johab[static_cast<std::size_t>(i)] = code;
            ks[static_cast<std::size_t>(i)] = intToKs(johabToInt(code));
        }
        std::sort(johab.begin(), johab.end());
        std::sort(ks.begin(), ks.end());
    }
};

const FrequentSets& frequentSets() {
    static const FrequentSets sets;
    return sets;
}

// The signed comparison accepts 33 to 127, since bytes from 128 up turn negative; the second one
// accepts 145 to 255. That leaves out 0 to 32 and 128 to 144.
bool isJohabAreaTrail(uint8_t trail) {
    return static_cast<int8_t>(trail) > 32 || trail > 144;
}

// The class (1-4) of a two-byte character in Johab, 0 when it is invalid there.
int johabClass(uint16_t code) {
    // Many codes are valid in both readings: 0xB0A1 is class 1 here and class 1 in ksClass too.
    // The classes alone therefore often cannot tell the codes apart, and the frequent syllables
    // have to help. The comparisons below run upwards, each relying on the ranges before it being
    // gone.
    const uint8_t trail = code & 0xFF;
    if (!(code & 0x8000) || trail == 0xFF)
        return 0;
    if (code < 0xD400)
        return trail > 0x28 ? 1 : 0;
    if (code < 0xD500)
        return trail >= 32 ? 3 : 0;
    if (!isJohabAreaTrail(trail))
        return 0;
    if (code >= 0xD900 && code <= 0xDFFF)
        return 3;
    if (code >= 0xE000 && code <= 0xF9FF)
        return 2;
    return 4;
}

int ksClass(uint16_t code) {
    // The lead byte must be at least 0xA1 and the trail byte above 0xA0. What reaches the last
    // return has a lead byte of 0xC9, 0xFE or 0xFF.
    if (code < 0xA100 || (code & 0xFF) <= 0xA0)
        return 0;
    if (code >= 0xB000 && code <= 0xC8FF)
        return 1;
    if (code >= 0xCA00 && code <= 0xFDFF)
        return 2;
    if (code <= 0xAFFF)
        return 3;
    return 4;
}

void countReading(TextCodeCounts::Reading& reading, int cls, uint16_t code, const std::array<uint16_t, 100>& set) {
    if (cls == 0) {
        ++reading.invalid;
        return;
    }
    ++reading.valid;
    ++reading.classes[cls];
    // The tables hold syllables, so only class 1 codes are looked up.
    if (cls == 1 && std::binary_search(set.begin(), set.end(), code))
        ++reading.frequent;
}

bool guessDone(const TextCodeCounts& counts) {
    return counts.lines >= kGuessLineLimit || counts.johab.valid + counts.ks.invalid > kGuessCharLimit;
}

// Cuts bytes into the lines a text stream with a 1024-byte line buffer delivers.
template <class Visit>
void forStreamLines(std::span<const uint8_t> bytes, Visit visit) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        // A piece holds at most 1023 bytes, its line feed included: 2000 bytes without a line feed
        // come as 1023 and 977. Each round takes at least one byte, so the loop ends.
        while (end < bytes.size() && end - start < kGuessLineSize - 1) {
            if (bytes[end++] == '\n')
                break;
        }
        if (!visit(bytes.subspan(start, end - start)))
            return;
        start = end;
    }
}

} // namespace

bool countTextCodeLine(TextCodeCounts& counts, std::span<const uint8_t> line) {
    const FrequentSets& sets = frequentSets();
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] < 0x80)
            continue;
        counts.highBytes = true;
        // Marks the text as having high bytes but is skipped alone, without taking the next byte
        // as its trail.
        if (line[i] == 0x80)
            continue;
        // A line that ends inside a character drops it.
        if (i + 1 >= line.size() || line[i + 1] == '\n')
            break;
        const auto code = static_cast<uint16_t>(line[i] << 8 | line[i + 1]);
        countReading(counts.johab, johabClass(code), code, sets.johab);
        countReading(counts.ks, ksClass(code), code, sets.ks);
        ++i;
    }
    // Lines of plain ASCII count as well, so the line limit also ends the guess on a text without
    // any Hangul.
    ++counts.lines;
    return !guessDone(counts);
}

int decideTextCode(const TextCodeCounts& counts) {
    if (counts.johab.invalid > kGuessInvalidLimit && counts.ks.invalid > kGuessInvalidLimit)
        return kGuessAscii;
    const int ks = counts.ks.frequent + counts.ks.classes[3];
    const int johab = counts.johab.frequent + counts.johab.classes[3];
    // A tie goes to Johab, and so does a text without high bytes, where both scores are 0. A
    // caller that has to tell that case apart needs highBytes.
    return ks > johab ? kGuessKs : kGuessJohab;
}

int guessTextCode(std::span<const uint8_t> bytes, bool* highBytes) {
    TextCodeCounts counts;
    forStreamLines(bytes, [&](std::span<const uint8_t> line) { return countTextCodeLine(counts, line); });
    if (highBytes)
        *highBytes = counts.highBytes;
    return decideTextCode(counts);
}

bool detectTextCode(const char*& codeName, const char* fileName, int& choice, bool* highBytes) {
    if (openInFile("", fileName, kStreamBufferSize) < 0)
        return false;
    // Enough bytes for every line the guess may look at.
    std::vector<uint8_t> bytes;
    TextCodeCounts counts;
    std::vector<uint8_t> line;
    line.reserve(kGuessLineSize);
    for (;;) {
        const int byte = readInByte();
        const bool end = byte == kStreamEnd;
        if (!end)
            line.push_back(static_cast<uint8_t>(byte));
        // Cuts at the same places as forStreamLines, at a line feed or after 1023 bytes, so a file
        // and the same bytes in memory get the same guess.
        if (end || byte == '\n' || line.size() == kGuessLineSize - 1) {
            if (line.empty() || !countTextCodeLine(counts, line))
                break;
            line.clear();
        }
        if (end)
            break;
    }
    closeInFile();
    // Errors from reading are dropped: once the file is open, the guess rests on the bytes that
    // were read and the result is true.
    g_errorState.code = kErrNone;
    choice = decideTextCode(counts);
    codeName = choice == kGuessKs ? "ASC/KS" : choice == kGuessAscii ? "ASC/ENG" : "ASC/KSSM";
    if (highBytes)
        *highBytes = counts.highBytes;
    return true;
}

int getTextReadFlags(int openAsKind, int codeSet) {
    int flags = kReadKeepTabs;
    if (openAsKind == 0)
        flags |= kReadLineMode;
    else if (openAsKind == 2)
        flags |= kReadLineMode | kReadSingleByte;
    // Tabs are not kept in two-byte mode; readUnitMode turns them into blanks and reports none.
    if (codeSet == kExtCodeTwoByte)
        flags = (flags | kReadTwoByte) & ~kReadKeepTabs;
    return flags;
}

int MemoryBytes::next(void* context) {
    auto* self = static_cast<MemoryBytes*>(context);
    return self->at < self->bytes.size() ? self->bytes[self->at++] : -1;
}

TextByteSource streamByteSource() {
    return {[](void*) {
                const int byte = readInByte();
                // The reader takes any negative value as the end, whatever value the stream uses
                // for it.
                return byte == kStreamEnd ? -1 : byte;
            },
            nullptr};
}

int TextParaReader::get() {
    if (m_backCount > 0)
        return m_back[--m_backCount];
    return m_source.next(m_source.context);
}

// The last value put back is the first one read again, so a pair goes back in reverse order. The
// end of input is not kept, and the two places are enough for one character or unit.
void TextParaReader::unget(int value) {
    if (value >= 0 && m_backCount < 2)
        m_back[m_backCount++] = value;
}

// The result is the length plus one, so an empty paragraph gives 1 and 0 is left to mean the end.
// In two-byte mode the length counts units, not bytes.
int TextParaReader::readTextPara(std::span<uint8_t> buffer, int& tabs) {
    tabs = 0;
    if (m_ended)
        return 0;
    return m_flags & kReadTwoByte ? readUnitMode(buffer) : readByteMode(buffer, tabs);
}

namespace {

constexpr int kTab = 9;
constexpr int kLineFeed = 10;
constexpr int kFormFeed = 12;
constexpr int kCarriageReturn = 13;
constexpr int kCtrlZ = 26;
constexpr int kTabColumns = 8;
constexpr int kShortLine = 50;

// Whether a finished line ends its paragraph when lines are joined.
bool lineEndsPara(std::span<const uint8_t> line) {
    // Trailing blanks are ignored for the punctuation but count for the length. A comma joins even
    // a short line to the next. Otherwise a line under 50 bytes or one ending in a full stop ends
    // the paragraph; a line of 60 dashes does too, having no byte above '@', while 60 bytes of
    // prose without a full stop go on.
    std::size_t last = line.size();
    while (last > 0 && line[last - 1] == ' ')
        --last;
    if (last > 0 && line[last - 1] == ',')
        return false;
    if (line.size() < kShortLine || (last > 0 && line[last - 1] == '.'))
        return true;
    return std::none_of(line.begin(), line.end(), [](uint8_t byte) { return byte > '@'; });
}

} // namespace

int TextParaReader::readByteMode(std::span<uint8_t> buffer, int& tabs) {
    const int size = static_cast<int>(buffer.size());
    const bool lineMode = m_flags & kReadLineMode;
    const bool keepTabs = m_flags & kReadKeepTabs;
    const bool singleByte = m_flags & kReadSingleByte;
    int n = 0;
    int lineStart = 0;
    bool readAny = false;
    bool skipBlanks = false; // the leading blanks of a joined line
    // Only the line feed of a CR LF pair that ended the previous paragraph is skipped: a line feed
    // on its own is a line (an empty one makes an empty paragraph).
    if (m_afterCr) {
        const int byte = get();
        if (byte != kLineFeed)
            unget(byte);
        m_afterCr = false;
    }
    for (;;) {
        int byte = get();
        // Text before the end still forms a paragraph, and the next call then reports the end.
        // When the text finishes with a line end, nothing has been read here, so no extra empty
        // paragraph appears.
        if (byte < 0)
            return readAny ? n + 1 : (m_ended = true, 0);
        if (byte == kCtrlZ) {
            m_ended = true;
            return readAny ? n + 1 : 0;
        }
        if (skipBlanks && byte == ' ')
            continue;
        skipBlanks = false;
        readAny = true;
        if (byte == kCarriageReturn || byte == kLineFeed) {
            // A CR LF pair counts once, as its line feed is taken without coming through here;
            // importTextFile derives its line numbers from this.
            ++m_lineEnds;
            // In a joined paragraph only the line just finished is judged, not the text gathered
            // before it.
            const std::span<const uint8_t> line(buffer.data() + lineStart, static_cast<std::size_t>(n - lineStart));
            if (lineMode || lineEndsPara(line)) {
                m_afterCr = byte == kCarriageReturn;
                return n + 1;
            }
            // A joined line is separated by a blank when it ended in a line feed, alone or after a
            // carriage return; a lone carriage return joins without one.
            bool blank = byte == kLineFeed;
            if (byte == kCarriageReturn) {
                const int next = get();
                if (next == kLineFeed)
                    blank = true;
                else
                    unget(next);
            }
            if (blank && n < size)
                buffer[static_cast<std::size_t>(n++)] = ' ';
            lineStart = n;
            skipBlanks = true;
            continue;
        }
        if (byte == kTab) {
            if (keepTabs) {
                if (n >= size)
                    return unget(byte), n + 1;
                ++tabs;
                buffer[static_cast<std::size_t>(n++)] = kTab;
            } else {
                if (n >= size)
                    return unget(byte), n + 1;
                // Fills up to the next multiple of 8 counted from the line start: at column 3 it
                // writes 5 blanks, at column 8 another 8. The end of the buffer cuts it short.
                do
                    buffer[static_cast<std::size_t>(n++)] = ' ';
                while ((n - lineStart) % kTabColumns != 0 && n < size);
            }
            continue;
        }
        if (byte < 32 && byte != kFormFeed)
            byte = ' ';
        if (byte >= 0x80 && !singleByte) {
            const int trail = get();
            // The end of input is negative and lands here too; unget ignores it.
            if (trail < 32) {
                // A lead byte without its second byte is a blank; what follows is read on its own.
                unget(trail);
                byte = ' ';
            } else {
                // The cut never splits a character: it goes whole into the next paragraph.
                if (n + 2 > size) {
                    // The trail byte goes back first, so that the lead byte is read first again.
                    unget(trail);
                    unget(byte);
                    return n + 1;
                }
                buffer[static_cast<std::size_t>(n++)] = static_cast<uint8_t>(byte);
                buffer[static_cast<std::size_t>(n++)] = static_cast<uint8_t>(trail);
                continue;
            }
        }
        if (n >= size)
            return unget(byte), n + 1;
        buffer[static_cast<std::size_t>(n++)] = static_cast<uint8_t>(byte);
    }
}

int TextParaReader::readUnitMode(std::span<uint8_t> buffer) {
    const int size = static_cast<int>(buffer.size() / 2);
    int n = 0;
    bool readAny = false;
    auto getUnit = [this]() {
        const int low = get();
        if (low < 0)
            return -1;
        const int high = get();
        // An odd byte at the end is half a unit and is dropped.
        return high < 0 ? -1 : low | high << 8;
    };
    if (m_afterCr) {
        const int unit = getUnit();
        if (unit != kLineFeed && unit >= 0) {
            unget(unit >> 8);
            unget(unit & 0xFF);
        }
        m_afterCr = false;
    }
    for (;;) {
        int unit = getUnit();
        if (unit < 0)
            return readAny ? n + 1 : (m_ended = true, 0);
        if (unit == kFormFeed || unit == kCtrlZ) {
            m_ended = true;
            return readAny ? n + 1 : 0;
        }
        readAny = true;
        if (unit == kCarriageReturn || unit == kLineFeed) {
            ++m_lineEnds;
            m_afterCr = unit == kCarriageReturn;
            return n + 1;
        }
        // makeTextPara copies these units unchanged, so a value below 32 left in would stand in
        // the paragraph as a control code.
        if (unit < 32)
            unit = ' ';
        if (n >= size) {
            unget(unit >> 8);
            unget(unit & 0xFF);
            return n + 1;
        }
        storeLe16(buffer.data() + 2 * n++, static_cast<uint16_t>(unit));
    }
}

bool finishImportedParas(ParaNode* first, bool insert) {
    EditState& state = g_editState;
    if (insert) {
        renumberParas(state.curText, state.curText);
        markPagesDirty(state.curText, 0);
        // An insert that read nothing leaves the modified state alone.
        if (first)
            setDocModified(kDocModified);
        return true;
    }
    // A text without any paragraph still needs a ring, so the document becomes a new, empty one.
    ParaNode* ring = first ? first : newParaRing();
    if (!ring)
        return false;
    installAndLayoutDoc(ring);
    setCursor(ring, 0);
    return true;
}

ParaNode* linkUnitsPara(std::vector<TextCode>& text, ParaNode* after) {
    // Appended to the caller's own vector, and counted in the length. The length is stored in 16
    // bits, so the text has to stay short enough for that.
    text.push_back(kCodeParaEnd);
    const int units = static_cast<int>(text.size());
    ParaNode* node = newParaNode(units, 1, false);
    if (!node)
        return nullptr;
    std::copy(text.begin(), text.end(), paraText(node));
    node->length = static_cast<int16_t>(units);
    if (after)
        linkParaAfter(after, node);
    else
        initParaRing(node);
    return node;
}

ParaNode* makeTextPara(ParaNode* after, int flags, int codeSet, std::span<const uint8_t> buffer, int count, int tabs) {
    // Takes off the one that readTextPara added; a count of 1 leaves just the paragraph end.
    const int length = std::max(count - 1, 0);
    std::vector<TextCode> text;
    // A tab byte grows into four units, three more than it had, and the last place is for the
    // paragraph end.
    text.reserve(static_cast<std::size_t>(length + 3 * tabs + 1));
    if (flags & kReadTwoByte) {
        for (int i = 0; i < length; ++i)
            text.push_back(loadLe16(buffer.data() + 2 * i));
    } else {
        for (int i = 0; i < length; ++i) {
            const uint8_t byte = buffer[static_cast<std::size_t>(i)];
            if (byte == kCarriageReturn)
                continue;
            if (byte == kTab) {
                // The tab code stands at both ends of its four units; the second one, which
                // writeParaText reads as the width, starts at 0.
                text.insert(text.end(), {TextCode{kCodeTab}, 0, 0, TextCode{kCodeTab}});
            } else if (byte < 32) {
                text.push_back(' ');
            } else if (byte < 0x80) {
                text.push_back(byte);
            } else if (flags & kReadSingleByte) {
                text.push_back(convPcCharToInt(byte));
            } else if (i + 1 < length) {
                // A lead byte at the very end of the buffer has no partner and is left out.
                const auto code = static_cast<uint16_t>(byte << 8 | buffer[static_cast<std::size_t>(i + 1)]);
                text.push_back(convCharFromExtOf(code, codeSet));
                ++i;
            }
        }
    }
    return linkUnitsPara(text, after);
}

namespace {

void reportTextCut(long line) {
    char text[kErrorTextSize];
    std::snprintf(text, sizeof text, "문단이 너무 많아 %ld번째 줄부터는 읽지 않았습니다."_jh, line);
    setCustomError(text);
}

} // namespace

int importTextFile(const char* name, int flags, int codeSet, bool insert) {
    if (openInFile("", name, kStreamBufferSize) < 0)
        return 0;
    EditState& state = g_editState;
    ParaNode* after = insert ? state.cursorPara : nullptr;
    ParaNode* first = nullptr;
    ParaNode* last = nullptr;
    std::array<uint8_t, kTextParaBufSize> buffer{};
    TextParaReader reader(streamByteSource(), flags);
    int tabs = 0;
    int paras = insert && state.curText ? countRingParas(state.curText) : 0;
    bool ok = true;
    long cutAtLine = 0;
    for (;;) {
        const long line = reader.lineEnds() + 1;
        const int count = reader.readTextPara(buffer, tabs);
        if (count == 0)
            break;
        // Paragraph numbers are 16-bit: a longer text is cut there.
        if (++paras >= kMaxRingParas) {
            cutAtLine = line;
            ok = false;
            break;
        }
        ParaNode* node = makeTextPara(last ? last : after, flags, codeSet, buffer, count, tabs);
        if (!node) {
            ok = false;
            break;
        }
        if (!first)
            first = node;
        last = node;
        if (insert)
            relayoutPara(node, 0);
        // Laying out an inserted paragraph can set an error. The paragraph is linked by then and
        // stays; only the reading stops.
        if (g_errorState.code != kErrNone) {
            ok = false;
            break;
        }
    }
    if (!closeInFile())
        ok = false;
    // Done after a failure as well, so whatever was read becomes part of the document, although
    // the result is then 0.
    if (!finishImportedParas(first, insert))
        return 0;
    // Said last: what the layout of the cut text found (too many pages) matters less.
    if (cutAtLine > 0)
        reportTextCut(cutAtLine);
    // A cut text gives 0 as well, with its message set, although the part before the cut is in
    // place.
    return ok && g_errorState.code == kErrNone ? 1 : 0;
}

} // namespace qel
