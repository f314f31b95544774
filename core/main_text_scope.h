// Working on the main text while a box's cells are edited: for the length of a scope the main
// text's editing state and context stand in for the cell's, and what the work changed in them
// stays for the moment the box is left.
#pragma once

#include <cstdint>

namespace qel {

struct BoxObj;

class MainTextScope {
public:
    // Switches only while a table, text box or button is edited; otherwise the scope does nothing.
    MainTextScope();
    ~MainTextScope();
    MainTextScope(const MainTextScope&) = delete;
    MainTextScope& operator=(const MainTextScope&) = delete;

    bool switched() const { return m_switched; }

private:
    bool m_switched = false;
    uint8_t m_context = 0;
};

// The box whose cells are edited now; null outside a table, text box or button.
BoxObj* getEditedBox();

} // namespace qel
