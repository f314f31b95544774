/*
 * Searches directories for documents by text, summary or name, or feeds the files it meets to the
 * word index. scanLocation picks the start and scanDir runs a DirWalker, which filters files by
 * pattern and date and calls back addFoundDoc for each one left. That step indexes the file during
 * an index run, and otherwise tests it and appends it to the found list. Walker and finder share
 * one DocFinderState. A false return stops the walk, and g_errorState.code carries the reason, so
 * errors that concern a single file are cleared on the way.
 */
#include "tools/doc_finder.h"

#include "tools/doc_finder_state.h"

#include "base/current_dir.h"
#include "base/dir_scan.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/text_bytes.h"
#include "core/char_shape_cond.h"
#include "core/ctrl_codes.h"
#include "core/para_node.h"
#include "core/search.h"
#include "storage/doc_load.h"
#include "storage/doc_summary.h"
#include "storage/record_layout.h"
#include "tools/office_ui_hooks.h"
#include "tools/word_index_queue.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace qel {

namespace {

constexpr int kFoundListEntries = kMaxFoundDocs;
constexpr int kFoundListSize = kFoundListEntries * kFoundEntrySize;

std::string foundListPath() {
    return installDir(kDirUser) + kFoundListName;
}

// The field's last byte is never taken as text: an 80-byte path without a 0 yields 79 characters.
std::string fieldText(const uint8_t* bytes, std::size_t size) {
    const auto* text = reinterpret_cast<const char*>(bytes);
    return std::string(text, strnlen(text, size - 1));
}

TextCode asCapital(TextCode code) {
    return code >= 'a' && code <= 'z' ? static_cast<TextCode>(code - 'a' + 'A') : code;
}

// Whether a 0-terminated summary line holds the find text, ASCII letters compared as capitals.
bool lineHolds(const TextCode* line, std::size_t units, const std::vector<TextCode>& text) {
    const TextCode* end = std::find(line, line + units, 0);
    // An empty find text would match at the start of any line, so it is ruled out first.
    return !text.empty() && std::search(line, end, text.begin(), text.end(),
                                        [](TextCode a, TextCode b) { return asCapital(a) == asCapital(b); }) != end;
}

bool summaryHolds(const std::string& path, const std::vector<TextCode>& text) {
    DocSummary summary;
    std::string title;
    if (!readDocSummary(path, summary, title))
        return false;
    std::vector<TextCode> titleUnits(title.size() + 1, 0);
    bytesToWstr(title.c_str(), titleUnits.data(), titleUnits.size());
    if (lineHolds(titleUnits.data(), titleUnits.size(), text))
        return true;
    return std::any_of(summary.lines.begin(), summary.lines.end(),
                       [&](const auto& line) { return lineHolds(line.data(), line.size(), text); });
}

// Walks the paragraphs of a ring and of the texts embedded in it, asking matchAtPos at each code.
class DocMatcher {
public:
    // Paragraphs count from 0 and the ring must not be null. A hit inside an embedded text is
    // reported at the code that holds it, because ringHolds keeps the inner position to itself.
    bool findIn(const ParaNode* ring, int& paraNumber, int& index) {
        int number = 0;
        const ParaNode* para = ring;
        do {
            const TextCode* text = paraText(para);
            for (int i = 0; text[i] != kCodeParaEnd && text[i] != kCodeEmpty; i += getCodeLength(text[i]))
                if (matchAtPos(para, i) > 0 || (isCtrlCode(text[i]) && embeddedHolds(text + i))) {
                    paraNumber = number;
                    index = i;
                    return true;
                }
            para = para->next;
            ++number;
        } while (para != ring);
        return false;
    }

private:
    bool ringHolds(const ParaNode* ring) {
        // Texts nested 32 deep are not searched further, which bounds the recursion through
        // findIn.
        if (!ring || m_depth >= kFinderMaxDepth)
            return false;
        int para = 0;
        int index = 0;
        ++m_depth;
        const bool holds = findIn(ring, para, index);
        --m_depth;
        return holds;
    }

    bool embeddedHolds(const TextCode* code) {
        // The visitor returns false on a hit to end the visit, and the negation turns that into
        // true.
        return !visitEmbeddedTexts(code, [this](const ParaNode* ring) { return !ringHolds(ring); });
    }

