// The questions the document model asks the user. The interface toolkit plugs its yes/no box in
// here; until then nothing is answered yes, so nothing is deleted that needs a confirmation.
#pragma once

namespace qel {

// 0 yes, 1 no, -1 Esc; `defaultItem` 0 yes, 1 no. The question is Johab bytes.
using AskYesNoHook = int (*)(const char* question, int defaultItem);
// The style list box of the current window titled `title` with `current` highlighted: the chosen
// style, or -1 for Esc.
using ChooseStyleHook = int (*)(const char* title, int helpTopic, int current);

struct DocUiHooks {
    AskYesNoHook askYesNo = nullptr;
    ChooseStyleHook chooseStyle = nullptr;
};

extern DocUiHooks g_docUiHooks;
void resetDocUiHooks();

// Asks through the hook; -1 (Esc) when none is installed.
int askDocYesNo(const char* question, int defaultItem);
// Runs the style list through the hook; -1 (Esc) when none is installed.
int chooseDocStyle(const char* title, int helpTopic, int current);

} // namespace qel
