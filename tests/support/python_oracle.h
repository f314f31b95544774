// Python as an oracle: the python3 on PATH may be a private interpreter without the Debian
// modules the tests compare with (python3-icu, python3-ephem), so the system's is tried as well.
#pragma once

#include "tests/support/subprocess.h"

#include <string>

namespace qel::test {

// The first python3 that imports every module of the comma-separated list; empty when none does.
inline std::string findPythonWith(const std::string& modules) {
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        const ProgramResult result = runProgram({python, "-c", "import " + modules});
        if (result.started && result.exitCode == 0)
            return python;
    }
    return {};
}

} // namespace qel::test
