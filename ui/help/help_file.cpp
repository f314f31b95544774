/*
 * Holds the whole help file in memory and cuts single pages out of it. open or assign must supply
 * the bytes first; readPage then follows an index entry to the page, takes its link and picture
 * tables, copies the picture bits stored behind the page and decodes the text that is left.
 * Failures found in the bytes go through damaged(), which names the file kept in m_path.
 */
#include "ui/help/help_file.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "lang/syll_prefix_code.h"

namespace qel {

namespace {

int readI16(const uint8_t* p) {
    return static_cast<int16_t>(loadLe16(p));
}

} // namespace

bool HelpFile::open(const std::string& path) {
    // Set before anything can fail, because damaged() reports this name.
    m_path = path;
    m_bytes.clear();
    const int fd = openRegularFile(path);
    if (fd < 0) {
        setErrorFileName(path.c_str());
        setError(fd == kNotRegularFile ? kErrNotRegularFile : kErrFileMissing);
        return false;
    }
    uint8_t chunk[4096];
    bool ok = true;
    for (;;) {
        const long n = readFd(fd, chunk, sizeof chunk);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // Tested before the append, so m_bytes never grows past the limit.
        if (m_bytes.size() + static_cast<std::size_t>(n) > kMaxHelpFileBytes) {
            ok = false;
            break;
        }
        m_bytes.insert(m_bytes.end(), chunk, chunk + n);
    }
    closeFd(fd);
    if (!ok) {
        // Half a file is not kept: with no bytes topicCount gives 0 and readPage fails.
        m_bytes.clear();
        return damaged();
    }
    return true;
}

void HelpFile::assign(std::string_view path, std::vector<uint8_t> bytes) {
    m_path = path;
    m_bytes = std::move(bytes);
}

bool HelpFile::damaged() const {
    setErrorFileName(m_path.c_str());
    setError(kErrDamagedFile);
    return false;
}

// The count is taken as the file states it; readPage still checks that the entry itself lies in
// the file.
int HelpFile::topicCount() const {
    return m_bytes.size() >= kHelpIndexStart ? loadLe16(m_bytes.data()) : 0;
}

bool HelpFile::readPage(int topic, HelpPage& page) const {
    page = HelpPage{};
    page.topic = topic;
    const std::size_t size = m_bytes.size();
    if (topic < 0)
        return damaged();
    // Topic 3 has its entry at 2 + 3 * 9 = 29, and the file must reach byte 38.
    const std::size_t entry = kHelpIndexStart + static_cast<std::size_t>(topic) * kHelpIndexEntrySize;
    if (entry + kHelpIndexEntrySize > size)
        return damaged();
    const uint8_t* e = &m_bytes[entry];
    const std::size_t offset = loadLe32(e);
    const std::size_t length = loadLe16(e + 4);
    const std::size_t linkCount = e[6];
    const std::size_t pictureCount = e[7];
    page.flags = e[8];
    // offset is compared with size first, so size - offset cannot wrap around.
    if (length > kMaxHelpPageBytes || offset > size || length > size - offset)
        return damaged();
    // Two links and one picture take 24 bytes at the start of the page; the text gets the rest of
    // length.
    const std::size_t tables = linkCount * kHelpLinkSize + pictureCount * kHelpPictureSize;
    if (tables > length)
        return damaged();

    const uint8_t* p = m_bytes.data() + offset;
    for (std::size_t i = 0; i < linkCount; ++i, p += kHelpLinkSize)
        page.links.push_back({readI16(p), readI16(p + 2), readI16(p + 4), readI16(p + 6)});
    // The bits are not counted in length: they start where the page ends, one picture straight
    // after another.
    std::size_t bitmapAt = offset + length;
    for (std::size_t i = 0; i < pictureCount; ++i, p += kHelpPictureSize) {
        HelpPicture picture{readI16(p), readI16(p + 2), readI16(p + 4), readI16(p + 6), {}};
        if (picture.width <= 0 || picture.height <= 0 || picture.width > kHelpAreaWidth ||
            picture.height > kHelpAreaHeight)
            return damaged();
        // Rows are padded to whole bytes: 9 pixels by 10 rows take 2 * 10 = 20 bytes.
        const std::size_t bytes = static_cast<std::size_t>((picture.width + 7) / 8 * picture.height);
        if (bitmapAt > size || bytes > size - bitmapAt)
            return damaged();
        picture.bits.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(bitmapAt),
                            m_bytes.begin() + static_cast<std::ptrdiff_t>(bitmapAt + bytes));
        bitmapAt += bytes;
        page.pictures.push_back(std::move(picture));
    }

    TextCode codes[kMaxHelpPageCodes + 1];
    // p has moved past both tables by now, so it points at the text.
    const int count = decodeSyllPrefix(p, length - tables, codes, kMaxHelpPageCodes + 1);
    if (count < 0)
        return damaged();
    page.text.assign(codes, codes + count);
    return true;
}

std::string findHelpFile() {
    for (int dir : {kDirDict, kDirUser}) {
        const std::string path = installDir(dir) + kHelpFileName;
        // An empty directory is skipped, since the bare file name would be looked up in the
        // working directory.
        if (!installDir(dir).empty() && fileExists(path))
            return path;
    }
    return {};
}

} // namespace qel
