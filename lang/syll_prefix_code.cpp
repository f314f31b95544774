/*
 * Packs text into a stream of variable-length values and unpacks it again. Both directions rest on
 * the same two tables, built at compile time: the decoder indexes them by value, and the encoder
 * searches hash maps made from them on first use. A value stands for a syllable, a pair, an ASCII
 * code or a marker for a raw 16-bit code. readValue, writeValue and valueBits each spell out the
 * same three value lengths and must change together. The order of the table entries is part of the
 * format, because a moved entry would change what existing streams decode to.
 */
#include "lang/syll_prefix_code.h"

#include "base/johab_literal.h"

#include <unordered_map>

namespace qel {

namespace {

// Entries 1-871, fifty to a line.
constexpr char kSyllablesUtf8[] =
    "다하이는의을나에리지가기어로사고한서를아거자물여은게대일수부으그위시정주람도상무음구내마들장보적말치"
    "있소인성르학모동러라만따바비전식조생세과회우신제스없두관오운질문방름해계단미경려되체남안실분속공때법"
    "건연원선양산금작화국유간진중니것행차또쓰매루달재개래히드용발데않종배각새통불영직살당반심와처든면할집"
    "난랑잘교병저글등요목날명못타임술형른판떤된머품권죽받약본까돌절입철알야쪽손결태업곳감같꾸외레설막표함"
    "덕버길파점피악근림갈력류노책몸번호잡추눈린박편강더렁석군역귀급닥움맞열온록민끼줄먹락힘격늘터느울벌증"
    "짓겨얼예많럽삼키별놓돈뒤덩찰채담초씨풀변큰빛며둥뜻승출붙크합앞천곡던색특높독굴투딸슬암긴져평극누복쩔"
    "침농트골항떨죄디청후량몹포범애싸망빠쇠끝걸땅논향액현겉올혼언익커뜨짤짐맡송준옷프떠축팔북워접덜꺼깨쟁"
    "탄규례론좋창충활놀순토밀환꽃능득짜탕틀료견령풍넣쳐둘란럼친허참백짝룩너검베습듯낮육잠릇찬몰족찌카꼬뛰"
    "광답딱써떡밥갑김끄끔염웃쓸왕벼율갖봉깔밑밖욕총필험메밤코값긋넓넘월잔련쌀률썩흐롭쩍층칠털최잎취뒷밭뼈"
    "런째뚱꾼납네녀년벗잇컫탈꼴얻옥널먼숨윗깜멍완패깍께맛싹칙낸빨뿌푸궁혈곱둑렇압꾀랫켜퍼폭숙효벙씩착탁깃"
    "낌큼혀깊껍멀럭쉬앉폐곤괴끗똑좌찍춤황걱균꼭밝벽빈겹듬빌끈맥빼섞흘쭉희응좀티곧덧옮홀닷엄굳떼똥벅볼꺽꿈"
    "맨솜쌓칼엇컥흔님둔앙존확읽퉁끌립섬섯억었젓찔칵헤념될척퇴낙삭셈쥐쪼굽뚝뭉뽑솔젖짧콩객냥넉녹슷엉즐첫륵"
    "숭십옛측뻔좁봄줌획닿뚜묻뻑섭졸냄늙늦딴믿협흉겁끓닭뜸맺묘묵쓴쭈테훈흰릿삯흙힌곁깥닌듣맹얽촌튼홍낱덮렵"
    "앗캐덤돋릴빙슴쌍찾붕턱겅끊낚늬쁜엿웅칭톨갓걷굵냉뜩륙몽숫옴징쿵펴렬빗빤쁘짠쩽케펄휘뇌몇욱짚츠깎꼼낳뎅"
    "쇄춘갸굿껄껏뚫럿멸붓쑥잃헌겸눌돕됨및삐쏘옆즈즘첩훌흥곰낼슨쩌틈핵혜홑댕샘센쉽얇옹쨍혹룬뻗찮갚략싱엽즉"
    "탐텔플휴겪낭녁닫랜롱맑뭇싣첨촉햇흡닦땡랭묶볍빚뻐엮옳왼잖쯤쾌톱팽흩갱깐멋빡삶쌜윤즙쫄컴톡푹돼띠렷뿔솟"
    "숲얕융잊궐깡껑꽂낫듭맏브삿싫얄칸캉탑헛꿀꿰룻볕솥씻촘컬컷퀴택툭픈갗뗑뱃붉숯싯씌콜팥퓨헝횡겊녘땔랗렴뼛"
    "뾰셔싼쌈씬았얹엎였윷젊쫑클텁퍽푼헐혁흠꺾놈";

// Values 872-999, blank-separated, thirty-two to a line.
constexpr char kPairsUtf8[] = "하다 하는 리다 으로 사람 이나 거리 에서 하여 있는 가지 거나 따위 하고 학회 하게 또는 "
                              "하나 어떤 지다 물건 일을 이다 마음 만든 나무 위를 되는 나라 에게 르는 어서 "
                              "소리 서로 리는 없이 여러 어지 이는 르다 들어 내는 내다 자리 쓰는 주의 자기 없다 정한 "
                              "하지 성질 기의 보다 머리 위에 람이 들이 못하 있다 기다 물을 이름 아니 대로 "
                              "기를 다른 나다 같은 리를 부분 대하 몹시 이루 않고 위의 정하 나타 일정 물의 기는 모양 "
                              "치다 종류 가다 하거 사이 람의 위하 치는 아서 작은 남의 지는 나는 가는 려고 "
                              "어나 적으 음식 적인 랑하 기가 매우 생각 기에 도록 들다 고기 물이 없는 생기 것을 아주 "
                              "람을 드는 만들 일이 스럽 아이 리에 건을 상태 구하 따라 이를 주는 되다 이르 ";

// The Johab codes of the syllables of a UTF-8 text, blanks skipped.
template <std::size_t N>
consteval std::array<TextCode, N> johabCodesOf(const char* utf8, std::size_t size) {
    // This runs only at compile time, so a throw here stops the build instead of happening at run
    // time.
    std::array<TextCode, N> codes{};
    std::size_t count = 0;
    // The size counts the literal's closing 0, which the bound leaves out.
    for (std::size_t i = 0; i + 1 < size;) {
        const char32_t cp = johab_literal_detail::decodeUtf8(utf8, i);
        if (cp == U' ')
            continue;
        const TextCode code = johabOfCodePoint(cp);
        if (code == 0 || count == N)
            throw "the syllable table holds something else than its syllables";
        codes[count++] = code;
    }
    if (count != N)
        throw "the syllable table has the wrong number of entries";
    return codes;
}

// One entry fewer than the full table, because value 0 is not in the text.
constexpr auto kSyllableCodes = johabCodesOf<kFrequentSyllableCount - 1>(kSyllablesUtf8, sizeof kSyllablesUtf8);
// Blanks are skipped, so pair i lies at codes 2i and 2i + 1; 하다, the first, becomes value 872.
constexpr auto kPairCodes = johabCodesOf<2 * kSyllablePairCount>(kPairsUtf8, sizeof kPairsUtf8);

constexpr std::array<TextCode, kFrequentSyllableCount> makeFrequentSyllables() {
    std::array<TextCode, kFrequentSyllableCount> table{};
    table[0] = kFirstCharCode;
    // The listed syllables move up by one: 다, the first in the text, gets value 1.
    for (std::size_t i = 0; i < kSyllableCodes.size(); ++i)
        table[i + 1] = kSyllableCodes[i];
    return table;
}

constexpr std::array<SyllablePair, kSyllablePairCount> makeSyllablePairs() {
    std::array<SyllablePair, kSyllablePairCount> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = {kPairCodes[2 * i], kPairCodes[2 * i + 1]};
    return table;
}

constexpr auto kFrequentSyllables = makeFrequentSyllables();
constexpr auto kSyllablePairs = makeSyllablePairs();

// Reads bits from the most significant bit of each byte on; never past the last byte.
class BitReader {
public:
    // The reader keeps only the pointer, so the bytes must outlive it.
    BitReader(const uint8_t* bytes, std::size_t n) : m_bytes(bytes), m_bitCount(n * 8) {}

    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_bitCount - m_position; }
    void seek(std::size_t position) { m_position = position; }

