/*
 * Shows the tree of directories under the home directory in a full-screen box and lets the user
 * walk it, list files, make, rename and delete directories, and pick one to work in. A run loads
 * the tree from its cache file, or reads the disk when that fails, puts the cursor on the current
 * directory, and then loops over laying out, drawing and handling one key. Nodes are named by
 * their index in the tree, and compacting or re-reading the tree changes those indexes, so code
 * that does either must have its indexes tracked or find the node again by path. The chosen
 * directory travels as the process's current directory: entering a node sets it, and the end of
 * the run reads it back for the caller.
 */
#include "ui/files/file_manager.h"

#include "base/byte_text.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/path_parts.h"
#include "base/path_text.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "storage/dir_tree.h"
#include "storage/file_names.h"
#include "ui/files/doc_commands.h"
#include "ui/files/quick_jump.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/cell_grid.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace qel {

using namespace literals;

namespace {

constexpr int kGridLeft = 4;
constexpr int kGridTop = 20;
// Each level starts 16 cells after the one before: names begin at cells 2, 18, 34 and so on. A
// name takes at most 14 cells, which leaves two for the connector and the '+' mark of the next
// level.
constexpr int kLevelCells = 16;
constexpr int kFirstLevelCell = 2;
constexpr int kNameCells = 14;
constexpr int kNameFieldCells = 15;
constexpr int kFileColumnCells = 13;

// One directory entry of a file list.
struct ListedEntry {
    std::string name;
    bool dir = false;
    int64_t size = 0;
};

// The path must already end in a slash, because the search pattern is made by adding "*" straight
// to it.
std::vector<ListedEntry> listDirEntries(const std::string& path) {
    std::vector<ListedEntry> entries;
    FindRec rec;
    for (int found = findFirstFile(path + "*", rec, kAttrDir); found == 0; found = findNextFile(rec))
        entries.push_back({rec.name, rec.attrib == kAttrDir, rec.size});
    freeFindRec(rec);
    // Clears whatever error the search left behind, so a directory that can't be searched simply
    // gives an empty list.
    setError(kErrNone);
    return entries;
}

// The file list box: the entries in columns of 13 cells, paged with the arrow keys; any other key
// closes it. Returns that key.
KeyCode showFileList(const std::string& title, const std::vector<ListedEntry>& entries) {
    const ScreenInfo& screen = g_graphics.screen;
    const int screenRows = screen.height / kGridCellHeight;
    const int screenColumns = screen.width / kGridCellWidth;
    // A screen of 25 rows gives 12 rows of names and one of 60 gives 47. A width of 80 cells gives
    // 5 columns, so the box is 5 * 13 + 2 = 67 cells wide; 160 cells give 7 columns and 93 cells.
    const int rows = screenRows > 25 ? screenRows - 13 : 12;
    const int columns = screenColumns > 80 ? screenColumns / 20 - 1 : 5;
    const int cells = columns * kFileColumnCells + 2;
    const int width = cells * kGridCellWidth + 8;
    const int height = (rows + 1) * kGridCellHeight + 40;
    const std::string boxTitle = abbrevPath(title, static_cast<std::size_t>(cells - 2));
    HelpTopicGuard help(help_topic::kFileManagerList);
    openTitledPopup(0, 0, width, height, boxTitle.c_str(), nullptr);
    int64_t bytes = 0;
    for (const ListedEntry& e : entries)
        if (!e.dir)
            bytes += e.size;
    char count[32];
    // The count takes in directories as well as files, while the byte total above adds up files
    // alone.
    std::snprintf(count, sizeof count, " %3d Files  ", static_cast<int>(entries.size()));
    char total[64];
    std::snprintf(total, sizeof total, " %3s bytes", formatThousands(bytes).c_str());
    CellGrid grid;
    // The extra row under the names holds the count and total.
    grid.resize(cells, rows + 1, kGridLeft, kGridTop);
    const int perPage = rows * columns;
    int first = 0;
    KeyCode key = 0;
    for (;;) {
        grid.clear();
        // Fills downwards first: with 12 rows, entry 13 of the page lands in column 1, row 1, at
        // cell 14. Names are cut to 12 cells so that a blank stays between columns.
        for (int k = 0; k < perPage && first + k < static_cast<int>(entries.size()); ++k) {
            const ListedEntry& e = entries[static_cast<std::size_t>(first + k)];
            const std::string shown = e.dir ? "/" + e.name : e.name;
            grid.text(1 + (k / rows) * kFileColumnCells, k % rows, shown, kFileColumnCells - 1);
        }
        if (first > 0)
            grid.put(cells - 1, 0, kCellMoreAbove);
        if (first + perPage < static_cast<int>(entries.size()))
            grid.put(cells - 1, rows - 1, kCellMoreBelow);
        grid.text(1, rows, std::string(count) + total, cells - 2);
        grid.flush();
        key = waitKey();
        if (key == kKeyUp || key == kKeyPgUp || key == kKeyLeft) {
            first = std::max(0, first - perPage);
        } else if (key == kKeyDown || key == kKeyPgDn || key == kKeyRight) {
            // Moves by whole pages only, so the first entry shown stays a multiple of the page
            // size. With 60 names a page and 130 entries the pages start at 0, 60 and 120, and a
            // further step down does nothing.
            if (first + perPage < static_cast<int>(entries.size()))
                first += perPage;
        } else {
            break;
        }
    }
    closePopup();
    return key;
}

// One node placed on the screen.
struct Placed {
    int node;
    int row;
    int level;
};

// Holds one run of the browser. Key handling works on the placement made by the last drawing, so a
// key that changes the tree relies on the loop drawing again before the next key is read.
class FileManager {
public:
    // A null `dir` leaves the process in the directory the user entered. Otherwise `dir` gives the
    // start and receives the choice, and the previous current directory is restored.
    KeyCode run(std::string* dir);

private:
    // Start, reading and the cache.
    std::string cacheFile() const { return installDir(kDirUser) + kDirCacheFileName; }
    void loadTree();
    void saveTree();
    DirReadResult readWholeTree();
    DirReadResult refreshNode(int node);
    DirReadHooks readHooks(int& shownCount);
    void startBrowser();

