// Damaged and hostile documents and failing disks: files cut short at every 97th byte, every byte
// flipped, counts and lengths made huge fail with a damage error code and leave the open document
// as it was; a save over an existing document that fails part-way leaves the old file byte for byte
// and no temporary behind.
#include "tests/support/doc_file_support.h"

#include "base/byte_order.h"
#include "base/install_dirs.h"
#include "storage/doc_records.h"

#include <filesystem>
#include <functional>
#include <set>

namespace qel::test {
namespace {

std::size_t findBytes(const Bytes& file, const Bytes& pattern, std::size_t from = 0) {
    auto at = std::search(file.begin() + static_cast<long>(from), file.end(), pattern.begin(), pattern.end());
    return at == file.end() ? std::string::npos : static_cast<std::size_t>(at - file.begin());
}

std::size_t countFiles(const std::string& dir) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++n;
    }
    return n;
}

struct Variant {
    const char* name;
    int mode;
    bool compress;
    const char* password;
    std::set<int> errors; // what a damaged file of this kind may report
};

class DamagedDocTest : public DocFileFixture, public ::testing::WithParamInterface<Variant> {
protected:
    // Writes the fixture document in the variant's form and opens a small document of its own,
    // which every failed load must leave as it is.
    Bytes prepare(const Variant& v) {
        buildFixtureDoc();
        g_config.set(cfg::kCompress, v.compress);
        if (*v.password) {
            DocSlot& slot = curDocSlot();
            setPasswordText(slot.password, v.password);
            slot.pageSetup.passwordMarker = hashPassword(slot.password.text.data());
        }
        EXPECT_EQ(save("good.qel", v.mode), 1);
        EXPECT_TRUE(newEmptyDoc());
        setDocText({"the open document", "stays"});
        g_typedPassword = v.password;
        m_before = dumpDoc();
        m_payloads = countLivePayloads();
        m_tempFiles = countFiles(installDir(kDirTemp));
        return readBytes(path("good.qel"));
    }

    // Loads a damaged file; on failure the open document, the payloads and the temporary directory
    // must be as they were. Returns whether it loaded.
    bool loadDamaged(const Bytes& bytes, const std::set<int>& errors) {
        writeFile(path("bad.qel"), std::string(bytes.begin(), bytes.end()));
        g_errorState.code = kErrNone;
        const int result = load("bad.qel");
        // An unknown paper kind or unusable margins load with the default page set-up (error 57).
        if (result == 1 || g_errorState.code == kErrUnsuitablePaper) {
            // A flip that kept the file readable: back to the open document for the next case.
            EXPECT_TRUE(newEmptyDoc());
            setDocText({"the open document", "stays"});
            return true;
        }
        EXPECT_TRUE(errors.count(g_errorState.code)) << "error " << g_errorState.code;
        EXPECT_EQ(dumpDoc(), m_before);
        EXPECT_EQ(countLivePayloads(), m_payloads);
        EXPECT_EQ(countFiles(installDir(kDirTemp)), m_tempFiles) << "what the load made it removed";
        return false;
    }

    std::string m_before;
    int m_payloads = 0;
    std::size_t m_tempFiles = 0;
};

TEST_P(DamagedDocTest, AFileCutShortAnywhereIsRefused) {
    const Variant& v = GetParam();
    const Bytes good = prepare(v);
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 0; cut < good.size(); cut += 97)
        cuts.push_back(cut);
    cuts.push_back(good.size() - 1);
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(loadDamaged(Bytes(good.begin(), good.begin() + static_cast<long>(cut)), v.errors));
    }
}

TEST_P(DamagedDocTest, AnyFlippedByteGivesADocumentOrAnError) {
    const Variant& v = GetParam();
    const Bytes good = prepare(v);
    int refused = 0;
    // Every byte of the head, fonts and styles; the text, payloads and data records in steps.
    for (std::size_t at = 0; at < good.size(); at += at < 2000 ? 1 : 7) {
        SCOPED_TRACE(at);
        Bytes bad = good;
        bad[at] ^= 0xFF;
        refused += !loadDamaged(bad, v.errors);
    }
    EXPECT_GT(refused, 100);
}

