// The payloads of the frame codes: boxes (tables, text boxes, equations, buttons), pictures and
// line drawings, each led by the frame head. Only the fields the document core reads and copies are
// here yet; the objects module fills in the rest of its records.
#pragma once

#include "core/ctrl_codes.h"

#include <array>
#include <cstdint>

namespace qel {

struct ParaNode;

enum FrameAnchor : uint8_t { kAnchorChar = 0, kAnchorPara = 1, kAnchorPage = 2, kAnchorPaper = 3 };
enum FrameTextFlow : uint8_t { kFlowOccupy = 0, kFlowTransparent = 1, kFlowWrap = 2 };
enum FrameAlign : int16_t { kAlignFrameLeft = -1, kAlignFrameRight = -2, kAlignFrameCentre = -3 };
enum FrameMargin : int { kFrameLeft = 0, kFrameRight = 1, kFrameTop = 2, kFrameBottom = 3 };

inline constexpr uint8_t kFrameFitToLine = 0x04;     // a box whose width follows its line
inline constexpr uint16_t kFramePlaceAgain = 0x8000; // bit of placedPage

struct FrameObj {
    ParaNode* caption = nullptr;       // the caption's text ring (every frame code gets one)
    int16_t hasCaption = 0;            // whether the caption is shown
    FrameObj* nextFrame = nullptr;     // the window's frame list
    FrameObj* nextCaptioned = nullptr; // the list of frames with captions
    int16_t number = 0;                // object number, set by the code pass
    int16_t placement = 0;             // -1: not placed yet (after a copy or a read)
    uint8_t relayout = 0;
    uint8_t anchorKind = kAnchorChar;
    uint8_t noLineHeight = 0;       // an inline frame that does not raise its line's height
    uint8_t lineSpacingProtect = 0; // an inline frame counted as one character for line spacing
    uint8_t textFlow = kFlowOccupy;
    uint8_t flags = 0;   // kFrameFitToLine
    int16_t horzPos = 0; // FrameAlign or an offset
    int16_t vertPos = 0; // the same for page and paper frames; below the anchor line for paragraph frames
    std::array<int16_t, 4> outerMargins{}; // FrameMargin order
    std::array<int16_t, 4> innerMargins{};
    int16_t contentWidth = 0;
    int16_t captionWidth = 0; // 0: the caption spans the frame
    int16_t outerWidth = 0;
    int16_t outerHeight = 0;
    int16_t x = 0; // from the left edge of the page's text area
    int16_t y = 0; // from the top of the text area
    int16_t anchorPage = 0;
    int16_t placedPage = static_cast<int16_t>(kFramePlaceAgain); // -1: beyond the page limit
    int16_t spanTop = 0;                                         // the vertical span last used for text flow
    int16_t spanBottom = -1;
    uint8_t spanChanged = 0;
    uint8_t redraw = 0; // 2 after the frame moved
};

enum BoxKind : uint8_t {
    kBoxTable = 0,
    kBoxTextBox = 1,
    kBoxEquation = 2,
    kBoxTextButton = 3,
    kBoxHyperText = 4,
};
inline constexpr uint8_t kMaxBoxKind = kBoxHyperText;

struct CellRec {
    ParaNode* text = nullptr;
    int16_t width = 0;
};

// A hypertext button's link: the hypertext module owns its fields.
inline constexpr int kLinkRecSize = 617;
struct LinkRec {
    std::array<unsigned char, kLinkRecSize> bytes{};
};

struct BoxObj : FrameObj {
    static bool acceptsCode(int code) { return code == kCodeBox; }
    uint8_t boxKind = kBoxTable;
    int16_t cellCount = 0;
    CellRec* cells = nullptr; // cellCount records from allocMem
    LinkRec* link = nullptr;  // hypertext buttons only
};

// Storage kind of a picture whose data lives in a temporary file the program made.
inline constexpr uint8_t kPictureInTempFile = 2;
inline constexpr int kPictureNameSize = 256;
inline constexpr int kPictureCacheSlots = 3;

struct PictureObj : FrameObj {
    static bool acceptsCode(int code) { return code == kCodePicture; }
    std::array<char, kPictureNameSize> fileName{};
    uint8_t storageKind = 0;
    std::array<void*, kPictureCacheSlots> caches{}; // render caches from allocMem
    int32_t dataSize = 0;
    unsigned char* data = nullptr;
};

struct LineObj : FrameObj {
    static bool acceptsCode(int code) { return code == kCodeLine; }
    int16_t x1 = 0;
    int16_t y1 = 0;
    int16_t x2 = 0;
    int16_t y2 = 0;
};

// The frame head of a box, picture or line payload; null for other codes or a stale handle.
FrameObj* getCodeFrame(const TextCode* code);

} // namespace qel
