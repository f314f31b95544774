// The nine-line document summary every native document carries (title, subject, author, date,
// keywords and other notes, as 16-bit text), and the title and summary of files on disk, read and
// rewritten without loading the document.
#pragma once

#include "base/text_code.h"

#include <array>
#include <string>

namespace qel {

inline constexpr int kSummaryLines = 9;
inline constexpr int kSummaryLineUnits = 56; // each line 0-terminated within its 56 units
inline constexpr std::size_t kFileTitleSize = 24;

enum SummaryLine : int {
    kSummaryTitle = 0,
    kSummarySubject = 1,
    kSummaryAuthor = 2,
    kSummaryDate = 3,
    kSummaryKeywords = 4, // lines 4 and 5
    kSummaryOther = 6,    // lines 6 to 8
};

struct DocSummary {
    std::array<std::array<TextCode, kSummaryLineUnits>, kSummaryLines> lines{};
};

// Puts a document title (bytes) into line 0 of the summary as 16-bit text.
void setSummaryTitle(DocSummary& summary, const std::string& title);

// The title (at most 24 bytes) and summary of a document of version 3.00, 2.10, 2.00 or 1.20 (which
// has no summary: it comes back empty). False for other files.
bool readDocSummary(const std::string& name, DocSummary& summary, std::string& title);
// Rewrites them in a document, keeping its modification time. A version 1.20 document takes the
// title only and reports false. The file is replaced whole, so a failure leaves it as it was.
bool writeDocSummary(const std::string& name, const DocSummary& summary, const std::string& title);
// The title stored in a document, a style file (versions 3.00 and 2.00), a single-macro file or a
// toolbox file; false with an empty title for other files.
bool readFileTitle(const std::string& name, std::string& title);
// Rewrites the title of a style file of version 3.00 or a single-macro file.
bool writeFileTitle(const std::string& title, const std::string& name);

} // namespace qel
