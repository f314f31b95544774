// File names between the program and the system: inside the program a name is a byte text of
// ASCII and two-byte Johab codes, on disk it is in the code of the user's locale (UTF-8, or EUC-KR
// where the locale says so). Disk bytes that have no Johab form travel inside as escape pairs, so
// every name read from the system names the same file when it goes back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

enum DiskNameCode : uint8_t {
    kDiskNamesUtf8 = 0,
    kDiskNamesEucKr = 1, // KS C 5601 in EUC-KR form; also taken for CP949 locales
};

// A byte of a disk name that has no Johab form is held inside as this byte followed by it. No
// Johab code begins with it, so the pair never stands for a character.
inline constexpr unsigned char kRawNameByte = 0xFF;

// The disk code a codeset name ("UTF-8", "EUC-KR", "eucKR", "CP949", ...) stands for: EUC-KR for
// the Korean multi-byte codesets, UTF-8 for every other one.
DiskNameCode diskNameCodeOfCodeset(std::string_view codeset);
// The disk code of the user's locale (LC_ALL, LC_CTYPE, LANG): the codeset the C library gives it,
// or, for a locale the system does not have, the codeset its name carries after '.'. The program's
// own locale is left as it was.
DiskNameCode diskNameCodeOfLocale();

// The disk form of one character of an inside name: the two bytes `lead`, `trail` (a Johab code or
// an escape pair) appended to `out`. False when the disk code has no form for the character.
bool appendDiskNameChar(unsigned lead, unsigned trail, DiskNameCode code, std::string& out);
// The inside form of a whole disk name: ASCII as it is, characters with a Johab form as Johab,
// every other byte as an escape pair. Never fails.
std::string diskNameToJohab(std::string_view disk, DiskNameCode code);

} // namespace qel
