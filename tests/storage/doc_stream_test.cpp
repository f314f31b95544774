// The document stream: records, words and text written plain, compressed and enciphered come back
// identical, and zlib (with the DES that its own tests check against openssl) reads the bodies
// independently; buffering at its edges; and the sticky failure of a file, which keeps a save
// from committing whatever cleared the error code meanwhile, on an injected and on a real failure.
#include "tests/support/stream_test_support.h"

#include "base/johab_literal.h"
#include "base/memory.h"
#include "storage/record_io.h"
#include "tests/support/codec_test_support.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <random>
#include <vector>

namespace qel {
namespace {

using namespace literals;
using test::Bytes;
using test::FailingDisk;
using test::readBytes;

const Bytes kHead = test::bytesOf("QEL Document File V3.00 \x1a\x01\x02\x03\x04\x05");

std::array<TextCode, kPasswordCapacity> passwordOf(const char* text) {
    std::array<TextCode, kPasswordCapacity> pw{};
    for (std::size_t i = 0; text[i] && i < kPasswordMaxLength; ++i)
        pw[i] = static_cast<uint8_t>(text[i]);
    return pw;
}

Bytes packed(const Bytes& aligned, int layoutId) {
    Bytes out(getLayoutSizes(recLayout(layoutId)).packed);
    EXPECT_TRUE(packLayout(recLayout(layoutId), aligned, out));
    return out;
}

Bytes alignedImage(int layoutId, std::mt19937& rng, std::size_t count = 1) {
    Bytes image(getLayoutSizes(recLayout(layoutId)).aligned * count);
    for (uint8_t& b : image)
        b = static_cast<uint8_t>(rng());
    return image;
}

// What a document writer sends through the stream: records of a few layouts, text as words, and a
// block larger than the stream's buffer, half incompressible so the compressor emits many pieces.
struct StreamSample {
    Bytes paraHead;  // layout 10
    Bytes pageSetup; // layout 12
    Bytes bookmarks; // three of layout 35
    std::vector<uint16_t> text;
    Bytes block;
    Bytes plain; // the bytes the file must hold for all of them, before compression

    explicit StreamSample(unsigned seed) {
        std::mt19937 rng(seed);
        paraHead = alignedImage(kLayoutParaHeadWithShape, rng);
        pageSetup = alignedImage(kLayoutPageSetup, rng);
        bookmarks = alignedImage(kLayoutBookmarkRec, rng, 3);
        for (int i = 0; i < 3001; ++i)
            text.push_back(static_cast<uint16_t>(i % 7 ? 0xB000 + i % 300 : 13));
        for (int i = 0; i < 40000; ++i)
            block.push_back(i < 20000 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>("word text "[i % 10]));

        append(packed(paraHead, kLayoutParaHeadWithShape));
        append(packed(pageSetup, kLayoutPageSetup));
        const std::size_t size = getLayoutSizes(recLayout(kLayoutBookmarkRec)).aligned;
        for (int i = 0; i < 3; ++i)
            append(packed(Bytes(bookmarks.begin() + i * size, bookmarks.begin() + (i + 1) * size), kLayoutBookmarkRec));
        for (uint16_t w : text) {
            plain.push_back(static_cast<uint8_t>(w));
            plain.push_back(static_cast<uint8_t>(w >> 8));
        }
        append(block);
        plain.push_back(0x7F);
    }
    void append(const Bytes& bytes) { plain.insert(plain.end(), bytes.begin(), bytes.end()); }

    bool write() const {
        bool ok = writeOutRec(paraHead, kLayoutParaHeadWithShape) && writeOutRec(pageSetup, kLayoutPageSetup) &&
                  writeFdRecs(kStreamFd, bookmarks, kLayoutBookmarkRec, 3);
        for (uint16_t w : text)
            ok = writeOutWord(w) && ok;
        const uint8_t last = 0x7F;
        return writeOutBytes(block.data(), block.size()) && writeOutBytes(&last, 1) && ok;
    }

