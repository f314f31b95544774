// The payload records of the control codes the document core owns: bookmarks, hidden comments,
// headers and footers, notes, cross-references and the variable payloads kept from files. Frames
// (boxes, pictures, lines) are records of the objects module. All are plain records that live in
// memory from allocMem and are reached through the payload registry.
#pragma once

#include "base/text_code.h"
#include "core/ctrl_codes.h"

#include <array>
#include <cstdint>

namespace qel {

struct ParaNode;

enum BookmarkKind : uint16_t { kBookmarkPosition = 0, kBookmarkBlockStart = 1, kBookmarkBlockEnd = 2 };

struct BookmarkPayload {
    static bool acceptsCode(int code) { return code == kCodeBookmark; }
    std::array<TextCode, 16> name{}; // 0-terminated
    uint16_t kind = kBookmarkPosition;
};

struct CommentPayload {
    static bool acceptsCode(int code) { return code == kCodeComment; }
    ParaNode* text = nullptr;
    int16_t word = 0;
};

enum HeaderKind : uint8_t { kHeaderKind = 0, kFooterKind = 1 };
enum HeaderPages : uint8_t { kAllPages = 0, kEvenPages = 1, kOddPages = 2 };

struct HeaderPayload {
    static bool acceptsCode(int code) { return code == kCodeHeader; }
    ParaNode* text = nullptr;
    int16_t word = 0;
    uint8_t kind = kHeaderKind;
    uint8_t pages = kAllPages;
};

enum NoteKind : int16_t { kFootnote = 0, kEndnote = 1 };

struct NotePayload {
    static bool acceptsCode(int code) { return code == kCodeNote; }
    ParaNode* text = nullptr;
    NotePayload* nextNote = nullptr; // the document's note list, rebuilt by the code pass
    int16_t number = 0;
    int16_t kind = kFootnote;
    int16_t width = 0;
};

inline constexpr int kCrossRefNameSize = 37;

struct CrossRefPayload {
    static bool acceptsCode(int code) { return code == kCodeCrossRef; }
    uint8_t isReference = 0; // 0 a target, 1 a reference
    std::array<char, kCrossRefNameSize> name{};
    uint16_t kind = 0;
    uint16_t dataLength = 0;  // bytes of data
    TextCode* data = nullptr; // dataLength / 2 units
};

// Codes 1-5, 12 and 27: kept from files as bytes and written back as read.
struct VarPayload {
    static bool acceptsCode(int code) { return isVariablePayloadCode(code); }
    int32_t length = 0;
    unsigned char* bytes = nullptr;
};

} // namespace qel

#include "base/memory.h"

#include <new>

namespace qel {

// Payload records live in blocks from allocMem, so running out of memory is error 50 like any
// other allocation; they start value-initialised.
template <class T>
T* allocPayload() {
    void* memory = allocMem(sizeof(T));
    return memory ? new (memory) T{} : nullptr;
}

template <class T>
void freePayload(T* payload) {
    if (payload) {
        payload->~T();
        freeMem(payload);
    }
}

} // namespace qel