// A flipped compression flag makes a plain body read as compressed data. A damaged signature makes
// the file one to read by a reading method, which no interface offers here: not available.
const std::set<int> kPlainErrors = {kErrDamagedFile, kErrDamagedCompressed, kErrCancelled, kErrParaTooLong, kErrCustom};
const std::set<int> kCompressedErrors = {kErrDamagedFile, kErrDamagedCompressed, kErrCancelled, kErrParaTooLong,
                                         kErrCustom};
// A protected file cut short or changed fails its check block, which the reader reports as a wrong
// password.
const std::set<int> kProtectedErrors = {kErrDamagedFile, kErrDamagedCompressed, kErrBadPassword,
                                        kErrCancelled,   kErrParaTooLong,       kErrCustom};

INSTANTIATE_TEST_SUITE_P(Versions, DamagedDocTest,
                         ::testing::Values(Variant{"V300Plain", kSaveDoc, false, "", kPlainErrors},
                                           Variant{"V300Compressed", kSaveDoc, true, "", kCompressedErrors},
                                           Variant{"V300Password", kSaveDoc, false, "secret1", kProtectedErrors},
                                           Variant{"V210", kSaveV210, false, "", kPlainErrors},
                                           Variant{"V200", kSaveV200, false, "", kPlainErrors}),
                         [](const ::testing::TestParamInfo<Variant>& info) { return info.param.name; });

// Places of counts and lengths in the plain version 3.00 fixture file, found by the bytes around
// them, and the values a hostile file puts there.
struct Poke {
    const char* what;
    std::function<std::size_t(const Bytes&)> find;
    std::size_t width;
    uint32_t value;
};

Bytes le16Bytes(uint16_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}

std::size_t afterFonts(const Bytes& file) {
    std::size_t at =
        static_cast<std::size_t>(kExtraBlocksOffset) + loadLe16(&file[kInfoBlockOffset + kInfoExtraLength]);
    for (int group = 0; group < kScriptGroups; ++group)
        at += 2 + kFontNameBytes * loadLe16(&file[at]);
    return at;
}

std::size_t firstParaHead(const Bytes& file) {
    const std::size_t styles = afterFonts(file);
    return styles + 2 + loadLe16(&file[styles]) * (kStyleNameBytes + kCharShapeSize + kParaShapeSize);
}

std::size_t codeHead(const Bytes& file, uint16_t code, uint32_t length) {
    Bytes pattern = le16Bytes(code);
    for (int k = 0; k < 4; ++k)
        pattern.push_back(static_cast<uint8_t>(length >> (8 * k)));
    const Bytes tail = le16Bytes(code);
    pattern.insert(pattern.end(), tail.begin(), tail.end());
    return findBytes(file, pattern);
}