    // Reads the sample back and compares it field by field.
    void readAndCompare() const {
        Bytes head(paraHead.size()), setup(pageSetup.size()), marks(bookmarks.size());
        ASSERT_TRUE(readInRec(head, kLayoutParaHeadWithShape));
        ASSERT_TRUE(readInRec(setup, kLayoutPageSetup));
        ASSERT_TRUE(readFdRecs(kStreamFd, marks, kLayoutBookmarkRec, 3));
        EXPECT_EQ(packed(head, kLayoutParaHeadWithShape), packed(paraHead, kLayoutParaHeadWithShape));
        EXPECT_EQ(packed(setup, kLayoutPageSetup), packed(pageSetup, kLayoutPageSetup));
        const std::size_t size = getLayoutSizes(recLayout(kLayoutBookmarkRec)).aligned;
        for (std::size_t i = 0; i < 3; ++i) {
            Bytes got(marks.begin() + i * size, marks.begin() + (i + 1) * size);
            Bytes want(bookmarks.begin() + i * size, bookmarks.begin() + (i + 1) * size);
            EXPECT_EQ(packed(got, kLayoutBookmarkRec), packed(want, kLayoutBookmarkRec));
        }
        std::vector<uint16_t> words(text.size());
        for (uint16_t& w : words)
            w = readInWord();
        EXPECT_EQ(words, text);
        Bytes got(block.size());
        ASSERT_TRUE(readInBytes(got.data(), got.size()));
        EXPECT_EQ(got, block);
        EXPECT_EQ(readInByte(), 0x7F);
    }
};

// A compressed body as zlib sees it: the raw deflate data, then our trailer of CRC-32 and length.
void expectZlibReads(const Bytes& body, const Bytes& expected, std::size_t bytesAfterTrailer) {
    test::ZlibInflated z = test::zlibInflateRaw(body, 15);
    ASSERT_EQ(z.status, Z_STREAM_END);
    EXPECT_EQ(z.bytes, expected);
    ASSERT_EQ(z.unusedInput, 8 + bytesAfterTrailer);
    const std::size_t trailer = body.size() - z.unusedInput;
    EXPECT_EQ(le32At(body, trailer), test::zlibCrc(expected));
    EXPECT_EQ(le32At(body, trailer + 4), static_cast<uint32_t>(expected.size()));
}

class DocStreamTest : public test::StreamFixture {
protected:
    // Writes old content to a file that a failed save must leave as it is.
    std::string makeOldFile(const std::string& name) {
        const std::string file = path(name);
        test::writeFile(file, "the previous contents, which must survive a failed save\n");
        return file;
    }
    static std::string tempOf(const std::string& file) {
        std::string temp;
        changeFileExt(file, temp, nullptr, ".$$$");
        return temp;
    }
};

struct RoundTripCase {
    const char* name;
    bool compress;
    bool password;
    bool headThroughBuffer; // the reader takes the plain head through the buffer, not raw
};

TEST_F(DocStreamTest, WhatIsWrittenReadsBackAndZlibAgrees) {
    const RoundTripCase cases[] = {
        {"plain", false, false, true},
        {"compressed", true, false, true},
        {"compressed-raw-head", true, false, false},
        {"password", true, true, false},
    };
    const auto pw = passwordOf("secret words");
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetDocCipherState();
        resetErrorState();
        const StreamSample sample(7);
        const std::string file = path(std::string(c.name) + ".qel");
        const std::string temp = tempOf(file);

        ASSERT_GE(createOutFile(file, temp, false), 0);
        ASSERT_TRUE(writeOutBytes(kHead.data(), kHead.size()));
        if (c.compress) {
            ASSERT_TRUE(startStreamCodec(false));
        }
        if (c.password) {
            g_docCipher.level = kProtectEnciphered;
            ASSERT_TRUE(startDocCipher(pw.data()));
        }
        ASSERT_TRUE(sample.write());
        if (c.password) {
            ASSERT_TRUE(endStreamCodec(false));
            ASSERT_TRUE(writeCheckBlock());
        }
        // Without a password the close ends compression and writes the trailer itself.
        ASSERT_TRUE(commitOutFile(temp, file));
        EXPECT_TRUE(test::tempFilesIn(m_root).empty());

        const Bytes bytes = readBytes(file);
        ASSERT_GT(bytes.size(), kHead.size());
        EXPECT_TRUE(std::equal(kHead.begin(), kHead.end(), bytes.begin()));
        Bytes body(bytes.begin() + kHead.size(), bytes.end());
        if (!c.compress) {
            EXPECT_EQ(body, sample.plain);
        } else if (!c.password) {
            expectZlibReads(body, sample.plain, 0);
        } else {
            const Bytes check(body.end() - kCheckBlockSize, body.end());
            body.resize(body.size() - kCheckBlockSize);
            ASSERT_EQ(body.size() % 8, 0u) << "enciphered output comes in whole blocks";
            Bytes deciphered = body;
            g_docCipher.cipher.decryptBlocks(deciphered.data(), deciphered.size());
            EXPECT_EQ(le32At(check, 0), kCheckBlockMarker);
            EXPECT_EQ(le32At(check, 4), test::zlibCrc(deciphered));
            test::ZlibInflated z = test::zlibInflateRaw(deciphered, 15);
            ASSERT_EQ(z.status, Z_STREAM_END);
            ASSERT_EQ(z.bytes.size(), kRandomBlockSize + sample.plain.size());
            EXPECT_TRUE(std::equal(sample.plain.begin(), sample.plain.end(), z.bytes.begin() + kRandomBlockSize));
            EXPECT_NE(body, deciphered);
        }

        // Read back as a reader would.
        resetDocCipherState();
        ASSERT_GE(openInFile(m_root + "/", std::string(c.name) + ".qel", kStreamBufferSize), 0);
        if (c.password) {
            g_docCipher.level = kProtectEnciphered;
            EXPECT_FALSE(checkPasswordBlock(g_docStream.inFd, 30, passwordOf("secret wordz").data()));
            ASSERT_TRUE(checkPasswordBlock(g_docStream.inFd, 30, pw.data()));
        }
        Bytes head(kHead.size());
        if (c.headThroughBuffer) {
            ASSERT_TRUE(readInBytes(head.data(), head.size()));
        } else
            ASSERT_TRUE(readInBytesRaw(head.data(), head.size()));
        EXPECT_EQ(head, kHead);
        if (c.compress) {
            ASSERT_TRUE(startStreamCodec(true));
        }
        if (c.password) {
            ASSERT_TRUE(skipInBytes(kRandomBlockSize));
        }
        sample.readAndCompare();
        if (c.compress) {
            EXPECT_TRUE(endStreamCodec(true));
        }
        EXPECT_TRUE(closeInFile());
        EXPECT_EQ(g_errorState.code, kErrNone);
        EXPECT_EQ(g_docStream.depth, 0);
    }
}

TEST_F(DocStreamTest, ReadingAtItsEdges) {
    // A buffer of 3 bytes makes every other word straddle a refill.
    Bytes bytes;
    for (int i = 0; i < 11; ++i)
        bytes.push_back(static_cast<uint8_t>(0x10 + i));
    test::writeFile(path("edges"), std::string(bytes.begin(), bytes.end()));
    ASSERT_GE(openInFile(m_root + "/", "edges", 3), 0);
    EXPECT_EQ(readInWord(), 0x1110);
    EXPECT_EQ(readInWord(), 0x1312); // 0x12 from the first load, 0x13 from the second
    uint8_t three[3];
    ASSERT_TRUE(readInBytes(three, 3));
    EXPECT_EQ(three[2], 0x16);
    EXPECT_TRUE(skipInBytes(2));
    EXPECT_EQ(readInWord(), 0x1A19);
    // Past the end: end markers and no error outside decompression.
    EXPECT_EQ(readInByte(), kStreamEnd);
    EXPECT_EQ(readInWord(), kStreamEnd);
    EXPECT_FALSE(readInBytes(three, 1));
    EXPECT_FALSE(skipInBytes(1));
    EXPECT_EQ(g_errorState.code, kErrNone);
    // A seek empties the buffer.
    EXPECT_EQ(seekInFile(1), 1);
    EXPECT_EQ(readInByte(), 0x11);
    EXPECT_EQ(seekInFileFrom(-2, SEEK_END), 9);
    EXPECT_EQ(readInWord(), 0x1A19);
    EXPECT_EQ(seekInFile(0), 0);
    uint16_t words[3] = {};
    ASSERT_TRUE(readInWords(words, 3));
    EXPECT_EQ(words[0], 0x1110);
    EXPECT_EQ(words[2], 0x1514);
    EXPECT_TRUE(closeInFile());

    // One odd byte before the end gives the byte with an end marker's half.
    test::writeFile(path("odd"), "\x41");
    ASSERT_GE(openInFile(m_root + "/", "odd", kStreamBufferSize), 0);
    EXPECT_EQ(readInWord(), 0x2041);
    EXPECT_TRUE(closeInFile());
}

// The bound of what the input can still deliver follows every way the stream moves through the
// file after it was opened: buffered reads and skips across refills, seeks, raw reads and records
// past the buffer, and a nested file opened and closed on top of it.
TEST_F(DocStreamTest, TheInputBoundFollowsTheFileWhereverItWasMoved) {
    const std::size_t record = getLayoutSizes(recLayout(kLayoutPageSetup)).packed;
    const uint64_t size = 64 + record;
    test::writeFile(path("moved"), std::string(size, '\0'));
    test::writeFile(path("inner"), "0123456789");
    ASSERT_GE(openInFile(m_root + "/", "moved", 8), 0);
    uint8_t bytes[8];
    Bytes image(getLayoutSizes(recLayout(kLayoutPageSetup)).aligned);
    struct Step {
        const char* name;
        std::function<bool()> move;
        uint64_t consumed; // bytes of the file behind the reader afterwards
    };
    const Step steps[] = {
        {"opened", [] { return true; }, 0},
        {"three bytes through the buffer", [&] { return readInBytes(bytes, 3); }, 3},
        {"a skip across refills", [] { return skipInBytes(10); }, 13},
        {"a seek", [] { return seekInFile(30) == 30; }, 30},
        {"a word after the seek", [] { return readInWord() == 0; }, 32},
        {"a seek from the end", [&] { return seekInFileFrom(-4, SEEK_END) == static_cast<off_t>(size - 4); }, size - 4},
        {"back to the start", [] { return seekInFile(0) == 0; }, 0},
        {"raw bytes", [&] { return readInBytesRaw(bytes, 6); }, 6},
        {"a raw byte", [] { return readInByteRaw(); }, 7},
        {"a raw record", [&] { return readInRecRaw(image, kLayoutPageSetup); }, 7 + record},
        {"a nested file read and closed",
         [&] { return openInFile(m_root + "/", "inner", 8) >= 0 && readInBytes(bytes, 4) && closeInFile(); },
         7 + record},
        {"a buffered read after them", [&] { return readInBytes(bytes, 5); }, 12 + record},
        {"to the end", [&] { return skipInBytes(size - 12 - record); }, size},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.move());
        EXPECT_EQ(inputRemainingBound(), size - step.consumed);
    }
    EXPECT_TRUE(closeInFile());
    EXPECT_EQ(inputRemainingBound(), 0u);
}

