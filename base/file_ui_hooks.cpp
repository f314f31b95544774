/*
 * Passes the file layer's questions to the functions set in g_fileUiHooks and builds the one-line
 * question about a file. createFileAsk goes through askFileQuestion, which shortens the name, to
 * askYesNoHook; with no hook set the answer is -1 and an existing file is left alone.
 */
#include "base/file_ui_hooks.h"

#include "base/error_state.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "base/path_text.h"

namespace qel {

using namespace literals;

namespace {

// Cuts a Johab byte text to at most `limit` bytes without splitting a two-byte character.
void cutText(std::string& text, std::size_t limit) {
    std::size_t i = 0;
    while (i < text.size()) {
        // A high-bit byte counts with its follower, or alone at the end of the text. One ASCII
        // letter and two two-byte characters cut to 4 give 3 bytes.
        std::size_t step = (static_cast<unsigned char>(text[i]) & 0x80) && i + 1 < text.size() ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    text.resize(i);
}

} // namespace

FileUiHooks g_fileUiHooks;

void resetFileUiHooks() {
    g_fileUiHooks = FileUiHooks{};
}

int askYesNoHook(const std::string& question, int defaultItem) {
    if (!g_fileUiHooks.askYesNo)
        return reportCmdNotAvailable(), -1;
    return g_fileUiHooks.askYesNo(question, defaultItem);
}

bool promptDirHook(const std::string& question, std::string& dir, int helpTopic) {
    if (!g_fileUiHooks.promptDir)
        return reportCmdNotAvailable(), false;
    return g_fileUiHooks.promptDir(question, dir, helpTopic);
}

std::string fitNameToQuestion(std::string name, std::size_t room) {
    if (name.size() > room) {
        // With room 10, a 14-byte ASCII name keeps 7 bytes plus the dots.
        cutText(name, room >= 3 ? room - 3 : 0);
        name += "...";
    }
    return name;
}

int askFileQuestion(std::string_view path, std::string_view question, int defaultItem) {
    constexpr std::size_t kQuestionLineMax = 79;
    // A name too long for the line gives up its end, never the question.
    const std::size_t room = kQuestionLineMax > question.size() ? kQuestionLineMax - question.size() : 0;
    std::string line = fitNameToQuestion(getFileNameExt(path, true), room) + std::string(question);
    // Still needed: with room under 3 the dots alone overrun it.
    cutText(line, kQuestionLineMax);
    return askYesNoHook(line, defaultItem);
}

int createFileAsk(std::string_view name) {
    // Checked before createFile, whose creat would empty the file.
    if (fileExists(name) && askFileQuestion(name, " 파일을 덮어쓸까요?"_jh, 1) != 0)
        return -1;
    g_fileSysState.fileListChanged = true;
    return createFile(name);
}

} // namespace qel
