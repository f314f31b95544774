// Typed files: the signature table byte for byte, recognition of every kind and refusal of foreign
// and cut headers, the bodies of each kind on disk, and the safe replace, which leaves the old file
// byte for byte as it was and no temporary behind when a write or the close fails.
#include "tests/support/stream_test_support.h"

#include "storage/record_io.h"
#include "storage/typed_file.h"

#include <fcntl.h>
#include <string_view>

namespace qel {
namespace {

using namespace std::string_view_literals;
using test::Bytes;
using test::FailingDisk;
using test::readBytes;

// The signatures as the files carry them.
constexpr std::string_view kSignatures[kFileKindCount] = {
    "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv,
    "QEL Document File V3.00 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL Document File V2.10 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL Document File V2.00 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL Document File V1.20 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL Document File V1.10 \x1a\x01\x02\x03\x04\x05"sv,
    "S.C.S.C. WP Ver 1.02\x1a\x00\x01\x02\x03\0\0\0\0\0"sv,
    "QEL Configuration V3.00\x1a\x01\x02\x03\x04\x05\0"sv,
    "QEL Macro File    V2.10 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL Macro File    V2.00 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL Glossary File V2.00 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL KBD defintion V1.20 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL Style File    V3.00 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL Style File    V2.10 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL Style File    V2.00 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL UserKBD Table V2.00 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL Quick Finder  V1.20 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL History File  V3.00 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL One Macro     V1.00 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL Quick List    V1.00 \x1a\x01\x02\x03\x04\x05"sv,
    "QEL Toolbar File  V1.00 \x1a\x01\x02\x03\x04\x05"sv,
};

// Builds files of a signature plus filler and probes them with readFileKindHeader. The default of
// 200 filler bytes is more than a document head needs, so a refusal in those tests comes from the
// signature and not from the length.
class TypedFileTest : public test::StreamFixture {
protected:
    // A file of the signature followed by `bodySize` bytes of filler.
    std::string makeKindFile(const std::string& name, std::string_view sig, std::size_t bodySize = 200) {
        test::writeFile(path(name), std::string(sig) + std::string(bodySize, '\x42'));
        return path(name);
    }
    // readFileKindHeader on a fresh descriptor; also reports where the file was left.
    int kindOf(const std::string& file, int wanted, off_t* position = nullptr) {
        // Each probe opens the file again, so its offset starts at 0 and an earlier probe cannot
        // influence it. The position is taken before the close, which would lose it.
        const int fd = ::open(file.c_str(), O_RDONLY);
        const int kind = readFileKindHeader(fd, wanted, 0, {});
        if (position)
            *position = ::lseek(fd, 0, SEEK_CUR);
        ::close(fd);
        return kind;
    }
};

TEST_F(TypedFileTest, EverySignatureIsThirtyBytes) {
    // Starts at 0, unlike the recognition test, because the table's first slot must match as well.
    for (int k = 0; k < kFileKindCount; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(kSignatures[k].size(), kFileSigSize);
        const FileSig& slot = FileSigTable[static_cast<std::size_t>(k)];
        // Compared by explicit length, as some signatures contain zero bytes and a C string
        // comparison would stop at the first. The slot is one byte longer than the signature, and
        // that extra byte has to be zero.
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(slot.data()), kFileSigSize), kSignatures[k]);
        EXPECT_EQ(slot[kFileSigSize], 0);
    }
}

