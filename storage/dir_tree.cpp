/*
 * Keeps the directories below the user's home as a tree in one vector, where nodes refer to each
 * other by index and node 0 is the root. The tree is filled from a disk scan or a cache file and
 * changed along with the disk when directories are made, renamed or deleted. A first child's prev
 * holds its parent, a later child's prev the sibling before it. Unlinking a node only empties it,
 * so indexes stay valid until compactDirTree renumbers them, which has to happen before the cache
 * is written. Renaming and deleting work through descriptors opened step by step from the home
 * directory.
 */
#include "storage/dir_tree.h"

#include "base/byte_order.h"
#include "base/dir_scan.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/path_text.h"
#include "storage/record_layout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

namespace {

// -1 stands for no link; anything else must be an index that exists now.
bool validIndex(const DirTree& tree, int16_t link) {
    return link >= -1 && link < tree.count();
}

DirNode& nodeAt(DirTree& tree, int index) {
    return tree.nodes[static_cast<std::size_t>(index)];
}
const DirNode& nodeAt(const DirTree& tree, int index) {
    return tree.nodes[static_cast<std::size_t>(index)];
}

// A name of the tree must stand for one directory entry below its parent.
bool validNodeName(const std::string& name) {
    // The size is kept below kDirNodeNameSize so that a cache record still has room for the zero
    // that ends the name.
    return !name.empty() && name.size() < kDirNodeNameSize && name != "." && name != ".." &&
           name.find('/') == std::string::npos;
}

// The disk form of one name: normalised behind "./" so a leading '~' is not taken for a home.
bool diskNameOf(const std::string& name, std::string& out) {
    if (!normFilePath("./" + name, out))
        return false;
    // Takes the "./" off again. What is left must still be a single component, or the *at calls
    // would reach into another directory.
    out.erase(0, 2);
    return !out.empty() && out.find('/') == std::string::npos;
}

// Returns -1 when the parent has no children. It walks the whole sibling list, so each append
// costs as much as there are siblings.
int lastChild(const DirTree& tree, int parent) {
    int child = nodeAt(tree, parent).child;
    while (child >= 0 && nodeAt(tree, child).next >= 0)
        child = nodeAt(tree, child).next;
    return child;
}

// Adds the node at the end of the vector with its parent set, but links it to nothing: the callers
// hook it into the sibling list. Returns -1, with the tree unchanged, when the tree is full or the
// name is not valid.
int newNode(DirTree& tree, int parent, const std::string& name) {
    if (tree.count() >= kDirTreeMaxNodes || !validNodeName(name))
        return -1;
    DirNode node;
    node.name = name;
    node.parent = static_cast<int16_t>(parent);
    tree.nodes.push_back(node);
    return tree.count() - 1;
}

bool isDirAt(int dirFd, const std::string& diskName) {
    struct stat info {};
    return fstatat(dirFd, diskName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// Opens a directory entry of an open directory only when it is a directory itself, never through
// a link: checked with lstat, opened with O_NOFOLLOW, and the two compared.
int openSubdirAt(int dirFd, const std::string& diskName) {
    struct stat before {};
    if (fstatat(dirFd, diskName.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(before.st_mode))
        return -1;
    const int fd = openat(dirFd, diskName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat after {};
    // The device and inode numbers show whether the name was given to another directory between
    // the check and the open.
    if (fstat(fd, &after) != 0 || after.st_dev != before.st_dev || after.st_ino != before.st_ino) {
        close(fd);
        return -1;
    }
    return fd;
}

// The disk names from the root's child down to a node.
bool diskComponents(const DirTree& tree, int node, std::vector<std::string>& out) {
    // The root adds no name, so node 0 gives an empty list, which openDirNodeFd turns into the
    // home directory itself.
    out.clear();
    for (int at = node; at > 0; at = nodeAt(tree, at).parent) {
        std::string disk;
        if (!diskNameOf(nodeAt(tree, at).name, disk))
            return false;
        out.push_back(disk);
        // More names than nodes means that the parent links run in a circle; without this the loop
        // would not end.
        if (out.size() > static_cast<std::size_t>(tree.count()))
            return false;
    }
    std::reverse(out.begin(), out.end());
    return true;
}

int openHomeFd() {
    const std::string home = getHomeDirOnDisk();
    if (home.empty())
        return -1;
    // O_NOFOLLOW is left out here, so the home directory may itself be reached through a link,
    // unlike the directories below it.
    return open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The entries of an open directory, without "." and "..". A duplicate descriptor is read so the
// caller's stays open and at its place.
template <typename Visit>
bool forEachEntryAt(int dirFd, Visit visit) {
    const int copy = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return false;
    DIR* dir = fdopendir(copy);
    if (!dir) {
        // Until fdopendir succeeds the duplicate is ours to close; after that closedir closes it.
        close(copy);
        return false;
    }
    // A duplicate shares its read position with the original descriptor. removeOneAt lists the
    // same directory up to three times, and without the rewind the later listings would start at
    // the end.
    rewinddir(dir);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // The names are visited only after the directory has been read to its end, so a visitor may
    // remove entries without disturbing the listing.
    for (const std::string& name : names)
        visit(name);
    return true;
}

bool isRegularFileAt(int dirFd, const std::string& name) {
    struct stat info {};
    if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISREG(info.st_mode))
        return true;
    // A link to a regular file counts as one; only the link itself is ever removed.
    return S_ISLNK(info.st_mode) && fstatat(dirFd, name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode);
}

// Fills a node with the directories found on disk, depth first. With refresh set it works on an
// existing tree: known children are kept, new ones appended and vanished ones unlinked. m_result
// is shared by all levels of the recursion, so anything but Done ends the whole read. One object
// serves one read, as m_result is not set back.
class DirReader {
public:
    DirReader(DirTree& tree, const DirReadHooks& hooks, bool refresh)
        : m_tree(tree), m_hooks(hooks), m_refresh(refresh) {}

    DirReadResult read(const std::string& path, int node) {
        readDir(path, node);
        return m_result;
    }

private:
    // Lists the subdirectories of `path` (with its final '/') into children of `node`, then reads
    // each child's directory.
    void readDir(const std::string& path, int node) {
        FindRec rec;
        bool stopHere = false;
        for (int found = findFirstFile(path + "*", rec, kAttrDir); found == 0; found = findNextFile(rec)) {
            // The attribute must be exactly kAttrDir, and names that begin with a dot are passed
            // over, which covers "." and ".." as well as hidden directories.
            if (rec.attrib != kAttrDir || rec.name.empty() || rec.name[0] == '.')
                continue;
            // On a refresh the child is already in the tree; adding it again would give two nodes
            // for one directory.
            if (m_refresh && findDirChild(m_tree, node, rec.name) >= 0)
                continue;
            if (!validNodeName(rec.name))
                continue;
            if (m_tree.count() > kDirCacheMaxCount) {
                setError(kErrTooManyDirs);
                m_result = DirReadResult::Full;
                break;
            }
            appendDirChild(m_tree, node, rec.name);
            if (m_hooks.added)
                m_hooks.added(m_tree.count());
            const int key = m_hooks.pollKey ? m_hooks.pollKey() : 0;
            // Key 27 cancels the whole read. Any other key ends just this directory: the children
            // found so far stay, none of them is descended into, and the caller's loop goes on
            // with its next child.
            if (key == 27) {
                m_result = DirReadResult::Cancelled;
                break;
            }
            if (key != 0) {
                stopHere = true;
                break;
            }
        }
        // The search is over before the descent starts, so the recursion does not keep one open
        // for each level.
        freeFindRec(rec);
        if (m_result != DirReadResult::Done || stopHere)
            return;
        for (int child = nodeAt(m_tree, node).child; child >= 0 && m_result == DirReadResult::Done;) {
            // Fetched before the child is handled, because unlinking the child resets its next to
            // -1 and the walk would end early.
            const int next = nodeAt(m_tree, child).next;
            const std::string childPath = path + nodeAt(m_tree, child).name + "/";
            // The listing above only adds, so directories that have gone from the disk are found
            // here. The hook is called first, while the node still has its name and children.
            if (m_refresh && !stillADir(childPath)) {
                if (m_hooks.removed)
                    m_hooks.removed(child);
                unlinkDirSubtree(m_tree, child);
            } else {
                readDir(childPath, child);
            }
            child = next;
        }
    }

    static bool stillADir(const std::string& path) {
        std::string disk;
        if (!normFilePath(path, disk))
            return false;
        struct stat info {};
        return lstat(disk.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    DirTree& m_tree;
    const DirReadHooks& m_hooks;
    bool m_refresh;
    DirReadResult m_result = DirReadResult::Done;
};

// Deletes a subtree on disk and in the tree together, children before their parent, since a
// directory can only be removed once it is empty. The first failure stops everything; what was
// deleted up to then stays deleted, and tree and disk still agree on it.
class SubtreeDeleter {
public:
    SubtreeDeleter(DirTree& tree, bool askFirst, const DirDeleteHooks& hooks)
        : m_tree(tree), m_ask(askFirst), m_hooks(hooks) {}

    // Deletes the children from the last to the first, then the node itself.
    bool remove(int node) {
        // The children are collected beforehand because removing a node wipes the links the walk
        // would follow.
        std::vector<int> children;
        for (int child = nodeAt(m_tree, node).child; child >= 0; child = nodeAt(m_tree, child).next)
            children.push_back(child);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!remove(*it))
                return false;
        return removeOne(node);
    }

private:
    bool removeOne(int node) {
        // A node that still has children must not go, or they would be left without a path to the
        // root.
        if (nodeAt(m_tree, node).child >= 0)
            return false;
        const int parentFd = openDirNodeFd(m_tree, nodeAt(m_tree, node).parent);
        if (parentFd < 0)
            return false;
        std::string disk;
        bool done = diskNameOf(nodeAt(m_tree, node).name, disk);
        if (done)
            done = removeOneAt(node, parentFd, disk);
        close(parentFd);
        if (!done)
            return false;
        // The node leaves the tree only after the disk has followed. The hook gets an index that
        // is still in range, but the node's name is already empty.
        unlinkDirNode(m_tree, node);
        m_tree.dirty = true;
        if (m_hooks.unlinked)
            m_hooks.unlinked(node);
        return true;
    }

    bool removeOneAt(int node, int parentFd, const std::string& disk) {
        struct stat info {};
        if (fstatat(parentFd, disk.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT; // already gone: the node goes too
        const int dirFd = openSubdirAt(parentFd, disk);
        if (dirFd < 0)
            return false; // a link or anything else that is not a directory of the tree
        const bool ask = m_ask;
        // Cleared for the rest of the deletion, so confirmFiles is called at most once.
        m_ask = false;
        bool go = true;
        if (countFilesAt(dirFd) > 0) {
            if (ask && m_hooks.confirmFiles && !m_hooks.confirmFiles(node, dirFd))
                go = false;
            else
                removeAllFilesAt(dirFd);
        }
        // The removal of the directory decides the outcome, not that of the files. It fails when
        // something remains inside, such as a hidden subdirectory, which the scan never put in the
        // tree.
        if (go && unlinkat(parentFd, disk.c_str(), AT_REMOVEDIR) != 0) {
            // errno is read at once, before listEntriesAt can change it. A directory that somebody
            // else removed meanwhile counts as deleted.
            go = errno == ENOENT;
            if (!go && !listEntriesAt(dirFd).empty() && m_hooks.showLeft)
                m_hooks.showLeft(node, dirFd);
        }
        close(dirFd);
        return go;
    }

    DirTree& m_tree;
    bool m_ask;
    const DirDeleteHooks& m_hooks;
};

} // namespace

void initDirTree(DirTree& tree) {
    tree.nodes.clear();
    // newNode stops at kDirTreeMaxNodes, so with this reserve adding nodes does not move the
    // vector.
    tree.nodes.reserve(kDirTreeMaxNodes + 1);
    DirNode root;
    root.name = kDirTreeRootName;
    tree.nodes.push_back(root);
    tree.dirty = false;
}

// Builds the path by climbing to the root and reading the chain backwards. The size check ends the
// climb should the parent links form a circle.
std::string dirNodePath(const DirTree& tree, int node) {
    std::vector<int> chain;
    for (int at = node; at > 0 && chain.size() <= static_cast<std::size_t>(tree.count()); at = nodeAt(tree, at).parent)
        chain.push_back(at);
    std::string path = kDirTreeRootName;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The root's name brings its own slash, so one is put only between later parts: nodes a
        // and b below the root give "~/a/b".
        if (it != chain.rbegin())
            path += '/';
        path += nodeAt(tree, *it).name;
    }
    return path;
}

int findDirChild(const DirTree& tree, int parent, const std::string& name) {
    for (int child = nodeAt(tree, parent).child; child >= 0; child = nodeAt(tree, child).next)
        if (nodeAt(tree, child).name == name)
            return child;
    return -1;
}

// Returns -1 when some part of the path has no node; *nearest then holds the deepest node that was
// reached. If only "a" exists, "~/a/b/c" returns -1 and sets *nearest to the node of "a".
int findDirNode(const DirTree& tree, const std::string& path, int* nearest) {
    int node = 0;
    if (nearest)
        *nearest = 0;
    // Without a "~/" in front only "~" itself is accepted, as the root; an empty tree has no match
    // for anything.
    if (tree.nodes.empty() || path.rfind("~/", 0) != 0)
        return tree.nodes.empty() || path != "~" ? -1 : 0;
    std::size_t at = 2;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(at, end - at);
        at = end + 1;
        // Doubled and final slashes give empty parts, so "~//a/" finds the same node as "~/a".
        if (name.empty())
            continue;
        const int child = findDirChild(tree, node, name);
        if (child < 0)
            return -1;
        node = child;
        if (nearest)
            *nearest = node;
    }
    return node;
}

// Adds the name as the last child, which keeps the order in which the disk scan finds the
// directories. It does not look for an existing child of that name; callers check with
// findDirChild.
int appendDirChild(DirTree& tree, int parent, const std::string& name) {
    const int last = lastChild(tree, parent);
    const int node = newNode(tree, parent, name);
    if (node < 0)
        return -1;
    if (last < 0) {
        nodeAt(tree, parent).child = static_cast<int16_t>(node);
        nodeAt(tree, node).prev = static_cast<int16_t>(parent);
    } else {
        nodeAt(tree, last).next = static_cast<int16_t>(node);
        nodeAt(tree, node).prev = static_cast<int16_t>(last);
    }
    return node;
}

int insertFirstDirChild(DirTree& tree, int parent, const std::string& name) {
    const int node = newNode(tree, parent, name);
    if (node < 0)
        return -1;
    const int16_t first = nodeAt(tree, parent).child;
    DirNode& added = nodeAt(tree, node);
    // The new node takes over the first place: its prev is the parent, and the former first child
    // now points back to it instead.
    added.prev = static_cast<int16_t>(parent);
    added.next = first;
    if (first >= 0)
        nodeAt(tree, first).prev = static_cast<int16_t>(node);
    nodeAt(tree, parent).child = static_cast<int16_t>(node);
    return node;
}

// Takes the node out of its sibling list and empties it, but leaves it in the vector so that no
// other index shifts. Its children are not touched, so they have to be unlinked before. A second
// call on the same node changes nothing, as prev and next are -1 by then.
void unlinkDirNode(DirTree& tree, int node) {
    if (node <= 0 || node >= tree.count())
        return;
    DirNode& gone = nodeAt(tree, node);
    if (gone.prev >= 0) {
        // For a first child prev is the parent, so the parent's child link has to move on;
        // otherwise it is the next link of the sibling before.
        if (gone.prev == gone.parent)
            nodeAt(tree, gone.parent).child = gone.next;
        else
            nodeAt(tree, gone.prev).next = gone.next;
    }
    if (gone.next >= 0)
        nodeAt(tree, gone.next).prev = gone.prev;
    gone.name.clear();
    gone.prev = gone.next = -1;
}

void unlinkDirSubtree(DirTree& tree, int node) {
    // Unlinking the first child makes the next sibling the first, so the loop ends when none are
    // left. Only the tree changes, not the disk.
    while (nodeAt(tree, node).child >= 0)
        unlinkDirSubtree(tree, nodeAt(tree, node).child);
    unlinkDirNode(tree, node);
}

// Drops the emptied nodes and renumbers the rest in their old order. With nodes root, a, (empty),
// b the new indexes are 0, 1, -1, 2, so a link to 3 becomes 2. Indexes held outside the tree go
// stale unless they are passed in tracked.
void compactDirTree(DirTree& tree, std::span<int* const> tracked) {
    std::vector<int> newIndex(tree.nodes.size(), -1);
    int kept = 0;
    for (int i = 0; i < tree.count(); ++i)
        if (i == 0 || !nodeAt(tree, i).name.empty())
            newIndex[static_cast<std::size_t>(i)] = kept++;
    if (kept == tree.count())
        return;
    // A link to a dropped node points at no node; every other link follows its node down.
    auto moved = [&](int link) {
        return link < 0 || link >= static_cast<int>(newIndex.size()) ? -1 : newIndex[static_cast<std::size_t>(link)];
    };
    std::vector<DirNode> nodes;
    // The old capacity is kept, so the room reserved by initDirTree is still there for later
    // nodes.
    nodes.reserve(tree.nodes.capacity());
    for (int i = 0; i < tree.count(); ++i) {
        if (newIndex[static_cast<std::size_t>(i)] < 0)
            continue;
        DirNode node = nodeAt(tree, i);
        node.prev = static_cast<int16_t>(moved(node.prev));
        node.next = static_cast<int16_t>(moved(node.next));
        node.child = static_cast<int16_t>(moved(node.child));
        node.parent = static_cast<int16_t>(moved(node.parent));
        nodes.push_back(std::move(node));
    }
    for (int* index : tracked) {
        if (!index)
            continue;
        // A tracked node that was dropped goes to the nearest kept node before it.
        int at = *index;
        // In the example above a tracked 2 steps down to 1. The root is never dropped, so the
        // search ends at 0 at the latest; an index past the end comes down to the last kept node,
        // and a negative one becomes 0.
        while (at > 0 && (at >= static_cast<int>(newIndex.size()) || newIndex[static_cast<std::size_t>(at)] < 0))
            --at;
        *index = at < 0 ? 0 : newIndex[static_cast<std::size_t>(at)];
    }
    tree.nodes = std::move(nodes);
}

void setDirSubtreeExpanded(DirTree& tree, int node, bool expanded) {
    DirNode& n = nodeAt(tree, node);
    n.flags =
        expanded ? static_cast<uint8_t>(n.flags | kDirNodeExpanded) : static_cast<uint8_t>(n.flags & ~kDirNodeExpanded);
    for (int child = n.child; child >= 0; child = nodeAt(tree, child).next)
        setDirSubtreeExpanded(tree, child, expanded);
}

// Accepts a tree only if a walk from the root meets each node exactly once and finds parent and
// prev links that match the way it came. A tree with unlinked nodes fails until it is compacted,
// because the walk cannot reach them.
bool checkDirTreeLinks(const DirTree& tree) {
    const int n = tree.count();
    if (n < 1 || n > kDirTreeMaxNodes)
        return false;
    // All links are checked for range first, since the walk below uses them as indexes without
    // asking again.
    for (const DirNode& node : tree.nodes)
        if (!validIndex(tree, node.prev) || !validIndex(tree, node.next) || !validIndex(tree, node.child) ||
            !validIndex(tree, node.parent))
            return false;
    const DirNode& root = nodeAt(tree, 0);
    if (root.parent != -1 || root.prev != -1 || root.next != -1)
        return false;
    std::vector<bool> seen(static_cast<std::size_t>(n), false);
    seen[0] = true;
    int reached = 1;
    std::vector<int> open = {0};
    while (!open.empty()) {
        const int parent = open.back();
        open.pop_back();
        // The first child must point back to its parent, each later one to the sibling before it.
        int prev = parent;
        for (int child = nodeAt(tree, parent).child; child >= 0; child = nodeAt(tree, child).next) {
            if (seen[static_cast<std::size_t>(child)])
                return false; // a node twice: a cycle or a shared node
            const DirNode& c = nodeAt(tree, child);
            if (c.parent != parent || c.prev != prev || !validNodeName(c.name))
                return false;
            seen[static_cast<std::size_t>(child)] = true;
            ++reached;
            open.push_back(child);
            prev = child;
        }
    }
    return reached == n;
}

// Reads a little-endian count of two bytes and then that many records of kDirNodeSize bytes;
// further bytes are ignored. Any failure leaves the tree without nodes, not even a root, so the
// caller has to fill it anew. The fields are read in the order packDirCache writes them, and the
// two must change together.
bool parseDirCache(std::span<const uint8_t> bytes, DirTree& tree) {
    tree.nodes.clear();
    tree.dirty = false;
    if (bytes.size() < 2)
        return false;
    const int count = loadLe16(bytes.data());
    if (count < 1 || count > kDirCacheMaxCount || bytes.size() < 2 + kDirNodeSize * static_cast<std::size_t>(count))
        return false;
    const RecLayout layout = recLayout(kLayoutDirNode);
    tree.nodes.reserve(kDirTreeMaxNodes + 1);
    for (int i = 0; i < count; ++i) {
        RecordUnpacker in(layout, bytes.subspan(2 + kDirNodeSize * static_cast<std::size_t>(i), kDirNodeSize));
        std::array<uint8_t, kDirNodeNameSize> name{};
        in.getBytes(name);
        DirNode node;
        node.name.assign(reinterpret_cast<const char*>(name.data()),
                         strnlen(reinterpret_cast<const char*>(name.data()), name.size()));
        // strnlen gives the full field size when no zero was found, so a name that is not ended
        // inside its field is refused.
        if (node.name.size() >= kDirNodeNameSize) {
            tree.nodes.clear();
            return false;
        }
        node.spareWord = static_cast<uint16_t>(in.getByte() | in.getByte() << 8);
        node.spareByte = in.getByte();
        node.flags = in.getByte();
        node.prev = static_cast<int16_t>(in.getWord());
        node.next = static_cast<int16_t>(in.getWord());
        node.child = static_cast<int16_t>(in.getWord());
        node.parent = static_cast<int16_t>(in.getWord());
        if (!in.complete()) {
            tree.nodes.clear();
            return false;
        }
        tree.nodes.push_back(std::move(node));
    }
    if (tree.nodes[0].name != kDirTreeRootName || !checkDirTreeLinks(tree)) {
        tree.nodes.clear();
        return false;
    }
    return true;
}

bool readDirCache(const std::string& file, DirTree& tree) {
    tree.nodes.clear();
    const int fd = openRegularFile(file);
    if (fd < 0)
        return false;
    // The largest cache that parseDirCache accepts just fits; anything longer is cut off.
    std::vector<uint8_t> bytes(2 + kDirNodeSize * kDirCacheMaxCount);
    const long got = readFd(fd, bytes.data(), bytes.size());
    closeFd(fd);
    // A failed read leaves no bytes, which parseDirCache refuses as too short.
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return parseDirCache(bytes, tree);
}

std::vector<uint8_t> packDirCache(const DirTree& tree) {
    const int count = std::min(tree.count(), kDirCacheMaxCount);
    std::vector<uint8_t> bytes(2 + kDirNodeSize * static_cast<std::size_t>(count));
    bytes[0] = static_cast<uint8_t>(count);
    bytes[1] = static_cast<uint8_t>(count >> 8);
    const RecLayout layout = recLayout(kLayoutDirNode);
    for (int i = 0; i < count; ++i) {
        const DirNode& node = nodeAt(tree, i);
        RecordPacker out(layout,
                         std::span(bytes).subspan(2 + kDirNodeSize * static_cast<std::size_t>(i), kDirNodeSize));
        std::array<uint8_t, kDirNodeNameSize> name{};
        // At most kDirNodeNameSize - 1 bytes are copied into the zeroed field, so a zero follows
        // the name.
        std::memcpy(name.data(), node.name.data(), std::min(node.name.size(), kDirNodeNameSize - 1));
        out.putBytes(name)
            .putByte(static_cast<uint8_t>(node.spareWord))
            .putByte(static_cast<uint8_t>(node.spareWord >> 8))
            .putByte(node.spareByte)
            .putByte(node.flags)
            .putWord(static_cast<uint16_t>(node.prev))
            .putWord(static_cast<uint16_t>(node.next))
            .putWord(static_cast<uint16_t>(node.child))
            .putWord(static_cast<uint16_t>(node.parent));
    }
    return bytes;
}

// Refuses a tree above the limit instead of letting packDirCache cut it short, which would leave
// links to nodes that were not written. The dirty flag is not reset here; that is up to the
// caller.
bool writeDirCache(const std::string& file, const DirTree& tree) {
    if (tree.count() < 1 || tree.count() > kDirCacheMaxCount)
        return false;
    const std::vector<uint8_t> bytes = packDirCache(tree);
    std::string target;
    if (!normFilePath(file, target))
        return false;
    return replaceFileAtomically(target, [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); });
}

DirReadResult readWholeDirTree(DirTree& tree, const DirReadHooks& hooks) {
    initDirTree(tree);
    if (getHomeDirOnDisk().empty())
        return DirReadResult::Failed;
    DirReader reader(tree, hooks, false);
    const DirReadResult result = reader.read(std::string(kDirTreeRootName), 0);
    // A cancelled, full or failed read leaves dirty off, so a partial tree is not marked as worth
    // saving.
    tree.dirty = result == DirReadResult::Done;
    return result;
}

// Brings one subtree into line with the disk. Nodes are renumbered even when the read was
// cancelled, so each index the caller still needs afterwards belongs in tracked.
DirReadResult refreshDirNode(DirTree& tree, int node, const DirReadHooks& hooks, std::span<int* const> tracked) {
    std::string path = dirNodePath(tree, node);
    addSlash(path);
    DirReader reader(tree, hooks, true);
    const DirReadResult result = reader.read(path, node);
    compactDirTree(tree, tracked);
    if (result != DirReadResult::Cancelled)
        tree.dirty = true;
    return result;
}

int makeDirNode(DirTree& tree, int node, const std::string& name) {
    // Tested before the disk is touched, so that no directory is made for which the tree has no
    // room.
    if (tree.count() >= kDirTreeMaxNodes || !validNodeName(name))
        return -1;
    if (const int existing = findDirChild(tree, node, name); existing >= 0)
        return existing;
    std::string path = dirNodePath(tree, node);
    addSlash(path);
    path += name;
    if (makeDir(path) != 0) {
        // A directory that is already there (the system may answer with an access error) counts as made.
        std::string disk;
        struct stat info {};
        const bool exists = normFilePath(path, disk) && lstat(disk.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        // Clears the error of the failed attempt, whether or not the directory turns out to exist.
        setError(kErrNone);
        if (!exists)
            return -1;
    }
    const int added = insertFirstDirChild(tree, node, name);
    if (added < 0)
        return -1;
    nodeAt(tree, node).flags |= kDirNodeExpanded;
    tree.dirty = true;
    return added;
}

// Renames within the same parent, first on disk and then in the tree, so a failure leaves the node
// as it was. The root, and a name that a sibling or the node itself already has, are refused. The
// node keeps its index and its place among its siblings.
bool renameDirNode(DirTree& tree, int node, const std::string& name) {
    if (node <= 0 || !validNodeName(name) || findDirChild(tree, nodeAt(tree, node).parent, name) >= 0)
        return false;
    const int parentFd = openDirNodeFd(tree, nodeAt(tree, node).parent);
    if (parentFd < 0)
        return false;
    std::string from;
    std::string to;
    const bool renamed = diskNameOf(nodeAt(tree, node).name, from) && diskNameOf(name, to) && isDirAt(parentFd, from) &&
                         renameat(parentFd, from.c_str(), parentFd, to.c_str()) == 0;
    close(parentFd);
    if (!renamed)
        return false;
    nodeAt(tree, node).name = name;
    tree.dirty = true;
    g_fileSysState.fileListChanged = true;
    return true;
}

// Opens the directory of a node one component at a time, each relative to the one before, so a
// link anywhere below home makes it fail. Returns -1 on failure; otherwise the caller has to close
// the descriptor.
int openDirNodeFd(const DirTree& tree, int node) {
    if (node < 0 || node >= tree.count())
        return -1;
    std::vector<std::string> components;
    if (!diskComponents(tree, node, components))
        return -1;
    int fd = openHomeFd();
    for (const std::string& name : components) {
        if (fd < 0)
            return -1;
        const int next = openSubdirAt(fd, name);
        close(fd);
        fd = next;
    }
    return fd;
}

int countFilesAt(int dirFd) {
    int files = 0;
    forEachEntryAt(dirFd, [&](const std::string& name) {
        if (isRegularFileAt(dirFd, name))
            ++files;
    });
    return files;
}

std::vector<std::string> listEntriesAt(int dirFd) {
    std::vector<std::string> names;
    forEachEntryAt(dirFd, [&](const std::string& name) { names.push_back(name); });
    return names;
}

// Returns 1 when the directory could be listed, even if some files could not be removed, and -1
// when it could not. Subdirectories are left alone.
int removeAllFilesAt(int dirFd) {
    const bool listed = forEachEntryAt(dirFd, [&](const std::string& name) {
        if (isRegularFileAt(dirFd, name))
            unlinkat(dirFd, name.c_str(), 0);
    });
    if (listed)
        g_fileSysState.fileListChanged = true;
    return listed ? 1 : -1;
}

int removeAllFilesInCwd() {
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int result = removeAllFilesAt(fd);
    close(fd);
    return result;
}

bool deleteDirSubtree(DirTree& tree, int node, bool askFirst, const DirDeleteHooks& hooks) {
    if (node <= 0 || node >= tree.count())
        return false;
    SubtreeDeleter deleter(tree, askFirst, hooks);
    const bool done = deleter.remove(node);
    // Set after a failure too, since part of the subtree may already be gone. The emptied nodes
    // stay in the vector until the caller compacts the tree.
    g_fileSysState.fileListChanged = true;
    return done;
}

} // namespace qel