// Word runs end after the first word below the limit, after the asked count, or fail at the end
// of the data; buffers of 3 and 5 bytes make words straddle refills at every other place.
TEST_F(DocStreamTest, WordRunsStopAtTheFirstLowWord) {
    const std::vector<uint16_t> words = {0xB0A1, 0x0041, 0x0009, 0x8861, 0x0020, 0x001F, 0x0D00, 0x000D, 0x0030};
    Bytes bytes;
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    test::writeFile(path("runs"), std::string(bytes.begin(), bytes.end()));
    struct Step {
        std::size_t asked;
        long stored; // what the run returns
    };
    // With a limit of 32: stops after 0x0009, then after 0x001F, then at the count, then after
    // 0x000D, then the last word and the end.
    const Step steps[] = {{8, 3}, {8, 3}, {1, 1}, {5, 1}, {1, 1}, {2, -1}};
    for (std::size_t buffer : {std::size_t{3}, std::size_t{5}, kStreamBufferSize}) {
        SCOPED_TRACE(buffer);
        ASSERT_GE(openInFile(m_root + "/", "runs", buffer), 0);
        std::vector<uint16_t> got(words.size() + 2, 0xFFFF);
        std::size_t at = 0;
        for (const Step& step : steps) {
            const long stored = readInWordsUntilBelow(got.data() + at, step.asked, 32);
            ASSERT_EQ(stored, step.stored) << "at word " << at;
            if (stored > 0)
                at += static_cast<std::size_t>(stored);
        }
        EXPECT_EQ(at, words.size());
        EXPECT_TRUE(std::equal(words.begin(), words.end(), got.begin()));
        EXPECT_TRUE(closeInFile());
        g_errorState.code = kErrNone;
    }
}