    int m_depth = 0;
};

// The text search of one file, loaded beside every window: false when it does not hold the text.
bool textHolds(const std::string& path, FoundDoc& doc) {
    LoadedDoc loaded;
    if (!readDocAside(path.c_str(), loaded) || !loaded.ring) {
        // A file that cannot be loaded counts as not holding the text, and the error is cleared so
        // that the walk goes on to the next file.
        g_errorState.code = kErrNone;
        return false;
    }
    int para = 0;
    int index = 0;
    if (!findInDoc(loaded.ring, para, index))
        return false;
    doc.para = static_cast<uint16_t>(para);
    doc.index = static_cast<uint16_t>(index);
    return true;
}

bool indexOne(DocFinderState& f, const std::string& path) {
    if (f.hooks.showFile)
        f.hooks.showFile(path);
    const int result = quickFinder().indexDocFile(path);
    // The error code stays set, for scanPattern decides by it whether the walk ends.
    if (result < 0)
        return false;
    f.indexedThisRun += result;
    if (f.hooks.showCount)
        f.hooks.showCount(f.indexedThisRun);
    return true;
}

// Compared with full paths ending in '/', as walk builds them: "/" + "proc" + "/". The starting
// directory is not tested, so a walk may begin in one of these.
bool isSkippedRoot(const std::string& dir) {
    return dir == "/proc/" || dir == "/sys/" || dir == "/dev/";
}

// Visits a directory's own files first and then its subdirectories, each directory once per
// walker.
class DirWalker {
public:
    DirWalker(DocFinder& finder, const DocFinderState& state) : m_finder(finder), m_state(state) {}

    // False when everything stops.
    bool walk(const std::string& dir, bool recursive, int depth) {
        struct stat info;
        // Device and inode identify a directory whatever path leads to it, so links that form a
        // loop end here. A directory already visited or not readable is passed over without
        // stopping the walk.
        if (!statFile(dir.empty() ? "." : dir, info) || !m_visited.insert({info.st_dev, info.st_ino}).second)
            return true;
        for (const std::string& pattern : patterns())
            if (!scanPattern(dir, pattern))
                return false;
        // The start has depth 0; directories at depth 32 still have their files scanned, but
        // nothing below them is entered.
        if (!recursive || depth >= kFinderMaxDepth)
            return true;
        FindRec rec;
        std::vector<std::string> subdirs;
        // The names are gathered before any directory is entered, so this scan is over when the
        // recursion starts. Names beginning with a dot are left out, which covers "." and "..".
        for (int more = findFirstFile(dir + "*.*", rec, kAttrDir); more == 0; more = findNextFile(rec))
            if (rec.attrib == kAttrDir && rec.name[0] != '.')
                subdirs.push_back(dir + rec.name + "/");
        g_errorState.code = kErrNone;
        for (const std::string& sub : subdirs)
            if (!isSkippedRoot(sub) && !walk(sub, true, depth + 1))
                return false;
        return true;
    }

private:
    std::vector<std::string> patterns() const {
        const FinderOptions& o = m_state.options;
        // An index run ignores the name pattern, even when the options still ask for a search by
        // name.
        if (!m_state.building && o.kind == kFindByName) {
            std::string text;
            for (TextCode code : m_state.findText)
                text += static_cast<char>(code < 0x100 ? code : '?');
            return {namePatternOf(text)};
        }
        if (o.files == kFinderAllFiles)
            return {"*.*"};
        return {"*.qel", "*.frm"};
    }

    bool scanPattern(const std::string& dir, const std::string& pattern) {
        FindRec rec;
        const DateRange range = {m_state.options.dateOn, m_state.options.dateFrom, m_state.options.dateTo};
        for (int more = findFirstFile(dir + pattern, rec, kAttrFile); more == 0; more = findNextFile(rec)) {
            // Esc is asked before each file the scan returns, even one that the date range then
            // rejects.
            if (g_officeUiHooks.escPressed && g_officeUiHooks.escPressed()) {
                if (m_state.building && m_state.hooks.indexStopped)
                    m_state.hooks.indexStopped();
                setError(kErrCancelled);
                return false;
            }
            if (rec.attrib != kAttrFile || !range.holds(static_cast<uint16_t>(rec.date)))
                continue;
            const FindEntry entry{rec.attrib, rec.time, rec.date, rec.size, rec.name};
            if (m_finder.addFoundDoc(dir + rec.name, entry))
                continue;
            // This error ends the current pattern in the current directory; the walk itself
            // continues with the next pattern or directory.
            if (g_errorState.code == kErrTooManyToIndex) {
                g_errorState.code = kErrNone;
                return true;
            }
            // Reached when the cancelling came from within addFoundDoc; the Esc test above returns
            // before this point. The error code stays set for the caller.
            if (g_errorState.code == kErrCancelled && m_state.hooks.loadCancelled)
                m_state.hooks.loadCancelled();
            return false;
        }
        g_errorState.code = kErrNone;
        return true;
    }

