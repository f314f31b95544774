// The standard forms of the non-standard particles and endings the dictionaries accept with a
// remark. A row's number (from 1) is what the analysis keeps of the form it met; the rows of each
// table are in falling order of their first jamo byte, so a search stops at the first row whose
// first byte is lower than the text's.
#include "lang/spell/suggestions.h"

#include <algorithm>
#include <array>
#include <span>

namespace qel {

namespace {

// Finds the standard form of a non-standard particle or ending by comparing jamo bytes with tables
// built at compile time. findStandardForm is the way in: affixBytes turns the text into bytes,
// searchRows looks for a row that begins it, and an ending without a row is tried once more with a
// pre-final part taken off. The result is a 0-based row index, which standardFormRow turns into
// the row for the caller. Nothing is kept here between calls; the caller holds the 1-based number
// and can pass it back to skip the search.
constexpr StandardFormRow kParticleRows[] = {
    {affixOf(U"은커니와"), affixOf(U"은커녕")},
    {affixOf(U"여요"), affixOf(U"어요")},
    {affixOf(U"엘랑"), affixOf(U"에는")},
    {affixOf(U"는커니와"), affixOf(U"는커녕")},
};

// The first row whose written form begins the text wins, so a longer form must stand before a
// shorter one that begins it: with 지만 above 지만서도, the text 지만서도 would be answered with 지 instead
// of 지만. Adding or removing a row shifts the numbers of the rows below it. A leading ㄹ, ㄴ or ㅂ is
// the final of the syllable before, and _ stands for no final there, so ㄹ려 becoming _려 also takes
// the ㄹ off that syllable. An empty standard form drops the written part.
constexpr StandardFormRow kEndingRows[] = {
    {affixOf(U"ㅂ니다레"), affixOf(U"_는구려")},
    {affixOf(U"ㅂ네다레"), affixOf(U"_는구려")},
    {affixOf(U"ㄹ이만큼"), affixOf(U"_리만큼")},
    {affixOf(U"ㄹ려며는"), affixOf(U"_려면은")},
    {affixOf(U"ㄹ려"), affixOf(U"_려")},
    {affixOf(U"ㄹ랴면은"), affixOf(U"ㄹ려면은")},
    {affixOf(U"ㄹ랴며는"), affixOf(U"ㄹ려면은")},
    {affixOf(U"ㄹ랩메"), affixOf(U"_려네")},
    {affixOf(U"ㄹ래야"), affixOf(U"_려야")},
    {affixOf(U"ㄹ래믄"), affixOf(U"_려면")},
    {affixOf(U"ㄹ래문"), affixOf(U"_려면")},
    {affixOf(U"ㄹ래두"), affixOf(U"_려도")},
    {affixOf(U"ㄹ래다"), affixOf(U"_려더")},
    {affixOf(U"ㄹ래"), affixOf(U"_려")},
    {affixOf(U"ㄹ람더"), affixOf(U"_렵니다")},
    {affixOf(U"ㄹ라믄"), affixOf(U"_려고")},
    {affixOf(U"ㄹ라면"), affixOf(U"_려면")},
    {affixOf(U"ㄹ라꼬"), affixOf(U"_려고")},
    {affixOf(U"ㄹ라구"), affixOf(U"_려고")},
    {affixOf(U"ㄹ라"), affixOf(U"_려")},
    {affixOf(U"ㄹ께"), affixOf(U"ㄹ게")},
    {affixOf(U"ㄴ데이"), affixOf(U"_다")},
    {affixOf(U"ㄴ께네"), affixOf(U"_니까")},
    {affixOf(U"ㄴ께"), affixOf(U"_니까")},
    {affixOf(U"_이소"), affixOf(U"ㅂ시오")},
    {affixOf(U"_꾸마"), affixOf(U"ㄹ게")},
    {affixOf(U"찌"), affixOf(U"지")},
    {affixOf(U"짝시면"), affixOf(U"작시면")},
    {affixOf(U"지비"), affixOf(U"니다")},
    {affixOf(U"지만서도"), affixOf(U"지만")},
    {affixOf(U"지만"), affixOf(U"지")},
    {affixOf(U"이만큼"), affixOf(U"으리만큼")},
    {affixOf(U"이"), affixOf(U"")},
    {affixOf(U"읍니다"), affixOf(U"습니다")},
    {affixOf(U"으랴고"), affixOf(U"으려고")},
    {affixOf(U"으나따나"), affixOf(U"으나마")},
    {affixOf(U"우요"), affixOf(U"")},
    {affixOf(U"우"), affixOf(U"오")},
    {affixOf(U"요"), affixOf(U"오")},
    {affixOf(U"옵네"), affixOf(U"옵니")},
    {affixOf(U"올씨"), affixOf(U"올시")},
    {affixOf(U"올습니다"), affixOf(U"올시다")},
    {affixOf(U"예요"), affixOf(U"에요")},
    {affixOf(U"야지만서도"), affixOf(U"야지만")},
    {affixOf(U"아오"), affixOf(U"사오")},
    {affixOf(U"씨"), affixOf(U"시")},
    {affixOf(U"쑤록"), affixOf(U"수록")},
    {affixOf(U"쎄"), affixOf(U"세")},
    {affixOf(U"싸록"), affixOf(U"수록")},
    {affixOf(U"싶이"), affixOf(U"시피")},
    {affixOf(U"시지만서도"), affixOf(U"시지만")},
    {affixOf(U"시어서라믄"), affixOf(U"시어서라면")},
    {affixOf(U"시랴고"), affixOf(U"고")},
    {affixOf(U"시게시리"), affixOf(U"시게끔")},
    {affixOf(U"습디다레"), affixOf(U"더구려")},
    {affixOf(U"습니다레"), affixOf(U"는구려")},
    {affixOf(U"슈"), affixOf(U"쇼")},
    {affixOf(U"수록에"), affixOf(U"수록")},
    {affixOf(U"소냐"), affixOf(U"쏘냐")},
    {affixOf(U"서라믄"), affixOf(U"서라면")},
    {affixOf(U"믄"), affixOf(U"면")},
    {affixOf(U"므나"), affixOf(U"무나")},
    {affixOf(U"문"), affixOf(U"면")},
    {affixOf(U"며는"), affixOf(U"면은")},
    {affixOf(U"메다"), affixOf(U"니다")},
    {affixOf(U"먼"), affixOf(U"면")},
    {affixOf(U"머는"), affixOf(U"며는")},
    {affixOf(U"만서도"), affixOf(U"만")},
    {affixOf(U"리오"), affixOf(U"리요")},
    {affixOf(U"로쎄"), affixOf(U"로세")},
    {affixOf(U"로구면"), affixOf(U"로구먼")},
    {affixOf(U"로구만"), affixOf(U"로구먼")},
    {affixOf(U"로구료"), affixOf(U"로구려")},
    {affixOf(U"로고나"), affixOf(U"로구나")},
    {affixOf(U"려며는"), affixOf(U"려면은")},
    {affixOf(U"런고"), affixOf(U"런가")},
    {affixOf(U"러이"), affixOf(U"더이")},
    {affixOf(U"러니"), affixOf(U"")},
    {affixOf(U"러"), affixOf(U"느")},
    {affixOf(U"랴고"), affixOf(U"려고")},
    {affixOf(U"랴"), affixOf(U"려")},
    {affixOf(U"래믄"), affixOf(U"라면")},
    {affixOf(U"래문"), affixOf(U"라면")},
    {affixOf(U"래니께"), affixOf(U"라니까")},
    {affixOf(U"래"), affixOf(U"라")},
    {affixOf(U"라우"), affixOf(U"라")},
    {affixOf(U"라믄"), affixOf(U"라면")},
    {affixOf(U"라무나"), affixOf(U"려무나")},
    {affixOf(U"디유"), affixOf(U"데요")},
    {affixOf(U"디여"), affixOf(U"디까")},
    {affixOf(U"디껴"), affixOf(U"디까")},
    {affixOf(U"디"), affixOf(U"데")},
    {affixOf(U"든데"), affixOf(U"던데")},
    {affixOf(U"든"), affixOf(U"던")},
    {affixOf(U"드라"), affixOf(U"더라")},
    {affixOf(U"드"), affixOf(U"더")},
    {affixOf(U"뎁쇼"), affixOf(U"데요")},
    {affixOf(U"데다"), affixOf(U"디다")},
    {affixOf(U"데까"), affixOf(U"디까")},
    {affixOf(U"덜"), affixOf(U"들")},
    {affixOf(U"던대"), affixOf(U"던데")},
    {affixOf(U"더라믄"), affixOf(U"더라면")},
    {affixOf(U"더구면"), affixOf(U"더구먼")},
    {affixOf(U"더고"), affixOf(U"더구")},
    {affixOf(U"더"), affixOf(U"다")},
    {affixOf(U"댑쇼"), affixOf(U"데요")},
    {affixOf(U"대"), affixOf(U"다")},
    {affixOf(U"닝께"), affixOf(U"니까")},
    {affixOf(U"닝깨"), affixOf(U"니까")},
    {affixOf(U"닝까"), affixOf(U"니까")},
    {affixOf(U"니끼니"), affixOf(U"니까")},
    {affixOf(U"니껴"), affixOf(U"니까")},
    {affixOf(U"니께니"), affixOf(U"니까")},
    {affixOf(U"니께네"), affixOf(U"니까")},
    {affixOf(U"니께"), affixOf(U"니까")},
    {affixOf(U"니꺄"), affixOf(U"니까")},
    {affixOf(U"니깐드루"), affixOf(U"니까")},
    {affixOf(U"니까드루"), affixOf(U"니까")},
    {affixOf(U"니까니"), affixOf(U"니까")},
    {affixOf(U"니까네"), affixOf(U"니까")},
    {affixOf(U"는이보다"), affixOf(U"느니보다")},
    {affixOf(U"는디유"), affixOf(U"는데요")},
    {affixOf(U"는디"), affixOf(U"는데")},
    {affixOf(U"는뎁쇼"), affixOf(U"는데")},
    {affixOf(U"는댑쇼"), affixOf(U"는데")},
    {affixOf(U"는대"), affixOf(U"는데")},
    {affixOf(U"는기"), affixOf(U"는가")},
    {affixOf(U"는구면"), affixOf(U"는구먼")},
    {affixOf(U"는구만"), affixOf(U"는구먼")},
    {affixOf(U"는구마"), affixOf(U"는구먼")},
    {affixOf(U"는구료"), affixOf(U"는구려")},
    {affixOf(U"는고나"), affixOf(U"는구나")},
    {affixOf(U"노매라"), affixOf(U"는구나")},
    {affixOf(U"노라믄"), affixOf(U"노라면")},
    {affixOf(U"노니"), affixOf(U"나니")},
    {affixOf(U"네다"), affixOf(U"니다")},
    {affixOf(U"냐구"), affixOf(U"냐고")},
    {affixOf(U"나따나"), affixOf(U"나마")},
    {affixOf(U"나다나"), affixOf(U"나마")},
    {affixOf(U"꾸"), affixOf(U"꼬")},
    {affixOf(U"께"), affixOf(U"게")},
    {affixOf(U"껄"), affixOf(U"걸")},
    {affixOf(U"꺼나"), affixOf(U"거나")},
    {affixOf(U"깝쇼"), affixOf(U"까요")},
    {affixOf(U"길레요"), affixOf(U"기에")},
    {affixOf(U"길레"), affixOf(U"기에")},
    {affixOf(U"길래요"), affixOf(U"기에")},
    {affixOf(U"길래"), affixOf(U"기에")},
    {affixOf(U"구면"), affixOf(U"구먼")},
    {affixOf(U"구만"), affixOf(U"구먼")},
    {affixOf(U"구료"), affixOf(U"구려")},
    {affixOf(U"구"), affixOf(U"고")},
    {affixOf(U"고져"), affixOf(U"고자")},
    {affixOf(U"고저"), affixOf(U"고자")},
    {affixOf(U"고나"), affixOf(U"구나")},
    {affixOf(U"게시리"), affixOf(U"게끔")},
    {affixOf(U"게까지만서도"), affixOf(U"게까지만")},
    {affixOf(U"것"), affixOf(U"겠")},
    {affixOf(U"건덴"), affixOf(U"건댄")},
    {affixOf(U"건데"), affixOf(U"건대")},
    {affixOf(U"거드며는"), affixOf(U"거든")},
    {affixOf(U"개시리"), affixOf(U"게끔")},
};

// Equal neighbours pass, as several rows share a first byte; only a rise would put a row out of
// reach behind the break in searchRows.
template <std::size_t N>
constexpr bool fallsByFirstByte(const StandardFormRow (&rows)[N]) {
    for (std::size_t i = 1; i < N; ++i)
        if (rows[i].written.bytes[0] > rows[i - 1].written.bytes[0])
            return false;
    return true;
}
// A row put in the wrong place fails the build. Only first bytes are compared here, so the order
// of longer before shorter forms has to be kept by hand.
static_assert(fallsByFirstByte(kParticleRows) && fallsByFirstByte(kEndingRows), "the search stops early");

// The pre-final parts split off an ending whose whole text has no row, the first that fits.
constexpr JamoPattern kPreFinals[] = {
    affixOf(U"ㄴ다"), affixOf(U"ㄴ"),     affixOf(U"ㄹ"),     affixOf(U"ㅂ시"), affixOf(U"ㅂ"),   affixOf(U"ㅆ겠"),
    affixOf(U"ㅆ다"), affixOf(U"ㅆ었겠"), affixOf(U"ㅆ었다"), affixOf(U"ㅆ었"), affixOf(U"ㅆ을"), affixOf(U"ㅆ"),
    affixOf(U"겠다"), affixOf(U"겠"),     affixOf(U"느냐"),   affixOf(U"는"),   affixOf(U"다"),   affixOf(U"더니"),
    affixOf(U"더라"), affixOf(U"더"),     affixOf(U"라"),     affixOf(U"려"),   affixOf(U"리라"), affixOf(U"신다"),
    affixOf(U"시겠"), affixOf(U"시려"),   affixOf(U"시었"),   affixOf(U"시"),   affixOf(U"야겠"), affixOf(U"자"),
    affixOf(U"을"),   affixOf(U"이")};

// An unknown kind gets an empty span, which the callers turn into a null row or -1 without a check
// of their own.
std::span<const StandardFormRow> rowsOf(int kind) {
    if (kind == kStandardFormParticle)
        return kParticleRows;
    if (kind == kStandardFormEnding)
        return kEndingRows;
    return {};
}

// Jamo bytes of a text whose first code may be a lone final (the letter of the syllable before):
// its fill bytes are left out so that it starts with the final byte.
int affixBytes(const TextCode* text, std::array<uint8_t, kMaxAnalysedBytes + 4>& out) {
    // Longer texts are cut to the codes that fit, three bytes each, rather than refused; a row
    // only has to match the beginning of the text.
    int n = 0;
    while (text[n] != 0 && n < kMaxAnalysedBytes / 3)
        ++n;
    std::array<TextCode, kMaxAnalysedBytes / 3 + 1> codes{};
    std::copy_n(text, n, codes.begin());
    std::array<uint8_t, kMaxAnalysedBytes + 4> bytes{};
    encodeJamoBytes(codes.data(), bytes.data(), n);
    // A lone final is encoded with fill bytes for its initial and medial, and both go: ㄹ께 gives
    // six bytes, of which the last four remain, the same four that affixOf makes of it. A code
    // with a real vowel but no initial loses only the first byte.
    int skip = 0;
    if (bytes[0] == (kJamoByteInitial | hangul::kInitialFill))
        skip = bytes[1] == (kJamoByteMedial | hangul::kMedialFill) ? 2 : 1;
    int length = 0;
    // The array starts zeroed and has room beyond the longest encoded text, so a zero ends the
    // copy.
    while (bytes[static_cast<std::size_t>(skip + length)] != 0) {
        out[static_cast<std::size_t>(length)] = bytes[static_cast<std::size_t>(skip + length)];
        ++length;
    }
    out[static_cast<std::size_t>(length)] = 0;
    return length;
}

// Returns the index of the first row whose written form is a prefix of the bytes, or -1. What
// follows the matched part is not looked at.
int searchRows(std::span<const StandardFormRow> rows, const uint8_t* bytes, int length) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const JamoPattern& written = rows[r].written;
        // Rows with an equal or higher first byte are passed over one by one. For a text starting
        // with ㅁ the search ends at 리오, the first row starting with ㄹ.
        if (written.bytes[0] < bytes[0])
            break;
        // The length test comes first so that a row longer than the text is never compared past
        // its end.
        if (written.length <= length &&
            std::equal(written.bytes.begin(), written.bytes.begin() + written.length, bytes))
            return static_cast<int>(r);
    }
    return -1;
}

} // namespace

