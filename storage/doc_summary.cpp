/*
 * Reads and rewrites the title and summary stored in files on disk, without building a document in
 * memory. Each operation first identifies the file by its signature, because the kind decides
 * where the title lies and whether summary lines follow. Readers take the title from the head
 * fetched with the signature; the summary needs a second open and a seek. Writers turn the new
 * values into same-length patches at fixed offsets and hand them to one routine that replaces the
 * file whole. No state is kept between calls.
 */
#include "storage/doc_summary.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/text_bytes.h"
#include "storage/doc_format.h"
#include "storage/typed_file.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qel {

namespace {

// The information block and the bytes after a signature that the title readers look at.
constexpr std::size_t kTitleHeadSize = 98;
// Counted from the start of the file, like the document title offsets, so readers subtract
// kInfoBlockOffset before indexing the head.
constexpr off_t kMacroNameOffset = 30;

// Bytes to lay over the existing ones at an offset from the start of the file; a patch never
// changes the file's length.
struct Patch {
    off_t at;
    std::vector<uint8_t> bytes;
};

// The signature kind of a file and the bytes after it; 0 when it does not open or match.
int readKindAndHead(const std::string& name, int kind, std::span<uint8_t> head) {
    const int fd = openRegularFile(name);
    if (fd < 0)
        return kFileKindNone;
    const int found = readFileKindHeader(fd, kind, 0, head);
    ::close(fd);
    return found;
}

bool isOldDoc(int kind) {
    return kind == kFileKindDocV120;
}

// Rewrites parts of a file: the whole file is written with the changes into a temporary beside it,
// which replaces it only when complete; its permissions and, when asked, its modification time stay.
bool patchFile(const std::string& name, const std::vector<Patch>& patches, bool keepTime) {
    const int in = openRegularFile(name);
    if (in < 0)
        return false;
    struct stat info {};
    std::vector<uint8_t> bytes;
    bool read = ::fstat(in, &info) == 0 && info.st_size >= 0;
    if (read) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        // A short read counts as failure, since the buffer becomes the entire new file and its
        // unread tail would be written as zeros.
        read = readFd(in, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
    }
    ::close(in);
    if (!read)
        return false;
    for (const Patch& patch : patches) {
        // A patch must lie wholly inside the file: 24 bytes at offset 100 need at least 124. The
        // edits touch only memory, so refusing here leaves the disk file unchanged.
        if (patch.at < 0 || static_cast<std::size_t>(patch.at) + patch.bytes.size() > bytes.size())
            return false;
        std::copy(patch.bytes.begin(), patch.bytes.end(), bytes.begin() + patch.at);
    }
    std::string path;
    if (!normFilePath(name, path))
        return false;
    return replaceFileAtomically(path, [&](int out) {
        if (!writeFd(out, bytes.data(), bytes.size()))
            return false;
        // The times come from the fstat made before the rewrite; failing to set them makes the
        // callback report failure.
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        return !keepTime || ::futimens(out, times) == 0;
    });
}

// A title with no zero byte is taken as all 24 bytes, so the search never runs past the field.
std::string titleAt(const uint8_t* title) {
    const uint8_t* end = std::find(title, title + kFileTitleSize, uint8_t{0});
    return std::string(title, end);
}

// Always the full field: at most 23 title bytes, then zeros that wipe what a longer old title left
// behind.
std::vector<uint8_t> titleBytes(const std::string& title) {
    std::vector<uint8_t> bytes(kFileTitleSize, 0);
    std::copy_n(title.begin(), std::min(title.size(), kFileTitleSize - 1), bytes.begin());
    return bytes;
}

} // namespace

void setSummaryTitle(DocSummary& summary, const std::string& title) {
    auto& line = summary.lines[kSummaryTitle];
    line.fill(0);
    bytesToWstr(title.c_str(), line.data(), kSummaryLineUnits);
}