TEST_F(DocStreamTest, OpeningNamesTheFileAndAsksBeforeOverwriting) {
    EXPECT_EQ(openInFile(m_root + "/", "missing.qel", kStreamBufferSize), -1);
    EXPECT_EQ(g_errorState.code, kErrFileMissing);
    EXPECT_STREQ(g_errorState.fileName.data(), (m_root + "/missing.qel").c_str());
    EXPECT_EQ(g_docStream.depth, 0);

    resetErrorState();
    const std::string file = makeOldFile("kept.qel");
    const Bytes old = readBytes(file);
    static int answer;
    static std::string asked;
    g_fileUiHooks.askYesNo = [](const std::string& question, int defaultItem) {
        asked = question;
        EXPECT_EQ(defaultItem, 1);
        return answer;
    };
    answer = 1;
    EXPECT_EQ(createOutFile(file, file, true), -1);
    EXPECT_EQ(g_docStream.outFd, -1);
    EXPECT_EQ(g_errorState.code, kErrNone);
    EXPECT_EQ(asked, "kept.qel" + std::string("를 덮어쓸까요?"_jh));
    EXPECT_EQ(readBytes(file), old);

    answer = 0;
    g_fileSysState.fileListChanged = false;
    ASSERT_GE(createOutFile(file, file, true), 0);
    EXPECT_TRUE(g_fileSysState.fileListChanged);
    EXPECT_TRUE(closeOutFile());
    EXPECT_TRUE(readBytes(file).empty());
}

