// Making and editing frames: one command makes a table, text box, text button, hypertext button,
// equation, picture or line at the cursor, or edits an existing one through its dialog (box,
// picture, line).
#pragma once

namespace qel {

struct BoxObj;
struct FrameObj;

// What a frame dialog ends with; 0 is cancelled.
enum FrameDlgResult : int {
    kFrameDlgAccepted = 0x01,
    kFrameDlgEnter = 0x02,       // enter the object afterwards
    kFrameDlgCaption = 0x04,     // edit its caption afterwards
    kFrameDlgResized = 0x08,     // lay out the caption and the equation again
    kFrameDlgCellMargins = 0x10, // lay out every cell again
};

// The largest table a new table may have on either axis, and the size asked first.
inline constexpr int kMaxNewTableSide = 35;
inline constexpr int kFirstNewTableSide = 5;

// With a frame, edits that box, picture or line (the code it stands in, or 0 for the record's
// own); without one, makes a frame of code 10 (kind 0 table, 1 text box, 2 equation, 3 text
// button, 4 hypertext button), 11 or 14 at the cursor.
// True when something was made or changed.
bool editFrame(FrameObj* frame, int code, int kind);

// The form "표 만들기": columns and rows of a new table, each 1 to 35, starting from the values
// answered last. False for Esc; the answers are remembered only when confirmed.
bool askTableSize(int& rows, int& cols);

// The dialog of a box by its kind (a table's goes to tableFrameDlg), on a copy written back only
// when it ends without Esc. Returns result bits, 0 for Esc.
int boxDlg(BoxObj* box);
// The menu "표" of a table frame; result bits, 0 for Esc.
int tableFrameDlg(BoxObj* box);

// The look of a new hypertext button: style 1 a text link (no cell borders, characters in colour 2
// on shade colour 2, underlined), style 2 a button (cell colour 6 shaded 10, thin left and top and
// thick right and bottom borders, characters in colour 0). The box text's paragraph takes the
// centred default paragraph shape and the default character shape so changed. False when the
// shapes could not be interned (out of memory); the text then keeps its shapes.
bool styleLinkButton(BoxObj* box, int style);

// Forgets the remembered table size.
void resetFrameDialogs();

} // namespace qel
