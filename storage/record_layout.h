// Record layouts and the record serializer: a layout lists a record's fields as runs of bytes,
// 16-bit and 32-bit words; files hold them packed and little-endian, memory at natural alignment.
// Owners of records pack and unpack field values through the cursors here, never by copying structs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qel {

enum class RunKind : uint32_t { End = 0, Bytes = 1, Words = 2, Dwords = 3 };

struct LayoutRun {
    RunKind kind;
    int32_t count;
};

// A layout ends with its last run or at a run of kind End, whichever comes first.
using RecLayout = std::span<const LayoutRun>;

struct LayoutSizes {
    std::size_t packed;  // bytes in a file: the runs without gaps
    std::size_t aligned; // bytes in memory: words at even, double words at multiple-of-4 offsets,
                         // the total rounded up to the largest alignment that occurs
};

LayoutSizes getLayoutSizes(RecLayout layout);

// The largest record that goes to or comes from a file through the serializer's staging area.
inline constexpr std::size_t kRecStagingSize = 2048;

// The aligned image of a record is its bytes as held in memory at natural alignment, kept in the
// file's (little-endian) byte order; records held as byte blocks (the settings block) use it. The
// gap bytes of the image are left as they were. Both return false when a buffer is too small.
bool unpackLayout(RecLayout layout, std::span<const uint8_t> packed, std::span<uint8_t> aligned);
bool packLayout(RecLayout layout, std::span<const uint8_t> aligned, std::span<uint8_t> packed);

// Writes a record's field values, in layout order, into its packed form. Each value must fall in a
// run of its kind; a value of the wrong kind or past the end marks the packer failed and is dropped.
class RecordPacker {
public:
    RecordPacker(RecLayout layout, std::span<uint8_t> packed);

    RecordPacker& putByte(uint8_t value);
    RecordPacker& putBytes(std::span<const uint8_t> values);
    RecordPacker& putWord(uint16_t value);
    RecordPacker& putWords(std::span<const uint16_t> values);
    RecordPacker& putDword(uint32_t value);

    // No mismatch so far.
    bool ok() const { return m_ok; }
    // Every field supplied and no mismatch.
    bool complete() const;

private:
    uint8_t* next(RunKind kind);

    RecLayout m_layout;
    std::span<uint8_t> m_packed;
    std::size_t m_run = 0;
    int32_t m_usedInRun = 0;
    std::size_t m_offset = 0;
    bool m_ok;
};

// Reads a record's field values, in layout order, from its packed form; the counterpart of
// RecordPacker. A read of the wrong kind or past the end gives 0 and marks the unpacker failed.
class RecordUnpacker {
public:
    RecordUnpacker(RecLayout layout, std::span<const uint8_t> packed);

    uint8_t getByte();
    void getBytes(std::span<uint8_t> values);
    uint16_t getWord();
    void getWords(std::span<uint16_t> values);
    uint32_t getDword();

    bool ok() const { return m_ok; }
    bool complete() const;

private:
    const uint8_t* next(RunKind kind);

    RecLayout m_layout;
    std::span<const uint8_t> m_packed;
    std::size_t m_run = 0;
    int32_t m_usedInRun = 0;
    std::size_t m_offset = 0;
    bool m_ok;
};

// Converts n 16-bit words between file and memory byte order in place: nothing on a little-endian
// machine, the one place a big-endian build swaps.
void fixWordOrder(uint16_t* words, std::size_t n);

// The numbered layouts of every record the system's files hold.
enum RecLayoutId : int {
    kLayoutByte = 0,                 // one byte (header and footer code payload)
    kLayoutWord = 1,                 // one 16-bit word (counts, text codes, line records, the summary)
    kLayoutDword = 2,                // one 32-bit word (embedded data record heads, counts)
    kLayoutConfig = 3,               // the settings record followed by its flag word
    kLayoutCharShapeV200 = 4,        // character shape of version 2.00 documents
    kLayoutCharShape = 5,            // CharShape
    kLayoutParaShape = 6,            // ParaShape (no reader or writer uses it)
    kLayoutParaShapeWithTabs = 7,    // paragraph shape with its 40 tab stops inline
    kLayoutLineRecInMemory = 8,      // LineRec as held in memory
    kLayoutLineRecStored = 9,        // LineRec as stored: its first seven fields
    kLayoutParaHeadWithShape = 10,   // paragraph header with its character shape (3.00, 2.10)
    kLayoutParaHead = 11,            // paragraph header alone (read from 2.00 documents)
    kLayoutPageSetup = 12,           // PageSetup
    kLayoutHistoryBody = 13,         // body of the recent-files history
    kLayoutGlossaryEntry = 14,       // glossary entry
    kLayoutMacroRec = 15,            // keyboard macro: name, 100 keys, 100 shift states, key count
    kLayoutKbdDefinition = 16,       // keyboard definition
    kLayoutUserKbdTable = 17,        // user keyboard table
    kLayoutParaHeadWritten = 18,     // paragraph header as written
    kLayoutCtrlCodeHead = 19,        // control-code header: code, payload length, code again
    kLayoutQuickCorrectRec = 20,     // quick-correction dictionary record
    kLayoutQuickCorrectLongRec = 21, // quick-correction dictionary record, longer form
    kLayoutQuickCorrectHead = 22,    // quick-correction dictionary header
    kLayoutQuickCorrectHead2 = 23,   // quick-correction dictionary header, second form
    kLayoutToolboxRec = 24,          // toolbox record
    kLayoutFrameHead = 25,           // head of a frame payload (boxes, pictures, lines)
    kLayoutBoxTail = 26,             // box payload tail
    kLayoutPictureDword = 27,        // picture payload field
    kLayoutPictureBytes = 28,        // picture payload field
    kLayoutPictureFileRef = 29,      // picture file reference
    kLayoutPictureWords = 30,        // picture payload field
    kLayoutLinePayload = 31,         // line payload
    kLayoutTableCell = 32,           // table cell
    kLayoutTableCellOld = 33,        // table cell of the older form
    kLayoutBookmarkPayload = 34,     // bookmark code payload
    kLayoutBookmarkRec = 35,         // bookmark record of the bookmark block
    kLayoutCrossRefHead = 36,        // cross-reference code payload head
    kLayoutCrossRefTarget = 37,      // cross-reference target record
    kLayoutUnused38 = 38,            // no reader or writer uses 38 to 40
    kLayoutUnused39 = 39,
    kLayoutUnused40 = 40,
    kLayoutFontFileHead = 41,  // unified font file header
    kLayoutFontFileRec42 = 42, // unified font file records
    kLayoutFontFileRec43 = 43,
    kLayoutFontFileRec44 = 44,
    kLayoutFontFileRec45 = 45,
    kLayoutFontFileRec46 = 46,
    kLayoutHyperlinkRec = 47,   // hypertext link record
    kLayoutManualCfgRec = 48,   // on-line manual configuration record
    kLayoutQuickListWhole = 49, // the quick-jump list as one record: over the staging limit, unused
    kLayoutFoundDocEntry = 50,  // entry of the found-documents list
    kLayoutPcxHeader = 51,      // PCX file header
    kLayoutUnused52 = 52,       // no reader or writer uses it
    kLayoutDirNode = 53,        // node of the directory-tree cache: name block, four links
    kRecLayoutCount = 54,
};

using RecLayoutTable = std::array<RecLayout, kRecLayoutCount>;
extern const RecLayoutTable kRecLayoutTable;

// The layout of a number; an empty layout for a number outside the table.
RecLayout recLayout(int id);

} // namespace qel
