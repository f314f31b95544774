/*
 * Moves text between the program and other X clients through PRIMARY, CLIPBOARD and cut buffer 0.
 * Outgoing text is fetched from the selectionSource callbacks when a request arrives, converted,
 * and written to a property on the requestor's window before the reply is sent. Incoming text
 * takes separate steps: requestPaste asks, receiveSelection stores the raw bytes with their type
 * and queues an event, and getPastedText or takePastedXText decodes them later. The steps share
 * their state through g_xFrontEnd, where selectionOwner holds the window of the latest successful
 * claim or 0.
 */
#include "base/code_conv.h"
#include "base/unicode_map.h"
#include "gfx/input_queue.h"
#include "ui/x11/x_front_end.h"
#include "ui/x11/x_selection_internal.h"

#include <X11/Xatom.h>

#include <algorithm>

#include <string_view>

namespace qel {

namespace {

// Stands for a line break inside the program: fromUtf8 turns '\n' into it, and toKs and toUtf8
// turn it back.
constexpr TextCode kParaEndCode = 13;

// KS C 5601 bytes of the text, cut before the first character that would not fit the serve
// buffer with its terminator; taken tells how many codes went in. Line breaks become '\n'.
std::string toKs(const std::vector<TextCode>& text, std::size_t* taken) {
    std::string out;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        TextCode code = text[i];
        char bytes[2];
        std::size_t count = 1;
        if (code == '\n' || code == kParaEndCode) {
            bytes[0] = '\n';
        } else {
            uint16_t ks = intToKs(code);
            if (ks > 0xFF) {
                bytes[0] = static_cast<char>(ks >> 8);
                bytes[1] = static_cast<char>(ks & 0xFF);
                count = 2;
            } else {
                bytes[0] = static_cast<char>(ks);
            }
        }
        // The >= keeps one byte free for the terminator: with a buffer of 8 and 6 bytes stored, a
        // one-byte code makes 7 and fits, while a two-byte code makes 8 and ends the loop.
        if (out.size() + count >= static_cast<std::size_t>(kSelectionBufferSize))
            break;
        out.append(bytes, count);
    }
    *taken = i;
    return out;
}

// UTF-8 of the first count codes; line breaks become '\n', tabs stay, other control codes blanks.
std::string toUtf8(const std::vector<TextCode>& text, std::size_t count) {
    std::string out;
    std::size_t runStart = 0;
    // Goes one step past the last code so that the final run is flushed as well. count must not
    // exceed text.size(), which the taken of toKs guarantees.
    for (std::size_t i = 0; i <= count; ++i) {
        if (i < count && text[i] >= 0x20)
            continue;
        out += textToUtf8(text.data() + runStart, i - runStart);
        if (i < count)
            out += text[i] == '\n' || text[i] == kParaEndCode ? '\n' : text[i] == '\t' ? '\t' : ' ';
        runStart = i + 1;
    }
    return out;
}

// Text codes of KS C 5601 bytes, as the external-code reader gives them ('\n' becomes 13).
std::vector<TextCode> fromKs(std::string_view bytes) {
    std::string terminated(bytes);
    std::vector<TextCode> out(terminated.size() + 1);
    // The external code is global state, so the current choice is put back after the conversion;
    // otherwise a paste would leave KS selected.
    uint8_t selected = g_codeConvState.extCodeKind;
    setExtCode(kExtCodeKs);
    std::size_t count = convStrFromExt(terminated.c_str(), out.data(), out.size());
    g_codeConvState.extCodeKind = selected;
    out.resize(count);
    return out;
}

// Text codes of UTF-8 bytes, with the same treatment of control bytes as the KS reader: '\n'
// becomes 13, the others stay, and a 0 byte ends the text.
std::vector<TextCode> fromUtf8(std::string_view bytes) {
    std::vector<TextCode> out;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        bool end = i == bytes.size() || bytes[i] == '\0';
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
        // would end the run in the middle of a UTF-8 character.
        if (!end && static_cast<unsigned char>(bytes[i]) >= 0x20)
            continue;
        std::vector<TextCode> run = utf8ToText(bytes.substr(runStart, i - runStart));
        out.insert(out.end(), run.begin(), run.end());
        if (end)
            break;
        out.push_back(bytes[i] == '\n' ? kParaEndCode : static_cast<TextCode>(bytes[i]));
        runStart = i + 1;
    }
    return out;
}

// Compound text as the Korean locales write it: ASCII, and KS C 5601 designated to the right half.
// The escape sequences are dropped and the rest read as KS C 5601 bytes.
std::vector<TextCode> fromCompoundText(std::string_view bytes) {
    std::string plain;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1b') {
            plain.push_back(bytes[i]);
            continue;
        }
        // For ESC $ ) C this steps onto '$', the inner loop passes '$' and ')', and the outer
        // loop's own increment passes 'C'.
        ++i;
        while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F)
            ++i; // intermediate bytes; the final byte is skipped by the loop
    }
    return fromKs(plain);
}