// Takes the 0-based index that findStandardForm returns, not the 1-based number; its -1 for a miss
// gives null here.
const StandardFormRow* standardFormRow(int kind, int row) {
    const std::span<const StandardFormRow> rows = rowsOf(kind);
    return row >= 0 && static_cast<std::size_t>(row) < rows.size() ? &rows[static_cast<std::size_t>(row)] : nullptr;
}

int findStandardForm(int kind, const TextCode* text, int& number) {
    const std::span<const StandardFormRow> rows = rowsOf(kind);
    // A number found earlier decides alone and the text is not read. With the four particle rows,
    // 4 gives index 3 and 5 gives -1.
    if (number > 0)
        return static_cast<std::size_t>(number) <= rows.size() ? number - 1 : -1;
    if (!text || rows.empty())
        return -1;
    std::array<uint8_t, kMaxAnalysedBytes + 4> bytes{};
    const int length = affixBytes(text, bytes);
    if (length == 0)
        return -1;
    const int row = searchRows(rows, bytes.data(), length);
    // Particles have no pre-final parts, so their search ends here either way. A miss stores 0,
    // which a later call takes as not yet searched.
    if (row >= 0 || kind != kStandardFormEnding) {
        number = row + 1;
        return row;
    }
    // Only the first pre-final part that fits is split off, and its result stands even when the
    // rest has no row; this is why 겠다 comes before 겠 in the list. 겠구만 has no row as a whole, 겠
    // fits, and the remaining 구만 leads to 구먼. The index then describes the rest, not the whole
    // ending.
    for (const JamoPattern& preFinal : kPreFinals) {
        // The part must be shorter than the text, so at least one byte is left for searchRows to
        // read.
        if (preFinal.length >= length ||
            !std::equal(preFinal.bytes.begin(), preFinal.bytes.begin() + preFinal.length, bytes.begin()))
            continue;
        const int split = searchRows(rows, bytes.data() + preFinal.length, length - preFinal.length);
        number = split + 1;
        return split;
    }
    // No pre-final part fitted, and number keeps the value it came with.
    return -1;
}

} // namespace qel
