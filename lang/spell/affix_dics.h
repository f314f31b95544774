// The tables of the particle and ending dictionaries as their look-ups see them: a string of codes
// found whole in either dictionary, and the class items of an ending's class record.
#pragma once

#include "lang/spell/spell_engine_state.h"

namespace qel {

// Reads size bytes of the file at `path` into the block, descrambled as a table when scrambled;
// false on a short read (74 while reporting, naming the file) or when the allocation fails.
bool readDicTable(int fd, const char* path, SpellBlock& block, std::size_t size, bool scrambled);

bool lookUpParticleCodes(const TextCode* codes, int n, ParticleInfo& out);
bool lookUpEndingCodes(const TextCode* codes, int n, EndingInfo& out);
// The items of class record n (1-based); empty for 0 or a number outside the records.
std::span<const uint8_t> classItems(int record);

// Frees the resident tables whatever the counts say (the engine's reset).
void releaseAffixDics();
// Forgets the last particle and ending looked up (every open of the set).
void clearAffixCaches();

} // namespace qel