TEST_F(TypedFileTest, EveryKindIsRecognisedByItselfByDetectionAndByItsFamily) {
    // Starts at 1 because 0 is the answer for a refused file.
    for (int k = 1; k < kFileKindCount; ++k) {
        SCOPED_TRACE(k);
        const std::string file = makeKindFile("kind" + std::to_string(k), kSignatures[k]);
        EXPECT_EQ(kindOf(file, kFileKindNone), k);
        EXPECT_EQ(kindOf(file, k), k);
        // The family checks rely on the order of the kind constants: the document kinds must stay
        // together from V300 to the foreign one, and the style kinds from V300 to V200. Asking for
        // the V300 member accepts the whole family and reports the kind actually found.
        const bool isDoc = k >= kFileKindDocV300 && k <= kFileKindForeignDoc;
        const bool isStyle = k >= kFileKindStyleV300 && k <= kFileKindStyleV200;
        EXPECT_EQ(kindOf(file, kFileKindDocV300), isDoc ? k : 0);
        EXPECT_EQ(kindOf(file, kFileKindStyleV300), isStyle ? k : 0);
        // Asked for another single kind: refused, and the file is back at its start.
        const int other = k == kFileKindToolbar ? kFileKindQuickList : kFileKindToolbar;
        // Starts at -1 so that the 0 checked below can only come from lseek.
        off_t position = -1;
        EXPECT_EQ(kindOf(file, other, &position), 0);
        EXPECT_EQ(position, 0);
        // Found: the file stands right behind the signature.
        const int fd = ::open(file.c_str(), O_RDONLY);
        // The third argument is a number of bytes to skip after the signature, so the file must
        // stand at 30 + 5 = 35.
        EXPECT_EQ(readFileKindHeader(fd, k, 5, {}), k);
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(kFileSigSize) + 5);
        ::close(fd);
    }
}

struct RefusedHeader {
    const char* name;
    // A std::string keeps the exact length and any zero bytes, which matter here because several
    // cases differ from a good file by one byte only.
    std::string bytes;
    int wanted;
};

TEST_F(TypedFileTest, ForeignAndCutHeadersAreRefused) {
    const std::string doc(kSignatures[kFileKindDocV300]);
    // Each case is wrong in one respect. The altered document text keeps 98 filler bytes, enough
    // for a head, so only its last signature byte, 06 for 05, can cause the refusal. The settings
    // case likewise has a full body of 1138 bytes. The 2.10 case shows that asking for 2.00 does
    // not open the family as asking for 3.00 does.
    const RefusedHeader cases[] = {
        {"another format", "%PDF-1.4\n" + std::string(200, 'x'), kFileKindNone},
        {"one byte short of a signature", doc.substr(0, 29), kFileKindNone},
        {"empty", "", kFileKindNone},
        {"a document shorter than its head", doc + std::string(97, 'x'), kFileKindDocV300},
        {"the document text with other tail bytes",
         doc.substr(0, 24) + "\x1a\x01\x02\x03\x04\x06" + std::string(98, 'x'), kFileKindDocV300},
        {"version 2.10 asked as 2.00", std::string(kSignatures[kFileKindDocV210]) + std::string(98, 'x'),
         kFileKindDocV200},
        {"the settings text without its closing zero",
         std::string(kSignatures[kFileKindConfig]).substr(0, 29) + "x" + std::string(1138, 'x'), kFileKindNone},
    };
    for (const RefusedHeader& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(path("refused"), c.bytes);
        off_t position = -1;
        EXPECT_EQ(kindOf(path("refused"), c.wanted, &position), 0);
        EXPECT_EQ(position, 0);
        Bytes buffer(64);
        // The loader must refuse the same headers that the probe refused, and it reports this as
        // -1 where the probe returns 0.
        EXPECT_EQ(loadTypedFile(m_root + "/", "refused", c.wanted, buffer, true), -1);
    }
    // The cut document is still a document when only its signature is asked about.
    test::writeFile(path("short.qel"), doc + std::string(97, 'x'));
    EXPECT_EQ(kindOf(path("short.qel"), kFileKindNone), kFileKindDocV300);
    // Asking for 2.10 means that version alone, so the 3.00 signature is refused.
    EXPECT_EQ(kindOf(path("short.qel"), kFileKindDocV210), 0);
}

