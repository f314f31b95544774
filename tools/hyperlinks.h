// Hypertext links: the link record of a hypertext button in a document file (layout 47, one block of
// type 3 after the paragraphs, file targets relative to the document), following a link to another
// document's bookmark with an optional macro played there, and the stack of places to go back to.
#pragma once

#include "objects/frame_obj.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

// The name a link gives to mean the start of the document.
extern const char* const kDocStartBookmark;

struct LinkBackEntry {
    std::string fileName; // the document's file name when the link was followed
    int paraNumber = 0;
    int index = 0;
};

// What following a link asks of the floors above, which app/'s wiring fills in. Unset, nothing
// opens and no macro is played.
struct LinkUiHooks {
    // Opens the named document into the current window (or goes to the other window when that one
    // holds it), asking first whether the current document is to be saved; false when it did not
    // open.
    bool (*openDoc)(const char* path) = nullptr;
    // Whether the link's macro (named, Johab) may play; the answer "no" is preselected.
    bool (*allowMacro)(const char* macroName) = nullptr;
};

struct LinkState {
    std::vector<LinkBackEntry> backStack;
    bool followingOn = true; // off: hypertext buttons are edited rather than followed
    bool following = false;  // set while a link's target document opens
    MacroRec playing;        // the macro a followed link started
    LinkUiHooks hooks;
};
// One per program: following a link may open another document, and the way back spans every document.
extern LinkState g_links;
void resetLinkState();

// The record's layout-47 bytes and back; unpacking clamps the key count and terminates the strings.
std::array<uint8_t, kLinkRecSize> packLinkRec(const LinkRec& link);
LinkRec unpackLinkRec(const uint8_t* packed);

// A link goes somewhere when it names a bookmark or a macro.
bool isLinkUsable(const LinkRec& link);
// The file a link's target names: tried against the current document's directory, then by its
// name alone in that directory. False with error 65 naming the target.
bool resolveLinkFile(std::string& out, const LinkRec& link);
// A URL target as a path: "file:///" URLs and targets without "://", '/' kept as it is, '|' read as
// ':' and an anchor after "/#" cut.
bool urlToPath(std::string& out, const LinkRec& link);

void pushLinkBack();
bool popLinkBack(LinkBackEntry& entry);

// Follows the link of a hypertext button; true when it was followed.
bool followLink(BoxObj* box);
// Back to the place before the last followed link; false when the stack is empty.
bool goLinkBack();

} // namespace qel