    // False when fewer than count bits are left.
    bool read(int count, uint32_t& value) {
        // A failed read leaves the position where it was.
        if (remaining() < static_cast<std::size_t>(count))
            return false;
        value = 0;
        // The first bit read ends up highest. Position 10 is bit 5 of byte 1: 10 / 8 = 1 and 7 -
        // 10 % 8 = 5.
        for (int i = 0; i < count; ++i, ++m_position)
            value = value << 1 | ((m_bytes[m_position / 8] >> (7 - m_position % 8)) & 1u);
        return true;
    }

private:
    const uint8_t* m_bytes;
    std::size_t m_bitCount;
    std::size_t m_position = 0;
};

// The prefix tells the length: 0 and 3 bits give 0-7, 10 and 6 bits give 8-71, 11 and 10 bits give
// 72-1095. The bits 10 000101 are 5 + 8 = 13. False means the stream ended inside the value.
bool readValue(BitReader& bits, uint32_t& value) {
    uint32_t prefix = 0;
    if (!bits.read(1, prefix))
        return false;
    if (prefix == 0)
        return bits.read(3, value);
    if (!bits.read(1, prefix))
        return false;
    if (prefix == 0) {
        if (!bits.read(6, value))
            return false;
        value += 8;
        return true;
    }
    if (!bits.read(10, value))
        return false;
    // The largest ten-bit number gives 1023 + 72 = 1095, exactly the literal value, so no value
    // beyond the known ranges can come out.
    value += 72;
    return true;
}

// Whether the stream ends here: at its last bit, or with nothing but padding left in its last byte.
bool atStreamEnd(BitReader& bits) {
    const std::size_t left = bits.remaining();
    if (left == 0)
        return true;
    // Padding is at most seven bits, so a whole byte left over must hold more data.
    if (left >= 8)
        return false;
    const std::size_t position = bits.position();
    uint32_t rest = 0;
    bits.read(static_cast<int>(left), rest);
    // Up to seven 1 bits cannot be a value, since one that begins with 11 takes twelve bits. With
    // 3 bits left, the padding reads as 7.
    if (rest == (1u << left) - 1)
        return true;
    // The bits were only looked at, so they are given back for the next value.
    bits.seek(position);
    return false;
}

// Prefix and number together: 1 + 3, 2 + 6 or 2 + 10 bits. The encoder compares its choices by
// these lengths.
int valueBits(int value) {
    return value < 8 ? 4 : value < 72 ? 8 : 12;
}

class BitWriter {
public:
    void write(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            // A new byte starts out as 0, so only the 1 bits have to be set.
            if (m_used % 8 == 0)
                m_bytes.push_back(0);
            if ((value >> i) & 1u)
                m_bytes.back() |= static_cast<uint8_t>(0x80u >> (m_used % 8));
            ++m_used;
        }
    }
    // Takes 0 to 1095; the high bits of a larger value would be lost. 13 is written as 10 and then
    // 5 in six bits, the byte 0x85 if it starts one.
    void writeValue(int value) {
        if (value < 8) {
            write(0, 1);
            write(static_cast<uint32_t>(value), 3);
        } else if (value < 72) {
            write(0b10, 2);
            write(static_cast<uint32_t>(value - 8), 6);
        } else {
            write(0b11, 2);
            write(static_cast<uint32_t>(value - 72), 10);
        }
    }
    // Adds up to seven 1 bits, which atStreamEnd recognises. The bytes are moved out, so this is
    // the last call on a writer.
    std::vector<uint8_t> finish() {
        while (m_used % 8 != 0)
            write(1, 1);
        return std::move(m_bytes);
    }

private:
    std::vector<uint8_t> m_bytes;
    std::size_t m_used = 0;
};

