// A private directory, made once and removed when the fuzzer exits, that stands as both the user
// and the system directory, for the targets that feed the files the program reads from there.
#pragma once

#include "base/install_dirs.h"
#include "tests/support/private_dir.h"

#include <cstdlib>
#include <string>

namespace qel::test {

// The directory with its final '/'.
inline const std::string& fuzzUserDir() {
    static const std::string dir = [] {
        static const PrivateDir home("fuzz");
        if (!home.made())
            std::abort();
        const std::string made = home.path() + "/";
        g_dirTable.dirs[kDirUser] = made;
        g_dirTable.dirs[kDirSystem] = made;
        return made;
    }();
    return dir;
}

} // namespace qel::test
