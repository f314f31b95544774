/*
 * Recognises a file by the 30 signature bytes it opens with, then loads or saves the body behind
 * them. The signature table is indexed by file kind, so one kind number picks both the signature
 * and the way the body is handled. Loading opens the file, compares its head with the slots the
 * wanted kind accepts, moves to the body and reads it as records or raw bytes. Saving runs the
 * same choice in reverse inside a file replacement. The body reader and writer have to stay mirror
 * images, or a saved file would not load again.
 */
#include "storage/typed_file.h"

#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "storage/doc_stream.h"
#include "storage/record_io.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace qel {

namespace {

constexpr uint8_t kSigTail[] = {0x1A, 0x01, 0x02, 0x03, 0x04, 0x05};
constexpr uint8_t kForeignSigTail[] = {0x1A, 0x00, 0x01, 0x02, 0x03};

// Text and tail are laid end to end in a zeroed slot and together must not exceed its 31 bytes. A
// 24-byte text with the six-byte tail ends at byte 30, which leaves the last byte zero.
constexpr FileSig makeSig(std::string_view text, std::span<const uint8_t> tail) {
    FileSig sig{};
    std::size_t at = 0;
    for (char c : text)
        sig[at++] = static_cast<uint8_t>(c);
    for (uint8_t b : tail)
        sig[at++] = b;
    return sig;
}

// The texts of the usual form are 24 bytes; the settings text is one shorter and the foreign
// signature has a tail of its own, both padded with zeros to 30 bytes.
constexpr FileSig sigOf(std::string_view text) {
    return makeSig(text, kSigTail);
}

// The position in this list is the file kind, so the order has to follow the FileKind values; an
// entry moved here changes what existing files are recognised as.
constexpr std::array<FileSig, kFileKindCount> makeFileSigTable() {
    return {
        FileSig{},
        sigOf("QEL Document File V3.00 "),
        sigOf("QEL Document File V2.10 "),
        sigOf("QEL Document File V2.00 "),
        sigOf("QEL Document File V1.20 "),
        sigOf("QEL Document File V1.10 "),
        makeSig("S.C.S.C. WP Ver 1.02", kForeignSigTail),
        sigOf("QEL Configuration V3.00"),
        sigOf("QEL Macro File    V2.10 "),
        sigOf("QEL Macro File    V2.00 "),
        sigOf("QEL Glossary File V2.00 "),
        sigOf("QEL KBD defintion V1.20 "),
        sigOf("QEL Style File    V3.00 "),
        sigOf("QEL Style File    V2.10 "),
        sigOf("QEL Style File    V2.00 "),
        sigOf("QEL UserKBD Table V2.00 "),
        sigOf("QEL Quick Finder  V1.20 "),
        sigOf("QEL History File  V3.00 "),
        sigOf("QEL One Macro     V1.00 "),
        sigOf("QEL Quick List    V1.00 "),
        sigOf("QEL Toolbar File  V1.00 "),
    };
}

// A body of whole records: the layout and how many.
struct RecordBody {
    int layoutId;
    std::size_t count;
};

// The bodies the generic reader and writer handle as records; kind 19 and all others are raw.
bool recordBodyOf(int kind, RecordBody& body) {
    switch (kind) {
    case kFileKindConfig:
        body = {kLayoutConfig, 1};
        return true;
    case kFileKindMacro:
        body = {kLayoutMacroRec, 10};
        return true;
    case kFileKindGlossary:
        body = {kLayoutGlossaryEntry, 40};
        return true;
    case kFileKindKbdDefinition:
        body = {kLayoutKbdDefinition, 1};
        return true;
    case kFileKindUserKbd:
        body = {kLayoutUserKbdTable, 1};
        return true;
    case kFileKindHistory:
        body = {kLayoutHistoryBody, 1};
        return true;
    case kFileKindToolbar:
        body = {kLayoutToolboxRec, 1};
        return true;
    default:
        return false;
    }
}

// The quick list: its 32-bit count as a record, then the rest of the caller's block raw.
constexpr std::size_t kQuickListCountSize = 4;

// The slots a wanted kind accepts.
bool sigRangeOf(int kind, int& first, int& last) {
    switch (kind) {
    case kFileKindNone:
        first = 1;
        last = kFileKindCount - 1;
        return true;
    case kFileKindDocV300:
        first = kFileKindDocV300;
        last = kFileKindForeignDoc;
        return true;
    case kFileKindStyleV300:
        first = kFileKindStyleV300;
        last = kFileKindStyleV200;
        return true;
    default:
        // Any other kind accepts just its own slot. A number outside the table gives false, which
        // keeps the caller from indexing with it.
        first = last = kind;
        return kind > 0 && kind < kFileKindCount;
    }
}

bool readTypedBody(int fd, int kind, std::span<uint8_t> buffer) {
    RecordBody body{};
    if (recordBodyOf(kind, body))
        return readFdRecs(fd, buffer, body.layoutId, body.count);
    if (kind == kFileKindQuickList) {
        if (buffer.size() < kQuickListCountSize || !readFdRec(fd, buffer.first(kQuickListCountSize), kLayoutDword))
            return false;
        // The count has been consumed, so the raw read covers the remainder: a 10-byte buffer
        // takes 4 bytes as a record and 6 raw.
        buffer = buffer.subspan(kQuickListCountSize);
    }
    // The buffer size dictates the body length, so a file that ends early counts as a failure.
    return readFd(fd, buffer.data(), buffer.size()) == static_cast<long>(buffer.size());
}

bool writeRaw(int fd, std::span<const uint8_t> bytes) {
    if (writeFd(fd, bytes.data(), bytes.size()))
        return true;
    // An error already recorded is kept; a full disk is reported only when no error is set.
    if (g_errorState.code == kErrNone)
        setError(kErrDiskFull);
    return false;
}

bool writeTypedBody(int fd, int kind, std::span<const uint8_t> data) {
    RecordBody body{};
    if (recordBodyOf(kind, body))
        return writeFdRecs(fd, data, body.layoutId, body.count);
    if (kind == kFileKindQuickList) {
        if (data.size() < kQuickListCountSize || !writeFdRec(fd, data.first(kQuickListCountSize), kLayoutDword))
            return false;
        data = data.subspan(kQuickListCountSize);
    }
    return writeRaw(fd, data);
}

} // namespace