struct EncoderTables {
    std::unordered_map<TextCode, int> single;
    std::unordered_map<uint32_t, int> pair;
};

const EncoderTables& encoderTables() {
    static const EncoderTables tables = [] {
        EncoderTables t;
        // emplace keeps an entry already present, so a code listed twice would be written with its
        // lower value.
        for (int i = 0; i < kFrequentSyllableCount; ++i)
            t.single.emplace(kFrequentSyllables[static_cast<std::size_t>(i)], i);
        for (int i = 0; i < kSyllablePairCount; ++i) {
            const SyllablePair& p = kSyllablePairs[static_cast<std::size_t>(i)];
            // The key holds the first code in its upper 16 bits, so the order within a pair
            // matters. encodeSyllPrefix builds its key the same way.
            t.pair.emplace(static_cast<uint32_t>(p[0]) << 16 | p[1], kFirstPairValue + i);
        }
        return t;
    }();
    return tables;
}

// The value of one code alone, or the literal value (its 16 bits follow).
int singleValue(TextCode code) {
    const EncoderTables& t = encoderTables();
    // The table is asked first because its values can take 4 or 8 bits, while an ASCII value takes
    // 12.
    if (auto it = t.single.find(code); it != t.single.end())
        return it->second;
    // 'A' (65) becomes 1000 + 65 - 32 = 1033.
    if (code >= 32 && code <= 126)
        return kFirstAsciiValue + code - 32;
    return kLiteralValue;
}

