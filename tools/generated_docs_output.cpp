#include "tools/generated_docs_output.h"

#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/path_text.h"
#include "base/temp_registry.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "render/print/print_job.h"
#include "storage/doc_encoder.h"
#include "storage/doc_format.h"
#include "storage/doc_load.h"
#include "storage/doc_password.h"
#include "storage/doc_stream.h"
#include "storage/doc_writer.h"
#include "storage/file_names.h"
#include "storage/typed_file.h"
#include "tools/generated_docs_hooks.h"
#include "tools/generated_docs_passes.h"

#include <cstring>
#include <unistd.h>

namespace qel {

using namespace literals;

GenUiHooks g_genUiHooks;

void resetGenUiHooks() {
    g_genUiHooks = GenUiHooks{};
}

namespace {

std::string getBackupName(const std::string& name) {
    std::string out;
    changeFileExt(name, out, nullptr, ".BAK");
    if (out == name)
        out += ".BAK";
    return out;
}

// An empty file of the private temporary directory whose name ends in `suffix`; empty on failure.
std::string makeGenTemp(const char* suffix) {
    std::string path = installDir(kDirTemp) + "qelxXXXXXX" + suffix;
    const int fd = createTempFile(path, std::strlen(suffix));
    if (fd < 0) {
        setError(kErrDiskFull);
        return {};
    }
    ::close(fd);
    return path;
}

bool endGenDoc(const GenOutput& out) {
    if (!writeDocEnd(true) || !writeEmbeddedData(out.name.c_str(), kSaveDoc))
        return false;
    if (curDocSlot().pageSetup.passwordMarker != 0)
        return endStreamCodec(false) && writeCheckBlock();
    return true;
}

} // namespace

bool openGenOutput(const char* title, GenOutput& out, int pass) {
    out.opened = false;
    if (title) {
        out.name.clear();
        if (!g_genUiHooks.askFileName || !g_genUiHooks.askFileName(title, out.name) || out.name.empty())
            return false;
        makeFullPath(out.name);
        if (fileExists(out.name) && askFileQuestion(out.name, "를 덮어쓸까요?"_jh, 1) != 0)
            return false;
        out.temp = replacementNameOf(out.name);
    } else {
        out.temp.clear();
    }
    return startGenOutput(out, pass);
}

bool startGenOutput(GenOutput& out, int pass) {
    g_errorState.code = kErrNone;
    const std::string& created = out.temp.empty() ? out.name : out.temp;
    if (createOutFile(out.name, created, false) < 0)
        return false;
    out.opened = true;
    resetDocFileState();
    g_docFile.version = kDocV300;
    return writeDocHead(kSaveDoc, kFileKindDocV300, false) && flushOutBytes() && outputDocChain(pass);
}

bool finishGenOutput(GenOutput& out, bool ok) {
    if (!out.opened)
        return false;
    out.opened = false;
    ok = ok && g_errorState.code == kErrNone && endGenDoc(out);
    if (!ok && g_errorState.code == kErrNone)
        setError(kErrDiskFull);
    // The old file becomes the backup beside the file the output replaces (a link names it).
    const std::string& target = outFileTarget();
    const std::string backup = ok && !target.empty() && fileExists(target) ? getBackupName(target) : std::string();
    const bool committed = commitOutFile(out.temp.empty() ? out.name : out.temp, out.name, backup);
    endDocCipher();
    resetDocFileState();
    return committed;
}

bool runGenCommand(int command, const char* title, int pass, const std::function<bool()>& write) {
    const int destination = g_genUiHooks.chooseDestination ? g_genUiHooks.chooseDestination(command) : -1;
    if (destination < 0)
        return false;
    GenOutput out;
    if (destination == kGenToCursor) {
        out.name = makeGenTemp(command == kGenIndex ? "_INDEX__.$$$" : "_CONTENT.$$$");
        if (out.name.empty())
            return false;
        title = nullptr;
    }
    const bool opened = openGenOutput(title, out, pass);
    const bool done = finishGenOutput(out, opened && write());
    if (done && destination != kGenToFile) {
        // The document goes in after the cursor's paragraph, before this one.
        ParaNode* const after = getCursorPara();
        ParaNode* const next = after ? after->next : nullptr;
        // A failed insertion says why itself; a named file is complete either way.
        if (loadDocFile(out.name.c_str(), kLoadInsert)) {
            setDocModified(kDocModified);
            // The cursor goes past what was inserted, to the start of the text that follows it (or
            // of the inserted last line, at the text's end), and the view follows it: made on the
            // view's last line, the list would otherwise stand below the view, unseen.
            if (next && next->prev != after)
                setCursorParaStart(next != getCurText() ? next : next->prev);
        }
    }
    if (destination == kGenToCursor)
        deleteOwnTempFile(out.name);
    endGenCommand();
    return done;
}

bool makeContents(int kind) {
    return runGenCommand(kGenContents, "차례 저장"_jh, kPassContents + kind, [] { return true; });
}

bool saveNotesList() {
    GenOutput out;
    const bool opened = openGenOutput("각주, 미주 저장"_jh, out, kPassNotes);
    const bool done = finishGenOutput(out, opened);
    endGenCommand();
    return done;
}

} // namespace qel
