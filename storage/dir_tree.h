// The tree of directories below the home directory that the file manager shows: its nodes and
// links, the cache file "treeinfo.hcd" that keeps it between runs, reading it from disk, and
// making and deleting the directories its nodes stand for without ever following a link.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qel {

inline constexpr std::size_t kDirNodeNameSize = 252; // 251 bytes and the terminator
inline constexpr std::size_t kDirNodeSize = 264;     // a node in the cache file
inline constexpr int kDirTreeMaxNodes = 2048;        // the root and 2047 directories
inline constexpr int kDirCacheMaxCount = 2047;
inline constexpr uint8_t kDirNodeExpanded = 0x01;
inline constexpr int kErrTooManyDirs = 34;
inline constexpr const char* kDirCacheFileName = "treeinfo.hcd";
inline constexpr const char* kDirTreeRootName = "~/";

struct DirNode {
    std::string name;       // at most 251 bytes, as the program holds names; empty: deleted
    uint16_t spareWord = 0; // not used by the tree, kept as read
    uint8_t spareByte = 0;
    uint8_t flags = 0xFF; // bit 0: expanded
    int16_t prev = -1;    // the previous sibling, or the parent for a first child
    int16_t next = -1;
    int16_t child = -1;
    int16_t parent = -1;

    bool expanded() const { return (flags & kDirNodeExpanded) != 0; }
};

struct DirTree {
    std::vector<DirNode> nodes; // node 0 is the root "~/"
    bool dirty = false;         // the cache file is written on leaving only when set

    int count() const { return static_cast<int>(nodes.size()); }
};

// The tree of the root alone.
void initDirTree(DirTree& tree);
// "~/" for the root, else the parent's path, '/' unless the parent is the root, and the name.
std::string dirNodePath(const DirTree& tree, int node);
// The child of `parent` with exactly this name, or -1.
int findDirChild(const DirTree& tree, int parent, const std::string& name);
// The node of a path written from "~/" ("~/a/b", a final '/' allowed), its components matched
// exactly; -1 when it is not in the tree, with `nearest` (when given) the deepest node found.
int findDirNode(const DirTree& tree, const std::string& path, int* nearest = nullptr);
// A new node as the last or the first child of `parent`; -1 when the tree holds kDirTreeMaxNodes.
int appendDirChild(DirTree& tree, int parent, const std::string& name);
int insertFirstDirChild(DirTree& tree, int parent, const std::string& name);
// Takes a node out of its sibling list and empties its name; its subtree stays until compaction
// (every node below it must be unlinked first to be dropped).
void unlinkDirNode(DirTree& tree, int node);
// Unlinks a node and every node below it.
void unlinkDirSubtree(DirTree& tree, int node);
// Drops the nodes with empty names, moving later nodes down; every link and every index in
// `tracked` above a dropped one is lowered to match.
void compactDirTree(DirTree& tree, std::span<int* const> tracked = {});
// Expands or collapses a node and every node below it.
void setDirSubtreeExpanded(DirTree& tree, int node, bool expanded);

// True when the links form one tree from node 0: every link in range, a child's parent and
// previous link naming its parent and elder sibling, every node reached once, no node twice, and
// every name a single non-empty component.
bool checkDirTreeLinks(const DirTree& tree);

// The cache file: the count (1..2047) and the nodes. Reading fails (false) on any other count, a
// short file or links that do not form a tree; the tree is then left empty.
bool readDirCache(const std::string& file, DirTree& tree);
bool parseDirCache(std::span<const uint8_t> bytes, DirTree& tree);
// Writes the tree through a temporary; false on failure, the old file kept.
bool writeDirCache(const std::string& file, const DirTree& tree);
std::vector<uint8_t> packDirCache(const DirTree& tree);

// What a reading reports and asks while it runs: a node added (its count) or a subtree removed
// (its index), and whether a key was pressed (0 none, 27 cancels the whole reading, any other
// ends the directory being read).
struct DirReadHooks {
    std::function<void(int count)> added;
    std::function<void(int node)> removed;
    std::function<int()> pollKey;
};

enum class DirReadResult { Done, Cancelled, Full, Failed };

// The whole tree from the home directory; Done sets the dirty flag.
DirReadResult readWholeDirTree(DirTree& tree, const DirReadHooks& hooks);
// One node's directory again: new subdirectories added, vanished ones removed with their
// subtrees, then the array compacted (the indices in `tracked` follow). Full when the node limit
// was reached (error 34 set).
DirReadResult refreshDirNode(DirTree& tree, int node, const DirReadHooks& hooks, std::span<int* const> tracked = {});

// Makes the directory `name` below a node: the new node (made the node's first child, the node
// expanded, the tree dirty), the existing child of that name, or -1 when the directory could not
// be made or the tree is full.
int makeDirNode(DirTree& tree, int node, const std::string& name);
// Renames a node's directory; false (the node unchanged) when the system refused.
bool renameDirNode(DirTree& tree, int node, const std::string& name);

// A directory of the tree opened for deletion: each component from the home directory is opened
// with O_NOFOLLOW and checked with lstat to be a directory, so a cached path that now passes a
// symbolic link is refused. The descriptor, or -1.
int openDirNodeFd(const DirTree& tree, int node);
// The regular files directly in an open directory (a symbolic link counts when it leads to one).
int countFilesAt(int dirFd);
// Every entry of an open directory (hidden ones too), for the lists that explain a refusal.
std::vector<std::string> listEntriesAt(int dirFd);
// Removes every regular file of an open directory, relative to the descriptor; a symbolic link to
// a regular file is removed as a link. -1 when the directory cannot be read, else 1.
int removeAllFilesAt(int dirFd);
// The same in the current directory.
int removeAllFilesInCwd();

// What the deletion of a subtree asks its caller.
struct DirDeleteHooks {
    // A directory holding files, when the question is due: true to remove them.
    std::function<bool(int node, int dirFd)> confirmFiles;
    // A directory that could not be removed and still has entries.
    std::function<void(int node, int dirFd)> showLeft;
    // A node was unlinked.
    std::function<void(int node)> unlinked;
};

// Deletes a node's directory and the directories below it, from the last child to the first,
// depth first; the question about files is asked for the first directory only, and only when
// `askFirst`. Deleted nodes are unlinked (the tree becomes dirty); false when the deletion stopped.
bool deleteDirSubtree(DirTree& tree, int node, bool askFirst, const DirDeleteHooks& hooks);

} // namespace qel
