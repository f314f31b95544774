/*
 * Loads a keyboard layout and user code pages from signed binary files into g_keyboardFiles, with
 * built-in values to fall back on. loadKeyboardFiles takes the file names from g_config and passes
 * each path to its reader; both readers go through readTypedBody, which checks length and
 * signature before the body is decoded. A reader that fails leaves its output alone, so the loader
 * itself puts the default back, and one bad file does not affect the others.
 */
#include "ui/input/keyboard_files.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qel {

const std::array<uint8_t, kFileSignatureSize> kKbdFileSignature = {'Q', 'E', 'L', ' ', 'K',  'B', 'D', ' ', 'd', 'e',
                                                                   'f', 'i', 'n', 't', 'i',  'o', 'n', ' ', 'V', '1',
                                                                   '.', '2', '0', ' ', 0x1A, 1,   2,   3,   4,   5};
const std::array<uint8_t, kFileSignatureSize> kUserKbdFileSignature = {
    'Q', 'E', 'L', ' ', 'U', 's', 'e', 'r', 'K', 'B',  'D', ' ', 'T', 'a', 'b',
    'l', 'e', ' ', 'V', '2', '.', '0', '0', ' ', 0x1A, 1,   2,   3,   4,   5};

namespace {

KeyboardFileState makeInitialFiles() {
    KeyboardFileState s;
    s.layout3 = builtinThreeSetLayout();
    for (auto& page : s.userPages)
        page.fill(' ');
    return s;
}

// The signature and body of a typed file, or false when the file is shorter or differs.
bool readTypedBody(std::string_view path, const std::array<uint8_t, kFileSignatureSize>& signature,
                   std::vector<uint8_t>& body, std::size_t bodySize) {
    FILE* file = openRegularFileStream(path);
    if (!file)
        return false;
    // Signature and body are read in one piece: 30 + 189 bytes for a layout, 30 + 188 for a user
    // page. A shorter file fails the count below; bytes after the body are ignored.
    std::vector<uint8_t> bytes(kFileSignatureSize + bodySize);
    std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (got != bytes.size() || !std::equal(signature.begin(), signature.end(), bytes.begin()))
        return false;
    body.assign(bytes.begin() + kFileSignatureSize, bytes.end());
    return true;
}

void blankPage(std::array<TextCode, kThreeSetKeyCount>& page) {
    page.fill(' ');
}

} // namespace

KeyboardFileState g_keyboardFiles = makeInitialFiles();

void resetKeyboardFiles() {
    g_keyboardFiles = makeInitialFiles();
}

bool readKbdFile(std::string_view path, bool& oldHangul, std::array<Jamo, kThreeSetKeyCount>& layout) {
    std::vector<uint8_t> body;
    if (!readTypedBody(path, kKbdFileSignature, body, kKbdFileBodySize))
        return false;
    // The table is built aside, so a wrong kind at the last key still leaves the caller's layout
    // and flag as they were.
    std::array<Jamo, kThreeSetKeyCount> read{};
    for (std::size_t k = 0; k < kThreeSetKeyCount; ++k) {
        // Byte 0 is the flag, then come value and kind pairs: '!' has bytes 1 and 2, '~' (k = 93)
        // bytes 187 and 188, the last of the body.
        uint8_t value = body[1 + 2 * k];
        uint8_t kind = body[2 + 2 * k];
        if (kind != kJamoNone && kind != kJamoInitial && kind != kJamoMedial && kind != kJamoFinal)
            return false;
        read[k] = Jamo{kind, value};
    }
    oldHangul = body[0] != 0;
    layout = read;
    return true;
}

bool readUserKbdFile(std::string_view path, std::array<TextCode, kThreeSetKeyCount>& codes) {
    std::vector<uint8_t> body;
    if (!readTypedBody(path, kUserKbdFileSignature, body, kUserKbdFileBodySize))
        return false;
    // A control code would reach the text as a command; it reads as a blank.
    for (std::size_t k = 0; k < kThreeSetKeyCount; ++k) {
        const TextCode code = loadLe16(body.data() + 2 * k);
        codes[k] = code < ' ' ? TextCode{' '} : code;
    }
    return true;
}

CfgField<CfgKind::Text> userKeyboardField(int page) {
    return page == 0 ? cfg::kUserKeyboard1 : cfg::kUserKeyboard2;
}

void loadKeyboardFiles() {
    KeyboardFileState& s = g_keyboardFiles;
    const std::string& dir = installDir(kDirDriver);
    int savedCode = g_errorState.code;
    const std::string kbdName = g_config.get(cfg::kKeyboardFile);
    // An empty name must not reach the reader, as the path would be the bare directory. After a
    // failed read the fields still hold an earlier load, so both are set back.
    if (kbdName.empty() || !readKbdFile(dir + kbdName, s.oldHangul3, s.layout3)) {
        s.oldHangul3 = false;
        s.layout3 = builtinThreeSetLayout();
    }
    for (std::size_t i = 0; i < kUserPageCount; ++i) {
        const std::string name = g_config.get(userKeyboardField(static_cast<int>(i)));
        s.userPageNames[i] = name.substr(0, kKeyboardFileNameSize - 1);
        if (name.empty() || !readUserKbdFile(dir + name, s.userPages[i]))
            blankPage(s.userPages[i]);
    }
    g_errorState.code = savedCode;
}

} // namespace qel
