// Feeds arbitrary bytes to the Hanja word dictionary as the installed "hanja.dic". The first byte
// chooses what is done with it (look-up, add, delete or reorder, the first write copying the file into
// the user directory) and the reading's length; the second picks the reading. Every open, walk and
// write must succeed or fail cleanly in bounded time, never reading or writing out of bounds.
#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "lang/hanja/hanja_dic.h"
#include "tests/support/private_dir.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qel;
    // Removed when the fuzzer exits.
    static const test::PrivateDir home("hanja-fuzz");
    if (size < 2)
        return 0;
    const std::string dict = home.path() + "/dict/";
    const std::string user = home.path() + "/user/";
    std::filesystem::create_directories(dict);
    std::filesystem::create_directories(user);
    g_dirTable.dirs[kDirDict] = dict;
    g_dirTable.dirs[kDirUser] = user;
    std::filesystem::remove(user + kHanjaDicName);
    if (FILE* out = std::fopen((dict + kHanjaDicName).c_str(), "wb")) {
        std::fwrite(data + 2, 1, size - 2, out);
        std::fclose(out);
    }
    const int action = data[0] & 3;
    const int n = 1 + (data[0] >> 2) % 13;
    std::vector<TextCode> reading(static_cast<std::size_t>(n), getKsSyllJohab(data[1]));
    std::vector<TextCode> word(static_cast<std::size_t>(n), static_cast<TextCode>(0x4000 + data[1]));
    switch (action) {
    case 0:
        lookupHanjaWords(reading.data(), n);
        break;
    case 1:
        addHanjaWord(reading.data(), word.data(), n);
        lookupHanjaWords(reading.data(), n);
        break;
    case 2:
        delHanjaWord(reading.data(), word.data(), n);
        break;
    default:
        reorderHanjaWords(reading.data(), word.data(), 1, n);
        break;
    }
    resetErrorState();
    return 0;
}
