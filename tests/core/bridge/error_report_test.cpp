// The error reporter through a recording message box; every expected text is written in UTF-8 and
// turned into Johab by iconv, independently of the program's literal converter.
#include "base/errno_map.h"
#include "base/error_state.h"
#include "core/bridge/error_report.h"

#include "gfx/key_code.h"
#include "tests/support/iconv_oracle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qel {
namespace {

using test::johabFromUtf8;

// One call of the message box hook: its arguments, and the error and notice still pending at that
// moment. The last two show whether the reporter cleared its state before or after opening the
// box.
struct ShownBox {
    std::string text;
    int firstKey;
    int secondKey;
    int helpTopic;
    int pendingCodeWhileShown;
    int pendingNoticeWhileShown;
};

// The hooks are plain functions without a context argument, so the tests talk to them through
// these globals, which SetUp resets.
std::vector<ShownBox> g_shown;
int g_nextKey = kKeyEscape;
// An error code that recordBox raises while its box is open; kErrNone raises nothing.
int g_raiseWhileShown = kErrNone;
std::vector<bool> g_macroStops;

int recordBox(const char* text, int firstKey, int secondKey, int helpTopic) {
    // The state is recorded before the new error is raised below; the other way round, the record
    // would hold the raised code instead of what the reporter left. The text is copied into a
    // std::string, so it outlives the reporter's buffer.
    g_shown.push_back({text, firstKey, secondKey, helpTopic, g_errorState.code, g_errorState.notice});
    if (g_raiseWhileShown != kErrNone)
        setError(g_raiseWhileShown);
    return g_nextKey;
}

void recordMacroStop(bool cancelled) {
    g_macroStops.push_back(cancelled);
}

class ErrorReportTest : public ::testing::Test {
protected:
    // Tests with a table call this again for each case, because the framework runs it only once
    // per test. It resets the records and hooks but not g_errorState, so an error or notice left
    // pending carries over.
    void SetUp() override {
        g_shown.clear();
        g_macroStops.clear();
        g_nextKey = kKeyEscape;
        g_raiseWhileShown = kErrNone;
        setMsgBoxHook(recordBox);
        setMacroStopHook(recordMacroStop);
    }
};

// A directory part that makes a path exactly `total` characters long with the given tail.
std::string pathOfLength(std::size_t total, const std::string& tail) {
    // For a total of 60 and the 10-character "report.qel", dir grows to 49 characters, and the
    // slash and tail make 60. An empty tail gives a path that ends in a slash. The total must
    // leave room for two slashes and the tail, or the path comes out longer.
    std::string dir = "/";
    while (dir.size() + tail.size() + 1 < total)
        dir += 'd';
    return dir + "/" + tail;
}

TEST_F(ErrorReportTest, ErrorMessagesAndHelpTopics) {
    const std::string path60 = pathOfLength(60, "report.qel");
    const std::string path61 = pathOfLength(61, "report.qel");
    const std::string path70 = pathOfLength(70, "report.qel");
    ASSERT_EQ(path60.size(), 60u);
    ASSERT_EQ(path61.size(), 61u);
    ASSERT_EQ(path70.size(), 70u);
    // With 62 characters, ending in a slash, this is already over the 60-character limit, so
    // whatever is appended gets its directory cut off.
    const std::string longDir = pathOfLength(62, "");

    struct Case {
        int code;
        std::string fileName;
        std::string expectedUtf8;
        int helpTopic;
    };
    // The codes are plain numbers, which pins the numbering of the message table itself. Codes 92
    // and 2 get a file name as well, and it must not appear in their text. With an empty name, the
    // blank that separates it from the message remains.
    const Case cases[] = {
        {52, "", "찾는 문자열이 없습니다.", 1028},
        {5, "", "지울 수 없는 파일입니다.", 1022},
        {1, "", "시스템 관리자가 아닙니다.", kNoHelpTopic},
        {28, "", "디스크 공간이 부족합니다.", kNoHelpTopic},
        {50, "", "메모리가 부족합니다.", 1193},
        {105, "", "X-Window 에서 오류가 났습니다.", kNoHelpTopic},
        {106, "pipe.qel", "pipe.qel 는 일반 파일이 아닙니다.", kNoHelpTopic},
        {107, "huge.usr", "huge.usr 는 너무 큰 파일입니다.", kNoHelpTopic},
        // Codes without a text of their own get the generic one, without help.
        {9, "", "시스템 에러(9)", kNoHelpTopic},
        {48, "", "시스템 에러(48)", kNoHelpTopic},
        {49, "", "시스템 에러(49)", kNoHelpTopic},
        {84, "", "시스템 에러(84)", kNoHelpTopic},
        {102, "", "시스템 에러(102)", kNoHelpTopic},
        {118, "", "파일 시스템이 손상되었습니다.", kNoHelpTopic},
        // Past the own errors the table holds the notices and then ends: never shown as errors.
        {119, "", "시스템 에러(119)", kNoHelpTopic},
        {122, "", "시스템 에러(122)", kNoHelpTopic},
        {123, "", "시스템 에러(123)", kNoHelpTopic},
        {196, "", "시스템 에러(196)", kNoHelpTopic},
        // The file name goes in front of six messages only.
        {65, "/tmp/a.qel", "/tmp/a.qel 파일이 없습니다.", 1041},
        {65, "", " 파일이 없습니다.", 1041},
        {71, "b.qel", "b.qel 는 손상된 파일입니다.", 1047},
        {74, "hanja.dic", "hanja.dic 사전파일이 손상되어 있습니다.", 1051},
        {93, "c.qel", "c.qel 는 손상된 압축파일입니다.", 1069},
        {92, "/tmp/a.qel", "파일 또는 디렉토리 이름이 잘못되었습니다.", 1068},
        {2, "/tmp/a.qel", "파일 또는 디렉토리 이름이 잘못되었습니다.", 1019},
        // Up to 60 characters the whole path, beyond only name and extension.
        {65, path60, path60 + " 파일이 없습니다.", 1041},
        {65, path61, "report.qel 파일이 없습니다.", 1041},
        {71, path70, "report.qel 는 손상된 파일입니다.", 1047},
        {65, longDir + "index.html", "index.html 파일이 없습니다.", 1041},
        {65, longDir + "my file.qel", "my file.qel 파일이 없습니다.", 1041},
        {65, longDir + "Makefile", "Makefile 파일이 없습니다.", 1041},
        {65, longDir + "archive.tar.gz", "archive.tar.gz 파일이 없습니다.", 1041},
        {65, longDir + "..", " 파일이 없습니다.", 1041},
        // A directory named with its trailing slash keeps its name and the slash.
        {106, longDir + "folder.qel/", "folder.qel/ 는 일반 파일이 아닙니다.", kNoHelpTopic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " file '" << c.fileName << "'");
        SetUp();
        // Set for every case, even to an empty name, so that the name of the previous case cannot
        // turn up in this message.
        setErrorFileName(c.fileName.c_str());
        setError(c.code);
        // Differs from the Esc that SetUp chose, so the return value checked next must come from
        // the box.
        g_nextKey = kKeyReturn;
        EXPECT_EQ(reportError(), kKeyReturn);
        ASSERT_EQ(g_shown.size(), 1u);
        EXPECT_EQ(g_shown[0].text, johabFromUtf8(c.expectedUtf8));
        EXPECT_EQ(g_shown[0].helpTopic, c.helpTopic);
        EXPECT_EQ(g_shown[0].firstKey, kKeyEscape);
        EXPECT_EQ(g_shown[0].secondKey, kKeyReturn);
        EXPECT_EQ(g_errorState.code, kErrNone);
    }
}

// What a user reads when a file call fails with each Linux errno value: the cause, in the words of
// the message table where it has them. A value no file call returns says its number. EINTR, EIO,
// EEXIST and EINVAL share numbers with texts of other causes, and EXDEV's text has another number.
TEST_F(ErrorReportTest, EveryErrnoValueShowsItsCause) {
    // Several values share one text, such as ENXIO and ENODEV. The text for ENOENT starts with a
    // blank because the file name in front of it is empty here.
    const std::map<int, std::string> causes = {
        {EPERM, "시스템 관리자가 아닙니다."},
        {ENOENT, " 파일이 없습니다."},
        {EINTR, "작업이 중단되었습니다."},
        {EIO, "디스크 입출력 오류가 났습니다."},
        {ENXIO, "그런 장치가 없습니다."},
        {E2BIG, "명령의 인자가 너무 깁니다."},
        {ENOEXEC, "실행할 수 없는 파일입니다."},
        {EAGAIN, "잠시 쓸 수 없습니다."},
        {ENOMEM, "메모리가 부족합니다."},
        {EACCES, "사용권한이 없습니다."},
        {EBUSY, "사용 중인 파일이나 장치입니다."},
        {EEXIST, "같은 이름의 파일이 이미 있습니다."},
        {EXDEV, "다른 드라이브로 파일을 옮길 수 없습니다."},
        {ENODEV, "그런 장치가 없습니다."},
        {ENOTDIR, "디렉토리가 아닙니다."},
        {EISDIR, "디렉토리입니다."},
        {EINVAL, "올바르지 않은 요청입니다."},
        {ENFILE, "파일이 너무 많이 열렸습니다."},
        {EMFILE, "파일이 너무 많이 열렸습니다."},
        {ETXTBSY, "실행 중인 프로그램 파일입니다."},
        {EFBIG, "파일이 허용된 크기를 넘습니다."},
        {ENOSPC, "디스크 공간이 부족합니다."},
        {ESPIPE, "위치를 옮길 수 없는 파일입니다."},
        {EROFS, "읽기 전용 디스크입니다."},
        {EMLINK, "링크가 너무 많습니다."},
        {EPIPE, "받는 프로그램이 끝났습니다."},
        {ENAMETOOLONG, "파일 이름이 너무 깁니다."},
        {ENOLCK, "파일을 잠글 수 없습니다."},
        {ENOSYS, "지원하지 않는 기능입니다."},
        {ENOTEMPTY, "디렉토리가 비어 있지 않습니다."},
        {ELOOP, "링크가 너무 많이 이어져 있습니다."},
        {EOVERFLOW, "파일이 허용된 크기를 넘습니다."},
        {EILSEQ, "파일 시스템이 받아들이지 않는 이름입니다."},
        {EOPNOTSUPP, "지원하지 않는 기능입니다."},
        {ENOTCONN, "연결이 끊어졌습니다."},
        {ETIMEDOUT, "응답 시간이 지났습니다."},
        {ESTALE, "서버에서 지워지거나 바뀐 파일입니다."},
        {EUCLEAN, "파일 시스템이 손상되었습니다."},
        {EREMOTEIO, "디스크 입출력 오류가 났습니다."},
        {EDQUOT, "디스크 사용 한도를 넘었습니다."},
        {ENOMEDIUM, "장치에 디스크가 없습니다."},
    };
    // The Linux errno values end at 133, so the last few numbers check values that have no name at
    // all.
    for (int number = 1; number <= 140; ++number) {
        SCOPED_TRACE(::testing::Message() << "errno " << number << " (" << std::strerror(number) << ")");
        SetUp();
        setErrorFileName("");
        // Set only after the trace message is built, since strerror may itself change errno.
        errno = number;
        setErrFromErrno();
        EXPECT_EQ(errno, 0);
        reportError();
        ASSERT_EQ(g_shown.size(), 1u);
        // A number that is not in the map must show the generic text with the errno value itself,
        // for example 시스템 에러(134).
        const auto cause = causes.find(number);
        const std::string expected =
            cause != causes.end() ? cause->second : "시스템 에러(" + std::to_string(number) + ")";
        EXPECT_EQ(g_shown[0].text, johabFromUtf8(expected));
    }
    // No errno leaves the error as it was.
    setError(kErrDiskFull);
    errno = 0;
    setErrFromErrno();
    EXPECT_EQ(g_errorState.code, kErrDiskFull);
}

TEST_F(ErrorReportTest, LongKoreanPathKeepsItsTwoByteCharactersWhole) {
    // A Johab second byte may equal '\\'; it must not split the name.
    std::string syllable;
    // Stops at the first syllable whose second Johab byte is 0x5C. Index 1 is that byte because
    // every Hangul syllable takes two bytes in Johab.
    for (char32_t cp = 0xAC00; cp <= 0xD7A3 && syllable.empty(); ++cp) {
        std::string utf8 = test::utf8FromCodePoint(cp);
        if (johabFromUtf8(utf8)[1] == '\\')
            syllable = utf8;
    }
    ASSERT_FALSE(syllable.empty());
    const std::string name = "보고" + syllable + "서.qel";
    // The directory part alone has 66 characters, so the reporter has to shorten the path and
    // search for where the name starts. A cut after the 0x5C byte would leave only 서.qel.
    const std::string utf8Path = pathOfLength(66, "") + name;
    setErrorFileName(johabFromUtf8(utf8Path).c_str());
    setError(kErrFileMissing);
    reportError();
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].text, johabFromUtf8(name + " 파일이 없습니다."));
}