// A literal costs 12 + 16 = 28 bits.
int singleBits(TextCode code) {
    const int value = singleValue(code);
    return valueBits(value) + (value == kLiteralValue ? 16 : 0);
}

} // namespace

const std::array<TextCode, kFrequentSyllableCount>& frequentSyllables() {
    return kFrequentSyllables;
}

const std::array<SyllablePair, kSyllablePairCount>& syllablePairs() {
    return kSyllablePairs;
}

int decodeSyllPrefix(const uint8_t* bytes, std::size_t n, TextCode* out, std::size_t capacity) {
    // Without room for the closing 0 nothing can be written, not even an empty text.
    if (capacity == 0)
        return -1;
    std::size_t count = 0;
    out[0] = 0;
    if (n == 0)
        return 0;
    // The 0 is written again after each code, so out is terminated wherever decoding stops.
    auto put = [&](TextCode code) {
        if (count + 1 >= capacity)
            return false;
        out[count++] = code;
        out[count] = 0;
        return true;
    };
    BitReader bits(bytes, n);
    // One value is read before the end is tested, so a lone byte 0xFF is a cut-off value and gives
    // -1, not an empty text.
    do {
        uint32_t value = 0;
        if (!readValue(bits, value))
            return -1;
        bool stored = true;
        if (value < kFrequentSyllableCount) {
            stored = put(kFrequentSyllables[value]);
        } else if (value < kFirstAsciiValue) {
            const SyllablePair& pair = kSyllablePairs[value - kFirstPairValue];
            // If only the first half of a pair fits, it stays in out and the result is -1.
            stored = put(pair[0]) && put(pair[1]);
        } else if (value < kLiteralValue) {
            stored = put(static_cast<TextCode>(value - kFirstAsciiValue + 32));
        } else {
            uint32_t code = 0;
            if (!bits.read(16, code))
                return -1;
            stored = put(static_cast<TextCode>(code));
        }
        if (!stored)
            return -1;
    } while (!atStreamEnd(bits));
    return static_cast<int>(count);
}

std::vector<uint8_t> encodeSyllPrefix(std::span<const TextCode> text) {
    // cost[i]: the fewest bits for text[i..]; choice[i]: whether a pair starts there.
    const std::size_t n = text.size();
    std::vector<int> cost(n + 1, 0);
    std::vector<int> pairAt(n, -1);
    const EncoderTables& t = encoderTables();
    // Working from the end, the best costs of the rest are known before each choice; cost[n] is 0
    // for the empty rest.
    for (std::size_t i = n; i-- > 0;) {
        cost[i] = singleBits(text[i]) + cost[i + 1];
        if (i + 1 < n) {
            auto it = t.pair.find(static_cast<uint32_t>(text[i]) << 16 | text[i + 1]);
            // A pair takes 12 bits and must be strictly cheaper. 하다 is written as two singles,
            // since 하 (2) and 다 (1) take 4 bits each; two syllables of 8 bits each would lose to
            // their pair.
            if (it != t.pair.end() && valueBits(it->second) + cost[i + 2] < cost[i]) {
                cost[i] = valueBits(it->second) + cost[i + 2];
                pairAt[i] = it->second;
            }
        }
    }
    BitWriter writer;
    // The second pass goes forwards and follows the choices; a pair uses up two codes.
    for (std::size_t i = 0; i < n;) {
        if (pairAt[i] >= 0) {
            writer.writeValue(pairAt[i]);
            i += 2;
            continue;
        }
        const int value = singleValue(text[i]);
        writer.writeValue(value);
        if (value == kLiteralValue)
            writer.write(text[i], 16);
        ++i;
    }
    return writer.finish();
}

} // namespace qel
