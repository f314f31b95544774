#include "tools/text_echo.h"

#include "base/fd_io.h"
#include "base/text_code.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "tools/office_ui_hooks.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

TextEchoState g_textEcho;

void resetTextEcho() {
    g_textEcho = TextEchoState{};
}

namespace {

// A file that can take an echo: a pipe or a device reads it; a regular file must be the user's,
// or a file planted in a shared directory would collect what the user types.
bool isEchoTarget(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return false;
    return S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || (S_ISREG(info.st_mode) && info.st_uid == geteuid());
}

// A full pipe takes nothing more: the rest of the message is dropped rather than waited for.
bool writeEcho(int fd, const std::string& bytes) {
    return bytes.empty() || writeFd(fd, bytes.data(), bytes.size());
}

} // namespace

int openEcho() {
    const int fd = open(kEchoFile, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && !isEchoTarget(fd)) {
        close(fd);
        g_textEcho.openFailed = true;
        return -1;
    }
    g_textEcho.openFailed = fd < 0;
    return fd;
}

void closeEcho(int fd) {
    if (fd < 0)
        return;
    const char end = static_cast<char>(kEchoEnd);
    writeFd(fd, &end, 1);
    close(fd);
}

void echoMessage(const char* text) {
    if (g_textEcho.openFailed || !text)
        return;
    const int fd = openEcho();
    if (fd < 0)
        return;
    writeEcho(fd, text);
    closeEcho(fd);
}

std::string echoBytesOf(const TextCode* text, int from, int to) {
    std::string bytes;
    for (int i = from; i < to;) {
        const TextCode code = text[i];
        if (code & 0x8000) {
            bytes += static_cast<char>(code >> 8);
            bytes += static_cast<char>(code & 0xFF);
        } else if (code >= 32 && code <= 127) {
            bytes += static_cast<char>(code);
        } else {
            bytes += ' ';
        }
        i += code == kCodeParaEnd ? 1 : getCodeLength(code);
    }
    return bytes;
}

void echoDocText() {
    const int fd = openEcho();
    if (fd < 0)
        return;
    EditState& state = g_editState;
    auto stopped = [] { return g_officeUiHooks.escPressed && g_officeUiHooks.escPressed(); };
    if (state.blockMode == kBlockNone) {
        ParaNode* para = state.cursorPara;
        if (para)
            writeEcho(fd, echoBytesOf(paraText(para), state.cursorIndex, para->length - 1));
    } else {
        for (ParaNode* para = state.blockStartPara; para && !stopped(); para = para->next) {
            int from = 0, to = 0;
            getBlockSpanInPara(para, &from, &to);
            const bool last = para == state.blockEndPara || para->next == state.curText;
            std::string bytes = echoBytesOf(paraText(para), from, std::min(to, para->length - 1));
            // A paragraph end inside the block is a blank like every other code.
            if (!last)
                bytes += ' ';
            if (!writeEcho(fd, bytes) || last)
                break;
        }
    }
    closeEcho(fd);
}

} // namespace qel