TEST_F(ErrorReportTest, CodesThatShowNothing) {
    // A return value of 0 means that no box was shown. Codes outside the table, even negative
    // ones, are still cleared, so they cannot come up again in a later report.
    for (int code : {0, 197, 198, 200, 1000, -1}) {
        SCOPED_TRACE(code);
        SetUp();
        setError(code);
        EXPECT_EQ(reportError(), 0);
        EXPECT_TRUE(g_shown.empty());
        EXPECT_EQ(g_errorState.code, kErrNone);
    }
}

TEST_F(ErrorReportTest, CustomMessageIsShownVerbatim) {
    const std::string custom = johabFromUtf8("qel.cfg : Invalid config 설정");
    // This raises the error by itself; no setError call is needed.
    setCustomError(custom.c_str());
    reportError();
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].text, custom);
    EXPECT_EQ(g_shown[0].helpTopic, kNoHelpTopic);
}

TEST_F(ErrorReportTest, ADetailFollowsItsMessageWholeAndGoesWithTheNextError) {
    // The path has 11 + 120 + 14 = 145 characters. It must appear in full, because the
    // 60-character limit applies to the error's file name and not to a detail.
    const std::string path = "/home/user/" + std::string(120, 'p') + "/p_0P00001.prn";
    setCustomError(johabFromUtf8("인쇄 명령(lp)이 실패했습니다(종료 상태 1).").c_str());
    // The detail has to be set after its error, since raising an error discards the detail stored
    // before it.
    setErrorDetail(johabFromUtf8("인쇄 파일을 남겨 두었습니다: ") + path);
    reportError();
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].text,
              johabFromUtf8("인쇄 명령(lp)이 실패했습니다(종료 상태 1). 인쇄 파일을 남겨 두었습니다: ") + path);
    EXPECT_EQ(g_errorState.detail, "") << "the report takes the detail with it";

    // A detail belongs to the error it was set for: a new error drops it.
    g_shown.clear();
    setError(kErrNotFound);
    setErrorDetail("(old.ps)");
    setError(kErrDiskFull);
    reportError();
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].text, johabFromUtf8("디스크가 용량이 부족합니다."));
}

