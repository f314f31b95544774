// The operations of the module service table that adapt a module's call to the program's own
// function: keys and the input method, the line editor and prompts, interface drawing and boxes,
// menus and lists described in the module's packed layout, the file dialog, the cursor and the view.
#pragma once

#include "gfx/key_code.h"

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

namespace qel {

struct EditField;

// The menu description a module hands over: the list descriptor in its packed form, each field
// at its natural alignment (52 bytes where pointers are 4 bytes wide, 80 where they are 8).
struct ModuleMenuDesc {
    const char* title;
    const char* helpLine;
    void* items;
    int16_t current;
    uint8_t columns;
    uint8_t rows;
    int16_t x;
    int16_t y;
    int8_t itemWidth; // signed; widened to 32 bits
    int8_t stride;    // signed; widened to 32 bits
    int16_t last;
    uint8_t textKind;
    const char* hotKeys;
    uint8_t flags;
    int16_t helpTopic;
    uint8_t checkMarks;
    const KeyCode* specialKeys;
    int16_t scrollRow;
    const char* emptyText;
};
inline constexpr std::size_t kModuleMenuDescSize = sizeof(void*) == 4 ? 52 : 80;
static_assert(sizeof(ModuleMenuDesc) == kModuleMenuDescSize);
static_assert(offsetof(ModuleMenuDesc, current) == 3 * sizeof(void*));
static_assert(offsetof(ModuleMenuDesc, hotKeys) == (sizeof(void*) == 4 ? 28 : 40));
static_assert(offsetof(ModuleMenuDesc, helpTopic) == (sizeof(void*) == 4 ? 34 : 50));
static_assert(offsetof(ModuleMenuDesc, scrollRow) == (sizeof(void*) == 4 ? 44 : 64));

// The names a module's file dialog buffers hold, terminator included.
inline constexpr int kModuleNameSize = 80;

// Kinds of svcInputKey that do not read a key.
enum ModuleInputKind : int {
    kModuleSetKeyboard = 90, // the current keyboard becomes keyboard slot n (0-2, else 0)
    kModuleGetInputState = 91,
    kModuleNoKey = 92,    // answers -1
    kModuleSetError = 93, // sets the error code to n and answers it
    kModuleSetInputState = 94,
    kModuleLastReserved = 127, // 95-127 answer 0
};

int svcKeyPending();
int svcWaitKey();
int svcInputKey(int n, int a, int kind);
// Copies the text as the message of the custom-message error code, without setting the code.
void svcSetErrorText(const char* text);
// 1 when input arrived since the module last asked.
int svcInputArrived();
// The hook isKeyPending asks when no input waits, and the key reader of the line editor; null
// removes either.
void svcSetKeyPendingHook(int (*hook)());
void svcSetLineEditHook(KeyCode (*hook)(int caretX, int caretY, EditField* field));

int svcEditLine(void* text, int max, int mode, int x, int y);
int svcEditLineW(void* text, int max, int width, int mode, int x, int y);
int svcPrompt(const char* title, void* buffer, int width, int mode, int x, int y);
// As svcPrompt, with the file dialog's default extension ext meanwhile.
int svcPromptExt(const char* title, void* buffer, int width, int mode, int x, int y, const char* ext);

void svcDrawStr(int x, int right, int top, int attr, const void* text, int flags);
void svcDrawChar(int x, int y, int attr, int code);
int svcOpenPopup(int x1, int y1, int x2, int y2);
void svcCloseBox();
void svcClosePopup();
int svcOpenMenuBox(uint8_t* description);
// Runs the list; every field comes back into the module's description.
int svcRunListDlg(uint8_t* description);
// The file dialog with the default extension ext meanwhile; rescan makes it read the listing
// again. name and pattern are buffers of kModuleNameSize bytes.
int svcFileDlg(int x, int y, const char* prompt, char* name, char* pattern, int rescan, const char* ext);

// Line n counted from 1 over all paragraphs of the text; nothing for a line that is not there.
void svcGotoLine(int n);
// The first page carrying that page number, when the page table has it between its first and last.
void svcGotoPage(int page);
void svcInvalidateView(int kind);
// Opens the help viewer on a topic; the key that closed it, or -1 when the help file cannot be read.
int svcHelpOnTopic(int topic);

void setErrorCode(int code);
int getErrorCode();
int fstatFile(int fd, struct stat* info);
uint8_t* firstScratchBuffer(std::size_t n);
uint8_t* secondScratchBuffer(std::size_t n);

// Forgets the hooks a module installed.
void resetModuleAdapters();

} // namespace qel
