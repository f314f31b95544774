// The document windows: what each of the two windows holds (its main text ring, file name,
// modified state, page set-up, summary), the third slot used while a sub-text is edited, and which
// window is current. The window layer adds the split screen and the saved editing state.
#pragma once

#include "core/page_records.h"
#include "render/page_setup.h"
#include "storage/doc_password.h"
#include "storage/doc_summary.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

struct ParaNode;

inline constexpr int kDocFileNameSize = 80;

enum DocModifiedState : uint8_t { kDocModified = 0, kDocSaved = 1, kDocAutoSaved = 2 };

struct DocSlot {
    ParaNode* paraList = nullptr; // head of the window's main text ring
    std::array<char, kDocFileNameSize> fileName{};
    uint8_t modified = kDocSaved;
    bool readOnly = false;
    PageSetup pageSetup = makeDefaultPageSetup();
    DocSummary summary;
    // Page-limit + 1 pages, made when first used; slot 2's serves the sub-text being edited.
    std::vector<PageRec> pageTable;
    DocPassword password;
    // Extra information blocks of the opened file that nothing here reads, heads included; they
    // are written back unchanged.
    std::vector<uint8_t> keptInfoBlocks;
    // Embedded data records of kinds nothing here reads, kept in a temporary file (empty: none)
    // and written back unchanged.
    std::string dataFileName;
    // The extension of the foreign format the document was opened from (".Q15"); empty when it
    // came from a native document.
    std::string foreignExt;
    bool notWritable = false; // the file it was opened from cannot be written
};

// Where editing happens.
enum EditCtx : uint8_t {
    kEditLayoutOnly = 0, // a ring laid out outside the page, or the code pass
    kEditSubText = 1,
    kEditTable = 2,
    kEditMainText = 4,
    kEditPrompt = 6,
};

struct DocWindows {
    std::array<DocSlot, 3> slots{};
    int curWin = 0;   // 0 or 1
    int winCount = 1; // 1 or 2
    uint8_t editCtx = kEditMainText;
    int pageLimit = kDefaultPageLimit; // pages of each page table (start-up option)
};

extern DocWindows g_docWindows;
// Frees the windows' rings (owner 2) and puts every slot back to its start state.
void resetDocWindows();

DocSlot& curDocSlot();
// The file name of document window `win` (0 or 1); empty when it has none.
std::string docWinFileName(int win);

// The current window's modified state: 0 modified, 1 saved, 2 auto-saved. Ignored in a view-only
// run; a change redraws the status line.
void setDocModified(int state);

// Makes the ring the current text.
void useParaList(ParaNode* head);

} // namespace qel
