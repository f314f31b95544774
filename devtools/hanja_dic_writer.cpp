#include "devtools/hanja_dic_writer.h"

#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "lang/hanja/hanja_dic.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string_view>
#include <utility>

namespace qel::spellwriter {

namespace {

constexpr int kVersion = 3;
constexpr int kShortest = 1;
constexpr int kMaxBuckets = 255;

using SourceWord = HanjaSourceWord;

// One bucket: its reading groups in the order they first came.
using Bucket = std::vector<std::pair<std::vector<TextCode>, std::vector<std::vector<TextCode>>>>;

// The highest block number a chain's 16-bit link can name.
constexpr std::size_t kLastLinkedBlock = 0xFFFF;

bool isHanjaText(const std::vector<TextCode>& text) {
    return std::all_of(text.begin(), text.end(), [](TextCode c) { return c >= 0x4000 && c < 0x8000; });
}

// The readings of each Hanja code: the source's one-syllable lines.
using CharReadings = std::map<TextCode, std::vector<TextCode>>;

// Special readings of characters that the source uses in real words but gives no one-syllable line.
constexpr std::pair<std::string_view, std::string_view> kSpecialReadings[] = {
    {"六", "유"}, // 유월 六月
    {"十", "시"}, // 시월 十月
    {"木", "모"}, // 모과 木瓜
    {"契", "거"}, // 거란 契丹
    {"提", "리"}, // 보리 菩提
    {"陀", "다"}, // 다라니 陀羅尼
    {"婆", "바"}, // 사바 娑婆
    {"波", "바"}, // 바라밀 波羅蜜
    {"訶", "하"}, // 마하 摩訶
    {"南", "나"}, // 나무 南無
    {"布", "보"}, // 보시 布施
    {"遮", "자"}, // 비로자나 毗盧遮那
    {"什", "습"}, // 구마라습 鳩摩羅什
    {"遍", "변"}, // 변조 遍照
    {"撒", "사"}, // 미사 彌撒
    {"八", "파"}, // 초파일 初八日
    {"生", "승"}, // 초승 初生
    {"誓", "세"}, // 맹세 盟誓
    {"則", "측"}, // 측천무후 則天武后
    {"瑟", "실"}, // 금실 琴瑟
    {"鼠", "설"}, // 청설모 靑鼠毛
    {"道", "또"}, // 사또 使道
    {"喇", "나"}, // 나발 喇叭
    {"叭", "발"}, // 나발 喇叭
    {"牽", "경"}, // 경마 牽馬
    {"繁", "반"}, // 반영 繁纓
    {"幀", "탱"}, // 탱화 幀畵
    {"推", "퇴"}, // 퇴고 推敲
    {"刺", "라"}, // 수라 水刺
    {"否", "비"}, // 비운 否運
    {"齊", "재"}, // 재계 齊戒
    {"衰", "최"}, // 참최 斬衰
    {"差", "치"}, // 참치 參差
    {"反", "번"}, // 번복 反復
    {"帖", "체"}, // 체지 帖紙
    {"覆", "부"}, // 부재 覆載
    {"於", "오"}, // 오희 於戱
    {"佐", "자"}, // 자반 佐飯
    {"氏", "지"}, // 월지 月氏
    {"氏", "시"}, // 방상시 方相氏
    {"谷", "욕"}, // 토욕혼 吐谷渾
    {"免", "문"}, // 단문 袒免
    {"射", "역"}, // 무역 無射
    {"嗽", "소"}, // 해소 咳嗽
    {"愎", "팍"}, // 괴팍 乖愎
    {"啐", "줄"}, // 줄탁동시 啐啄同時
    {"蕁", "심"}, // 심마진 蕁麻疹
    {"及", "굽"}, // 출애굽기 出埃及記
    {"諦", "제"}, // 사성제 四聖諦
    {"卍", "완"}, // 완자 卍字
    {"迂", "오"}, // 오활 迂闊
    {"尺", "자"}, // 자문 尺文
    {"字", "짜"}, // 퇴짜 退字
    {"父", "보"}, // 상보 尙父
    {"邪", "야"}, // 호한야 呼韓邪
    {"蛇", "이"}, // 위이 委蛇
    {"羨", "연"}, // 연도 羨道
    {"衡", "횡"}, // 합종연횡 合從連衡
    {"祭", "좨"}, // 좨주 祭酒
};

constexpr unsigned kInitialNieun = hangul::initialOf(johabOfCodePoint(U'ㄴ'));
constexpr unsigned kInitialRieul = hangul::initialOf(johabOfCodePoint(U'ㄹ'));
constexpr unsigned kInitialIeung = hangul::initialOf(johabOfCodePoint(U'ㅇ'));
constexpr unsigned kFinalSios = hangul::finalOf(johabOfCodePoint(U'갓'));

bool isIotized(unsigned medial) {
    for (char32_t v : U"야여예요유이")
        if (v != 0 && hangul::medialOf(johabOfCodePoint(v)) == medial)
            return true;
    return false;
}

// The initial-sound rule in either direction, at any place in a word (compounds and the 렬/률 → 열/율
// rule put the changed form inside words): ㄹ and ㄴ stand for each other, and before ㅑㅕㅖㅛㅠㅣ both
// stand for ㅇ as well.
bool sameUnderInitialRule(TextCode syllable, TextCode reading) {
    using namespace hangul;
    if (syllable == reading)
        return true;
    if (medialOf(syllable) != medialOf(reading) || finalOf(syllable) != finalOf(reading))
        return false;
    const unsigned a = initialOf(syllable), b = initialOf(reading);
    const auto inRule = [](unsigned i) { return i == kInitialNieun || i == kInitialRieul || i == kInitialIeung; };
    if (!inRule(a) || !inRule(b))
        return false;
    return (a != kInitialIeung && b != kInitialIeung) || isIotized(medialOf(syllable));
}

// Whether a syllable of a word's reading is a reading of its Hanja: as it is, under the initial-sound
// rule, or with the ㅅ a compound writes under a reading without a final (곳간 庫間).
bool givesSyllable(TextCode syllable, const std::vector<TextCode>& readings) {
    using namespace hangul;
    const bool sios = finalOf(syllable) == kFinalSios;
    const TextCode bare = makeCode(initialOf(syllable), medialOf(syllable), kFinalFill);
    return std::any_of(readings.begin(), readings.end(), [&](TextCode r) {
        return sameUnderInitialRule(syllable, r) || (sios && finalOf(r) == kFinalFill && sameUnderInitialRule(bare, r));
    });
}

// Leaves out the words whose reading no reading of their Hanja gives: a line such as "하위:和解"
// (和解 reads 화해) would put a wrong word into another word's list, often first. A reading that the
// source's own one-syllable lines or the special readings above give is kept, so the line is left out
// only where its reading cannot be made at all.
void keepReadableWords(std::vector<SourceWord>& words, CharReadings& readings, HanjaDicStats& stats) {
    for (const auto& [hanja, reading] : kSpecialReadings) {
        const std::vector<TextCode> h = utf8ToText(hanja);
        readings[h.at(0)].push_back(utf8ToText(reading).at(0));
    }
    const std::vector<TextCode> none;
    std::erase_if(words, [&](const SourceWord& w) {
        for (std::size_t i = 0; i < w.word.size(); ++i) {
            const auto found = readings.find(w.word[i]);
            if (!givesSyllable(w.reading[i], found == readings.end() ? none : found->second)) {
                stats.unreadable.push_back(textToUtf8(w.reading.data(), w.reading.size()) + ":" +
                                           textToUtf8(w.word.data(), w.word.size()));
                return true;
            }
        }
        return false;
    });
}

bool readWords(const std::string& path, std::vector<SourceWord>& words, CharReadings& readings, HanjaDicStats& stats,
               std::string& error) {
    std::ifstream in(path);
    if (!in)
        return error = "cannot read " + path, false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        SourceWord w{utf8ToText(line.substr(0, first)), utf8ToText(line.substr(first + 1, second - first - 1))};
        const std::size_t n = w.reading.size();
        if (n == 1 && w.word.size() == 1 && isHangulSyllable(w.reading[0]) && isHanjaText(w.word)) {
            readings[w.word[0]].push_back(w.reading[0]);
            continue;
        }
        // One syllable is the reading table's; other lines mix scripts or lengths.
        if (n < 2 || n > kHanjaLengthCount || w.word.size() != n ||
            !std::all_of(w.reading.begin(), w.reading.end(), [](TextCode c) { return isHangulSyllable(c); }))
            continue;
        if (!isHanjaText(w.word)) {
            ++stats.unmapped;
            continue;
        }
        words.push_back(std::move(w));
    }
    return true;
}

} // namespace

