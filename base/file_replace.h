// The one way the program replaces a file: the new contents go into a temporary beside the target,
// created exclusively and never through a link, written through the descriptor seam with every
// write, the sync and the close checked, and given the permissions of the file it replaces; only a
// complete temporary is renamed over the target, in one step. On any failure the target stays as
// it was and the temporary is removed. Paths are in the file system's form (normFilePath first).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qel {

// The permissions a replacement gets when no fixed mode is asked for.
inline constexpr int kKeepPermissions = -1;
// The fixed mode of a file only its user may read and write.
inline constexpr int kOwnerOnlyMode = 0600;

// The temporary that replaces `target`: the same name with the extension ".$$$".
std::string replacementNameOf(std::string_view target);

// Where a replacement of `target` goes: the file it replaces and the temporary beside that file.
struct ReplacementPlace {
    std::string file;
    std::string temp;
};
// The file is `target` itself, or, when `target` is a symbolic link, the file the link names (a
// relative link read from the link's directory), link after link: the link stays a link and names
// the new contents. Another user's link in a directory everybody may write to that has the sticky
// bit is not followed: a replacement then meets it as any other foreign entry. A link that names
// no file yet is followed, and the file it names is made. False with the error code set when the
// links go round in a loop (or too deep) or a link cannot be read. The paths are in the file
// system's form.
bool findReplacementPlace(const std::string& target, ReplacementPlace& place);

// Creates `temp` for writing, exclusively and without following a link, with the permissions of
// `permissionsOf` (the file to be replaced, or the document an auto-save copy stands for) and its
// group where the user may give it; 0666 less the umask when that file does not exist. A stale
// temporary that is the user's own regular file (left by a crashed save) is removed first; anything
// else under the name (a link, another user's file) is left alone and the creation fails with 72.
// The descriptor, or -1 with the error code set.
// With a fixed mode (a file only its user may read) the new file gets exactly that mode instead.
int createReplacement(const std::string& temp, const std::string& permissionsOf, int fixedMode = kKeepPermissions);

// Syncs the temporary to the disk, leaving it open; a file system that cannot sync holds every
// byte the writes handed over, which counts as synced. False when the sync failed.
bool syncReplacement(int fd);

// Syncs the temporary to the disk and closes it (in every case). False when either failed, with
// the error code set (53 unless an error came first).
bool finishReplacement(int fd);

// The same without the sync, for a job of many files that syncs them all once when it is
// complete (syncFileSystemOf): the close alone is checked.
bool closeReplacement(int fd, bool sync = false);

// Renames the finished temporary over `target` (the file of its ReplacementPlace). With a `backup`
// name the old target first becomes the backup (replacing an older backup) and is put back when
// the final rename fails. False with the error code set, the temporary removed and the target as
// it was.
bool commitReplacement(const std::string& temp, const std::string& target, const std::string& backup = {});

// Removes a temporary after a failure; the error code stays as it was.
void discardReplacement(const std::string& temp);

// All of it for a writer that fills the descriptor (through writeFd): creates the temporary of
// `target`'s place with the target's permissions (or the fixed mode), writes, finishes and commits
// over the file of the place (a symbolic link stays a link). False when anything failed, with the
// error code set (53 when the writer failed without setting one) and `target` untouched.
bool replaceFileAtomically(const std::string& target, const std::function<bool(int fd)>& writer,
                           int fixedMode = kKeepPermissions);

} // namespace qel
