// The payloads of the frame codes: boxes (tables, text boxes, equations, buttons), pictures and
// line drawings, each led by the frame head. Only the fields the document core reads and copies are
// here yet; the objects module fills in the rest of its records.
#pragma once

#include "core/ctrl_codes.h"

#include <array>
#include <cstdint>

namespace qel {

struct ParaNode;

struct FrameObj {
    ParaNode* caption = nullptr;       // the caption's text ring (every frame code gets one)
    int16_t hasCaption = 0;            // whether the caption is shown
    FrameObj* nextFrame = nullptr;     // the window's frame list
    FrameObj* nextCaptioned = nullptr; // the list of frames with captions
    int16_t number = 0;                // object number, set by the code pass
    int16_t placement = 0;             // -1: not placed yet (after a copy or a read)
    uint8_t relayout = 0;
    uint8_t anchorKind = 0;   // 0 character, 1 paragraph, 2 page, 3 paper
    uint8_t noLineHeight = 0; // an inline frame that does not raise its line's height
    int16_t outerWidth = 0;
    int16_t outerHeight = 0;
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