TEST_F(TypedFileTest, ADocumentHeadReadsIntoTheBuffer) {
    Bytes info(kDocHeadSize);
    // The first bytes count up from 1, so neither a zeroed buffer nor a head read one byte off can
    // match.
    for (std::size_t i = 0; i < info.size(); ++i)
        info[i] = static_cast<uint8_t>(i + 1);
    test::writeFile(path("doc.qel"),
                    std::string(kSignatures[kFileKindDocV210]) + std::string(info.begin(), info.end()));
    const int fd = ::open(path("doc.qel").c_str(), O_RDONLY);
    Bytes buffer(kDocHeadSize);
    // The file is version 2.10 but is asked for as 3.00: the family rule accepts it, the result
    // names the real version, and the head lands in the buffer.
    EXPECT_EQ(readFileKindHeader(fd, kFileKindDocV300, 0, buffer), kFileKindDocV210);
    EXPECT_EQ(buffer, info);
    ::close(fd);
}

// For laid-out kinds the caller's block holds aligned records and the file holds them packed, so
// bufferSize may exceed bodyOnDisk by the gap bytes.
struct BodyCase {
    int kind;
    std::size_t bufferSize; // the caller's block: aligned records or raw bytes
    std::size_t bodyOnDisk;
    int layoutId; // -1 for raw bodies
};

TEST_F(TypedFileTest, EachKindsBodyIsSavedAndLoaded) {
    // Settings shrink from 1142 bytes in memory to 1138 on disk and the history from 1076 to 1074.
    // The other laid-out kinds have the same size in both forms, and the last two are written as
    // they are.
    const BodyCase cases[] = {
        {kFileKindConfig, 1142, 1138, kLayoutConfig},
        {kFileKindMacro, 3260, 3260, kLayoutMacroRec},
        {kFileKindGlossary, 4240, 4240, kLayoutGlossaryEntry},
        {kFileKindKbdDefinition, 189, 189, kLayoutKbdDefinition},
        {kFileKindUserKbd, 188, 188, kLayoutUserKbdTable},
        {kFileKindHistory, 1076, 1074, kLayoutHistoryBody},
        {kFileKindToolbar, 148, 148, kLayoutToolboxRec},
        {kFileKindQuickList, 22244, 22244, -1},
        {kFileKindQuickFinder, 300, 300, -1},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.kind);
        Bytes data(c.bufferSize);
        // As 31 is odd, the pattern runs through all 256 byte values before it repeats, so a
        // shifted or swapped field shows up. Adding the kind makes the data differ from case to
        // case.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 31 + c.kind);
        const std::string name = "typed" + std::to_string(c.kind) + ".dat";
        ASSERT_TRUE(saveTypedFile(m_root + "/", name, c.kind, data));
        const Bytes disk = readBytes(path(name));
        // For the settings this is 30 + 1138 = 1168 bytes.
        ASSERT_EQ(disk.size(), kFileSigSize + c.bodyOnDisk);
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(disk.data()), kFileSigSize), kSignatures[c.kind]);
        if (c.layoutId < 0) {
            EXPECT_TRUE(std::equal(data.begin(), data.end(), disk.begin() + kFileSigSize));
        }

        // Loaded into a block whose gap bytes differ: every field comes back.
        Bytes loaded(c.bufferSize, 0xCC);
        EXPECT_NE(loadTypedFile(m_root + "/", name, c.kind, loaded, true), -1);
        if (c.layoutId < 0) {
            EXPECT_EQ(loaded, data);
        } else {
            // A block can hold several records in a row, so their number follows from the block
            // size and the aligned size of one.
            const std::size_t records = c.bufferSize / getLayoutSizes(recLayout(c.layoutId)).aligned;
            Bytes packedLoaded(c.bodyOnDisk), packedData(c.bodyOnDisk);
            const std::size_t packed = getLayoutSizes(recLayout(c.layoutId)).packed;
            const std::size_t aligned = getLayoutSizes(recLayout(c.layoutId)).aligned;
            // Gap bytes are not stored, so the two blocks cannot be compared directly. Packing
            // both, record by record, leaves just the fields. The offsets advance by the aligned
            // size in memory and by the packed size in the result.
            for (std::size_t r = 0; r < records; ++r) {
                const RecLayout layout = recLayout(c.layoutId);
                ASSERT_TRUE(packLayout(layout, std::span(loaded).subspan(r * aligned, aligned),
                                       std::span(packedLoaded).subspan(r * packed, packed)));
                ASSERT_TRUE(packLayout(layout, std::span(data).subspan(r * aligned, aligned),
                                       std::span(packedData).subspan(r * packed, packed)));
            }
            EXPECT_EQ(packedLoaded, packedData);
            // Ties the packed form to the file itself: without this, a save and a load that shared
            // the same mistake would still agree.
            EXPECT_TRUE(std::equal(packedData.begin(), packedData.end(), disk.begin() + kFileSigSize));
        }
        // One byte short: refused.
        ASSERT_EQ(::truncate(path(name).c_str(), static_cast<off_t>(disk.size() - 1)), 0);
        // The signature is still whole, so the refusal comes from the body being too short.
        EXPECT_EQ(loadTypedFile(m_root + "/", name, c.kind, loaded, true), -1);
    }
    EXPECT_TRUE(test::tempFilesIn(m_root).empty());
}