bool readDocSummary(const std::string& name, DocSummary& summary, std::string& title) {
    summary = DocSummary{};
    title.clear();
    std::array<uint8_t, kInfoBlockSize> head{};
    const int kind = readKindAndHead(name, kFileKindDocV300, head);
    // The range test relies on the document kinds being numbered without foreign kinds between
    // version 3.00 and version 1.20.
    if (kind < kFileKindDocV300 || kind > kFileKindDocV120)
        return false;
    const off_t titleAt30 = (isOldDoc(kind) ? kDocTitleOffsetV120 : kDocTitleOffset) - kInfoBlockOffset;
    title = titleAt(head.data() + titleAt30);
    if (isOldDoc(kind))
        return true;
    const int fd = openRegularFile(name);
    if (fd < 0)
        return false;
    std::array<uint8_t, kSummaryBytes> bytes{};
    const bool read = ::lseek(fd, kSummaryOffset, SEEK_SET) == kSummaryOffset &&
                      readFd(fd, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
    ::close(fd);
    // The title is already filled in by now, so a caller may see false together with a valid
    // title.
    if (!read)
        return false;
    for (int line = 0; line < kSummaryLines; ++line)
        for (int unit = 0; unit < kSummaryLineUnits; ++unit) {
            const std::size_t at = 2 * static_cast<std::size_t>(line * kSummaryLineUnits + unit);
            summary.lines[line][unit] = loadLe16(bytes.data() + at);
        }
    return true;
}

bool writeDocSummary(const std::string& name, const DocSummary& summary, const std::string& title) {
    std::array<uint8_t, kInfoBlockSize> head{};
    const int kind = readKindAndHead(name, kFileKindDocV300, head);
    if (kind < kFileKindDocV300 || kind > kFileKindDocV120)
        return false;
    std::vector<Patch> patches;
    patches.push_back({isOldDoc(kind) ? kDocTitleOffsetV120 : kDocTitleOffset, titleBytes(title)});
    if (!isOldDoc(kind)) {
        std::vector<uint8_t> bytes(kSummaryBytes);
        for (int line = 0; line < kSummaryLines; ++line)
            for (int unit = 0; unit < kSummaryLineUnits; ++unit) {
                const std::size_t at = 2 * static_cast<std::size_t>(line * kSummaryLineUnits + unit);
                storeLe16(bytes.data() + at, summary.lines[line][unit]);
            }
        patches.push_back({kSummaryOffset, std::move(bytes)});
    }
    // patchFile has to stay on the left of &&, or a version 1.20 document would not get its title
    // written before false is returned.
    return patchFile(name, patches, true) && !isOldDoc(kind);
}

bool readFileTitle(const std::string& name, std::string& title) {
    title.clear();
    std::array<uint8_t, kTitleHeadSize> head{};
    const int kind = readKindAndHead(name, kFileKindNone, head);
    off_t at = -1;
    switch (kind) {
    case kFileKindDocV300:
    case kFileKindDocV210:
    case kFileKindDocV200:
    case kFileKindStyleV300:
    case kFileKindStyleV200:
        at = kDocTitleOffset;
        break;
    case kFileKindDocV120:
        at = kDocTitleOffsetV120;
        break;
    case kFileKindOneMacro:
    case kFileKindToolbar:
        at = kMacroNameOffset;
        break;
    default:
        return false;
    }
    title = titleAt(head.data() + (at - kInfoBlockOffset));
    return true;
}

// The title comes first here, the reverse of readFileTitle; both are strings, so swapped arguments
// still compile. Kinds other than the two accepted leave the offset at -1 and nothing is written.
// The modification time is not preserved.
bool writeFileTitle(const std::string& title, const std::string& name) {
    std::array<uint8_t, kTitleHeadSize> head{};
    const int kind = readKindAndHead(name, kFileKindNone, head);
    const off_t at = kind == kFileKindStyleV300 ? kDocTitleOffset : kind == kFileKindOneMacro ? kMacroNameOffset : -1;
    return at >= 0 && patchFile(name, {{at, titleBytes(title)}}, false);
}

} // namespace qel
