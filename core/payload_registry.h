// The one registry that owns the payload objects of control codes. A code keeps a 32-bit handle to
// its payload in its units 1 and 2 (high half first). The handle carries an 8-bit generation of its
// slot, so a handle that outlived its payload, or one read from damaged text, resolves to nothing
// rather than to the slot's next object (until that slot has been reused 256 times).
#pragma once

#include "base/text_code.h"

#include <cstdint>

namespace qel {

using PayloadHandle = uint32_t;
inline constexpr PayloadHandle kNoPayload = 0;

struct PayloadSlot {
    void* object = nullptr; // null: the slot is free
    uint8_t code = 0;       // the control code the payload belongs to
    uint8_t generation = 0;
    uint32_t nextFree = 0; // slot index + 1 of the next free slot, 0 at the end
};

struct PayloadRegistry {
    PayloadSlot* slots = nullptr;
    uint32_t capacity = 0;
    uint32_t used = 0; // slots ever handed out
    uint32_t freeHead = 0;
    uint32_t live = 0;
};

// One per program: the payload registry numbers the objects of every document the program holds.
extern PayloadRegistry g_payloads;

// Forgets every entry and frees the table. Payload objects still registered are not freed: the
// document model frees them with their codes, so a test that finds live entries found a leak.
void resetPayloads();

// Registers an object for a code; kNoPayload with error 50 when the table cannot grow.
PayloadHandle registerPayload(int code, void* object);
// The object of a live handle, or null when the handle is stale or belongs to another code.
void* lookupPayload(PayloadHandle handle, int code);
// Unregisters a live handle and returns its object for the caller to free; null when stale.
void* takePayload(PayloadHandle handle, int code);
int countLivePayloads();

inline PayloadHandle getCodeHandle(const TextCode* code) {
    return static_cast<PayloadHandle>(code[1]) << 16 | code[2];
}
inline void setCodeHandle(TextCode* code, PayloadHandle handle) {
    code[1] = static_cast<TextCode>(handle >> 16);
    code[2] = static_cast<TextCode>(handle & 0xFFFF);
}

// The typed payload of the code at `code` (its kind must be the one T describes), or null.
template <class T>
T* getCodePayload(const TextCode* code) {
    if (!T::acceptsCode(code[0]))
        return nullptr;
    return static_cast<T*>(lookupPayload(getCodeHandle(code), code[0]));
}

} // namespace qel
