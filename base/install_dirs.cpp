#include "base/install_dirs.h"

#include "base/file_system.h"
#include "base/path_parts.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

DirTable g_dirTable;

namespace {

constexpr const char* kDefaultBase = "/usr/qelx";

// The variable's value, or nullptr when unset. An empty value counts as set, as getenv says.
const char* envValue(const char* name) {
    return std::getenv(name);
}

// The installation directory "qelx" beside the running program, when it holds a settings file.
std::string installDirBesideProgram() {
    std::array<char, 4096> self{};
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0)
        return {};
    std::string dir(self.data(), static_cast<std::size_t>(n));
    dir.erase(dir.find_last_of('/') + 1);
    dir += "qelx";
    return access((dir + "/sys/qel.cfg").c_str(), R_OK) == 0 ? dir : std::string();
}

bool isPrivateDir(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

std::string withoutFinalSlash(const std::string& dir) {
    if (dir.size() > 1 && dir.back() == '/')
        return dir.substr(0, dir.size() - 1);
    return dir;
}

// Temporary files are created under predictable names, so they may only live where nobody else
// can plant or read files. A configured directory that is not private gets a private
// subdirectory of this user; one that somebody else already holds is passed over for a fresh one.
std::string privateTempDir(const std::string& base) {
    std::string plain = withoutFinalSlash(base);
    if (access(plain.c_str(), F_OK) != 0)
        mkdir(plain.c_str(), 0700);
    if (isPrivateDir(plain))
        return base;

    std::string sub = base + "qel-" + std::to_string(geteuid());
    mkdir(sub.c_str(), 0700);
    struct stat info {};
    if (lstat(sub.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid()) {
        if ((info.st_mode & 077) != 0)
            chmod(sub.c_str(), 0700);
        return sub + "/";
    }
    std::string fresh = sub + "-XXXXXX";
    if (mkdtemp(fresh.data()))
        return fresh + "/";
    return sub + "/";
}

std::string showForm(std::string name) {
    convFileNameForShow(name);
    return name;
}

} // namespace

void resetDirTable() {
    g_dirTable = DirTable{};
}

void initInstallDirs() {
    DirTable table;
    const char* baseEnv = envValue("QELDIR");
    std::string base = baseEnv ? std::string(baseEnv) : installDirBesideProgram();
    if (base.empty())
        base = kDefaultBase;
    base += "/";
    addDirSlash(base);

    auto fromEnv = [&](const char* name, const char* below) {
        const char* value = envValue(name);
        std::string dir = value ? std::string(value) : base + below;
        return addDirSlash(dir);
    };
    table.dirs[kDirSystem] = fromEnv("QELSYSDIR", "sys/");
    table.dirs[kDirFont] = fromEnv("QELFONTDIR", "font/");
    table.dirs[kDirDict] = fromEnv("QELDICDIR", "lib/");
    table.dirs[kDirDriver] = fromEnv("QELDRVDIR", "drv/");

    std::string user;
    if (const char* value = envValue("QELUSERDIR"))
        user = value;
    else if (const char* home = envValue("QELHOMEDIR"))
        user = home;
    else
        user = getHomeDirOnDisk() + "/.qel";
    // The user directory holds settings, dictionaries and, by default, the temporary files: it
    // is made private when the program creates it.
    if (access(user.c_str(), R_OK | W_OK | X_OK) != 0)
        mkdir(user.c_str(), 0700);
    addDirSlash(user);
    table.dirs[kDirUser] = user;

    std::string temp = user;
    if (const char* value = envValue("QELTMPDIR")) {
        temp = value;
        addDirSlash(temp);
    }
    table.dirs[kDirTemp] = privateTempDir(temp);

    if (const char* value = envValue("QELIMGDIR"))
        table.imageDir = showForm(value);
    else if (const char* path = envValue("QELIMAGEPATH"))
        table.imageDir = showForm(path);
    else
        table.imageDir = g_dirTable.imageDir;
    if (!table.imageDir.empty())
        addDirSlash(table.imageDir);

    table.manualPath = base + "manual";
    // The rest of the program names files in its own code, the directories included.
    for (std::string& dir : table.dirs)
        convFileNameForShow(dir);
    convFileNameForShow(table.manualPath);
    g_dirTable = table;
}

const std::string& installDir(int which) {
    return g_dirTable.dirs.at(static_cast<std::size_t>(which));
}

} // namespace qel