TEST_F(ErrorReportTest, NoticesFollowTheError) {
    struct Case {
        int code;
        int notice;
        std::vector<std::string> expectedUtf8;
        std::vector<int> helpTopics;
    };
    // Error and notice are separate boxes, the error first. A cancel has no box of its own but
    // does not hold back the notice, and an unknown notice does not hold back the error.
    const Case cases[] = {
        {kErrNotFound, kNoticeReadOnly, {"찾는 문자열이 없습니다.", "읽기 전용 파일입니다."}, {1028, 1024}},
        {kErrNone, kNoticeReadOnly, {"읽기 전용 파일입니다."}, {1024}},
        {kErrNone, kNoticeOutsideUserDir, {"현재 디렉토리가 사용자 디렉토리를 벗어났습니다."}, {kNoHelpTopic}},
        {kErrCancelled, kNoticeReadOnly, {"읽기 전용 파일입니다."}, {1024}},
        // Notices without a text, or beyond the four, show nothing.
        {kErrNone, 2, {}, {}},
        {kErrNone, 3, {}, {}},
        {kErrNone, 5, {}, {}},
        {kErrNone, 200, {}, {}},
        {kErrNotFound, -1, {"찾는 문자열이 없습니다."}, {1028}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " notice " << c.notice);
        SetUp();
        setError(c.code);
        setNotice(c.notice);
        reportError();
        ASSERT_EQ(g_shown.size(), c.expectedUtf8.size());
        for (std::size_t i = 0; i < g_shown.size(); ++i) {
            EXPECT_EQ(g_shown[i].text, johabFromUtf8(c.expectedUtf8[i]));
            EXPECT_EQ(g_shown[i].helpTopic, c.helpTopics[i]);
        }
        // The notice is the last box, hence back(). Its two keys are both Esc, while an error box
        // also accepts Return.
        if (c.notice == kNoticeReadOnly) {
            EXPECT_EQ(g_shown.back().firstKey, kKeyEscape) << "a notice closes on Esc only";
            EXPECT_EQ(g_shown.back().secondKey, kKeyEscape);
        }
        EXPECT_EQ(g_errorState.notice, kNoticeNone);
    }
}

