// The payloads of the frame codes: boxes (tables, text boxes, equations, buttons), pictures and
// line drawings, each led by the frame head. Only the fields the document core reads and copies are
// here yet; the objects module fills in the rest of its records.
#pragma once

#include "core/bridge/keyboard_macro.h"
#include "core/ctrl_codes.h"

#include <array>
#include <cstdint>

namespace qel {

struct ParaNode;

enum FrameAnchor : uint8_t { kAnchorChar = 0, kAnchorPara = 1, kAnchorPage = 2, kAnchorPaper = 3 };
enum FrameTextFlow : uint8_t { kFlowOccupy = 0, kFlowTransparent = 1, kFlowWrap = 2 };
enum FrameAlign : int16_t { kAlignFrameLeft = -1, kAlignFrameRight = -2, kAlignFrameCentre = -3 };
enum FrameMargin : int { kFrameLeft = 0, kFrameRight = 1, kFrameTop = 2, kFrameBottom = 3 };

inline constexpr uint16_t kFramePlaceAgain = 0x8000; // bit of the placed page

struct FrameObj {
    ParaNode* caption = nullptr;       // the caption's text ring (every frame code gets one)
    int16_t hasCaption = 0;            // whether the caption is shown
    FrameObj* nextFrame = nullptr;     // the window's frame list
    FrameObj* nextCaptioned = nullptr; // the list of frames with captions
    // From here to the object number the fields travel in document files, in this order.
    uint8_t anchorKind = kAnchorChar;
    uint8_t wrapKind = kFlowOccupy;
    int16_t hPos = 0;  // FrameAlign or an offset from the anchor's left
    int16_t vPos = 0;  // the same from the anchor's top; below the anchor line for paragraph frames
    uint8_t flags = 0; // FrameFlag bits
    uint8_t spare1 = 0;
    int16_t ownerCode = 0;                 // 10, 11 or 14
    std::array<int16_t, 4> outerMargins{}; // FrameMargin order
    std::array<int16_t, 4> innerMargins{};
    std::array<int16_t, 4> cellMargins{};
    int16_t contentWidth = 0;
    int16_t contentHeight = 0;
    int16_t sideCaptionWidth = 0; // 0: the caption spans the frame
    int16_t captionBand = 0;
    int16_t captionTextHeight = 0;
    int16_t outerWidth = 0;
    int16_t outerHeight = 0;
    int16_t textGap = 0;
    std::array<uint8_t, 2> spare2{};
    uint8_t keepLineSpacing = 0; // an inline frame counted as one character for line spacing
    uint8_t spare3 = 0;
    int16_t placedX = 0;                                   // from the left edge of the page's text area
    int16_t placedY = 0;                                   // from the top of the text area
    int16_t page = static_cast<int16_t>(kFramePlaceAgain); // -1: beyond the page limit
    int16_t placement = 0;  // the column page; -1: not placed yet (after a copy or a read)
    int16_t captionPos = 0; // a line keeps its start x here
    int16_t number = 0;     // object number, set by the code pass; a line keeps its start y here
    // Layout bookkeeping, never stored.
    uint8_t relayout = 0;
    int16_t anchorPage = 0;
    int16_t drawnTop = 0; // the vertical span last used for text flow
    int16_t drawnBottom = -1;
    uint8_t layoutChanged = 0;
    uint8_t redraw = 0; // 2 after the frame moved
};

// A frame shows its caption when the caption takes room beside or above or below it.
inline bool takesCaptionRoom(const FrameObj& frame) {
    return frame.captionBand != 0 || frame.sideCaptionWidth != 0;
}

// An inline frame counted as one character of its text's size when the line's spacing is taken,
// so that the frame does not spread the lines around it.
inline bool keepsTextLineSpacing(const FrameObj& frame) {
    return frame.anchorKind == kAnchorChar && frame.keepLineSpacing;
}

enum FrameFlag : uint8_t {
    kFramePictureBorder = 0x01,
    kFramePictureReverse = 0x02,
    kFrameFitToLine = 0x04, // an equation shown as a paragraph: its box's width follows its line
    kFramePictureMissing = 0x08,
    kFrameHyperLink = 0x10, // the box is a hypertext button with a link record
};

// The kind of a box frame; kBoxNone where no box is meant (no cell being edited).
enum BoxKind : int {
    kBoxNone = -1,
    kBoxTable = 0,
    kBoxTextBox = 1,
    kBoxEquation = 2,
    kBoxTextButton = 3,
    kBoxHyperText = 4,
};
inline constexpr uint8_t kMaxBoxKind = kBoxHyperText;

struct CellRec {
    ParaNode* text = nullptr;
    // Stored in document files, in this order.
    std::array<uint8_t, 2> spare1{};
    int16_t colour = 0; // 0-7
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t contentHeight = 0;
    int16_t setHeight = 0;
    std::array<uint8_t, 3> spare2{};
    uint8_t centred = 0;
    std::array<uint8_t, 4> borders{}; // left, right, top, bottom line kinds
    uint8_t shading = 0;
    uint8_t diagonals = 0;
    uint8_t isProtected = 0;
    // Editing state, never stored.
    uint8_t marks = 0;
    uint8_t needsRelayout = 0;
    uint8_t live = 0;
};

// A hypertext button's link: where following it goes and the macro it plays there. The hypertext
// module reads and writes it (617 bytes in a document file).
inline constexpr int kLinkRecSize = 617;
inline constexpr int kLinkTargetSize = 256;
inline constexpr int kLinkBookmarkCodes = 16;
inline constexpr uint8_t kLinkKindUrl = 2;
struct LinkRec {
    std::array<char, kLinkTargetSize> target{};          // a document's path (empty: this one) or a URL
    std::array<TextCode, kLinkBookmarkCodes> bookmark{}; // empty: the document's start
    MacroRec macro;                                      // count 0: none
    uint8_t kind = 0;                                    // kLinkKindUrl for a URL target
    int16_t trailing = 0;                                // carried along, not interpreted
};

struct BoxObj : FrameObj {
    static bool acceptsCode(int code) { return code == kCodeBox; }
    int16_t baseline = 0; // equations
    uint8_t boxKind = kBoxTable;
    int16_t cellCount = 0;
    int16_t sizeProtected = 0;
    CellRec* cells = nullptr; // cellCount records from allocMem
    LinkRec* link = nullptr;  // hypertext buttons only
    int16_t reserved = 0;
};

// Storage kind of a picture whose data lives in a temporary file the program made.
inline constexpr uint8_t kPictureInTempFile = 2;
// The name field holds 265 bytes; files carry it as 256 bytes and a tail of 9.
inline constexpr int kPictureNameSize = 265;
inline constexpr int kPictureNameHead = 256;
inline constexpr int kEmbeddedNameSize = 16;
inline constexpr int kPictureCacheSlots = 3;

inline constexpr int8_t kPictureNotProbed = 2;

struct PictureObj : FrameObj {
    static bool acceptsCode(int code) { return code == kCodePicture; }
    uint8_t storageKind = 0;
    int16_t hSkip = 0;
    int16_t vSkip = 0;
    int16_t hScale = 0;
    int16_t vScale = 0;
    std::array<char, kPictureNameSize> fileName{};
    uint8_t formatCode = 255; // PictureFormat of the file last identified; 255 none yet
    uint8_t fileFlag = 0;     // kept by the document file code
    // What the document reader's probe found of the file (ProbeResult of probePictureFile: 1, 0
    // or -1), kept in memory only so that a document read and saved unchanged keeps its bytes;
    // kPictureNotProbed when it was not probed.
    int8_t probed = kPictureNotProbed;
    std::array<void*, kPictureCacheSlots> caches{}; // PicCacheSlot render caches from allocMem
    int32_t dataSize = 0;
    std::array<uint8_t, 4> dataInfo{}; // kept with the picture data
    unsigned char* data = nullptr;
    // The name its data file had inside the document it was read from, so that saving it again
    // writes the same record; empty for a picture that never came from a document.
    std::array<char, kEmbeddedNameSize + 1> embeddedName{};
};

struct LineObj : FrameObj {
    static bool acceptsCode(int code) { return code == kCodeLine; }
    int16_t x1 = 0; // stored in the head's caption position and number words
    int16_t y1 = 0;
    int16_t x2 = 0;
    int16_t y2 = 0;
    int16_t thickness = 0;
    int16_t shade = 0;  // percent
    int16_t colour = 0; // 0-7
};

// The frame head of a box, picture or line payload; null for other codes or a stale handle.
FrameObj* getCodeFrame(const TextCode* code);

} // namespace qel
