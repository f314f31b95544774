// Feeds arbitrary bytes to the spelling engine's dictionary readers. The first byte chooses the
// file the rest becomes: 0 the main dictionary, 1 its information file, 2 the confusable-word
// dictionary, 3 one of the other files of the set (the second byte picks which: particles,
// endings, user dictionary, English word list, marks, replace buffer, loanwords), 4 a supplemental
// dictionary, 5 by the second byte modulo 4: 0 the quick-correction dictionary, 1 a ".QCR" text
// of pairs, 2 the semi dictionary "qcrtsemi.dic" of both keyboards, 3 a ".usr" word list added to
// the user dictionary and written out again. The
// other files are small dictionaries the target writes once. Every open, look-up and walk must
// succeed or fail cleanly, never read or write out of bounds.
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "lang/quick_correct.h"
#include "lang/spell/spell_engine_state.h"
#include "storage/config.h"
#include "tests/fuzz/spell_fuzz_dics.h"
#include "tests/support/private_dir.h"
#include "ui/input/auto_switch.h"
#include "ui/input/input_method.h"
#include "ui/lang/user_dic_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace qel;
using namespace qel::fuzzspell;

std::vector<uint8_t> jamoOf(std::u32string_view word) {
    const std::vector<TextCode> codes = hangul(word);
    std::vector<uint8_t> bytes(codes.size() * 3 + 1);
    encodeJamoBytes(codes.data(), bytes.data(), static_cast<int>(codes.size()));
    return bytes;
}

// The particle, ending, user, mark, replace-buffer and supplemental dictionaries' look-ups.
void exerciseOtherDics() {
    for (const std::u32string_view text : {U"는", U"으로", U"에서 는", U"으면", U"어서", U"습니다", U"읍니다", U"구"}) {
        const std::vector<uint8_t> bytes = jamoOf(text);
        ParticleInfo particle;
        findParticle(bytes.data(), particle);
        checkParticleAgreement(nullptr, bytes.data(), hangul(U"책")[0]);
        EndingInfo ending;
        findEnding(bytes.data(), ending);
        EndingMatch match;
        analyseEnding(bytes.data(), match);
    }
    for (int n = 0; n < std::min(userDicCount(), 200); ++n) {
        std::array<TextCode, kUserItemCodes> item{};
        getUserDicItem(n, item.data());
        const UserDicRecord& r = spellEngine().userDic.records[static_cast<std::size_t>(n)];
        DicEntryInfo entry;
        findUserEntry(r.word.data(), r.length(), entry);
    }
    for (const std::u32string_view word : {U"사과나무", U"한 글+날", U"하늘하다"}) {
        std::vector<TextCode> text = hangul(word);
        text.push_back(0);
        addUserDicWord(text.data(), false);
        const std::vector<TextCode> right = {hangul(U"사")[0], hangul(U"과")[0], 0};
        rememberCorrection(text.data(), right.data());
        suggestFromReplaceBuffer(text.data());
    }
    for (int n = 0; n < std::min(markPairCount(), 200); ++n) {
        std::array<TextCode, 4> pair{};
        getMarkPair(n, pair.data());
        TextCode reading = 0;
        lookUpMark(pair[1], reading);
    }
    for (int n = 0; n < std::min(replaceBufferCount(), 200); ++n) {
        const ReplaceRecord& r = spellEngine().replaceBuffer.records[static_cast<std::size_t>(n)];
        DicEntryInfo entry;
        findReplaceEntry(r.wrong.word.data(), r.wrong.length(), entry);
    }
    static std::vector<TextCode> title;
    title.clear();
    listSuppDics(nullptr, nullptr, [](const TextCode* item) {
        for (int i = 1; item[i] != 0; ++i)
            title.push_back(item[i]);
    });
    title.push_back(0);
    if (addSuppDic(title.data()) == 0) {
        for (const std::u32string_view word : {U"컴퓨터", U"nasa", U"컴퓨"}) {
            std::vector<TextCode> text = hangul(word);
            text.push_back(0);
            DicEntryInfo entry;
            findSuppWord(text.data(), entry);
        }
    }
    closeSuppDics(false);
    // The English word list: exact look-ups, suggestions and their similarity scans.
    for (const char* word : {"cat", "Carts", "dogs's", "nationalistic", "natoinal", "we", "'tis", "zz", "dno't",
                             "Korea", "NASA", "ABMS", "iPod", "Koera"}) {
        checkEngWord(word);
        suggestEngWords(word, nullptr, nullptr);
    }
    // The loanword dictionary through the typo generator's loanword mode.
    for (const std::u32string_view word : {U"컴퓨타", U"쥬스", U"juice", U"카페"}) {
        std::vector<TextCode> text = hangul(word);
        text.push_back(0);
        std::array<TextCode, 2048> buffer{};
        int count = 0;
        suggestKoreanTypos(text.data(), count, 7, 30, buffer.data(), buffer.size(), nullptr, nullptr);
    }
}