TEST_F(ErrorReportTest, ReturnsTheKeyThatClosedTheLastBox) {
    setError(kErrNotFound);
    setNotice(kNoticeReadOnly);
    // Neither of the keys the boxes offer, so the reporter must pass on whatever the hook returns
    // without checking it.
    g_nextKey = 'x';
    EXPECT_EQ(reportError(), 'x');
    EXPECT_EQ(g_shown.size(), 2u);
}

TEST_F(ErrorReportTest, PendingStateIsClearedBeforeShowingSoNewErrorsWaitForTheNextReport) {
    setError(kErrNotFound);
    setNotice(kNoticeReadOnly);
    // Both boxes raise this error. It must neither open a third box in the same report nor be
    // wiped when the report ends.
    g_raiseWhileShown = kErrDiskFull;
    reportError();
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[0].pendingCodeWhileShown, kErrNone);
    // While the error box is open the notice is still to come, yet it is no longer pending: the
    // reporter took both out of the state before showing either.
    EXPECT_EQ(g_shown[0].pendingNoticeWhileShown, kNoticeNone);
    EXPECT_EQ(g_errorState.code, kErrDiskFull);

    g_raiseWhileShown = kErrNone;
    g_shown.clear();
    reportError();
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].text, johabFromUtf8("디스크가 용량이 부족합니다."));
}

