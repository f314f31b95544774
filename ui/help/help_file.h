// The help file "qel.hlp": an index of nine-byte entries, one per topic, pointing at pages of links,
// pictures and text packed with the syllable prefix code, each page's pictures following it. The
// reader checks every offset, count and size against the file before it uses them.
#pragma once

#include "base/text_code.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

inline constexpr const char* kHelpFileName = "qel.hlp";
inline constexpr int kHelpIndexStart = 2;
inline constexpr int kHelpIndexEntrySize = 9;
inline constexpr int kMaxHelpPageBytes = 1536;
inline constexpr int kMaxHelpPageCodes = 768;
inline constexpr int kHelpLinkSize = 8;
inline constexpr int kHelpPictureSize = 8;
inline constexpr int kHelpLineHeight = 18;
inline constexpr int kHelpAreaWidth = 407;
inline constexpr int kHelpAreaHeight = 221;
inline constexpr std::size_t kMaxHelpFileBytes = 8u << 20;

enum HelpPageFlag : uint8_t {
    kHelpHasPrevious = 0x01, // topic t - 1 is the page before this one
    kHelpHasNext = 0x02,     // topic t + 1 is the page after this one
};

struct HelpLink {
    int x = 0;     // of the linked text, from the text origin
    int y = 0;     // its baseline, from the first baseline
    int width = 0; // pixels
    int target = 0;
};

struct HelpPicture {
    int x = 0;
    int y = 0;
    int width = 0; // pixels
    int height = 0;
    std::vector<uint8_t> bits; // rows of (width + 7) / 8 bytes, most significant bit leftmost
};

struct HelpPage {
    int topic = 0;
    uint8_t flags = 0;
    std::vector<HelpLink> links;
    std::vector<HelpPicture> pictures;
    std::vector<TextCode> text; // code 13 ends a line
};

class HelpFile {
public:
    // Reads the whole file; false (error 65 when it does not open, 71 when it is too large) when it
    // cannot be read.
    bool open(const std::string& path);
    // Takes the file's bytes as they are (tests build files in memory).
    void assign(std::string_view path, std::vector<uint8_t> bytes);
    // Reads a topic's page; false with error 71 and the file's name when the index entry, the page
    // or its pictures do not fit the file or the page's own limits.
    bool readPage(int topic, HelpPage& page) const;
    // The topics the index holds (the file's first word): a topic past them has no page of its own,
    // as one the help text left out.
    int topicCount() const;
    const std::string& path() const { return m_path; }

private:
    bool damaged() const;

    std::string m_path;
    std::vector<uint8_t> m_bytes;
};

// The path of "qel.hlp": in the dictionary directory, else in the user directory; empty when in
// neither.
std::string findHelpFile();

} // namespace qel