// The text offered for a selection, or false when the program has none for it.
bool textFor(Atom selection, std::vector<TextCode>& text) {
    const SelectionSource& source = g_xFrontEnd.selectionSource;
    if (selection == g_xFrontEnd.atoms.primary) {
        // PRIMARY has text only while a block is marked, so the mark is checked at each request
        // and not just when the selection is claimed.
        if (!source.blockSelected || !source.blockSelected() || !source.blockText)
            return false;
        text = source.blockText();
        return true;
    }
    // An empty scrap still counts as text: it is served as an empty property, not refused.
    if (selection == g_xFrontEnd.atoms.clipboard && source.scrapText) {
        text = source.scrapText();
        return true;
    }
    return false;
}

void changeProperty(Window window, Atom property, Atom type, const std::string& bytes) {
    XChangeProperty(g_xFrontEnd.display, window, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Cuts received bytes to the paste buffer without splitting a character.
std::string cutToBuffer(const unsigned char* data, std::size_t count, bool utf8) {
    std::size_t limit = static_cast<std::size_t>(kSelectionBufferSize) - 1;
    std::string bytes(reinterpret_cast<const char*>(data), count);
    if (bytes.size() <= limit)
        return bytes;
    std::size_t end = limit;
    if (utf8) {
        // bytes[end] is the first byte to go. While it is a continuation byte the cut would fall
        // inside a character, so end moves back to the lead byte, and that character is dropped
        // whole.
        while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
            --end;
    } else {
        // Both bytes of a KS pair can have the high bit set, so a single byte does not tell where
        // a character starts and the walk must begin at the front. With a limit of 4 and one ASCII
        // byte before the pairs, i goes 1, 3, 5; 5 is past the limit, so the cut is at 3.
        std::size_t i = 0;
        while (i < limit)
            i += static_cast<unsigned char>(bytes[i]) & 0x80 ? 2 : 1;
        end = i > limit ? i - 2 : i;
    }
    bytes.resize(end);
    return bytes;
}

} // namespace

// The callbacks are called later, whenever a request or a button release needs the text, so they
// must stay callable until another source is set.
void setSelectionSource(const SelectionSource& source) {
    g_xFrontEnd.selectionSource = source;
}

void serveSelectionRequest(const XSelectionRequestEvent& request) {
    XFrontEndState& s = g_xFrontEnd;
    XEvent reply{};
    XSelectionEvent& notify = reply.xselection;
    notify.type = SelectionNotify;
    notify.display = request.display;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    // None means refusal to the requestor. It stays so unless a branch below has written the data,
    // so an unknown target or a missing text still gets an answer.
    notify.property = None;
    notify.time = request.time;
    // Clients before ICCCM 2 name no property; the target then names it.
    Atom property = request.property != None ? request.property : request.target;
    std::vector<TextCode> text;
    if (textFor(request.selection, text)) {
        if (request.target == s.atoms.targets) {
            // Xlib takes format 32 data as an array of long, which is what Atom is wide, so the
            // array can be passed as it stands.
            Atom targets[] = {s.atoms.targets, s.atoms.utf8String, s.atoms.compoundText, XA_STRING};
            XChangeProperty(s.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(targets), 4);
            notify.property = property;
        } else if (request.target == s.atoms.utf8String || request.target == XA_STRING ||
                   request.target == s.atoms.compoundText) {
            // The KS form is made even for a UTF-8 request, because taken then ends both forms at
            // the same character.
            std::size_t taken = 0;
            std::string ks = toKs(text, &taken);
            if (request.target == s.atoms.utf8String) {
                changeProperty(request.requestor, property, s.atoms.utf8String, toUtf8(text, taken));
            } else if (request.target == XA_STRING) {
                changeProperty(request.requestor, property, XA_STRING, ks);
            } else {
                // KS C 5601 designated to the right half: the KS bytes follow as they are.
                changeProperty(request.requestor, property, s.atoms.compoundText, "\x1b$)C" + ks);
            }
            notify.property = property;
        }
    }
    // Sent after the property is written, since the requestor reads it on this event. With an
    // empty event mask the event goes to the client that created the window.
    XSendEvent(s.display, request.requestor, False, 0, &reply);
}

void receiveSelection(const XSelectionEvent& notify) {
    XFrontEndState& s = g_xFrontEnd;
    if (notify.selection != s.atoms.primary && notify.selection != s.atoms.clipboard)
        return;
    // Each reply settles one request, and a retry below counts as a new one: a single paste goes
    // 1, 0, 1 while its forms are tried. The floor of 0 absorbs replies that were not counted.
    s.pastesAsked = std::max(s.pastesAsked - 1, 0);
    if (notify.property == None) {
        // Refused: ask for the next form, UTF-8 first, then compound text, then plain bytes.
        Atom next = notify.target == s.atoms.utf8String     ? s.atoms.compoundText
                    : notify.target == s.atoms.compoundText ? XA_STRING
                                                            : None;
        if (next != None) {
            XConvertSelection(s.display, notify.selection, next, s.atoms.selectProperty, s.targetWindow, notify.time);
            ++s.pastesAsked;
        }
        return;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so up to 32768 bytes are read. AnyPropertyType lets the owner
    // answer in another type than the one asked for; the type is checked afterwards.
    int status = XGetWindowProperty(s.display, notify.requestor, notify.property, 0, 8192, False, AnyPropertyType,
                                    &type, &format, &count, &after, &data);
    bool usable = status == Success && data && count > 0 && format == 8 &&
                  (type == s.atoms.utf8String || type == s.atoms.compoundText || type == XA_STRING);
    if (usable) {
        // The bytes are copied here because data is freed below. The type is kept beside them, as
        // it decides how getPastedText decodes them.
        s.pasteBytes = cutToBuffer(data, count, type == s.atoms.utf8String);
        s.pasteType = type;
    }
    if (data)
        XFree(data);
    // Deleting the property tells the owner that the data has been taken, and leaves the name free
    // for the next transfer.
    if (status == Success)
        XDeleteProperty(s.display, notify.requestor, notify.property);
    if (usable) {
        // Queued only once pasteBytes and pasteType are set, so that whoever handles the event can
        // fetch the text at once.
        InputEvent event;
        event.kind = kEvSelectionReady;
        queueInputEvent(event);
    } else if (notify.selection == s.atoms.primary) {
        // Data of no use from PRIMARY leads to one new round with CLIPBOARD, starting at UTF-8
        // again. A CLIPBOARD reply does not come here, so this cannot go on without end.
        requestPaste(s.atoms.clipboard, notify.time);
    }
}

void loseSelection(const XSelectionClearEvent& clear) {
    XFrontEndState& s = g_xFrontEnd;
    // Only the loss of PRIMARY by the recorded window counts; losing CLIPBOARD changes nothing
    // here.
    if (clear.selection == s.atoms.primary && s.selectionOwner && clear.window == s.selectionOwner) {
        s.selectionOwner = 0;
        sendEscKey();
    }
}

void offerBlockOnRelease(Window window, Time time) {
    XFrontEndState& s = g_xFrontEnd;
    const SelectionSource& source = s.selectionSource;
    if (!source.blockSelected || !source.blockSelected())
        return;
    claimPrimary(window, time);
    if (source.blockText) {
        std::size_t taken = 0;
        // Cut buffers carry plain bytes with no choice of target, so they get the same KS form as
        // an XA_STRING request.
        std::string ks = toKs(source.blockText(), &taken);
        XStoreBytes(s.display, ks.data(), static_cast<int>(ks.size()));
    }
}

void claimPrimary(Window window, Time time) {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display)
        return;
    s.selectionOwner = window;
    XSetSelectionOwner(s.display, s.atoms.primary, window, time);
    // The server ignores a claim whose time is older than the current owner's, and
    // XSetSelectionOwner does not report it, so the owner is asked for again.
    if (XGetSelectionOwner(s.display, s.atoms.primary) != window)
        s.selectionOwner = 0;
}

// Claims for the main window with the time of the last event, as no event is passed in. The result
// is the owner the server names, which can be another client's window when the claim failed, and 0
// without a display.
Window claimClipboard() {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display)
        return 0;
    XSetSelectionOwner(s.display, s.atoms.clipboard, s.mainWindow, s.lastEventTime);
    Window owner = XGetSelectionOwner(s.display, s.atoms.clipboard);
    s.selectionOwner = owner == s.mainWindow ? s.mainWindow : 0;
    return owner;
}

// Only sends the request; the answer comes later as an event for receiveSelection, which also
// tries the other forms if UTF-8 is refused.
void requestPaste(Atom selection, Time time) {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display)
        return;
    XConvertSelection(s.display, selection, s.atoms.utf8String, s.atoms.selectProperty, s.targetWindow, time);
    ++s.pastesAsked;
    XFlush(s.display);
}

// Decodes without clearing the bytes, so it can be called again for the same paste;
// takePastedXText is the variant that uses them up.
std::vector<TextCode> getPastedText() {
    XFrontEndState& s = g_xFrontEnd;
    if (s.pasteBytes.empty())
        return {};
    if (s.pasteType == s.atoms.utf8String)
        return fromUtf8(s.pasteBytes);
    if (s.pasteType == s.atoms.compoundText)
        return fromCompoundText(s.pasteBytes);
    return fromKs(s.pasteBytes);
}

std::vector<TextCode> takePastedXText() {
    std::vector<TextCode> text = getPastedText();
    g_xFrontEnd.pasteBytes.clear();
    return text;
}

} // namespace qel