TEST_F(ErrorReportTest, EveryReportStopsAMacroAndACancelAlwaysDoes) {
    struct Case {
        int code;
        bool cancelled;
        std::size_t boxes;
    };
    // A macro is stopped once per report, whether or not a box appears: kErrPreviewNav shows none
    // and still stops it. The flag is true for kErrCancelled alone.
    const Case cases[] = {
        {kErrCancelled, true, 0},
        {kErrNotFound, false, 1},
        {kErrPreviewNav, false, 0},
        {kErrCustom, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SetUp();
        setError(c.code);
        reportError();
        EXPECT_EQ(g_shown.size(), c.boxes);
        ASSERT_EQ(g_macroStops.size(), 1u);
        EXPECT_EQ(g_macroStops[0], c.cancelled);
    }
}

TEST_F(ErrorReportTest, WithoutHooksNoBoxIsShownAndEscAnswers) {
    // Both hooks may be null. A cancel then still returns 0, as no box was due, while an error
    // that would have had a box answers as if Esc had closed it. The state is cleared all the
    // same.
    setMsgBoxHook(nullptr);
    setMacroStopHook(nullptr);
    setError(kErrCancelled);
    EXPECT_EQ(reportError(), 0);
    setError(kErrNotFound);
    EXPECT_EQ(reportError(), kKeyEscape);
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(g_errorState.code, kErrNone);
}

} // namespace
} // namespace qel
