/*
 * Keeps lists of document paths, one per line, and later feeds them to the index. findLists sets
 * the two list paths that listDocForIndex appends to, so it must run first; an empty path turns
 * appending or indexing into nothing. indexQueuedDocs passes the lines of the queue list to
 * indexDocFile and empties the list after a run that met no error and no Esc. Paths too long for
 * the index gather in the shared state, where they are counted until cleared.
 */
#include "tools/word_index_queue.h"

#include "base/dir_scan.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "core/para_node.h"
#include "storage/doc_load.h"
#include "tools/office_ui_hooks.h"
#include "tools/quick_finder_state.h"

#include <cstdio>
#include <fcntl.h>

namespace qel {

namespace {

// The caller's error state comes back unchanged even when the append fails. Without O_CREAT, a
// list that has disappeared is not made again here.
void appendLine(const std::string& list, const char* line) {
    if (list.empty())
        return;
    saveErrState();
    const int fd = openFile(list, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        std::string text = line;
        text += '\n';
        writeFd(fd, text.data(), text.size());
        closeFd(fd);
    }
    restoreErrState();
}

bool isEmptyDoc(const ParaNode* ring) {
    return !ring || (ring->next == ring && paraText(ring)[0] == 13);
}

} // namespace

// Answers -1 when the queue list cannot be made, but still looks for the copy list; the error code
// is cleared, so the result alone tells of the failure.
int QuickFinder::findLists() {
    QuickFinderState& q = *m_state;
    q.queueList = installDir(kDirUser) + kIndexQueueName;
    q.copyList.clear();
    int result = 0;
    if (!fileExists(q.queueList)) {
        const int fd = openFile(q.queueList, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
        if (fd < 0) {
            q.queueList.clear();
            result = -1;
        } else {
            closeFd(fd);
        }
    }
    // The user directory comes first and the first match wins.
    for (int dir : {kDirUser, kDirSystem}) {
        const std::string copy = installDir(dir) + kIndexCopyListName;
        if (fileExists(copy)) {
            q.copyList = copy;
            break;
        }
    }
    g_errorState.code = kErrNone;
    return result;
}

void QuickFinder::listDocForIndex(const char* fileName) {
    if (!fileName || !*fileName)
        return;
    appendLine(m_state->queueList, fileName);
    appendLine(m_state->copyList, fileName);
}

// Answers 0 for a file that is skipped, or else what the index reported; a negative answer ends
// the run in indexQueuedDocs.
int QuickFinder::indexDocFile(const std::string& path) {
    struct stat info;
    if (path.empty() || !statFile(path, info) || !S_ISREG(info.st_mode))
        return 0;
    const bool fits = path.size() < kIndexPathBytes;
    const auto date = static_cast<uint16_t>(dosDateWord(info.st_mtime));
    const auto time = static_cast<uint16_t>(dosTimeWord(info.st_mtime));
    const int indexed = fits ? isFileIndexed(path, date, time) : 0;
    if (indexed != 0)
        return indexed;
    LoadedDoc doc;
    if (!readDocAside(path.c_str(), doc)) {
        g_errorState.code = kErrNone;
        return 0;
    }
    if (isEmptyDoc(doc.ring))
        return 0;
    // Tested this late so that a long path counts as left out only when its document could be read
    // and has text.
    if (!fits) {
        m_state->longPathsLeftOut.insert(path);
        return 0;
    }
    return indexFile(path, date, time, doc.ring);
}

int QuickFinder::longPathsLeftOut() const {
    return static_cast<int>(m_state->longPathsLeftOut.size());
}

void QuickFinder::clearLongPathsLeftOut() {
    m_state->longPathsLeftOut.clear();
}

int QuickFinder::indexQueuedDocs() {
    const std::string& list = m_state->queueList;
    if (list.empty())
        return 0;
    FILE* file = openRegularFileStream(list);
    if (!file)
        return 0;
    // Room for 256 path bytes, the newline and the closing 0 of fgets.
    char line[kQueueLineBytes + 2];
    int result = 0;
    while (std::fgets(line, sizeof line, file)) {
        std::string path = line;
        bool cut = false;
        // Without a newline the rest of the line is read off, so that the next fgets starts on a
        // new path. A line of 300 bytes gives 257 here and 43 in the loop, which sets cut; a last
        // line that merely lacks its newline stays whole.
        if (!path.empty() && path.back() == '\n')
            path.pop_back();
        else
            for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file))
                cut = true;
        // Leaving here keeps the whole list, so the next run starts again from its first line.
        if (g_officeUiHooks.escPressed && g_officeUiHooks.escPressed()) {
            setError(kErrCancelled);
            result = -1;
            break;
        }
        if (cut) {
            // Only a saved document's full path makes a line this long; its cut start names
            // another file.
            m_state->longPathsLeftOut.insert(path);
            continue;
        }
        if (!path.empty() && indexDocFile(path) < 0) {
            result = -1;
            break;
        }
    }
    std::fclose(file);
    // The list is made anew, empty, because appendLine does not create it.
    if (result == 0) {
        removeFile(list);
        g_errorState.code = kErrNone;
        const int fd = openFile(list, O_WRONLY | O_CREAT | O_CLOEXEC);
        if (fd >= 0)
            closeFd(fd);
        g_errorState.code = kErrNone;
    }
    return result;
}

} // namespace qel
