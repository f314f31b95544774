// The KS-code text export (".kwp"): the current window's laid-out lines as KS C 5601 text, page by
// page, with character attributes as at-sign escapes or KS marker pairs, behind a 512-byte header
// that records the paper, the page geometry in characters and lines, the title and every page's length.
#pragma once

#include "base/text_code.h"

#include <cstddef>
#include <functional>

namespace qel {

struct PageSetup;

inline constexpr std::size_t kKsHeaderSize = 512;
// The header holds the byte lengths of this many pages; its last slot ends the header.
inline constexpr int kKsMaxPages = 156;

// Header offsets of the fields a reader looks at.
enum KsHeaderOffset : int {
    kKsPaperCodeAt = 15,
    kKsPageCountAt = 16,
    kKsLinesAt = 17,
    kKsCharsAt = 18,
    kKsTitleAt = 25,
    kKsTitleMoreAt = 160,
    kKsPageLengthsAt = 198, // the length of page p (1 to 156) at 198 + 2 p
};

// The paper code of the header and the page of text it stands for.
struct KsPageGeometry {
    int paperCode = 1;
    int linesPerPage = 62;
    int charsPerLine = 96;
};

// From the page set-up's paper kind and orientation; codes 0 to 7 have fixed geometries, code 8
// (Legal and A3) takes its lines and characters from the paper size.
KsPageGeometry getKsPageGeometry(const PageSetup& setup);

// What the export writes for a character that KS C 5601 cannot hold (a Hangul syllable outside its
// 2350, an extension Hanja, a symbol or letter without a KS place): the geta mark 〓 (KS 0xA1EB),
// two bytes wide like the syllable it stands for, so the text keeps its columns and the place of
// every lost character stays visible. Characters KS C 5601 holds are written as they are, and so are
// those the export has a form of its own for (the archaic syllable in its user-defined place, the
// line-drawing pieces as single bytes). The text saves write it, in either code, for a character
// their code has no place for.
inline constexpr TextCode kKsStandIn = 0x344B;

// Whether to go on when the text holds this many characters to be written as kKsStandIn (the
// KS-code export and the text saves ask it).
using KsStandInConfirm = std::function<bool(int count)>;

// Writes the current window's main text to `path` with the header made from `setup`; with
// askOverwrite an existing file is replaced only when the user says yes. When characters are to be
// written as kKsStandIn, `confirmStandIns` (when given) is asked first, before anything is written;
// false from it writes nothing (error kErrCancelled). -1 when the file was not created (refused, or
// an error: the error code tells), else 0; a failed write sets the error code and leaves an existing
// file as it was.
int exportKsText(const char* path, const PageSetup& setup, bool askOverwrite,
                 const KsStandInConfirm& confirmStandIns = {});

} // namespace qel