    // The screen.
    void layout();
    void placeNode(int node, int level, int row, int& lastRow);
    void drawTree();
    void drawTitle();
    int indexOf(int node) const;
    void moveTo(int node) { m_cur = node; }

    // Keys.
    KeyCode browse();
    bool handleKey(KeyCode key, KeyCode& end);
    void moveRows(int delta);
    void collapseOrExpand();
    bool typeAhead(KeyCode key);
    bool findTyped(int from, bool skipCurrent);
    void viewFiles();
    void makeDirectory();
    void renameDirectory();
    void deleteDirectory();
    bool quickJump();
    void reloadAndRestart();
    bool enterNode(int node);
    void changeToStart();

    DirTree m_tree;
    CellGrid m_grid;
    // The visible nodes from top to bottom, parents before children, rebuilt by each drawing. The
    // root is the first entry, and rows never decrease along the list.
    std::vector<Placed> m_placed;
    // The cursor as an index into the tree's nodes, not into the placed list.
    int m_cur = 0;
    // The node to which the process returns after a rename or delete has moved it to "/".
    int m_start = 0;
    int m_top = 0; // the first row shown
    int m_columns = 0;
    int m_rows = 0;
    // Asks the next drawing to put the cursor row in the middle; that drawing clears it again.
    bool m_centre = true;
    // The type-ahead prefix; any key handled as a command empties it.
    std::string m_typed;
    KeyCode m_lastKey = 0;
    // Once set it stays set, so the limit is reported at the end even if a later reading fits.
    bool m_limitHit = false;
};

// The hooks draw into whatever box is open, so the caller opens its popup first. `shownCount` is
// captured by reference and must outlive the returned hooks.
DirReadHooks FileManager::readHooks(int& shownCount) {
    DirReadHooks hooks;
    hooks.added = [&shownCount](int count) {
        char text[16];
        std::snprintf(text, sizeof text, " %4d +", count);
        drawStrAt(8, 8 * 16, 24, 0, text, 0);
        shownCount = count;
    };
    hooks.removed = [](int node) {
        char text[16];
        std::snprintf(text, sizeof text, " %4d -", node);
        drawStrAt(8, 8 * 16, 24, 0, text, 0);
    };
    hooks.pollKey = []() -> int {
        if (!isKeyPending())
            return 0;
        const KeyCode key = getKey(0, 0, kCaretNone);
        // Zero means that no key was pressed, so a waiting press that yields code 0 is passed on
        // as 1 and still counts as a key.
        return key == 0 ? 1 : key;
    };
    return hooks;
}

DirReadResult FileManager::readWholeTree() {
    openTitledPopup(0, 0, 40 * kGridCellWidth, 60, "디렉토리를 읽고 있습니다."_jh, nullptr);
    int shown = 0;
    const DirReadResult result = readWholeDirTree(m_tree, readHooks(shown));
    closePopup();
    // A reading stopped at the node limit is reported when the file manager ends.
    if (result == DirReadResult::Full)
        m_limitHit = true;
    setError(kErrNone);
    // The old indexes mean nothing in the newly read tree, so both fall back to the root. Callers
    // that want to keep the place save its path beforehand and look it up afterwards.
    m_cur = m_start = 0;
    return result;
}

// Re-reads one branch. The root, or a branch that no longer fits under the node limit, leads to
// reading the whole tree instead, which also sends the cursor to the root.
DirReadResult FileManager::refreshNode(int node) {
    if (node == 0)
        return readWholeTree();
    const std::string path = dirNodePath(m_tree, node);
    openTitledPopup(0, 0, std::max<int>(40, static_cast<int>(path.size()) + 4) * kGridCellWidth, 60,
                    "한 디렉토리를 읽고 있습니다."_jh, nullptr);
    drawStrAt(8, 8 * 80, 40, 0, path.c_str(), 0);
    int shown = 0;
    // The refresh may renumber nodes, so it gets pointers to both kept indexes and can adjust
    // them.
    const std::array<int*, 2> tracked = {&m_cur, &m_start};
    const DirReadResult result = refreshDirNode(m_tree, node, readHooks(shown), tracked);
    closePopup();
    if (result == DirReadResult::Full) {
        setError(kErrNone);
        return readWholeTree();
    }
    return result;
}

void FileManager::loadTree() {
    if (!readDirCache(cacheFile(), m_tree)) {
        setError(kErrNone);
        readWholeTree();
    }
}

// Compaction here tracks no indexes, so after a save the cursor and start node must be found again
// before they are used. The run's last save needs no such step, as nothing reads them afterwards.
void FileManager::saveTree() {
    if (!m_tree.dirty)
        return;
    compactDirTree(m_tree);
    // The tree stays marked as changed when the write fails, so a later save tries again.
    if (writeDirCache(cacheFile(), m_tree))
        m_tree.dirty = false;
    setError(kErrNone);
}

void FileManager::startBrowser() {
    std::string cwd;
    fetchCurDir("", cwd);
    abbrevHomeDir(cwd);
    int nearest = 0;
    // The tree holds home-relative paths, so a current directory outside the home directory starts
    // at the root.
    int node = cwd.rfind("~/", 0) == 0 ? findDirNode(m_tree, cwd, &nearest) : 0;
    // The cached tree may lack a directory made since it was written. The nearest known node is
    // refreshed and the search repeated; if that fails too, the browser starts at the nearest
    // node.
    if (node < 0) {
        refreshNode(nearest);
        node = findDirNode(m_tree, cwd, &nearest);
        if (node < 0)
            node = nearest;
    }
    // Opens each ancestor so that the node gets placed. A node inside a collapsed branch has no
    // row, and the lookup would answer with the root instead.
    for (int at = m_tree.nodes[static_cast<std::size_t>(node)].parent; at >= 0;
         at = m_tree.nodes[static_cast<std::size_t>(at)].parent)
        m_tree.nodes[static_cast<std::size_t>(at)].flags |= kDirNodeExpanded;
    m_cur = m_start = node;
    m_centre = true;
    m_typed.clear();
}

// The first child shares its parent's row and each later child takes the next unused one.
// `lastRow` is shared by the whole recursion, so a sibling goes below everything already placed.
// For a root with children A and B, where A is open and holds A1 and A2, the root, A and A1 are on
// row 0, A2 on row 1 and B on row 2.
void FileManager::placeNode(int node, int level, int row, int& lastRow) {
    m_placed.push_back({node, row, level});
    const DirNode& n = m_tree.nodes[static_cast<std::size_t>(node)];
    if (!(node == 0 || n.expanded()))
        return;
    bool first = true;
    for (int child = n.child; child >= 0; child = m_tree.nodes[static_cast<std::size_t>(child)].next) {
        placeNode(child, level + 1, first ? row : ++lastRow, lastRow);
        first = false;
    }
}

void FileManager::layout() {
    m_placed.clear();
    int lastRow = 0;
    placeNode(0, 0, 0, lastRow);
}

int FileManager::indexOf(int node) const {
    for (std::size_t i = 0; i < m_placed.size(); ++i)
        if (m_placed[i].node == node)
            return static_cast<int>(i);
    // A node that isn't shown answers 0, the root's place, so the result can be used as an index
    // without a check.
    return 0;
}

void FileManager::drawTitle() {
    const int inner = g_graphics.current.clipW;
    // The colours are switched first because the fill below takes its background from the current
    // state.
    setTitleBarColors(true);
    vdFillRect(0, 0, inner, 18, g_graphics.current.bg);
    const std::string title = abbrevPath(dirNodePath(m_tree, m_cur), static_cast<std::size_t>(m_columns - 2));
    drawStrCentered(0, inner - 1, 1, 0, title.c_str());
    setTitleBarColors(false);
}

void FileManager::drawTree() {
    layout();
    const Placed& cur = m_placed[static_cast<std::size_t>(indexOf(m_cur))];
    if (m_centre) {
        m_top = std::max(0, cur.row - m_rows / 2);
        m_centre = false;
    }
    // Scrolls just far enough to show the cursor row. With 20 rows shown from row 21, a move to
    // row 41 makes row 22 the top one.
    if (cur.row < m_top)
        m_top = cur.row;
    if (cur.row >= m_top + m_rows)
        m_top = cur.row - m_rows + 1;
    m_grid.clear();
    auto cellOf = [](int level) { return kFirstLevelCell + kLevelCells * level; };
    for (const Placed& p : m_placed) {
        const DirNode& n = m_tree.nodes[static_cast<std::size_t>(p.node)];
        const int y = p.row - m_top;
        const int x = cellOf(p.level);
        // The '+' marks a collapsed node that has children. It sits in the cell before the name,
        // where other children get the end of their connector.
        if (p.node != 0 && !n.expanded() && n.child >= 0)
            m_grid.put(x - 1, y, '+');
        m_grid.text(x, y, n.name, kNameCells);
        if (!(p.node == 0 || n.expanded()) || n.child < 0)
            continue;
        // The connectors to the children: a run from the name to the first child, a vertical
        // line down to the last one, a branch at each child.
        const int nameEnd = x + std::min<int>(static_cast<int>(n.name.size()), kNameCells);
        // From the root the joint is cell 18 - 2 = 16. A five-letter name ends before cell 7, so
        // the run fills cells 7 to 15; a full 14-cell name reaches the joint and needs no run.
        const int joint = cellOf(p.level + 1) - 2;
        int lastRow = p.row;
        for (int child = n.child; child >= 0; child = m_tree.nodes[static_cast<std::size_t>(child)].next)
            lastRow = m_placed[static_cast<std::size_t>(indexOf(child))].row;
        for (int c = nameEnd; c < joint; ++c)
            m_grid.put(c, y, kCellHorizontal);
        m_grid.put(joint, y, lastRow > p.row ? kCellBranchDown : kCellHorizontal);
        // The line is drawn through every row down to the last child first; the loop below then
        // replaces it with a branch or corner at the rows where children sit.
        for (int row = p.row + 1; row <= lastRow; ++row)
            m_grid.put(joint, row - m_top, kCellVertical);
        for (int child = n.child; child >= 0; child = m_tree.nodes[static_cast<std::size_t>(child)].next) {
            const int row = m_placed[static_cast<std::size_t>(indexOf(child))].row;
            if (row != p.row)
                m_grid.put(joint, row - m_top, row == lastRow ? kCellCorner : kCellBranchRight);
            const DirNode& c = m_tree.nodes[static_cast<std::size_t>(child)];
            if (c.expanded() || c.child < 0)
                m_grid.put(joint + 1, row - m_top, kCellHorizontal);
        }
    }
    drawTitle();
    m_grid.forget();
    m_grid.flush();
    const int y = cur.row - m_top;
    const std::string& name = m_tree.nodes[static_cast<std::size_t>(m_cur)].name;
    const int width = std::min<int>(static_cast<int>(name.size()), kNameCells);
    // The cursor bar is inverted directly on the screen, so it must follow the flush that draws
    // the name beneath it.
    invertCell(m_grid.cellX(cellOf(cur.level)), m_grid.cellY(y), width * kGridCellWidth);
}

// Keeps the level where it can: from level 3, a target row that holds only levels 1 and 2 selects
// the node at level 2. The target is clamped to the existing rows, so a page step past the end
// lands on the last one.
void FileManager::moveRows(int delta) {
    const Placed& cur = m_placed[static_cast<std::size_t>(indexOf(m_cur))];
    const int lastRow = m_placed.back().row;
    const int target = std::clamp(cur.row + delta, 0, std::max(0, lastRow));
    // The node of the target row at the current level, or the nearest level the row has.
    int best = -1;
    int bestDistance = 0;
    for (const Placed& p : m_placed) {
        if (p.row != target)
            continue;
        const int distance = std::abs(p.level - cur.level);
        if (best < 0 || distance < bestDistance) {
            best = p.node;
            bestDistance = distance;
        }
    }
    if (best >= 0)
        m_cur = best;
}

// Toggles the node under the cursor. The root is always drawn open, so on a root with children it
// collapses those children that have children of their own.
void FileManager::collapseOrExpand() {
    DirNode& n = m_tree.nodes[static_cast<std::size_t>(m_cur)];
    if (m_cur != 0 || n.child < 0) {
        if (!n.expanded())
            n.flags |= kDirNodeExpanded;
        else if (n.child >= 0)
            n.flags &= static_cast<uint8_t>(~kDirNodeExpanded);
        else
            return;
    } else {
        for (int child = n.child; child >= 0; child = m_tree.nodes[static_cast<std::size_t>(child)].next) {
            DirNode& c = m_tree.nodes[static_cast<std::size_t>(child)];
            if (c.child >= 0)
                c.flags &= static_cast<uint8_t>(~kDirNodeExpanded);
        }
    }
    m_tree.dirty = true;
}

// The first shown node from `from` on (wrapping to the top) whose name begins with the typed text.
bool FileManager::findTyped(int from, bool skipCurrent) {
    const int n = static_cast<int>(m_placed.size());
    // When the current node is skipped the count runs one further, so the search ends on that node
    // itself: with five nodes, starting from 3, the order is 4, 0, 1, 2, 3.
    for (int k = skipCurrent ? 1 : 0; k < n + (skipCurrent ? 1 : 0); ++k) {
        const int node = m_placed[static_cast<std::size_t>((from + k) % n)].node;
        if (m_tree.nodes[static_cast<std::size_t>(node)].name.rfind(m_typed, 0) == 0) {
            m_cur = node;
            return true;
        }
    }
    return false;
}

// Answers whether the key belonged to the search; on false the caller drops the prefix. A
// character that matches no shown name is taken back but still answers true, so after "do" a
// failing "x" leaves "do" in place.
bool FileManager::typeAhead(KeyCode key) {
    if (key == kKeyBackspace) {
        if (!m_typed.empty())
            m_typed.pop_back();
        return true;
    }
    // Space and Ctrl+Enter step to the next match, and count as search keys only once something
    // has been typed.
    if ((key == ' ' || key == kKeyCtrlEnter) && !m_typed.empty()) {
        findTyped(indexOf(m_cur), true);
        return true;
    }
    if (key >= '!' && key <= 255) {
        m_typed += static_cast<char>(key);
        if (!findTyped(indexOf(m_cur), false))
            m_typed.pop_back();
        return true;
    }
    return false;
}

void FileManager::viewFiles() {
    std::string path = dirNodePath(m_tree, m_cur);
    addSlash(path);
    showFileList(dirNodePath(m_tree, m_cur), listDirEntries(path));
}

// The name prompt of F6 and F7; false on Esc. Only the name and extension of the answer count.
bool askDirName(const char* prompt, std::string& name) {
    // The default extension is shared by the file name prompts. It is emptied for this one so that
    // it can't be added to a directory name, and put back before either return.
    std::string& defaultExt = g_fileNameState.dlgDefaultExt;
    const std::string savedExt = defaultExt;
    defaultExt.clear();
    std::string answer = name;
    const KeyCode key =
        promptFileName(prompt, kEditFileWrite, kNameFieldCells, answer, 0, 0, help_topic::kFileManagerName);
    defaultExt = savedExt;
    if (key == 27)
        return false;
    // Drops any directory part, so "x/new.dir" gives "new.dir". An answer with no name left counts
    // as a refusal, like Esc.
    PathParts parts;
    splitPath(answer, parts);
    name = parts.name + parts.ext;
    return !name.empty();
}

void FileManager::makeDirectory() {
    // A full tree, or a name the parent already has, ends the command without a message.
    if (m_tree.count() >= kDirTreeMaxNodes)
        return;
    std::string name;
    if (!askDirName("새로 만들 디렉토리 이름은?"_jh, name))
        return;
    if (findDirChild(m_tree, m_cur, name) >= 0)
        return;
    const int made = makeDirNode(m_tree, m_cur, name);
    setError(kErrNone);
    if (made >= 0) {
        m_cur = made;
        g_fileSysState.fileListChanged = true;
    }
}

void FileManager::renameDirectory() {
    if (m_cur == 0)
        return;
    std::string name = m_tree.nodes[static_cast<std::size_t>(m_cur)].name;
    if (!askDirName("새 디렉토리 이름은?"_jh, name) || name == m_tree.nodes[static_cast<std::size_t>(m_cur)].name)
        return;
    // Renaming works relative to the parent's descriptor, so the current directory is left alone
    // unless it lies inside the renamed one.
    setCurDir("", "/");
    renameDirNode(m_tree, m_cur, name);
    setError(kErrNone);
    changeToStart();
}

void FileManager::changeToStart() {
    // The path is built from the tree at this moment, so after a rename it already holds the new
    // name.
    std::string path = dirNodePath(m_tree, m_start);
    addSlash(path);
    if (!setCurDir("", path))
        setError(kErrNone);
}

void FileManager::deleteDirectory() {
    if (m_cur == 0)
        return;
    const int node = m_cur;
    bool askFirst = true;
    if (m_tree.nodes[static_cast<std::size_t>(node)].child >= 0) {
        // A directory with children needs two yes answers (0 is yes), which stand for the whole
        // branch. One without children goes on with `askFirst` set, and its confirmation hook
        // shows the files before asking.
        if (askYesNo("서브 디렉토리를 지울까요?"_jh, 1) != 0 || askYesNo("모든 파일을 지울까요?"_jh, 1) != 0)
            return;
        askFirst = false;
    }
    const int parent = m_tree.nodes[static_cast<std::size_t>(node)].parent;
    // The deletion never needs a directory as the current one; leaving for "/" keeps the
    // directories being removed from being anybody's working directory here.
    setCurDir("", "/");
    DirDeleteHooks hooks;
    hooks.confirmFiles = [this](int at, int) {
        std::string path = dirNodePath(m_tree, at);
        addSlash(path);
        showFileList(dirNodePath(m_tree, at), listDirEntries(path));
        return askYesNo("파일들을 지울까요 ?"_jh, 1) == 0;
    };
    hooks.showLeft = [this](int at, int dirFd) {
        std::vector<ListedEntry> entries;
        // The name is copied in the loop because the conversion for display changes it in place.
        for (std::string name : listEntriesAt(dirFd)) {
            convFileNameForShow(name);
            entries.push_back({name, false, 0});
        }
        showFileList(" Exist Directory in " + dirNodePath(m_tree, at), entries);
    };
    hooks.unlinked = [this](int at) {
        // The cursor must leave a removed node before the redraw, which looks up its row and name.
        if (m_cur == at)
            m_cur = m_tree.nodes[static_cast<std::size_t>(at)].parent;
        drawTree();
    };
    const bool deleted = deleteDirSubtree(m_tree, node, askFirst, hooks);
    setError(kErrNone);
    if (deleted) {
        // A removed node is recognised by its empty name, so this test has to come before
        // compaction reuses the slots. Both indexes are set first and then tracked, so compaction
        // carries them to their new numbers.
        if (m_start >= 0 && m_tree.nodes[static_cast<std::size_t>(m_start)].name.empty())
            m_start = parent;
        m_cur = parent;
        const std::array<int*, 2> tracked = {&m_cur, &m_start};
        compactDirTree(m_tree, tracked);
    }
    changeToStart();
}

bool FileManager::quickJump() {
    std::string drive = g_curDirState.curDriveStr;
    std::string dir = g_curDirState.curDirStr;
    if (!runQuickJumpDlg(drive, dir, nullptr))
        return false;
    // Changes are saved before the tree is loaded again, or the reload would lose them. The start
    // is then worked out anew from the current directory.
    saveTree();
    loadTree();
    startBrowser();
    return true;
}

void FileManager::reloadAndRestart() {
    // The path is taken before the save, which may renumber the nodes. If the cache can't be read
    // back, the tree in memory stays in use.
    const std::string path = dirNodePath(m_tree, m_cur);
    saveTree();
    DirTree reloaded;
    if (readDirCache(cacheFile(), reloaded))
        m_tree = std::move(reloaded);
    setError(kErrNone);
    const int node = findDirNode(m_tree, path);
    m_cur = node >= 0 ? node : 0;
    m_centre = true;
}

bool FileManager::enterNode(int node) {
    std::string path = dirNodePath(m_tree, node);
    addSlash(path);
    return setCurDir("", path);
}

// True means that the key was a command. Setting `end` to a nonzero key closes the browser with
// that key as the result.
bool FileManager::handleKey(KeyCode key, KeyCode& end) {
    const int index = indexOf(m_cur);
    switch (key) {
    case kKeyUp:
        moveRows(-1);
        return true;
    case kKeyDown:
        moveRows(1);
        return true;
    case kKeyPgUp:
        moveRows(-std::max(1, m_rows / 2));
        return true;
    case kKeyPgDn:
        moveRows(std::max(1, m_rows / 2));
        return true;
    case kKeyHome:
        m_cur = 0;
        return true;
    case kKeyEnd:
        m_cur = m_placed.back().node;
        return true;
    case kKeyLeft:
        if (m_cur != 0)
            m_cur = m_tree.nodes[static_cast<std::size_t>(m_cur)].parent;
        return true;
    case kKeyRight:
        // Goes to the next node in placement order: the first child when the branch is open,
        // otherwise the next node below.
        if (index + 1 < static_cast<int>(m_placed.size()))
            m_cur = m_placed[static_cast<std::size_t>(index + 1)].node;
        return true;
    case kKeyMousePress: {
        const int mx = g_keyInput.mouseX - g_graphics.current.originX;
        const int my = g_keyInput.mouseY - g_graphics.current.originY;
        // Undoes the grid's placement to find the row and cell clicked. The '+' cell counts as
        // part of the name, so a level 1 node answers to cells 17 to 31. A click on the node
        // already under the cursor chooses it like Enter.
        const int row = (my - kGridTop) / kGridCellHeight + m_top;
        const int cell = (mx - kGridLeft) / kGridCellWidth;
        for (const Placed& p : m_placed) {
            const int x = kFirstLevelCell + kLevelCells * p.level;
            if (p.row == row && cell >= x - 1 && cell < x + kNameCells) {
                if (p.node == m_cur) {
                    end = kKeyReturn;
                    enterNode(m_cur);
                } else {
                    m_cur = p.node;
                }
            }
        }
        return true;
    }
    case kKeyReturn:
    case kKeyAltO:
        // Enter closes the browser even when the directory can't be entered.
        if (!enterNode(m_cur))
            setError(kErrNone);
        end = key;
        return true;
    case kKeyEscape:
        end = 27;
        return true;
    case '+':
        setDirSubtreeExpanded(m_tree, m_cur, true);
        m_tree.dirty = true;
        return true;
    case '-':
        collapseOrExpand();
        return true;
    case kKeyF2:
        if (askYesNo("디렉토리를 다시 읽을까요?"_jh, 0) == 0) {
            // Reading resets the cursor to the root, so the place is kept as a path and looked up
            // again. A cancelled reading ends the browser as Esc does.
            const std::string path = dirNodePath(m_tree, m_cur);
            if (readWholeTree() == DirReadResult::Cancelled)
                end = 27;
            const int node = findDirNode(m_tree, path);
            m_cur = node >= 0 ? node : 0;
        }
        return true;
    case kKeyShiftF2:
        refreshNode(m_cur);
        return true;
    case kKeyF4:
        viewFiles();
        return true;
    case kKeyF6:
        renameDirectory();
        return true;
    case kKeyF7:
    case kKeyIns:
        makeDirectory();
        return true;
    case kKeyF8:
    case kKeyDel:
        deleteDirectory();
        return true;
    case kKeyAltQ:
        quickJump();
        return true;
    default:
        return false;
    }
}

KeyCode FileManager::browse() {
    HelpTopicGuard help(help_topic::kFileManager);
    for (;;) {
        drawTree();
        const KeyCode key = waitKey();
        KeyCode end = 0;
        const KeyCode previous = m_lastKey;
        // Stored for every key, commands included, because the drive test below looks at the key
        // just before the colon.
        m_lastKey = key;
        if (handleKey(key, end)) {
            m_typed.clear();
            if (end != 0)
                return end;
            continue;
        }
        // Shift with an ordinary character is just type-ahead, so the test below asks for a code
        // of 256 or more. Shift+F2 never gets here, as it was handled above.
        const bool shifted = (g_keyInput.shiftByte & 0x03) != 0 && g_keyInput.shiftByte != kMouseShiftByte;
        const bool ctrlLetter = key >= 1 && key <= 26 && key != kKeyBackspace && key != kKeyTab &&
                                key != kKeyCtrlEnter && key != kKeyReturn;
        // Typing "c" and then ":" reloads the tree; the letter itself has already gone through the
        // type-ahead search.
        const bool afterDrive = (key == ':' || key == ';') &&
                                ((previous >= 'A' && previous <= 'Z') || (previous >= 'a' && previous <= 'z') ||
                                 (previous >= '1' && previous <= '9'));
        if ((shifted && key >= 256) || ctrlLetter || afterDrive) {
            reloadAndRestart();
            m_typed.clear();
            continue;
        }
        if (!typeAhead(key))
            m_typed.clear();
    }
}

KeyCode FileManager::run(std::string* dir) {
    const ScreenInfo& screen = g_graphics.screen;
    m_columns = std::max(40, screen.width / kGridCellWidth - 4);
    m_rows = std::max(4, (screen.height - 40) / kGridCellHeight - 3);
    // The 8 extra pixels leave 4 on each side of the grid, and the 40 leave 20 above it and 20
    // below.
    const int width = m_columns * kGridCellWidth + 8;
    const int height = m_rows * kGridCellHeight + 40;
    initDirTree(m_tree);
    openTitledPopup(0, 0, width, height, "", " F2 읽기 F4 보기 F6 이름 F7 만들기 F8 지우기 - @Q, @O"_jh);
    m_grid.resize(m_columns, m_rows, kGridLeft, kGridTop);
    if (!fileExists(cacheFile())) {
        const std::string notice = "트리 정보 파일은 아래 디렉토리에 저장됩니다."_jh;
        const std::string where = installDir(kDirUser);
        const int boxWidth = (std::max(notice.size(), where.size()) + 4) * kGridCellWidth;
        openPopup(0, 0, boxWidth, 2 * kGridCellHeight + 24);
        drawStrAt(2 * kGridCellWidth, boxWidth - 8, 8, 0, notice.c_str(), 0);
        drawStrAt(2 * kGridCellWidth, boxWidth - 8, 8 + kGridCellHeight, 0, where.c_str(), 0);
        waitKey();
        closePopup();
        setError(kErrNone);
    }
    std::string saved;
    // The current directory is noted before moving to the requested one. That move must come
    // before the browser starts, because the start node is taken from the current directory.
    fetchCurDir("", saved);
    if (dir && !dir->empty() && !setCurDir("", *dir))
        setError(kErrNone);
    loadTree();
    startBrowser();
    const KeyCode key = browse();
    saveTree();
    closePopup();
    if (dir) {
        // The choice is read back before the old directory is restored. After Esc `dir` keeps the
        // value it came with.
        if (key != 27)
            fetchCurDir("", *dir);
        setCurDir("", saved);
    }
    g_fileSysState.fileListChanged = true;
    std::string refreshed;
    getCurDir("", refreshed);
    // Set last, since the calls before it may change the error state.
    setError(m_limitHit ? kErrTooManyDirs : kErrNone);
    return key;
}

} // namespace

KeyCode runFileManager(std::string* dir) {
    // A new object for each run, so the cursor, prefix and limit flag start afresh; the tree
    // carries over through the cache file.
    FileManager manager;
    return manager.run(dir);
}

bool chooseDirInFileManager(std::string& dir) {
    // Works on a copy, so cancelling leaves the caller's directory untouched. An empty one starts
    // from the current directory.
    std::string chosen = dir.empty() ? g_curDirState.curDirStr : dir;
    if (runFileManager(&chosen) == 27)
        return false;
    dir = chosen;
    return true;
}

void fileManagerCmd() {
    std::string dir = g_curDirState.curDirStr;
    const KeyCode key = runFileManager(&dir);
    if (key == 27)
        return;
    // The run has put the previous directory back, so the choice is made current here, before
    // Alt+O goes on to open a document.
    setCurDir(g_curDirState.curDriveStr, dir);
    if (key == kKeyAltO)
        openDocCmd(nullptr);
}

} // namespace qel
