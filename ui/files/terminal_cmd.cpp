#include "ui/files/terminal_cmd.h"

#include "base/current_dir.h"
#include "base/file_system.h"
#include "storage/filter_cmd.h"
#include "ui/files/file_dialog.h"

#include <cstdlib>
#include <string>

namespace qel {

bool runTerminal() {
    std::string here;
    const bool haveHere = fetchCurDir("", here);
    const std::string remembered = g_curDirState.curDirStr;
    if (!remembered.empty())
        changeDir(remembered);
    const char* command = std::getenv("QELTERM");
    const int result = command && *command ? runExtProg(command, "", false) : runExtProgArgv({"xterm"}, false);
    if (haveHere)
        changeDir(here);
    g_curDirState.curDirStr = remembered;
    // Whatever the terminal changed in the directory shows the next time the dialog lists it.
    g_fileDlg.listedPattern.clear();
    return result > 0;
}

} // namespace qel
