// The system's typed files: the 30-byte signatures of FileSigTable that open every file format of
// its own, recognising a file's kind from its first bytes, and the generic load and the safe save of
// the small typed files (a signature followed by a fixed body).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <sys/types.h>

namespace qel {

enum FileKind : int {
    kFileKindNone = 0, // "none" when found, "any" when asked for
    kFileKindDocV300 = 1,
    kFileKindDocV210 = 2,
    kFileKindDocV200 = 3,
    kFileKindDocV120 = 4,
    kFileKindDocV110 = 5,
    kFileKindForeignDoc = 6, // another maker's document format, opened through the converter
    kFileKindConfig = 7,
    kFileKindMacro = 8,
    kFileKindMacroV200 = 9,
    kFileKindGlossary = 10,
    kFileKindKbdDefinition = 11,
    kFileKindStyleV300 = 12,
    kFileKindStyleV210 = 13,
    kFileKindStyleV200 = 14,
    kFileKindUserKbd = 15,
    kFileKindQuickFinder = 16,
    kFileKindHistory = 17,
    kFileKindOneMacro = 18,
    kFileKindQuickList = 19,
    kFileKindToolbar = 20,
    kFileKindCount = 21,
};

// Bytes of a signature in a file; a slot of the table holds one more, a zero.
inline constexpr std::size_t kFileSigSize = 30;
inline constexpr std::size_t kFileSigSlotSize = 31;
// Bytes a document's recognition reads: the signature and the information block behind it.
inline constexpr std::size_t kDocHeadSize = 128;

using FileSig = std::array<uint8_t, kFileSigSlotSize>;
// Slot 0 is all zeros; slot k holds the signature of kind k.
extern const std::array<FileSig, kFileKindCount> FileSigTable;

// Reads the signature of an open file and, on a match, positions it at byte 30 + skip and reads
// the body by the wanted kind into the buffer (aligned record images for the record kinds, raw
// bytes for the others). Kind 1 accepts any document (kinds 1 to 6), 12 any style file, 0 any
// kind. Returns the kind found, or 0 with the file position back at 0 when the file is shorter
// than the signature (than 128 bytes for documents), carries another signature, or its body is
// short. Before the match the buffer receives the first bytes read.
int readFileKindHeader(int fd, int kind, off_t skip, std::span<uint8_t> buffer);

// Opens dir + name read-only and reads it as readFileKindHeader does (skip 0). Returns the
// descriptor (already closed when `close` is set; compare it with -1 only), or -1 when the file
// does not open or is not of the kind.
int loadTypedFile(std::string_view dir, std::string_view name, int kind, std::span<uint8_t> buffer, bool close);

// Writes dir + name whole, signature, body and the trailer (bytes after the body, which a reader of
// the body passes over), through the one file replacement (file_replace.h): on any failure the old
// file is left byte for byte as it was and the temporary removed. True when the file was replaced.
bool saveTypedFile(std::string_view dir, std::string_view name, int kind, std::span<const uint8_t> data,
                   std::span<const uint8_t> trailer = {});

} // namespace qel
