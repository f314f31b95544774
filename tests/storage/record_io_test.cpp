// Records of the numbered layouts through descriptors and the stream: the packed bytes on disk
// by hand, the aligned image with its gaps untouched, short and failed reads that leave the
// record alone, arrays that must arrive whole, and the staging limit that ends the program.
#include "tests/support/stream_test_support.h"

#include "storage/record_io.h"

#include <fcntl.h>
#include <numeric>

namespace qel {
namespace {

using test::Bytes;
using test::FailingDisk;
using test::readBytes;

class RecordIoTest : public test::StreamFixture {
protected:
    int createFd(const std::string& name) { return ::open(path(name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600); }
    int openFd(const std::string& name) { return ::open(path(name).c_str(), O_RDONLY); }
};

// The aligned image of layout 10 holding its own offsets, and the packed bytes it must give: the
// gap bytes 1 and 13 and the tail 45 to 47 are left out.
Bytes paraHeadImage() {
    Bytes image(48);
    std::iota(image.begin(), image.end(), uint8_t{0});
    return image;
}

Bytes paraHeadPacked() {
    Bytes out = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15};
    for (uint8_t b = 16; b <= 44; ++b)
        out.push_back(b);
    return out;
}

TEST_F(RecordIoTest, ARecordGoesOutPackedAndComesBackIntoItsGaps) {
    int fd = createFd("rec");
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(writeFdRec(fd, paraHeadImage(), kLayoutParaHeadWithShape));
    ::close(fd);
    EXPECT_EQ(readBytes(path("rec")), paraHeadPacked());

    fd = openFd("rec");
    Bytes back(48, 0xEE);
    ASSERT_TRUE(readFdRec(fd, back, kLayoutParaHeadWithShape));
    ::close(fd);
    for (std::size_t i = 0; i < back.size(); ++i) {
        const bool gap = i == 1 || i == 13 || i >= 45;
        EXPECT_EQ(back[i], gap ? 0xEE : i) << "byte " << i;
    }
}

TEST_F(RecordIoTest, RecordsThroughTheStreamAndItsEnd) {
    ASSERT_GE(createOutFile(path("s"), path("s"), false), 0);
    ASSERT_TRUE(writeOutRec(paraHeadImage(), kLayoutParaHeadWithShape));
    const Bytes word = {0x34, 0x12};
    ASSERT_TRUE(writeOutRec(word, kLayoutWord));
    ASSERT_TRUE(closeOutFile());
    Bytes expected = paraHeadPacked();
    expected.insert(expected.end(), word.begin(), word.end());
    EXPECT_EQ(readBytes(path("s")), expected);

    ASSERT_GE(openInFile(m_root + "/", "s", kStreamBufferSize), 0);
    Bytes back(48, 0xEE);
    ASSERT_TRUE(readInRec(back, kLayoutParaHeadWithShape));
    EXPECT_EQ(back[44], 44);
    // Only the word is left: a record of 8 bytes ends early and leaves the destination alone.
    Bytes head(12, 0x5A);
    EXPECT_FALSE(readInRec(head, kLayoutCtrlCodeHead));
    EXPECT_EQ(head, Bytes(12, 0x5A));
    EXPECT_EQ(g_errorState.code, kErrNone);
    EXPECT_TRUE(closeInFile());
}

TEST_F(RecordIoTest, ShortOrFailedDescriptorReadsLeaveTheRecordAlone) {
    test::writeFile(path("short"), std::string(10, 'x'));
    int fd = openFd("short");
    Bytes setup(124, 0x11);
    EXPECT_FALSE(readFdRec(fd, setup, kLayoutPageSetup)); // 121 bytes wanted, 10 there
    EXPECT_EQ(setup, Bytes(124, 0x11));
    ::close(fd);

    fd = openFd("short");
    FailingDisk::install();
    FailingDisk::readBudget = 0;
    Bytes word(2, 0x22);
    EXPECT_FALSE(readFdRec(fd, word, kLayoutWord));
    EXPECT_EQ(word, Bytes(2, 0x22));
    FailingDisk::remove();
    ::close(fd);
}

TEST_F(RecordIoTest, ArraysArriveWholeOrNotAtAll) {
    // The summary: 504 words, 1008 bytes.
    Bytes summary(1008);
    for (std::size_t i = 0; i < summary.size(); ++i)
        summary[i] = static_cast<uint8_t>(i * 13);
    int fd = createFd("summary");
    ASSERT_TRUE(writeFdRecs(fd, summary, kLayoutWord, 504));
    ::close(fd);
    EXPECT_EQ(readBytes(path("summary")), summary);

    fd = openFd("summary");
    Bytes back(1008);
    ASSERT_TRUE(readFdRecs(fd, back, kLayoutWord, 504));
    EXPECT_EQ(back, summary);
    ::close(fd);

    // Cut to 1000 bytes: 500 words come, the array as a whole fails.
    ASSERT_EQ(::truncate(path("summary").c_str(), 1000), 0);
    fd = openFd("summary");
    EXPECT_EQ(readLayoutRecs(fd, recLayout(kLayoutWord), back, 504), 1000);
    ::close(fd);
    fd = openFd("summary");
    EXPECT_FALSE(readFdRecs(fd, back, kLayoutWord, 504));
    ::close(fd);

    // An area too small for the count is refused before anything is read.
    Bytes small(10);
    fd = openFd("summary");
    EXPECT_EQ(readLayoutRecs(fd, recLayout(kLayoutWord), small, 6), -1);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
    ::close(fd);
}

TEST_F(RecordIoTest, AFailedWriteIsReportedAsDiskFull) {
    int fd = createFd("full");
    FailingDisk::install();
    FailingDisk::writeBudget = 100;
    Bytes macros(326 * 10, 'm');
    EXPECT_FALSE(writeFdRecs(fd, macros, kLayoutMacroRec, 10));
    EXPECT_EQ(g_errorState.code, kErrDiskFull);
    FailingDisk::remove();
    ::close(fd);
}

TEST_F(RecordIoTest, UnknownLayoutNumbersAreRefused) {
    Bytes any(64);
    int fd = createFd("none");
    for (int id : {-1, int{kRecLayoutCount}}) {
        EXPECT_FALSE(writeFdRec(fd, any, id));
        EXPECT_FALSE(readFdRec(fd, any, id));
        EXPECT_FALSE(unpackRec(any, any, id));
    }
    ::close(fd);
    EXPECT_TRUE(readBytes(path("none")).empty());
}

TEST_F(RecordIoTest, ALayoutBeyondTheStagingAreaOnlyUnpacksFromABuffer) {
    // The quick list as one record: 22243 packed bytes into 22244.
    Bytes packedList(22243);
    for (std::size_t i = 0; i < packedList.size(); ++i)
        packedList[i] = static_cast<uint8_t>(i);
    Bytes list(22244, 0);
    ASSERT_TRUE(unpackRec(list, packedList, kLayoutQuickListWhole));
    EXPECT_EQ(list[4], 4);
    EXPECT_EQ(list[22242], packedList[22242]);

    const int fd = createFd("big");
    EXPECT_EXIT(
        {
            ::dup2(2, 1); // the message goes to standard output
            readFdRec(fd, list, kLayoutQuickListWhole);
        },
        ::testing::ExitedWithCode(1), "Internal error: StructBufSize");
    EXPECT_EXIT(
        {
            ::dup2(2, 1);
            writeOutRec(list, kLayoutQuickListWhole);
        },
        ::testing::ExitedWithCode(1), "Internal error: StructBufSize");
    ::close(fd);
}

} // namespace
} // namespace qel