TEST_F(DocStreamTest, WritesGoOutInOrderAndNothingMoreThanNeeded) {
    FailingDisk::install();
    ASSERT_GE(createOutFile(path("order"), path("order"), false), 0);
    const Bytes small(10, 'a');
    Bytes large(kStreamBufferSize + 1);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 7);
    EXPECT_TRUE(flushOutBytes()); // an empty buffer writes nothing
    ASSERT_TRUE(writeOutBytes(small.data(), small.size()));
    EXPECT_TRUE(FailingDisk::writes.empty());
    // Larger than the whole buffer: the filled part first, then the source directly.
    ASSERT_TRUE(writeOutBytes(large.data(), large.size()));
    ASSERT_EQ(FailingDisk::writes.size(), 2u);
    EXPECT_EQ(FailingDisk::writes[0], small);
    EXPECT_EQ(FailingDisk::writes[1], large);
    // Exactly a buffer-full after a few bytes: the few bytes go first, the rest is buffered.
    ASSERT_TRUE(writeOutBytes(small.data(), 3));
    ASSERT_TRUE(writeOutBytes(large.data(), kStreamBufferSize));
    ASSERT_EQ(FailingDisk::writes.size(), 3u);
    EXPECT_EQ(FailingDisk::writes[2].size(), 3u);
    ASSERT_TRUE(closeOutFile());
    ASSERT_EQ(FailingDisk::writes.size(), 4u);
    EXPECT_EQ(FailingDisk::writes[3].size(), kStreamBufferSize);
    EXPECT_EQ(readBytes(path("order")).size(), 10 + large.size() + 3 + kStreamBufferSize);
}

TEST_F(DocStreamTest, APendingErrorKeepsReadsAndWritesOffTheFiles) {
    test::writeFile(path("in"), "abcdef");
    ASSERT_GE(openInFile(m_root + "/", "in", kStreamBufferSize), 0);
    FailingDisk::install();
    setError(kErrFileMissing);
    EXPECT_EQ(readInByte(), kStreamEnd);
    EXPECT_EQ(readInWord(), kStreamEnd);
    EXPECT_TRUE(FailingDisk::writes.empty());
    EXPECT_EQ(FailingDisk::reads, 0);
    // The reader missed bytes it asked for: clearing the error does not make the file whole.
    resetErrorState();
    EXPECT_EQ(readInByte(), kStreamEnd);
    EXPECT_FALSE(closeInFile());

    ASSERT_GE(createOutFile(path("out"), path("out"), false), 0);
    setError(kErrFileMissing);
    const Bytes data(100, 'x');
    EXPECT_FALSE(writeOutBytes(data.data(), data.size()));
    EXPECT_EQ(g_errorState.code, kErrFileMissing); // the first error stays the one reported
    resetErrorState();
    EXPECT_FALSE(writeOutBytes(data.data(), data.size()));
    EXPECT_FALSE(closeOutFile());
    EXPECT_TRUE(FailingDisk::writes.empty());
}

