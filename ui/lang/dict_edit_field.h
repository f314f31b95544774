// The one-line editor of the dictionary window's search field: a short text of 16-bit codes, a
// cursor, insert or overwrite mode and a horizontal scroll position. A freshly set text shows
// selected, and the first character typed replaces it. (The dialog toolkit's line editor is a
// separate thing.)
#pragma once

#include "ui/lang/pane.h"

namespace qel::pane {

inline constexpr int kFieldCapacity = 50; // 49 codes and the 0 that ends them
inline constexpr int kFieldHelpTopic = 760;

class EditField : public Pane {
public:
    EditField(Point origin, Point size, int colour, void* owner);
    ~EditField() override;

    void drawContents(const PaneRect& rect) override;
    void activate() override;
    void onChar(TextCode code) override;
    int onKey(int key) override;
    void onMouse(int event, Point point) override;
    void placeCaret() override;

    bool selected() const { return cursor >= length; }

    TextCode* buffer = nullptr;
    int length = 1;     // codes with the 0 that ends them
    int cursor = 0;     // length: the whole text is selected
    int insertFlag = 0; // 0 overwrite, -1 insert
    int firstVisible = 0;
};

// Copies at most max codes of text (fewer when the buffer is smaller): control codes are dropped,
// runs of blanks shrink to one. The text shows selected.
void setFieldText(EditField& field, const TextCode* text, int max);
// Shows the text selected as a freshly set one: the first character typed replaces it.
void selectFieldText(EditField& field);
const TextCode* fieldText(const EditField& field);
void setFieldCaretWidth(EditField& field, int flag);

} // namespace qel::pane