    DocFinder& m_finder;
    const DocFinderState& m_state;
    std::set<std::pair<dev_t, ino_t>> m_visited;
};

} // namespace

DocFinder::DocFinder() : m_state(std::make_unique<DocFinderState>()) {}

// Defined here, where DocFinderState is complete, as the unique_ptr needs for deleting it.
DocFinder::~DocFinder() = default;

DocFinder& docFinder() {
    static DocFinder finder;
    return finder;
}

// Assigns into the existing state object, so references handed out by options() and found() stay
// valid. The hooks, the find text and the running flag are reset too.
void DocFinder::reset() {
    *m_state = DocFinderState{};
}

FinderOptions& DocFinder::options() {
    return m_state->options;
}

std::vector<FoundDoc>& DocFinder::found() {
    return m_state->found;
}

const std::vector<TextCode>& DocFinder::findText() const {
    return m_state->findText;
}

void DocFinder::setFindText(std::vector<TextCode> text) {
    m_state->findText = std::move(text);
}

void DocFinder::setHooks(FinderHooks hooks) {
    m_state->hooks = std::move(hooks);
}

bool DocFinder::isRunning() const {
    return m_state->running;
}

void DocFinder::setRunning(bool running) {
    m_state->running = running;
}

// The count is cleared at the start and not in endIndexRun, so it can still be read after the run.
void DocFinder::startIndexRun() {
    m_state->building = true;
    m_state->indexedThisRun = 0;
}

void DocFinder::endIndexRun() {
    m_state->building = false;
}

int DocFinder::indexedThisRun() const {
    return m_state->indexedThisRun;
}

// Together with setFinderMethod this keeps one rule: an index method goes with a search by text.
// Choosing the summary while the word index is set takes the method back to kFindNoIndex, without
// which addFoundDoc would skip the summary test.
void setFinderKind(FinderOptions& options, int kind) {
    options.kind = kind;
    if (kind != kFindByText)
        options.method = kFindNoIndex;
}

void setFinderMethod(FinderOptions& options, int method) {
    options.method = method;
    if (method != kFindNoIndex)
        options.kind = kFindByText;
}

bool DocFinder::loadFoundList() {
    std::vector<FoundDoc>& found = m_state->found;
    found.clear();
    const int fd = openRegularFile(foundListPath());
    if (fd < 0) {
        g_errorState.code = kErrNone;
        return false;
    }
    // One byte more than a list holds, so that a longer file reads as a different size and is
    // refused like a short one.
    std::vector<uint8_t> bytes(kFoundListSize + 1);
    const long got = readFd(fd, bytes.data(), bytes.size());
    closeFd(fd);
    if (got != kFoundListSize)
        return false;
    const RecLayout layout = recLayout(kLayoutFoundDocEntry);
    for (int i = 0; i < kFoundListEntries; ++i) {
        RecordUnpacker unpack(layout,
                              std::span(bytes).subspan(static_cast<std::size_t>(i) * kFoundEntrySize, kFoundEntrySize));
        // Path and title are one run of 105 bytes in the layout; with the two words that makes the
        // 109 of an entry. saveFoundList packs in the same order.
        std::array<uint8_t, kFoundPathBytes + kFoundTitleBytes> text{};
        unpack.getBytes(text);
        FoundDoc doc;
        doc.path = fieldText(text.data(), kFoundPathBytes);
        doc.title = fieldText(text.data() + kFoundPathBytes, kFoundTitleBytes);
        doc.para = unpack.getWord();
        doc.index = unpack.getWord();
        if (!unpack.complete())
            return found.clear(), false;
        // Unused entries are all zeros, so the first empty path ends the list.
        if (doc.path.empty())
            break;
        found.push_back(std::move(doc));
    }
    return !found.empty();
}

