/*
 * Runs the file questions around importing and exporting word lists. Import passes the chosen name
 * to the caller's function and shows the counts it gives back; export settles a name and writes
 * nothing.
 */
#include "ui/lang/word_list_files.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "core/bridge/error_report.h"
#include "gfx/key_code.h"
#include "ui/files/file_dialog.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"

#include <cstdio>

namespace qel {

using namespace literals;

namespace {
constexpr int kPromptWidth = 50;
}

void importWordListFile(const char* ext, int topic, bool (*import)(const std::string&, int&, int&),
                        const char* noticeFormat, int noticeTopic) {
    std::string name;
    if (selectFileByExt("사전에 추가할 파일이름은?"_jh, ext, topic, name) != kKeyReturn)
        return;
    int added = 0;
    int refused = 0;
    if (!import(name, added, refused)) {
        reportError();
        return;
    }
    // The format must take two ints, added then refused; the result is cut to 63 bytes.
    char notice[64];
    std::snprintf(notice, sizeof notice, noticeFormat, added, refused);
    msgBox(notice, kKeyEscape, kKeyReturn, noticeTopic);
}

bool askExportFileName(std::string& name, int topic) {
    if (promptFileName("사전을 저장할 파일이름은?"_jh, kEditFileWrite, kPromptWidth, name, 0, 0, topic) != kKeyReturn ||
        name.empty())
        return false;
    // Answer 0 means overwrite; the question is skipped when no such file exists.
    return !fileExists(name) || askFileQuestion(name, " 파일을 덮어쓸까요?"_jh, 1) == 0;
}

} // namespace qel