TEST_F(TypedFileTest, LoadingKeepsTheDescriptorOpenWhenAsked) {
    Bytes data(148, 7);
    ASSERT_TRUE(saveTypedFile(m_root + "/", "qel.qtb", kFileKindToolbar, data));
    Bytes loaded(148);
    // With the last argument false the descriptor stays open and belongs to the caller, who has to
    // close it. It stands behind the body, at 30 + 148 = 178.
    const int fd = loadTypedFile(m_root + "/", "qel.qtb", kFileKindToolbar, loaded, false);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(kFileSigSize + 148));
    EXPECT_EQ(::close(fd), 0);
    EXPECT_EQ(loadTypedFile(m_root + "/", "absent.qtb", kFileKindToolbar, loaded, true), -1);
    EXPECT_EQ(g_errorState.code, kErrFileMissing);
}

// The points at which a save can fail, in the order it reaches them; the test turns each into
// settings of FailingDisk.
enum class DiskFault { AtSignature, InBody, AtSync, AtClose };

TEST_F(TypedFileTest, AFailedSaveLeavesTheOldFileAsItWasAndNoTemporary) {
    const struct {
        const char* name;
        DiskFault fault;
    } cases[] = {
        {"disk full at the signature", DiskFault::AtSignature},
        {"disk full inside the body", DiskFault::InBody},
        {"the sync to the disk fails", DiskFault::AtSync},
        {"the close fails", DiskFault::AtClose},
    };
    Bytes config(1142);
    for (std::size_t i = 0; i < config.size(); ++i)
        config[i] = static_cast<uint8_t>(i);
    Bytes newer = config;
    // One changed byte is enough to tell the two versions apart, so any of the new content
    // reaching the old file would be noticed.
    newer[0] ^= 0xFF;
    ASSERT_TRUE(saveTypedFile(m_root + "/", "qel.cfg", kFileKindConfig, config));
    const Bytes old = readBytes(path("qel.cfg"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round, or the code left by the previous failure would satisfy the error
        // check below.
        resetErrorState();
        FailingDisk::install();
        // A budget of 0 stops the very first write. 500 lies past the 30 signature bytes and short
        // of the full 1168, so the failure falls inside the body. -1 sets no limit, which leaves
        // the sync and close cases to fail by their own switches.
        FailingDisk::writeBudget = c.fault == DiskFault::AtSignature ? 0 : c.fault == DiskFault::InBody ? 500 : -1;
        // Later writes succeed again, so the save has to remember the failed one; judging by the
        // last write alone would put a damaged file in place.
        FailingDisk::recovers = true; // the disk has room again for whatever comes after the failure
        FailingDisk::failClose = c.fault == DiskFault::AtClose;
        FailingDisk::failSync = c.fault == DiskFault::AtSync;
        EXPECT_FALSE(saveTypedFile(m_root + "/", "qel.cfg", kFileKindConfig, newer));
        // Taken off before the checks, so that reading the files back runs on the normal calls.
        FailingDisk::remove();
        EXPECT_NE(g_errorState.code, kErrNone);
        EXPECT_EQ(readBytes(path("qel.cfg")), old);
        EXPECT_TRUE(test::tempFilesIn(m_root).empty());
    }
    // On a sound disk the same save replaces the file.
    resetErrorState();
    ASSERT_TRUE(saveTypedFile(m_root + "/", "qel.cfg", kFileKindConfig, newer));
    EXPECT_NE(readBytes(path("qel.cfg")), old);
}

TEST_F(TypedFileTest, ARealFileSizeLimitFailsTheSave) {
    Bytes list(22244, 'q');
    ASSERT_TRUE(saveTypedFile(m_root + "/", "qel.ql", kFileKindQuickList, Bytes(22244, 'o')));
    const Bytes old = readBytes(path("qel.ql"));
    // The limit of 8192 bytes is far below the 30 + 22244 the file needs, so the save runs out of
    // room in the body. The old file is written before the limit applies. The callable answers
    // with a number: 0 for a failure with an error code, 1 for a save that claimed success, 2 for
    // a failure without a code.
    const int result = test::runWithFileSizeLimit(8192, [&] {
        const bool saved = saveTypedFile(m_root + "/", "qel.ql", kFileKindQuickList, list);
        return saved ? 1 : g_errorState.code == kErrNone ? 2 : 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readBytes(path("qel.ql")), old);
    EXPECT_TRUE(test::tempFilesIn(m_root).empty());
}

TEST_F(TypedFileTest, WhatLiesAtTheTemporaryNameIsNeverWrittenThrough) {
    // A link someone planted stops the save cleanly: neither its target nor the old file changes,
    // and the link stays for the user to see.
    Bytes history(1076, 'h');
    ASSERT_TRUE(saveTypedFile(m_root + "/", "qel.his", kFileKindHistory, history));
    const Bytes old = readBytes(path("qel.his"));
    test::writeFile(path("victim"), "not to be touched");
    // The temporary takes the base name of the file with the extension $$$, so this link sits
    // exactly where the save of qel.his wants to write.
    ASSERT_EQ(::symlink(path("victim").c_str(), path("qel.$$$").c_str()), 0);
    history[0] = 'H';
    EXPECT_FALSE(saveTypedFile(m_root + "/", "qel.his", kFileKindHistory, history));
    EXPECT_EQ(g_errorState.code, kErrFileExists);
    EXPECT_EQ(test::readFile(path("victim")), "not to be touched");
    EXPECT_EQ(readBytes(path("qel.his")), old);
    // is_symlink looks at the link itself and does not follow it, so this shows the link was
    // neither removed nor replaced by a file.
    EXPECT_TRUE(std::filesystem::is_symlink(path("qel.$$$")));

    // A leftover of a crashed save is the user's own file: it is replaced.
    ASSERT_EQ(::unlink(path("qel.$$$").c_str()), 0);
    // An ordinary file at the temporary name, unlike a link, must not stop the save.
    test::writeFile(path("qel.$$$"), "stale");
    resetErrorState();
    ASSERT_TRUE(saveTypedFile(m_root + "/", "qel.his", kFileKindHistory, history));
    EXPECT_TRUE(test::tempFilesIn(m_root).empty());
    // 30 + 1074 = 1104 bytes, the packed size of the history body, so nothing of the stale text is
    // left in the saved file.
    EXPECT_EQ(readBytes(path("qel.his")).size(), kFileSigSize + 1074);
}

} // namespace
} // namespace qel
