// The one way a test gets a directory of its own: made with mkdtemp under $TMPDIR (the system's
// temporary directory when that is unset or empty), so no two tests, runs or machines share a
// name, and removed with everything in it when the test is done, whatever permissions the test
// took away inside it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace qel::test {

// The directory private directories are made in: $TMPDIR, or the system's temporary directory.
inline std::string tempBase() {
    const char* base = std::getenv("TMPDIR");
    std::string dir = base && *base ? base : P_tmpdir;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

// A new directory "<base>/qel-<tag>-XXXXXX" of mode 0700; empty when none could be made.
inline std::string makePrivateDir(const std::string& tag, const std::string& base = tempBase()) {
    std::string pattern = base + "/qel-" + tag + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

// Where a private directory for `tag` is made so that its path is at most `maxPathBytes` long:
// $TMPDIR when that is short enough, else the system's temporary directory (P_tmpdir).
inline std::string shortPathBase(const std::string& tag, std::size_t maxPathBytes) {
    const std::string base = tempBase();
    return base.size() + tag.size() + 12 <= maxPathBytes ? base : P_tmpdir;
}

// Removes a directory and everything in it. The owner's permissions are given back to every
// directory first, so a test that closed one to check a refusal still leaves nothing behind.
inline void removePrivateDir(const std::string& dir) {
    if (dir.empty())
        return;
    namespace fs = std::filesystem;
    std::error_code ignored;
    std::vector<fs::path> open = {dir};
    while (!open.empty()) {
        const fs::path next = open.back();
        open.pop_back();
        fs::permissions(next, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const fs::directory_entry& entry : fs::directory_iterator(next, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                open.push_back(entry.path());
    }
    fs::remove_all(dir, ignored);
}

// Writes `size` bytes to a new or truncated file; false when the file cannot be written whole.
inline bool writeBytes(const std::string& path, const void* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool whole = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole;
}
inline bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return writeBytes(path, bytes.data(), bytes.size());
}

// A whole file's bytes; none when it cannot be read.
inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[4096];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(file);
    }
    return bytes;
}

// A private directory that lives as long as the object.
class PrivateDir {
public:
    explicit PrivateDir(const std::string& tag) : m_path(makePrivateDir(tag)) {}
    // For files whose stored fields hold only short paths: the directory's path is at most
    // `maxPathBytes` long, made in the system's temporary directory when $TMPDIR is too long for that.
    PrivateDir(const std::string& tag, std::size_t maxPathBytes)
        : m_path(makePrivateDir(tag, shortPathBase(tag, maxPathBytes))) {}
    // Made in the system's temporary directory whatever $TMPDIR says: for a directory another user
    // must reach, which the directories above $TMPDIR may close to them.
    struct SystemTemp {};
    PrivateDir(const std::string& tag, SystemTemp) : m_path(makePrivateDir(tag, P_tmpdir)) {}
    ~PrivateDir() { removePrivateDir(m_path); }
    PrivateDir(const PrivateDir&) = delete;
    PrivateDir& operator=(const PrivateDir&) = delete;

    // False when the directory could not be made; path() is then empty.
    bool made() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    // A name inside the directory.
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace qel::test
