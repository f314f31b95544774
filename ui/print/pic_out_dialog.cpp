/*
 * Fills the shared picture-output settings through a small menu loop and reports whether a picture
 * print can go ahead. Choosing a format leads to the file-name prompt, and an accepted name is
 * handed over with its format by setPicOutFile. The third row opens a nested menu that changes the
 * resolutions and the inversion directly in the settings, then comes back to the first menu.
 */
#include "ui/print/pic_out_dialog.h"

#include "base/current_dir.h"
#include "base/johab_literal.h"
#include "base/path_parts.h"
#include "core/bridge/help_topic_ids.h"
#include "render/print/pic_out_device.h"
#include "storage/file_names.h"
#include "ui/files/choice_menu.h"
#include "ui/print/print_dialog.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/icon_font.h"
#include "ui/toolkit/line_editor.h"

#include <string>

namespace qel {

using namespace literals;

namespace {

constexpr int kFileNameCells = 50;

// The file-name prompt for the format; false on Esc.
bool askPicFileName(int format) {
    // The name offered is built from the stored directory, or the current one when that is empty,
    // plus the default name and the extension: with no default name a GIF print offers
    // "gif_0001.gif".
    const PicOutSettings& s = g_picOut.settings;
    const char* ext = format == kPicOutPcx ? ".pcx" : ".gif";
    PathParts parts;
    splitPath(s.basePath, parts);
    std::string dir = parts.dir;
    if (dir.empty())
        dir = g_curDirState.curDirStr;
    std::string name =
        s.defaultName.empty() ? std::string(format == kPicOutPcx ? "pcx_0001" : "gif_0001") : s.defaultName;
    std::string answer = dir + name + ext;
    // The default extension is shared by the file prompts, so it is set to the picture's for this
    // prompt and put back to ".qel" before the answer is tested, which covers both ways out.
    g_fileNameState.dlgDefaultExt = ext;
    const KeyCode key = promptFileName("인쇄내용을 저장할 그림파일 이름은?"_jh, kEditFileWrite, kFileNameCells, answer,
                                       0, 0, help_topic::kPictureFileName);
    g_fileNameState.dlgDefaultExt = ".qel";
    if (key == 27 || answer.empty())
        return false;
    setPicOutFile(format, answer);
    return true;
}

void runPicOutOptions() {
    // A reference to the live settings: leaving with Esc ends the menu but does not undo what was
    // changed in it.
    PicOutSettings& s = g_picOut.settings;
    int current = 0;
    for (;;) {
        // The labels are held in plain pointers first: clang 14 crashes on a literal spelled inside
        // these initialisers.
        const char* acrossLabel = "가로 "_jh;
        const char* downLabel = "세로 "_jh;
        const char* reverseLabel = "반전 "_jh;
        const std::string across = std::string(acrossLabel) + std::to_string(s.dpiX);
        const std::string down = std::string(downLabel) + std::to_string(s.dpiY);
        const std::string reverse = std::string(reverseLabel) + (s.reverse ? static_cast<char>(kIconCheckMark) : ' ');
        const int chosen = runChoiceMenu(nullptr, {across.c_str(), down.c_str(), reverse.c_str()}, current, 0);
        if (chosen < 0)
            return;
        current = chosen;
        if (chosen == 0)
            promptInt("가로 해상도는(dpi)"_jh, 0, 0, &s.dpiX, kPicOutMinDpi, kPicOutMaxDpi,
                      help_topic::kPictureResolution);
        else if (chosen == 1)
            promptInt("세로 해상도는(dpi)"_jh, 0, 0, &s.dpiY, kPicOutMinDpi, kPicOutMaxDpi,
                      help_topic::kPictureResolution);
        else
            s.reverse = !s.reverse;
    }
}

} // namespace

bool runPicOutDialog() {
    const PrintDlgOpenScope open(kPrintDlgOpenPicOut);
    // Row 0 is GIF and row 1 PCX, the same pairing the file-name call below uses.
    int current = g_picOut.settings.format == kPicOutPcx ? 1 : 0;
    for (;;) {
        const int chosen =
            runChoiceMenu("그림 파일 인쇄"_jh, {"GIF 안쇄"_jh, "PCX 인쇄"_jh, "그림 인쇄 설정"_jh}, current, 0);
        if (chosen < 0)
            return false;
        current = chosen;
        if (chosen == 2) {
            runPicOutOptions();
            continue;
        }
        // Esc in the name prompt returns to the menu with the same row current, not out of the
        // dialog.
        if (askPicFileName(chosen == 1 ? kPicOutPcx : kPicOutGif))
            return true;
    }
}

} // namespace qel