bool DocFinder::saveFoundList() {
    std::vector<uint8_t> bytes(kFoundListSize, 0);
    const RecLayout layout = recLayout(kLayoutFoundDocEntry);
    int stored = 0;
    for (const FoundDoc& doc : m_state->found) {
        // A path that does not fit is left out whole, since a shortened one would name another
        // file. Counting with stored closes the gap, which loadFoundList would otherwise take for
        // the end.
        if (doc.path.size() >= kFoundPathBytes || stored == kFoundListEntries)
            continue;
        std::array<uint8_t, kFoundPathBytes + kFoundTitleBytes> text{};
        std::memcpy(text.data(), doc.path.data(), doc.path.size());
        std::memcpy(text.data() + kFoundPathBytes, doc.title.data(),
                    std::min<std::size_t>(doc.title.size(), kFoundTitleBytes - 1));
        RecordPacker pack(
            layout, std::span(bytes).subspan(static_cast<std::size_t>(stored) * kFoundEntrySize, kFoundEntrySize));
        pack.putBytes(text).putWord(doc.para).putWord(doc.index);
        ++stored;
    }
    if (replaceFileAtomically(foundListPath(), [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); }))
        return true;
    // Without a new list the old file is removed too, so that a later load does not bring back
    // outdated results.
    removeFile(foundListPath());
    g_errorState.code = kErrNone;
    return false;
}

// Splits at the last dot, unless a slash follows it: "report" gives "report.*", ".txt" gives
// "*.txt", "a.b/c" gives "a.b/c.*", and an empty text gives "*.*".
std::string namePatternOf(const std::string& text) {
    const std::size_t slash = text.rfind('/');
    const std::size_t dot = text.rfind('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string name = hasExt ? text.substr(0, dot) : text;
    std::string ext = hasExt ? text.substr(dot) : std::string();
    if (name.empty())
        name = "*";
    if (ext.empty() || ext == ".")
        ext = ".*";
    return name + ext;
}

// The string looked for is the one in g_searchState, not the finder's own findText, so the caller
// must have set it there.
bool findInDoc(const ParaNode* ring, int& para, int& index) {
    if (!ring)
        return false;
    // The finder borrows the editor's search state; the call with false at the end puts it back,
    // and no return may come between the two.
    saveSearchState(true);
    SearchState& s = g_searchState;
    s.mode = kFindMode;
    s.options.fill(0);
    std::strcpy(s.options.data(), "GUH");
    // Text in any shape: the condition left by an earlier search, or none at all before the
    // editor's first search, must not narrow the finder's.
    resetShapeCond(s.findShape);
    applySearchOptions(s);
    DocMatcher matcher;
    // An empty find string is never a hit; para and index are then left untouched.
    const bool found = s.findLength > 0 && matcher.findIn(ring, para, index);
    saveSearchState(false);
    return found;
}

bool DocFinder::addFoundDoc(const std::string& path, const FindEntry&) {
    DocFinderState& f = *m_state;
    // Tested first, so the limit on the found list does not apply to an index run.
    if (f.building)
        return indexOne(f, path);
    if (static_cast<int>(f.found.size()) >= kMaxFoundDocs)
        return false;
    FoundDoc doc;
    // A file that fails its test returns true: it is not listed, but the walk goes on. With an
    // index method or a search by name the contents are not tested here, and para and index stay
    // 0.
    if (f.options.method == kFindNoIndex && f.options.kind == kFindByText && !textHolds(path, doc))
        return true;
    if (f.options.method == kFindNoIndex && f.options.kind == kFindBySummary && !summaryHolds(path, f.findText))
        return true;
    doc.path = path;
    // A file whose title cannot be read is left out of the list even if it passed the test.
    if (!readFileTitle(path, doc.title)) {
        g_errorState.code = kErrNone;
        return true;
    }
    f.found.push_back(std::move(doc));
    if (f.hooks.showCount)
        f.hooks.showCount(static_cast<int>(f.found.size()));
    return true;
}

bool DocFinder::scanDir(const std::string& dir, bool recursive) {
    // Each scan has its own walker, so directories visited by an earlier scan are visited again.
    DirWalker walker(*this, *m_state);
    return walker.walk(dir, recursive, 0);
}

bool DocFinder::scanLocation() {
    const FinderOptions& o = m_state->options;
    if (o.location == kFinderAllDirs)
        return scanDir("/", true);
    std::string dir = o.dir;
    if (dir.empty())
        getCurDir("", dir);
    // The walker appends names and patterns directly, so the slash must be there. If the directory
    // is still empty it stays so, and the walker then uses ".".
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return scanDir(dir, o.location == kFinderSubDirs);
}

} // namespace qel
