// A spelling engine over dictionaries a test compiles into a private directory of its own: the
// host callbacks registered (the path callback answers with that directory's files), helpers that
// write the main and confusable-word dictionaries through the dictionary compiler's writers, and
// header-only files for the dictionaries whose bodies other modules read.
#pragma once

#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/unicode_map.h"
#include "devtools/eng_dic_writer.h"
#include "devtools/spell_dic_writer.h"
#include "lang/spell/spell_engine.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel::test {

inline std::string& spellDicDir() {
    static std::string dir;
    return dir;
}

inline const char* spellSlotFile(int slot) {
    static const char* const kFiles[kSpellSlotCount] = {
        "natmal3.dic", "natmal3.inf", "ssikkut3.dic", "tossi3.dic", "user30.dic", "engdic.dic", "", "",
        "warning.dic", "sphelp.dic",  "a_i.dat",      "mark.dic"};
    return slot >= 0 && slot < kSpellSlotCount ? kFiles[slot] : "";
}

inline char* testSpellPath(int slot, char* buffer, std::size_t size) {
    std::snprintf(buffer, size, "%s/%s", spellDicDir().c_str(), spellSlotFile(slot));
    return buffer;
}

// Counts the reads of a given size at the descriptor seam (the page reads of the main dictionary).
struct ReadCounter {
    static std::size_t& size() {
        static std::size_t s = 0;
        return s;
    }
    static int& count() {
        static int n = 0;
        return n;
    }
    static ssize_t read(int fd, void* buffer, std::size_t n) {
        if (n == size())
            ++count();
        return ::read(fd, buffer, n);
    }
};

inline std::vector<TextCode> codes(std::string_view utf8) {
    return utf8ToText(utf8);
}
inline std::vector<TextCode> terminated(std::string_view utf8) {
    std::vector<TextCode> c = utf8ToText(utf8);
    c.push_back(0);
    return c;
}
// The codes of a 0-terminated text, without the terminator.
inline std::vector<TextCode> codesOf(const TextCode* text) {
    std::vector<TextCode> out;
    while (*text != 0)
        out.push_back(*text++);
    return out;
}
inline std::string utf8Of(const std::vector<TextCode>& text) {
    return textToUtf8(text.data(), text.size());
}

class SpellDicTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = makePrivateDir("spell");
        ASSERT_FALSE(m_dir.empty());
        spellDicDir() = m_dir;
        ASSERT_EQ(setSpellAllocFn([](int32_t size) { return std::malloc(static_cast<std::size_t>(size)); }), 0);
        ASSERT_EQ(
            setSpellReallocFn([](void* p, int32_t size) { return std::realloc(p, static_cast<std::size_t>(size)); }),
            0);
        ASSERT_EQ(setSpellFreeFn([](void* p) { std::free(p); }), 0);
        ASSERT_EQ(setSpellPathFn(testSpellPath), 0);
    }
    void TearDown() override {
        setFdCalls(nullptr);
        resetSpellEngine();
        removePrivateDir(m_dir);
    }

    std::string path(int slot) const { return m_dir + "/" + spellSlotFile(slot); }

    void writeBytes(int slot, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path(slot), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path(slot);
    }

    // A file of the kind that holds only its header.
    void writeHeaderOnly(int slot, DicKind kind) {
        DicHeader h;
        h.magic = dicMagic(kind);
        const auto head = packDicHeader(kind, h);
        writeBytes(slot, std::vector<uint8_t>(head.begin(), head.end()));
    }

    // The particle, ending and English dictionaries the whole set needs besides the main one.
    void writeOtherDics() {
        writeHeaderOnly(kSlotParticles, DicKind::Particle);
        writeHeaderOnly(kSlotEndings, DicKind::Ending);
        writeEnglishWords({});
    }

    // An English dictionary of the given words, and of names right only in their own case.
    void writeEnglishWords(const std::vector<std::string>& words, const std::vector<std::string>& names = {}) {
        std::string error;
        ASSERT_TRUE(spellwriter::writeEnglishDic(words, names, path(kSlotEnglish), error)) << error;
    }

    static spellwriter::Stem stem(std::string_view word, std::vector<uint8_t> categories, int level = 0,
                                  int info = -1) {
        spellwriter::Stem s;
        s.word = codes(word);
        for (uint8_t c : categories)
            s.items.push_back({c, level, info});
        return s;
    }

    void writeMain(const spellwriter::MainDicSource& source) {
        std::string error;
        ASSERT_TRUE(spellwriter::writeMainDic(source, path(kSlotMainDic), path(kSlotInfo), error)) << error;
    }

    void writeWarn(const std::vector<spellwriter::WarnWord>& words, uint16_t tag = kWarnEntryTag) {
        std::string error;
        ASSERT_TRUE(spellwriter::writeWarnDic(words, tag, path(kSlotWarning), error)) << error;
    }

    std::string m_dir;
};

} // namespace qel::test
