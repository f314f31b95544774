// The document windows: what each of the two windows holds (its main text ring, file name,
// modified state, page set-up, summary, split half and saved editing state), the third slot used
// while a sub-text is edited, which window is current, the split screen and the sub-text being edited.
#pragma once

#include "core/edit_state.h"
#include "core/page_records.h"
#include "render/page_setup.h"
#include "storage/doc_password.h"
#include "storage/doc_summary.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qel {

struct ParaNode;

enum DocModifiedState : uint8_t { kDocModified = 0, kDocSaved = 1, kDocAutoSaved = 2 };

// Which part of the screen a window takes.
enum SplitKind : uint8_t { kSplitFull = 0, kSplitTop = 1, kSplitBottom = 2, kSplitLeft = 3, kSplitRight = 4 };

struct DocSlot {
    ParaNode* paraList = nullptr; // head of the window's main text ring
    std::string fileName;         // the whole path; empty: none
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
    uint8_t splitKind = kSplitFull;
    // The whole editing state of the window while the other window or a sub-text is edited.
    EditState savedState;
};

// Where editing happens.
enum EditCtx : uint8_t {
    kEditLayoutOnly = 0, // a ring laid out outside the page, or the code pass
    kEditSubText = 1,
    kEditTable = 2,
    kEditMainText = 4,
    kEditPrompt = 6,
};

// The texts of their own that editing can move into; the value is also the index of the title.
enum SubTextKind : int {
    kSubMainText = -1, // a SubTextPos in the main text
    kSubHeader = 0,
    kSubFooter = 1,
    kSubFootnote = 2,
    kSubEndnote = 3,
    kSubPictureCaption = 4,
    kSubTableCaption = 5,
    kSubEquationCaption = 6,
    kSubComment = 7,
    kSubBoxCell = 8, // the first cell of a box: a text box's or text button's text
    kSubEquation = 9,
};

// Bits of SubTextState::flags beside the redraw level in the low bits.
enum SubTextFlag : uint8_t {
    kSubTextRedrawMask = 0x03, // 2: the window is redrawn on leaving
    kSubTextRenumber = 0x40,   // the document's numbers are renewed on leaving
    kSubTextRepaginate = 0x80, // pagination is dirty from the document's start on leaving
};

// The sub-text being edited (while editCtx is kEditSubText).
struct SubTextState {
    int kind = kSubMainText;
    // The payload of the code that owns the text: a note, header/footer or comment payload, or the
    // frame of a caption, box or equation.
    void* holder = nullptr;
    // Where the holder's code stands in the main text.
    ParaNode* holderPara = nullptr;
    int holderIndex = 0;
    uint8_t flags = 0;
    bool eqnPane = false;         // the equation's preview pane is in use
    bool typingAutoStart = false; // the automatic start of a new note or caption is being typed
    int cell = 0;                 // the cell being edited, written by the table editor
    // The size of the edited box the main text was last laid out with.
    int boxWidth = 0;
    int boxHeight = 0;
};

struct DocWindows {
    std::array<DocSlot, 3> slots{};
    int curWin = 0;   // 0 or 1
    int winCount = 1; // 1 or 2
    uint8_t editCtx = kEditMainText;
    int pageLimit = kDefaultPageLimit; // pages of each page table (start-up option)

    bool winZoomed = false;     // the current window is shown alone although two are open
    bool zoomedForPane = false; // the bottom pane zoomed a split screen; closing it undoes that
    bool bottomPaneOpen = false;
    int splitX = 0; // splitter position, pixels
    int splitY = 0;
    SubTextState subText;
    // What the status line shows as the document's name: the current file name, or the title of
    // the sub-text being edited (Johab bytes).
    std::string title;

    // Written by the toolbox: how many buttons it holds.
    int toolboxButtons = 0;
};

// One per program: the editor's two windows and the scrap's slot are the program's documents.
extern DocWindows g_docWindows;
// Frees the windows' rings (owner 2) and puts every slot back to its start state.
void resetDocWindows();

inline DocSlot& curDocSlot() {
    return g_docWindows.slots[static_cast<std::size_t>(g_docWindows.curWin)];
}
// The file name of document window `win` (0 or 1); empty when it has none.
std::string docWinFileName(int win);

// Runs `body` with window `win` current in its main text, its saved editing state standing in for
// the current one as when the windows trade places; afterwards the window keeps the state `body`
// left, and the current window, its edited context, editing state and title come back.
void withDocWindow(int win, const std::function<void()>& body);

// The current window's modified state: 0 modified, 1 saved, 2 auto-saved. Ignored in a view-only
// run; a change redraws the status line.
void setDocModified(int state);

// Makes the ring the current text; the status line's title becomes the window's file name again.
void useParaList(ParaNode* head);

} // namespace qel