const std::array<FileSig, kFileKindCount> FileSigTable = makeFileSigTable();

int readFileKindHeader(int fd, int kind, off_t skip, std::span<uint8_t> buffer) {
    std::array<uint8_t, kDocHeadSize> head{};
    // Only a request for kind 1 needs the longer head. Asking for any kind reads 30 bytes, so a
    // document shorter than 128 bytes can still match that way.
    const std::size_t asked = kind == kFileKindDocV300 ? kDocHeadSize : kFileSigSize;
    const long got = readFd(fd, head.data(), asked);
    if (got > 0 && !buffer.empty())
        std::copy_n(head.data(), std::min(buffer.size(), static_cast<std::size_t>(got)), buffer.data());
    int first = 0;
    int last = -1;
    int found = kFileKindNone;
    if (got == static_cast<long>(asked) && sigRangeOf(kind, first, last)) {
        // The range never includes slot 0, so a file of 30 zero bytes is not taken for a match.
        for (int k = first; k <= last && found == kFileKindNone; ++k)
            if (std::equal(head.begin(), head.begin() + kFileSigSize,
                           FileSigTable[static_cast<std::size_t>(k)].begin()))
                found = k;
    }
    // The seek is needed because a document's head read has already gone 98 bytes past the
    // signature. The body is read by the wanted kind, not the found one, and an empty buffer
    // leaves the file positioned at the body without reading.
    const bool bodyRead = found != kFileKindNone && skip >= 0 &&
                          ::lseek(fd, static_cast<off_t>(kFileSigSize) + skip, SEEK_SET) >= 0 &&
                          (buffer.empty() || readTypedBody(fd, kind, buffer));
    if (!bodyRead) {
        ::lseek(fd, 0, SEEK_SET);
        return kFileKindNone;
    }
    return found;
}

int loadTypedFile(std::string_view dir, std::string_view name, int kind, std::span<uint8_t> buffer, bool close) {
    const int fd = openInFile(dir, name, 0);
    if (fd < 0)
        return -1;
    if (readFileKindHeader(fd, kind, 0, buffer) == kFileKindNone) {
        ::close(fd);
        return -1;
    }
    // The number is still returned after closing, as a sign of success; it no longer refers to an
    // open file.
    if (close)
        ::close(fd);
    return fd;
}

bool saveTypedFile(std::string_view dir, std::string_view name, int kind, std::span<const uint8_t> data,
                   std::span<const uint8_t> trailer) {
    // Kind 0 has no signature of its own to write, so it is refused along with numbers outside the
    // table.
    if (kind <= kFileKindNone || kind >= kFileKindCount)
        return false;
    std::string path;
    if (!normFilePath(std::string(dir) + std::string(name), path))
        return false;
    const FileSig& sig = FileSigTable[static_cast<std::size_t>(kind)];
    // The callback writes signature, body and trailer in that order and stops at the first
    // failure; its false result tells the replacement not to go through.
    return replaceFileAtomically(path, [&](int fd) {
        return writeRaw(fd, std::span<const uint8_t>(sig.data(), kFileSigSize)) && writeTypedBody(fd, kind, data) &&
               (trailer.empty() || writeRaw(fd, trailer));
    });
}

} // namespace qel