bool writeHanjaDic(const std::string& hanjaTxt, const std::string& wordCounts,
                   const std::set<std::vector<TextCode>>& known, const std::string& output, HanjaDicStats& stats,
                   std::string& error) {
    std::vector<SourceWord> words;
    CharReadings readings;
    HanjaWordCounts counts;
    if (!readWords(hanjaTxt, words, readings, stats, error) || !readHanjaWordCounts(wordCounts, counts, error))
        return false;
    keepReadableWords(words, readings, stats);
    putCommonWordsFirst(words, counts, known);
    std::stable_partition(words.begin(), words.end(), [&](const SourceWord& w) { return known.count(w.reading); });
    std::array<int, kHanjaLengthCount> bucketCounts{};
    for (const SourceWord& w : words)
        bucketCounts[w.reading.size() - kShortest] = kMaxBuckets;
    std::array<std::vector<Bucket>, kHanjaLengthCount> buckets;
    for (int i = 0; i < kHanjaLengthCount; ++i)
        buckets[static_cast<std::size_t>(i)].resize(
            static_cast<std::size_t>(bucketCounts[static_cast<std::size_t>(i)]));
    for (const SourceWord& w : words) {
        const int n = static_cast<int>(w.reading.size());
        auto& list = buckets[static_cast<std::size_t>(n - kShortest)];
        Bucket& b =
            list[static_cast<std::size_t>(hashHanjaReading(w.reading.data(), n, static_cast<int>(list.size())))];
        auto group = std::find_if(b.begin(), b.end(), [&](const auto& g) { return g.first == w.reading; });
        if (group == b.end())
            b.push_back({w.reading, {w.word}});
        else
            group->second.push_back(w.word);
    }
    int bucketTotal = 0;
    for (int count : bucketCounts)
        bucketTotal += count;
    // The bucket blocks, then the overflow pool left free for the user's words, then the blocks the
    // buckets' chains continue into: a group that does not fit goes on in the next block of its
    // chain under its reading again, so no word is left out.
    const std::size_t firstChained = 1 + static_cast<std::size_t>(bucketTotal) + kHanjaOverflowBlocks;
    std::vector<uint8_t> file(firstChained * kHanjaBlockSize);
    const auto magic = hanjaDicMagic();
    std::copy(magic.begin(), magic.end(), file.begin());
    file[kHanjaVersionAt] = kVersion;
    for (int i = 0; i < kHanjaLengthCount; ++i)
        file[kHanjaBucketsAt + static_cast<std::size_t>(i)] =
            static_cast<uint8_t>(bucketCounts[static_cast<std::size_t>(i)]);
    std::size_t number = 1;
    for (std::size_t length = 0; length < buckets.size(); ++length) {
        const int n = static_cast<int>(length) + kShortest;
        const int room = kHanjaSlotCodes / n;
        for (const Bucket& b : buckets[length]) {
            std::size_t current = number++;
            int used = 0;
            auto put = [&](const std::vector<TextCode>& codes) {
                uint8_t* at = file.data() + current * kHanjaBlockSize + 4 + 2 * static_cast<std::size_t>(used * n);
                for (TextCode c : codes) {
                    storeLe16(at, c);
                    at += 2;
                }
                storeLe16(file.data() + current * kHanjaBlockSize, static_cast<uint16_t>(++used));
            };
            for (const auto& [reading, list] : b) {
                // The look-up offers this many words of a reading; more would never be seen.
                const std::size_t shown = std::min(list.size(), static_cast<std::size_t>(kHanjaResultCodes / n));
                stats.dropped += static_cast<int>(list.size() - shown);
                for (std::size_t k = 0; k < shown; ++k) {
                    if (k == 0 || used == room) {
                        if (used + 2 > room) {
                            const std::size_t next = file.size() / kHanjaBlockSize;
                            if (next > kLastLinkedBlock) {
                                stats.dropped += static_cast<int>(shown - k);
                                break;
                            }
                            file.resize(file.size() + kHanjaBlockSize);
                            storeLe16(file.data() + current * kHanjaBlockSize + 2, static_cast<uint16_t>(next));
                            current = next;
                            used = 0;
                        }
                        put(reading);
                    }
                    put(list[k]);
                    ++stats.kept;
                }
            }
        }
    }
    storeLe32(file.data() + kHanjaWordCountAt, static_cast<uint32_t>(stats.kept));
    if (!replaceFileAtomically(output, [&](int fd) { return writeFd(fd, file.data(), file.size()); }))
        return error = "cannot write " + output, false;
    return true;
}

} // namespace qel::spellwriter