TEST_F(DocFileFixture, HugeCountsAndLengthsAreRefusedBeforeAnythingIsAllocated) {
    buildFixtureDoc();
    ASSERT_EQ(save("good.qel"), 1);
    const Bytes good = readBytes(path("good.qel"));
    ASSERT_TRUE(newEmptyDoc());
    setDocText({"open"});
    const std::string before = dumpDoc();
    const Bytes boxCode = {10, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Poke pokes[] = {
        {"extra blocks", [](const Bytes&) { return kInfoBlockOffset + kInfoExtraLength; }, 2, 0xFFFF},
        {"font count",
         [](const Bytes& f) {
             return static_cast<std::size_t>(kExtraBlocksOffset) + loadLe16(&f[kInfoBlockOffset + kInfoExtraLength]);
         },
         2, 0xFFFF},
        {"paragraph length", [](const Bytes& f) { return firstParaHead(f) + 1; }, 2, 0x7FFF},
        {"paragraph length beyond any paragraph", [](const Bytes& f) { return firstParaHead(f) + 1; }, 2, 0xFFFF},
        {"line count", [](const Bytes& f) { return firstParaHead(f) + 3; }, 2, 0xFFFF},
        {"kept payload length", [](const Bytes& f) { return codeHead(f, 27, 5) + 2; }, 4, 0xFFFFFFFF},
        {"bookmark length", [](const Bytes& f) { return codeHead(f, kCodeBookmark, 34) + 2; }, 4, 0x7FFFFFFF},
        {"bookmark length too short", [](const Bytes& f) { return codeHead(f, kCodeBookmark, 34) + 2; }, 4, 3},
        {"cross-reference data length", [](const Bytes& f) { return codeHead(f, kCodeCrossRef, 52) + 8 + 38 + 2; }, 2,
         0xFFFF},
        {"cell count", [&](const Bytes& f) { return findBytes(f, boxCode) + 16 + 66 + 2 + 4; }, 2, 0x7FFF},
        {"box kind", [&](const Bytes& f) { return findBytes(f, boxCode) + 16 + 66 + 2 + 2; }, 2, 5},
        {"picture data size",
         [](const Bytes& f) {
             return findBytes(f, Bytes{'h', 'e', 'l', 'd', '.', 'b', 'm', 'p'}) - 83;
         },
         4, 0xFFFFFFFF},
        {"embedded record length",
         [](const Bytes& f) {
             return findBytes(f, Bytes{1, 0, 0, 0, 59, 0, 0, 0}) + 4;
         },
         4, 0xFFFFFFF0},
    };
    for (const Poke& poke : pokes) {
        SCOPED_TRACE(poke.what);
        const std::size_t at = poke.find(good);
        ASSERT_LT(at + poke.width, good.size());
        Bytes bad = good;
        for (std::size_t k = 0; k < poke.width; ++k)
            bad[at + k] = static_cast<uint8_t>(poke.value >> (8 * k));
        writeFile(path("bad.qel"), std::string(bad.begin(), bad.end()));
        g_errorState.code = kErrNone;
        EXPECT_EQ(load("bad.qel"), 0);
        EXPECT_EQ(g_errorState.code, kErrDamagedFile);
        EXPECT_EQ(dumpDoc(), before);
    }
}

struct FailingSave {
    const char* name;
    long writeBudget;
    bool failClose;
    bool compress;
};

class FailingSaveTest : public DocFileFixture, public ::testing::WithParamInterface<FailingSave> {};

TEST_P(FailingSaveTest, LeavesTheOldFileAndNoTemporary) {
    const FailingSave& f = GetParam();
    g_config.set(cfg::kBackup, 1);
    g_config.set(cfg::kCompress, f.compress);
    setDocText({"the old document"});
    ASSERT_EQ(save("doc.qel"), 1);
    std::filesystem::remove(path("doc.bak"));
    const Bytes old = readBytes(path("doc.qel"));
    writeFile(path("doc.asv"), "the newest edits");
    buildFixtureDoc();
    FailingDisk::install();
    FailingDisk::writeBudget = f.writeBudget;
    FailingDisk::failClose = f.failClose;
    EXPECT_EQ(save("doc.qel"), 0);
    FailingDisk::remove();
    EXPECT_EQ(g_errorState.code, kErrDiskFull);
    EXPECT_EQ(readBytes(path("doc.qel")), old);
    EXPECT_TRUE(tempFilesIn(m_root).empty());
    EXPECT_FALSE(std::filesystem::exists(path("doc.bak"))) << "no backup of a save that did not happen";
    EXPECT_EQ(readFile(path("doc.asv")), "the newest edits") << "the auto-save copy is all the edits have";
    EXPECT_EQ(curDocSlot().modified, kDocModified);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, FailingSaveTest,
    ::testing::Values(FailingSave{"NothingWritten", 0, false, false}, FailingSave{"InTheSignature", 10, false, false},
                      FailingSave{"InTheSummary", 600, false, false}, FailingSave{"InTheText", 6000, false, false},
                      FailingSave{"InTheCompressedBody", 1300, false, true}, FailingSave{"AtTheClose", -1, true, false},
                      FailingSave{"AtTheCloseCompressed", -1, true, true}),
    [](const ::testing::TestParamInfo<FailingSave>& info) { return info.param.name; });

} // namespace
} // namespace qel::test
