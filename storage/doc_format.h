// The native document format shared by its reader and writer: the versions, the places of the
// information block and summary, record sizes and limits, the older versions' code lengths, and
// the state one load or save keeps while it runs (versions, font map, style map, the frames met).
#pragma once

#include "base/text_code.h"
#include "core/style_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace qel {

struct BoxObj;
struct PictureObj;

enum DocVersion : int { kDocV300 = 0, kDocV210 = 1, kDocV200 = 2 };

// File places.
inline constexpr off_t kInfoBlockOffset = 30;
inline constexpr std::size_t kInfoBlockSize = 128;
inline constexpr off_t kSummaryOffset = 158;
inline constexpr std::size_t kSummaryUnits = 504;
inline constexpr std::size_t kSummaryBytes = 2 * kSummaryUnits;
inline constexpr off_t kExtraBlocksOffset = 1166;
inline constexpr off_t kDocTitleOffset = 102;
inline constexpr off_t kDocTitleOffsetV120 = 97;
inline constexpr std::size_t kDocTitleSize = 24;

// Places in the information block.
inline constexpr std::size_t kInfoCursorPara = 0;
inline constexpr std::size_t kInfoCursorPos = 2;
inline constexpr std::size_t kInfoPageSetup = 4;
inline constexpr std::size_t kInfoRevision = 125;
inline constexpr std::size_t kInfoExtraLength = 126;
// Places in the packed page set-up.
inline constexpr std::size_t kSetupPasswordWord = 92;
inline constexpr std::size_t kSetupStartNumbers = 94; // the first page and footnote numbers
inline constexpr std::size_t kSetupCompress = 120;
// Where a file holds its first page and footnote numbers (two little-endian words).
inline constexpr off_t kStartNumbersOffset = kInfoBlockOffset + kInfoPageSetup + kSetupStartNumbers;
static_assert(kStartNumbersOffset == 128);
inline constexpr std::size_t kPageSetupSize = 121;

// The format revision this writer puts in version 3.00 files; a higher one means a later writer.
inline constexpr uint8_t kFormatRevision = 1;
// A version 3.00 file's password word when its body is enciphered with the check block.
inline constexpr uint16_t kPasswordWordEnciphered = 2;

// Record sizes (packed).
inline constexpr std::size_t kParaHeadSize = 12;      // layouts 11 and 18
inline constexpr std::size_t kCharShapeSize = 31;     // layout 5
inline constexpr std::size_t kCharShapeSizeV200 = 25; // layout 4
inline constexpr std::size_t kParaShapeSize = 187;    // layout 7
inline constexpr std::size_t kLineRecStoredWords = 7;
inline constexpr std::size_t kCtrlCodeHeadSize = 8; // layout 19
inline constexpr std::size_t kFontNameBytes = 40;
inline constexpr std::size_t kStyleNameBytes = 20;

// Limits of what a file may declare.
inline constexpr int kMaxFileFonts = 1024; // per script group, exclusive
inline constexpr int kMaxFileStyles = 64;
inline constexpr int kMaxStylesV200 = 16;
inline constexpr int kScriptGroupsV200 = 5;
// Texts nested in payloads (captions, cells, notes) inside each other.
inline constexpr int kMaxNesting = 24;
inline constexpr uint32_t kMaxVarPayloadBytes = 16u << 20;
inline constexpr uint32_t kMaxPictureDataBytes = 64u << 20;

// Extra information blocks.
inline constexpr uint16_t kInfoBlockBookmarks = 1;
inline constexpr uint16_t kInfoBlockRefTargets = 2;
inline constexpr std::size_t kInfoBlockHeadSize = 4;

// Embedded data records after the text.
enum EmbeddedRecordType : uint32_t { kEmbeddedEnd = 0, kEmbeddedPicture = 1, kEmbeddedLinks = 3 };
inline constexpr std::size_t kEmbeddedPiece = 32768;
inline constexpr std::size_t kEmbeddedNameBytes = 16;
inline constexpr std::size_t kEmbeddedPictureHead = 32; // name and reserved bytes

// Payload record sizes of the control-code headers.
inline constexpr uint32_t kBookmarkPayloadSize = 34; // layout 34
inline constexpr uint32_t kCrossRefHeadSize = 46;    // layout 36
inline constexpr std::size_t kPayloadPointerBytes = 8;

// Codes written with a control-code header and their payload in version 3.00 and left out of the
// older layouts.
bool isHeaderFormCode(int code);
// The units a code takes in a version's text; 0 for a code the version does not carry.
int getCodeLengthIn(int version, int code);
// Version 2.00 holds the symbol pages 0x2F and 0x33 in each other's place; the swap goes both ways.
TextCode swapSymbolPagesV200(TextCode unit);
// The older layouts' lengths of codes 0 to 31.
extern const std::array<uint8_t, 32> CtrlCodeLengthsV200;

// Loads: 0 open, 1 insert at the cursor, 2 styles only, 3 silent open, 4 auto-save recovery.
enum DocLoadMode : int {
    kLoadOpen = 0,
    kLoadInsert = 1,
    kLoadStyles = 2,
    kLoadSilent = 3,
    kLoadRecover = 4,
    kLoadNoReadOnlyNotice = 0x80,
};

// An entry of the font map of the file being read: the file's font of a group.
struct FileFontEntry {
    uint8_t programIndex = 0;
    uint8_t marks = 0; // kFontMissing, kFontUsed
    std::array<char, kFontNameBytes + 1> name{};
};
enum FileFontMark : uint8_t { kFontMissing = 1, kFontUsed = 2 };

// A picture whose file travels inside the document as an embedded data record, under this name.
struct EmbeddedPictureRef {
    PictureObj* picture = nullptr;
    std::array<char, kEmbeddedNameBytes + 1> name{};
    bool filled = false; // its record was read
};

// The state of the load or save that runs.
struct DocFileState {
    int version = kDocV300; // of the file being read or written
    int revision = kFormatRevision;
    int loadMode = kLoadOpen;
    bool inserting = false;
    uint32_t docCodeMask = 0; // codes met anywhere in the text read
    int nesting = 0;
    std::array<std::vector<FileFontEntry>, 7> fontMap;
    // The styles of the file being read, and where each went in the target table.
    StyleTable fileStyles;
    int fileStyleCount = 0;                     // styles the file declared
    std::array<int16_t, kMaxStyles> styleMap{}; // file style -> its place in fileStyles
    // Frames met while reading or writing: pictures whose files travel as embedded records, and
    // hypertext boxes whose link records do.
    std::vector<EmbeddedPictureRef> pictures;
    std::vector<BoxObj*> linkBoxes;
};

// One per program: one document file is read or written at a time, and this is that load or save.
extern DocFileState g_docFile;
// Forgets the running load's or save's state (the style staging area's references released).
void resetDocFileState();

} // namespace qel