// Where the disk gives out during a save.
enum class FailAt { MidBody, CodecTrailer, Sync, Close, NoCipherKey };

struct FailedSaveCase {
    const char* name;
    bool compress;
    FailAt failAt;
};

TEST_F(DocStreamTest, AFailedWriteKeepsTheSaveFromCommittingWhateverClearsTheError) {
    const FailedSaveCase cases[] = {
        {"plain, disk full mid-body", false, FailAt::MidBody},
        {"compressed, disk full in a codec piece", true, FailAt::MidBody},
        {"compressed, disk full at the trailer", true, FailAt::CodecTrailer},
        {"plain, the sync to the disk fails", false, FailAt::Sync},
        {"plain, the close fails", false, FailAt::Close},
        {"password without a key", true, FailAt::NoCipherKey},
    };
    const StreamSample sample(11);
    // The size of a complete compressed file, to fail within its last bytes.
    std::size_t compressedSize = 0;
    {
        ASSERT_GE(createOutFile(path("probe"), path("probe"), false), 0);
        ASSERT_TRUE(startStreamCodec(false));
        ASSERT_TRUE(sample.write());
        ASSERT_TRUE(closeOutFile());
        compressedSize = readBytes(path("probe")).size();
    }
    for (const FailedSaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetErrorState();
        resetDocCipherState();
        const std::string file = makeOldFile("doc.qel");
        const Bytes old = readBytes(file);
        const std::string temp = tempOf(file);

        FailingDisk::install();
        if (c.failAt == FailAt::MidBody) {
            // One write fails and the disk has room again afterwards: only the file's own flag
            // still knows about the hole.
            FailingDisk::writeBudget = 30000;
            FailingDisk::recovers = true;
        }
        if (c.failAt == FailAt::CodecTrailer)
            FailingDisk::writeBudget = static_cast<long>(compressedSize) - 4;
        FailingDisk::failClose = c.failAt == FailAt::Close;
        FailingDisk::failSync = c.failAt == FailAt::Sync;

        ASSERT_GE(createOutFile(file, temp, false), 0);
        if (c.compress) {
            ASSERT_TRUE(startStreamCodec(false));
        }
        if (c.failAt == FailAt::NoCipherKey)
            g_docCipher.level = kProtectEnciphered;
        // Something else (here the file layer, whose successes clear the code) wipes the error
        // each time the writer looks away; the writer goes on as if nothing happened.
        int cleared = 0;
        int firstError = kErrNone;
        const int rounds = c.failAt == FailAt::CodecTrailer ? 1 : 3;
        for (int round = 0; round < rounds; ++round) {
            sample.write();
            if (g_errorState.code != kErrNone) {
                if (firstError == kErrNone)
                    firstError = g_errorState.code;
                const int probe = openFile(file, O_RDONLY);
                ASSERT_GE(probe, 0);
                ::close(probe);
                ASSERT_EQ(g_errorState.code, kErrNone);
                ++cleared;
            }
        }
        if (c.failAt == FailAt::MidBody || c.failAt == FailAt::NoCipherKey) {
            EXPECT_GT(cleared, 0) << "the failure should come while writing";
        }
        EXPECT_FALSE(commitOutFile(temp, file));
        EXPECT_NE(g_errorState.code, kErrNone) << "a failed save must say so";
        EXPECT_EQ(readBytes(file), old);
        EXPECT_TRUE(test::tempFilesIn(m_root).empty());
        EXPECT_EQ(g_docStream.depth, 0);
        if (c.failAt == FailAt::NoCipherKey) {
            // Not one byte of the body reached the disk, enciphered or not.
            EXPECT_EQ(FailingDisk::bytesWritten(), 0u);
            EXPECT_EQ(firstError, kErrBadPassword);
        }
        FailingDisk::remove();
    }

    // The same save on a sound disk commits.
    resetErrorState();
    resetDocCipherState();
    const std::string file = makeOldFile("doc.qel");
    ASSERT_GE(createOutFile(file, tempOf(file), false), 0);
    ASSERT_TRUE(startStreamCodec(false));
    ASSERT_TRUE(sample.write());
    ASSERT_TRUE(commitOutFile(tempOf(file), file));
    EXPECT_EQ(readBytes(file).size(), compressedSize);
}

