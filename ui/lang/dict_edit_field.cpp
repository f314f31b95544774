/*
 * A one-line text field in a pane, with its text in a counted array that the field allocates and
 * frees itself. length includes the closing zero, so the text ends at length - 1 and an empty
 * field has length 1. A cursor equal to length, one past the zero, stands for the whole text being
 * selected; typing then replaces it. Keys, characters and clicks change buffer, length and cursor,
 * and drawContents scrolls the text to the cursor and places the caret.
 */
#include "ui/lang/dict_edit_field.h"

#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "lang/dict/compressed_dict_format.h"
#include "ui/input/key_input.h"

#include <algorithm>

namespace qel::pane {

namespace {

int textArrayWidth(const TextCode* text, int from, int to) {
    int width = 0;
    for (int i = from; i < to; ++i)
        width += paneCharWidth(text[i]);
    return width;
}

// The keys the field's own onKey handles.
bool isFieldKey(int key) {
    // A key added to the switch in onKey must be listed here too, or onKey turns it away first.
    switch (key) {
    case kKeyBackspace:
    case kKeyDel:
    case kKeyHome:
    case kKeyLeft:
    case kKeyRight:
    case kKeyEnd:
    case kKeyIns:
        return true;
    default:
        return false;
    }
}

} // namespace

EditField::EditField(Point origin, Point size, int colourIndex, void* ownerPointer)
    : Pane(origin, size, colourIndex, ownerPointer),
      buffer(static_cast<TextCode*>(newCountedArray(kFieldCapacity, 2))) {
    if (buffer)
        buffer[0] = 0;
}

EditField::~EditField() {
    freeCountedArray(buffer);
}

void setFieldCaretWidth(EditField& field, int flag) {
    // A nonzero flag means inserting, with a thin caret. Otherwise the caret covers the code under
    // it: with fontSize 16, 16 pixels for a code from 256 up, 8 for others and at the end.
    PaneState& s = g_paneState;
    if (flag)
        s.caretWidth = 1;
    else
        s.caretWidth = field.buffer && field.cursor < field.length && field.buffer[field.cursor] >= 256
                           ? s.fontSize
                           : s.fontSize / 2;
}

void setFieldText(EditField& field, const TextCode* text, int max) {
    if (!field.buffer)
        return;
    // The limit counts codes read, not kept, and is at most capacity - 2, so the zero fits. Codes
    // below 32 are dropped, and of a run of blanks only the last stays.
    const int capacity = countedArrayCapacity(field.buffer);
    const int limit = max < capacity - 1 ? max : capacity - 2;
    int kept = 0;
    for (int i = 0; i < limit && text[i]; ++i) {
        const TextCode c = text[i];
        if (c < 32 || (c == ' ' && text[i + 1] == ' '))
            continue;
        field.buffer[kept++] = c;
    }
    field.buffer[kept] = 0;
    field.length = kept + 1;
    field.firstVisible = 0;
    field.cursor = field.length;
    if (g_paneState.active == &field)
        field.redraw();
}

void selectFieldText(EditField& field) {
    field.cursor = field.length;
    if (g_paneState.active == &field)
        field.redraw();
}

const TextCode* fieldText(const EditField& field) {
    return field.buffer;
}

void EditField::activate() {
    setFieldCaretWidth(*this, insertFlag);
    Pane::activate();
    cursor = length;
    scrollPane(*this, 0);
    drawContents(g_paneState.band);
    setPaneHelpTopic(kFieldHelpTopic);
}

void EditField::drawContents(const PaneRect& rect) {
    Pane::drawContents(rect);
    if (!buffer)
        return;
    PaneState& s = g_paneState;
    resetPaneAttr();
    s.penY = topLeft.y + s.baseline + s.lineHeight - s.fontSize;
    s.penX = topLeft.x + 5;
    const int right = bottomRight.x - paneCharWidth(kFieldEndSymbol) - 3;
    if (firstVisible < cursor) {
        // fit is the number of 'A' widths in the room, less one. With 160 pixels and 8 for each it
        // is 19, so a cursor at 30 moves firstVisible from 0 to 11.
        const int fit = (right - s.penX) / std::max(paneCharWidth('A'), 1) - 1;
        if (cursor - firstVisible >= fit)
            firstVisible = std::max(cursor - fit, 0);
    } else {
        firstVisible = std::max(cursor - 1, 0);
    }
    vdFillRect(topLeft.x, topLeft.y, width(), height(), colour);
    const int startX = s.penX;
    drawPaneTextClipped(buffer + std::min(firstVisible, length - 1), right);
    // An empty text leaves the pen where it started, and nothing is inverted.
    if (selected() && s.penX > startX)
        vdXorRect(startX, topLeft.y + s.lineHeight - s.fontSize, s.penX - startX, s.fontSize);
    s.penX = right;
    drawPaneGlyph(&kFieldEndSymbol);
    if (s.active == this)
        placeCaret();
}

void EditField::placeCaret() {
    PaneState& s = g_paneState;
    s.caretY = topLeft.y + s.lineHeight - s.fontSize;
    // With a selection the cursor is past the zero, so the caret is held at the end of the text.
    // The 5 must match the inset in drawContents and onMouse.
    const int to = std::min(cursor, length - 1);
    s.caretX = topLeft.x + 5 + (to > firstVisible ? textArrayWidth(buffer, firstVisible, to) : 0);
    setFieldCaretWidth(*this, insertFlag);
}

void EditField::onChar(TextCode code) {
    if (code == 0 || !buffer)
        return;
    if (selected()) {
        length = 1;
        cursor = 0;
        buffer[0] = 0;
    }
    int& comp = g_keyInput.compState;
    if (comp == kCompStarted)
        comp = kCompComposing;
    const int capacity = countedArrayCapacity(buffer);
    const bool onEnd = cursor == length - 1;
    if ((insertFlag && comp <= kCompStarted) || onEnd) {
        if (length == capacity) {
            // In a full field a code typed at the end replaces the last one: with capacity 10 and
            // the cursor at 9, it goes to 8.
            if (cursor >= capacity - 2) {
                --cursor;
                buffer[cursor] = code;
                redraw();
                return;
            }
            --length; // the last code goes
            buffer[length - 1] = 0;
        }
        // Moves the rest, zero included, one place right. This needs a free place, which the cut
        // above makes in a full field.
        std::copy_backward(buffer + cursor, buffer + length, buffer + length + 1);
        ++length;
    }
    buffer[cursor] = code;
    const bool hangulMode = g_dictModeState.mode == DictMode::Hangul;
    // In Hangul mode the cursor stays on the code until its composition is finished or ended, so
    // that a later state of the syllable can overwrite it.
    if (cursor < length - 1 && (!hangulMode || comp == kCompFinished || comp == kCompEnded))
        ++cursor;
    redraw();
}

int EditField::onKey(int key) {
    if (!buffer)
        return kNotHandled;
    // A key the field has no use for (Shift+Space, the Hangul/English switch, among them) leaves the
    // selection, so that the word typed next still replaces the selected one.
    if (!isFieldKey(key))
        return kNotHandled;
    if (selected()) {
        cursor = length - 1;
        redraw();
        if (key == kKeyLeft || key == kKeyRight)
            return 0; // these only end the selection
    }
    switch (key) {
    case kKeyBackspace:
        if (cursor == 0)
            break;
        --cursor;
        [[fallthrough]];
    case kKeyDel:
        if (cursor < length - 1) {
            std::copy(buffer + cursor + 1, buffer + length, buffer + cursor);
            --length;
        }
        break;
    case kKeyHome:
        cursor = 0;
        break;
    case kKeyLeft:
        cursor = std::max(cursor - 1, 0);
        break;
    case kKeyRight:
        cursor = std::min(cursor + 1, length - 1);
        break;
    case kKeyEnd:
        cursor = length - 1;
        break;
    case kKeyIns:
        insertFlag = insertFlag ? 0 : -1;
        setFieldCaretWidth(*this, insertFlag);
        return 0;
    default:
        return kNotHandled;
    }
    redraw();
    return 0;
}

void EditField::onMouse(int event, Point point) {
    if (event != kMouseClick || !buffer)
        return;
    if (point.x > width() - paneCharWidth(kFieldEndSymbol)) {
        onKey(kKeyAltH);
        return;
    }
    if (g_paneState.active != this) {
        activate();
        return;
    }
    // Walks to the code under the click. With codes 8 wide, a click at 22 passes those ending at
    // 13 and 21 and stops at firstVisible + 2; a click past the text gives its end.
    int x = 5;
    int at = firstVisible;
    while (at < length - 1 && x + paneCharWidth(buffer[at]) <= point.x) {
        x += paneCharWidth(buffer[at]);
        ++at;
    }
    cursor = at;
    redraw();
}

} // namespace qel::pane
