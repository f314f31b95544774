// Byte-string helpers under the file layer: C-locale case changes that never touch bytes from 128
// up (they are halves of two-byte Hangul codes), cutting without splitting a two-byte character,
// and an overlap-safe byte move.
#pragma once

#include <cstddef>
#include <string>

namespace qel {

// Change A-Z / a-z in place; every other byte, in particular every byte from 128 up, stays.
std::string& lowerStr(std::string& text);
std::string& upperStr(std::string& text);
char* lowerStr(char* text);
char* upperStr(char* text);

// The decimal text of a number with a ',' between every three digits from the right.
std::string formatThousands(long long number);

// Overlap-safe byte move; nothing happens for a count of 0 or when both places are the same.
void moveMem(void* destination, const void* source, std::size_t count);

// A byte text cut to `room` bytes, never ending in the first byte of a two-byte character.
std::string cutBytes(const std::string& text, std::size_t room);

// ASCII letters compared without case, other bytes exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

} // namespace qel