// The quick-correction dictionary from the bytes, or pairs of a ".QCR" text added to it, then the
// look-ups of typing and of the automatic Hangul/English switching.
void exerciseQuickCorrect(const uint8_t* data, std::size_t size, bool qcrText) {
    g_config.set(cfg::kQuickCorrection, 1);
    if (qcrText) {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        std::vector<TextCode> wrong;
        std::vector<TextCode> right;
        for (const std::string& line : splitQcrLines(text))
            if (parseQcrLine(line, wrong, right))
                addQcorrPair(wrong.data(), right.data(), false);
    } else {
        parseQcorrBytes(data, size, g_qcorr);
    }
    for (const std::u32string_view word : {U"몇일,", U"하였읍니다", U"할수 있다", U"케익을", U"teh1", U"ab cd"}) {
        const std::vector<TextCode> text = hangul(word);
        std::array<TextCode, 4096> out{};
        int start = 0;
        int length = 0;
        applyQuickCorr(text.data(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()), start,
                       length);
        QcorrEntry rule;
        lookupQcorrTail(text.data(), static_cast<int>(text.size()), rule, 0);
        lookupQcorrWord(text.data(), static_cast<int>(text.size()), start, length);
    }
    for (int n = 0; n < std::min(getQcorrCount(), 200); ++n) {
        std::array<TextCode, 64> item{};
        getQcorrItem(n, item.data(), static_cast<int>(item.size()));
        qcrLineOf(n);
    }
    qcorrFileBytes(g_qcorr);
    resetQuickCorrect();
}

// The semi dictionary from the bytes, each section looked up at the end of words typed on the
// English layout, through the dictionary directory as the program reads it.
void exerciseSemiDic(const uint8_t* data, std::size_t size) {
    g_config.set(cfg::kQuickCorrection, 1);
    g_config.set(cfg::kAutoHangulEnglish, 1);
    g_config.set(cfg::kCurrentKeyboard, kKbdEnglish);
    setQcorrKeyConverter(convKeysToHangul);
    test::writeBytes(dir() + "/" + kQcorrSemiFileName, std::vector<uint8_t>(data, data + size));
    g_dirTable.dirs[kDirDict] = dir() + "/";
    for (const int keyboard : {kKbdHangul2, kKbdHangul3}) {
        g_config.set(cfg::kKeyboardSlots, 0, static_cast<uint8_t>(keyboard));
        for (const std::u32string_view word :
             {U"linuxdkssud", U"LinuxDKSSUD", U"jfshea", U"a", U"한dkssud", U"x1;/'"}) {
            const std::vector<TextCode> text = hangul(word);
            QcorrEntry entry;
            lookupQcorrTail(text.data(), static_cast<int>(text.size()), entry, 0);
            std::array<TextCode, 64> out{};
            int start = 0;
            int length = 0;
            applyQuickCorr(text.data(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()), start,
                           length);
        }
    }
    std::remove((dir() + "/" + kQcorrSemiFileName).c_str());
    resetQuickCorrect();
}