TEST_F(DocStreamTest, ACipherWithoutMemoryFailsTheSave) {
    static const HeapFunctions noHeap = {
        [](std::size_t) -> void* { return nullptr; },
        [](void*, std::size_t) -> void* { return nullptr; },
        [](void* block) { std::free(block); },
    };
    const std::string file = makeOldFile("doc.qel");
    const Bytes old = readBytes(file);
    ASSERT_GE(createOutFile(file, tempOf(file), false), 0);
    ASSERT_TRUE(startStreamCodec(false));
    g_docCipher.level = kProtectEnciphered;
    ASSERT_TRUE(startDocCipher(passwordOf("secret words").data()));
    setHeapFunctions(&noHeap);
    const StreamSample sample(3);
    sample.write();
    setHeapFunctions(nullptr);
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    resetErrorState();
    EXPECT_FALSE(commitOutFile(tempOf(file), file));
    EXPECT_EQ(readBytes(file), old);
    EXPECT_TRUE(test::tempFilesIn(m_root).empty());
}

TEST_F(DocStreamTest, ARealFileSizeLimitFailsTheSaveAndLeavesTheOldFile) {
    const StreamSample sample(5);
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        const std::string file = makeOldFile("doc.qel");
        const Bytes old = readBytes(file);
        const std::string temp = tempOf(file);
        // The child reports: 0 the save was refused, 1 it committed, 2 the write never failed.
        const int result = test::runWithFileSizeLimit(16384, [&] {
            if (createOutFile(file, temp, false) < 0 || (compress && !startStreamCodec(false)))
                return 3;
            bool failed = false;
            for (int round = 0; round < 3; ++round) {
                sample.write();
                if (g_errorState.code != kErrNone) {
                    // Space comes back and the error goes: the writes after this would succeed.
                    failed = true;
                    resetErrorState();
                    if (!test::liftFileSizeLimit())
                        return 4;
                }
            }
            if (!failed)
                return 2;
            return commitOutFile(temp, file) ? 1 : 0;
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(readBytes(file), old);
        EXPECT_TRUE(test::tempFilesIn(m_root).empty());
    }
}

TEST_F(DocStreamTest, AFailedReadStaysFailedThoughTheCodecClearsTheError) {
    const StreamSample sample(9);
    ASSERT_GE(createOutFile(path("body"), path("body"), false), 0);
    ASSERT_TRUE(startStreamCodec(false));
    ASSERT_TRUE(sample.write());
    ASSERT_TRUE(closeOutFile());

    ASSERT_GE(openInFile(m_root + "/", "body", kStreamBufferSize), 0);
    ASSERT_TRUE(startStreamCodec(true));
    FailingDisk::install();
    FailingDisk::readBudget = 5000;
    Bytes got(sample.plain.size());
    EXPECT_FALSE(readInBytes(got.data(), got.size()));
    EXPECT_EQ(g_errorState.code, kErrIo);
    // The decompressor would clear the code on its next refill and read on past the hole.
    resetErrorState();
    FailingDisk::readBudget = -1;
    EXPECT_EQ(readInByte(), kStreamEnd);
    EXPECT_FALSE(readInBytes(got.data(), 10));
    EXPECT_TRUE(streamFailed());
    EXPECT_FALSE(closeInFile());
}

TEST_F(DocStreamTest, DamagedCompressedDataIsReported) {
    test::writeFile(path("bad"), std::string(kHead.begin(), kHead.end()) + "\xff\xff\xff\xff not deflate data");
    ASSERT_GE(openInFile(m_root + "/", "bad", kStreamBufferSize), 0);
    ASSERT_TRUE(skipInBytes(kHead.size()));
    ASSERT_TRUE(startStreamCodec(true));
    EXPECT_EQ(readInByte(), kStreamEnd);
    EXPECT_EQ(g_errorState.code, kErrDamagedCompressed);
    EXPECT_FALSE(closeInFile());

    // A body that ends where the reader expected more is damaged as well.
    resetErrorState();
    ASSERT_GE(createOutFile(path("short"), path("short"), false), 0);
    ASSERT_TRUE(startStreamCodec(false));
    ASSERT_TRUE(writeOutBytes("abc", 3));
    ASSERT_TRUE(closeOutFile());
    ASSERT_GE(openInFile(m_root + "/", "short", kStreamBufferSize), 0);
    ASSERT_TRUE(startStreamCodec(true));
    uint8_t four[4];
    EXPECT_FALSE(readInBytes(four, 4));
    EXPECT_EQ(g_errorState.code, kErrDamagedCompressed);
    EXPECT_FALSE(closeInFile());
}

TEST_F(DocStreamTest, EncipheredPiecesArePaddedToWholeBlocksAndCounted) {
    ASSERT_GE(createOutFile(path("blocks"), path("blocks"), false), 0);
    ASSERT_TRUE(startStreamCodec(false));
    g_docCipher.level = kProtectEnciphered;
    std::array<uint8_t, kRandomBlockSize> unused;
    ASSERT_TRUE(startDocCipher(passwordOf("secret words").data(), unused));
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(writeCodecOutput(five, 5), 5);
    Bytes onDisk = readBytes(path("blocks"));
    ASSERT_EQ(onDisk.size(), 8u);
    g_docCipher.cipher.decryptBlocks(onDisk.data(), onDisk.size());
    const Bytes padded = {1, 2, 3, 4, 5, 0, 0, 0};
    EXPECT_EQ(onDisk, padded);
    EXPECT_EQ(docCheckValue(), test::zlibCrc(padded));
}

TEST_F(DocStreamTest, NestedFilesKeepTheOuterFilesBytes) {
    ASSERT_GE(createOutFile(path("outer"), path("outer"), false), 0);
    const int outer = g_docStream.outFd;
    ASSERT_TRUE(writeOutBytes("abc", 3));
    ASSERT_GE(createOutFile(path("inner"), path("inner"), false), 0);
    ASSERT_TRUE(writeOutBytes("xyz", 3));
    ASSERT_TRUE(closeOutFile());
    EXPECT_EQ(g_docStream.outFd, outer);
    ASSERT_TRUE(writeOutBytes("def", 3));
    ASSERT_TRUE(closeOutFile());
    EXPECT_EQ(g_docStream.outFd, -1);
    EXPECT_EQ(test::readFile(path("outer")), "abcdef");
    EXPECT_EQ(test::readFile(path("inner")), "xyz");

    // Copying one file into another byte by byte through both buffers at once.
    Bytes source(60000);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 11 + i / 256);
    test::writeFile(path("source"), std::string(source.begin(), source.end()));
    ASSERT_GE(openInFile(m_root + "/", "source", kStreamBufferSize), 0);
    ASSERT_GE(createOutFile(path("copy"), path("copy"), false), 0);
    for (int byte = readInByte(); byte != kStreamEnd; byte = readInByte()) {
        const uint8_t b = static_cast<uint8_t>(byte);
        ASSERT_TRUE(writeOutBytes(&b, 1));
    }
    EXPECT_FALSE(closeInFile()) << "the output file is on top and closes first";
    EXPECT_TRUE(closeOutFile());
    EXPECT_TRUE(closeInFile());
    EXPECT_EQ(readBytes(path("copy")), source);

    // Six files at once; a seventh is refused and not left open.
    for (int i = 0; i < kStreamStackSize; ++i)
        ASSERT_GE(createOutFile(path("n" + std::to_string(i)), path("n" + std::to_string(i)), false), 0);
    EXPECT_EQ(createOutFile(path("n7"), path("n7"), false), -1);
    EXPECT_EQ(g_errorState.code, EMFILE);
    resetErrorState();
    for (int i = 0; i < kStreamStackSize; ++i)
        EXPECT_TRUE(closeOutFile());
    EXPECT_EQ(g_docStream.depth, 0);
    EXPECT_FALSE(closeOutFile());
}

TEST_F(DocStreamTest, OnlyOneCodecRunsAtATime) {
    ASSERT_GE(createOutFile(path("one"), path("one"), false), 0);
    ASSERT_TRUE(startStreamCodec(false));
    EXPECT_FALSE(startStreamCodec(false));
    EXPECT_FALSE(writeCheckBlock()); // it would land inside the compressed body
    EXPECT_FALSE(closeOutFile());
}

} // namespace
} // namespace qel
