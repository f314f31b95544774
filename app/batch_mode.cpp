#include "app/batch_mode.h"

#include "app/start_options.h"
#include "app/start_up.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "core/bridge/error_report.h"
#include "render/print/batch_watch.h"
#include "render/print/print_job.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace qel {

using namespace literals;

namespace {

// Why the named document did not open when the opening left no error of its own: it does not
// exist (the file dialog that offers a new document was cancelled), or a question on the way
// (password, file kind) had no answer.
void explainUnopened(const char* name) {
    if (g_errorState.code != kErrNone && g_errorState.code != kErrCancelled)
        return;
    setErrorFileName(name);
    // Start-up entered the document's directory: the name is looked for there.
    const char* slash = std::strrchr(name, '/');
    if (!fileExists(slash ? slash + 1 : name)) {
        setError(kErrFileMissing);
        return;
    }
    std::string shown = name;
    if (shown.size() > kMaxWholeFileNamePrefix)
        shown = getFileNameExt(shown, false);
    setCustomError((shown + " 파일을 열려면 대답이 필요합니다."_jh).c_str());
}

// Says that the print stalled; the exit status of such a run.
int reportStall() {
    char text[kErrorTextSize];
    std::snprintf(text, sizeof text, "%lld초 동안 한 쪽도 인쇄하지 못해 인쇄를 그만둡니다."_jh,
                  static_cast<long long>((g_batchWatch.limitMs + 999) / 1000));
    setCustomError(text);
    reportError();
    return kExitPrintStalled;
}

} // namespace

bool openBatchDoc(const char* name) {
    if (g_startOptions.windowless)
        startBatchWatch();
    return openNamedFile(name, true);
}

int runBatch(bool opened, const char* name) {
    // Ctrl+C while the document loaded leaves nothing to print.
    if (opened && !batchInterrupted()) {
        BatchPrintRequest request;
        request.level = g_startOptions.batchPrintLevel;
        request.windowless = g_startOptions.windowless;
        request.picOption = g_startOptions.pictureOutSpec;
        request.outputName = g_startOptions.printOutputName;
        if (runBatchPrint(request) == 0 && g_errorState.code == kErrNone)
            return 0;
    }
    // The watch started before the load: a read that outlasted the limit was ended by it.
    const bool stalled = g_batchWatch.stalled || batchStalled();
    stopBatchWatch();
    if (batchInterrupted()) {
        setCustomError("중단 신호를 받아 인쇄를 그만둡니다."_jh);
        reportError();
        return kExitPrintInterrupted;
    }
    if (stalled)
        return reportStall();
    if (!opened)
        explainUnopened(name ? name : "");
    else if (g_errorState.code == kErrNone || g_errorState.code == kErrCancelled)
        setCustomError("인쇄하지 못했습니다."_jh);
    reportError();
    return 1;
}

} // namespace qel
