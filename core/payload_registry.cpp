/*
 * Hands out numbered handles for payload objects and turns them back into pointers.
 * registerPayload takes a slot from the free list or the unused end of the table, and
 * lookupPayload and takePayload both resolve a handle through findLiveSlot. takePayload advances
 * the slot's generation and puts it at the front of the free list. Everything lives in g_payloads,
 * whose table may move when it grows, so handles are kept rather than slot pointers.
 */
#include "core/payload_registry.h"

#include "base/error_state.h"
#include "base/memory.h"

namespace qel {

PayloadRegistry g_payloads;

namespace {

// Low 24 bits: slot index + 1 (so no live handle is 0); high 8 bits: the slot's generation.
constexpr uint32_t kIndexBits = 24;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
// The field stores index + 1, so the highest index is one less than the mask.
constexpr uint32_t kMaxSlots = kIndexMask;

// Index 4 with generation 2 gives 0x02000005. The cast widens the generation before the shift.
PayloadHandle makeHandle(uint32_t index, uint8_t generation) {
    return static_cast<PayloadHandle>(generation) << kIndexBits | (index + 1);
}

PayloadSlot* findLiveSlot(PayloadHandle handle, int code) {
    uint32_t indexPlusOne = handle & kIndexMask;
    // Checked before the table is touched, since a damaged handle can hold any index.
    if (indexPlusOne == 0 || indexPlusOne > g_payloads.used)
        return nullptr;
    PayloadSlot& slot = g_payloads.slots[indexPlusOne - 1];
    if (!slot.object || slot.generation != handle >> kIndexBits || slot.code != code)
        return nullptr;
    return &slot;
}

bool growTable() {
    PayloadRegistry& registry = g_payloads;
    if (registry.capacity >= kMaxSlots)
        return setError(kErrOutOfMemory), false;
    uint32_t grown = registry.capacity ? registry.capacity * 2 : 64;
    if (grown > kMaxSlots)
        grown = kMaxSlots;
    void* moved = reallocMem(registry.slots, grown * sizeof(PayloadSlot));
    if (!moved)
        return false;
    registry.slots = static_cast<PayloadSlot*>(moved);
    // The added memory is raw; a slot needs a null object and generation 0 before its first use.
    for (uint32_t i = registry.capacity; i < grown; ++i)
        registry.slots[i] = PayloadSlot{};
    registry.capacity = grown;
    return true;
}

} // namespace

// Generations start again at 0, so no handle may be kept across a reset.
void resetPayloads() {
    freeMem(g_payloads.slots);
    g_payloads = PayloadRegistry{};
}

PayloadHandle registerPayload(int code, void* object) {
    PayloadRegistry& registry = g_payloads;
    if (!object)
        return kNoPayload;
    uint32_t index;
    if (registry.freeHead) {
        index = registry.freeHead - 1;
        registry.freeHead = registry.slots[index].nextFree;
    } else {
        if (registry.used == registry.capacity && !growTable())
            return kNoPayload;
        index = registry.used++;
    }
    // Bound only after a possible growTable, which can move the table. The generation is left as
    // takePayload set it.
    PayloadSlot& slot = registry.slots[index];
    slot.object = object;
    slot.code = static_cast<uint8_t>(code);
    slot.nextFree = 0;
    ++registry.live;
    return makeHandle(index, slot.generation);
}

void* lookupPayload(PayloadHandle handle, int code) {
    PayloadSlot* slot = findLiveSlot(handle, code);
    return slot ? slot->object : nullptr;
}

void* takePayload(PayloadHandle handle, int code) {
    PayloadSlot* slot = findLiveSlot(handle, code);
    if (!slot)
        return nullptr;
    void* object = slot->object;
    slot->object = nullptr;
    // A new generation makes every copy of the old handle stale.
    ++slot->generation;
    slot->nextFree = g_payloads.freeHead;
    g_payloads.freeHead = static_cast<uint32_t>(slot - g_payloads.slots) + 1;
    --g_payloads.live;
    return object;
}

int countLivePayloads() {
    return static_cast<int>(g_payloads.live);
}

} // namespace qel