// The words of a ".usr" text added to the user dictionary, listed and written out again.
void exerciseUsrText(const uint8_t* data, std::size_t size) {
    int added = 0;
    int refused = 0;
    importUsrText(std::string_view(reinterpret_cast<const char*>(data), size), added, refused);
    int skipped = 0;
    exportUsrFile(dir() + "/words.usr", skipped);
    resetSpellEngine();
    registerCallbacks();
}

void exercise() {
    if (openSpellDics() != 0)
        return;
    for (const std::u32string_view word : {U"사과나무", U"사과나", U"사과", U"사", U"가르치", U"몇일", U"하늘"}) {
        const std::vector<TextCode> key = hangul(word);
        DicEntryInfo entry;
        if (findMainWord(key.data(), static_cast<int>(key.size()), entry, false) == 0) {
            for (int c = 0; c < entry.categoryCount; ++c) {
                std::array<uint8_t, kInfoBlockBytes> block{};
                InfoBlock decoded;
                if (readInfoBlock(entry, c, block) == 0)
                    decodeInfoBlock(block, isSpellDicV11(), decoded);
            }
        }
    }
    for (const std::u32string_view word : {U"가르치다", U"몇일"}) {
        std::vector<TextCode> text = hangul(word);
        text.push_back(0);
        WordInfo info;
        int mode = 0;
        getWordInfo(text.data(), info, mode);
    }
    exerciseOtherDics();
    const int words = std::min(warnDicWordCount(), 200);
    for (int n = 0; n < words; ++n) {
        std::vector<TextCode> word;
        std::array<TextCode, 400> out{};
        getWarnDicEntry(n, out.data(), out.size(), n % 2 == 1, word);
    }
    closeSpellDics(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Removed when the fuzzer exits.
    static const qel::test::PrivateDir home("spell-fuzz");
    static const std::vector<std::vector<uint8_t>> files = [] {
        dir() = home.path();
        registerCallbacks();
        return companions();
    }();
    if (size < 2)
        return 0;
    if (data[0] % 6 == 5 && data[1] % 4 == 3) {
        exerciseUsrText(data + 2, size - 2);
        setError(0);
        return 0;
    }
    if (data[0] % 6 == 5) {
        if (data[1] % 4 == 2)
            exerciseSemiDic(data + 2, size - 2);
        else
            exerciseQuickCorrect(data + 2, size - 2, data[1] % 4 == 1);
        setError(0);
        return 0;
    }
    static const int kOtherSlots[] = {kSlotParticles, kSlotEndings,       kSlotUserDic,    kSlotEnglish,
                                      kSlotMarkDic,   kSlotReplaceBuffer, kSlotLoanwordDir};
    const int choice = data[0] % 6;
    const int slot = choice == 0   ? kSlotMainDic
                     : choice == 1 ? kSlotInfo
                     : choice == 2 ? kSlotWarning
                     : choice == 3 ? kOtherSlots[data[1] % 7]
                                   : kSlotSupplementalDir;
    for (int s = 0; s < kSpellSlotCount; ++s) {
        if (*kFiles[s] || s == kSlotSupplementalDir) {
            const std::string name = s == kSlotSupplementalDir ? suppPath() : dir() + "/" + kFiles[s];
            std::remove(name.c_str());
            if (!files[static_cast<std::size_t>(s)].empty())
                test::writeBytes(name, files[static_cast<std::size_t>(s)]);
        }
    }
    const std::string loanwords = dir() + "/dulonmal.dic";
    std::remove(loanwords.c_str());
    std::vector<uint8_t> input(data + (slot == kSlotMainDic || slot == kSlotInfo || slot == kSlotWarning ? 1 : 2),
                               data + size);
    // An information file always names the main dictionary it belongs to, so that it is read.
    if (slot == kSlotInfo && input.size() >= 52)
        std::copy_n(files[kSlotMainDic].begin() + 48, 4, input.begin() + 48);
    test::writeBytes(slot == kSlotSupplementalDir ? suppPath()
                     : slot == kSlotLoanwordDir   ? loanwords
                                                  : dir() + "/" + kFiles[slot],
                     input);
    setSpellErrorReport(data[0] & 0x80);
    exercise();
    resetSpellEngine();
    registerCallbacks();
    setError(0);
    return 0;
}
