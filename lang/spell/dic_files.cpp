// The generic open of a dictionary file (path, header, magic and version), and the counted opens of
// the dictionaries of the set whose bodies other parts of the engine read.
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "lang/spell/spell_engine_state.h"
#include "storage/doc_stream.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace qel {

namespace {

constexpr std::string_view kVersionMark = "File v";

// The length of a magic up to and including its last tag byte.
std::size_t magicLength(const std::array<uint8_t, kDicMagicSize>& magic) {
    std::size_t n = kDicMagicSize;
    while (n > 0 && magic[n - 1] == 0)
        --n;
    return n;
}

// With a null versionOut the tag must match in full. The one byte after it is compared too, so a
// file whose tag merely begins like the expected one is refused. With versionOut the three version
// characters may differ, and they are written there even when the match then fails.
bool magicMatches(const std::array<uint8_t, kDicMagicSize>& found, DicKind kind, char* versionOut) {
    const std::array<uint8_t, kDicMagicSize> expected = dicMagic(kind);
    const std::size_t n = magicLength(expected);
    if (!versionOut)
        return std::equal(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(n + 1), found.begin());
    const int at = parseDicVersion(found, versionOut);
    const int expectedAt = parseDicVersion(expected, nullptr);
    if (at < 0 || at != expectedAt)
        return false;
    const auto mark = static_cast<std::size_t>(at);
    // The mark is 6 characters and the version 3, so a mark at offset 10 puts the rest of the tag
    // at 19. The mark itself needs no comparing, since both parses found it at the same offset.
    const std::size_t tagStart = mark + kVersionMark.size() + 3;
    return std::equal(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(mark), found.begin()) &&
           std::equal(expected.begin() + static_cast<std::ptrdiff_t>(tagStart),
                      expected.begin() + static_cast<std::ptrdiff_t>(n + 1),
                      found.begin() + static_cast<std::ptrdiff_t>(tagStart));
}

// The counted open of a dictionary whose file may be missing (then it is open and empty).
int openCounted(OpenDicFile& file, int slot, DicKind kind, bool optional, bool withVersion) {
    // Later opens only raise the count. Each failure below sets it back to 0, so that the next
    // open tries again instead of passing for a repeat.
    if (file.count++ > 0)
        return 0;
    char path[kSpellPathSize];
    if (!getSpellPath(slot, path)) {
        file.count = 0;
        return -1;
    }
    // A missing optional file still counts as an open, which the caller must balance with a close;
    // present tells the two cases apart.
    if (optional && !fileExists(path)) {
        file.present = false;
        return 0;
    }
    // The characters are dropped afterwards; passing the buffer is what makes openDicFile accept
    // another version.
    char version[4] = {};
    file.fd = openDicFile(path, file.header, kind, withVersion ? version : nullptr);
    if (file.fd < 0) {
        file.count = 0;
        return -1;
    }
    file.present = true;
    return 0;
}

void closeCounted(OpenDicFile& file) {
    if (file.count <= 0 || --file.count > 0)
        return;
    file.count = 0;
    if (file.fd >= 0)
        ::close(file.fd);
    file.fd = -1;
    file.present = false;
}

} // namespace

bool getSpellPath(int slot, char (&path)[kSpellPathSize]) {
    path[0] = 0;
    if (!spellEngine().path)
        return false;
    spellEngine().path(slot, path, sizeof path);
    // The callback may fill the whole buffer, so the last byte is forced to 0. A path left empty
    // counts as none.
    path[kSpellPathSize - 1] = 0;
    return path[0] != 0;
}

// Returns the offset of the mark, not the version, or -1 when fewer than three characters follow
// it. versionOut needs room for four bytes.
int parseDicVersion(std::span<const uint8_t> magic, char* versionOut) {
    const std::size_t n = std::min(magic.size(), kDicMagicSize);
    const std::string_view text(reinterpret_cast<const char*>(magic.data()), n);
    const std::size_t at = text.find(kVersionMark);
    if (at == std::string_view::npos || at + kVersionMark.size() + 3 > n)
        return -1;
    if (versionOut) {
        std::memcpy(versionOut, magic.data() + at + kVersionMark.size(), 3);
        versionOut[3] = 0;
    }
    return static_cast<int>(at);
}

// On success the caller owns the descriptor, which stands just past the header. A short read is
// reported as damage, like a wrong magic.
int openDicFile(const char* path, DicHeader& header, DicKind kind, char* versionOut) {
    const int fd = openInFile("", path, 0);
    if (fd < 0)
        return -1;
    std::array<uint8_t, kDicHeaderSize> bytes{};
    if (readFd(fd, bytes.data(), bytes.size()) != static_cast<long>(bytes.size()) ||
        !unpackDicHeader(kind, bytes, header) || !magicMatches(header.magic, kind, versionOut)) {
        ::close(fd);
        reportSpellFileError(kErrDamagedDict, path);
        return -1;
    }
    return fd;
}

// The first open also reads the English checker's bucket tables; the last close frees them.
int openEnglishDic() {
    // Taken before openCounted, which raises the count.
    const bool first = spellEngine().english.count == 0;
    if (openCounted(spellEngine().english, kSlotEnglish, DicKind::English, false, false) != 0)
        return -1;
    if (first && !loadEngIndex(spellEngine().english.fd)) {
        // The count is 1 here, so this closes the descriptor and lets a later open start afresh.
        closeEnglishDic();
        return -1;
    }
    return 0;
}
void closeEnglishDic() {
    // Tested before closeCounted lowers the count: at 1 this is the last close.
    if (spellEngine().english.count == 1)
        freeEngIndex();
    closeCounted(spellEngine().english);
}

} // namespace qel
