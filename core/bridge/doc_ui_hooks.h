// The questions the document model asks the user and the key poll of its background work, which
// app/'s wiring fills in with the toolkit's boxes and key input's poll. An unset question reports
// that the command is not available and answers Esc (nothing is deleted that needs a yes); without
// a keyboard no key is ever waiting.
#pragma once

#include <initializer_list>

namespace qel {

// 0 yes, 1 no, -1 Esc; `defaultItem` 0 yes, 1 no. The question is Johab bytes.
using AskYesNoHook = int (*)(const char* question, int defaultItem);
// The style list box of the current window titled `title` with `current` highlighted: the chosen
// style, or -1 for Esc.
using ChooseStyleHook = int (*)(const char* title, int helpTopic, int current);
// A small centred list titled `title` with `current` highlighted: the chosen item's index, or -1
// for Esc. Title and items are Johab bytes.
using ChooseItemHook = int (*)(const char* title, std::initializer_list<const char*> items, int current, int helpTopic);

// Whether a key is waiting to be read; background work stops for it.
using KeyWaitingHook = bool (*)();

struct DocUiHooks {
    AskYesNoHook askYesNo = nullptr;
    KeyWaitingHook keyWaiting = nullptr;
    ChooseStyleHook chooseStyle = nullptr;
    ChooseItemHook chooseItem = nullptr;
};

// One per program: the document code asks the user through the one set of prompts app/ wires in.
extern DocUiHooks g_docUiHooks;
void resetDocUiHooks();

// Asks through the hook; -1 (Esc) when none is installed.
int askDocYesNo(const char* question, int defaultItem);
// False when no hook is installed.
bool isKeyWaiting();
// Runs the style list through the hook; -1 (Esc) when none is installed.
int chooseDocStyle(const char* title, int helpTopic, int current);
// Runs the list through the hook; -1 (Esc) when none is installed.
int chooseDocItem(const char* title, std::initializer_list<const char*> items, int current, int helpTopic);

} // namespace qel
