// The engine's set-up: host callbacks, option slots, error reporting, the dictionary set with its
// open and close, the message texts and the state record.
#include "lang/spell/spell_engine_state.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "lang/spell/affix_dics.h"
#include "lang/spell/dic_release.h"

#include <cstring>
#include <utility>

namespace qel {

using namespace literals;

namespace {

SpellEngineState engine;

// Indexed by message kind, so the order is fixed: kMessageRemembered (14) has to stay the
// fifteenth text. A missing entry would be a null pointer, which getSuggestionMessage passes to
// strlen.
const char* const kMessages[kSpellMessageCount] = {
    "맞춤법이 틀렸습니다."_jh,
    "비표준어가 사용되었습니다."_jh,
    "띄어쓰기가 잘못되었습니다."_jh,
    "철자가 틀렸습니다."_jh,
    "토씨가 틀렸습니다."_jh,
    "틀린 한자어입니다."_jh,
    "'-이/-히' 틀린 낱말입니다."_jh,
    "비표준 토씨가 사용되었습니다."_jh,
    "비표준 씨끝이 사용되었습니다."_jh,
    "비표준 낱말과 토씨가 사용되었습니다."_jh,
    "비표준 낱말과 씨끝이 사용되었습니다."_jh,
    "중복된 어절이 발견되었습니다."_jh,
    "복합명사를 단위명사로 띄었습니다."_jh,
    "문장부호 다음에 여백이 없습니다."_jh,
    "이전에 틀린 낱말을 참조하여 고쳤습니다."_jh,
    "혼동하기 쉬운 말을 사용하셨습니다. 제시낱말 참조(F6)"_jh,
    "혼동하기 쉬운 말과 비표준 토씨가 사용되었습니다.(F6)"_jh,
    "혼동하기 쉬운 말과 비표준 씨끝이 사용되었습니다.(F6)"_jh,
    "보조용언을 띄었습니다."_jh,
};

// A null callback is refused before the slot is touched, so a failed call leaves the earlier
// registration working.
template <typename Fn>
int registerCallback(Fn& slot, Fn fn) {
    if (!fn)
        return -1;
    slot = fn;
    return 0;
}

} // namespace

SpellEngineState& spellEngine() {
    return engine;
}

int setSpellAllocFn(SpellAllocFn fn) {
    return registerCallback(spellEngine().alloc, fn);
}
int setSpellReallocFn(SpellReallocFn fn) {
    return registerCallback(spellEngine().realloc, fn);
}
int setSpellFreeFn(SpellFreeFn fn) {
    return registerCallback(spellEngine().free, fn);
}
int setSpellPathFn(SpellPathFn fn) {
    return registerCallback(spellEngine().path, fn);
}

int setSpellOption(int index, int32_t value) {
    if (index < 0 || index >= kSpellOptionCount)
        return -1;
    spellEngine().options[static_cast<std::size_t>(index)] = value;
    return 0;
}

// On -1 value is left as the caller had it, so it needs its own initial value if the result is not
// checked.
int getSpellOption(int index, int32_t& value) {
    if (index < 0 || index >= kSpellOptionCount)
        return -1;
    value = spellEngine().options[static_cast<std::size_t>(index)];
    return 0;
}

void setSpellErrorReport(bool on) {
    spellEngine().errorReport = on;
}

bool isSpellErrorReport() {
    return spellEngine().errorReport;
}

void reportSpellError(int code) {
    if (spellEngine().errorReport)
        setError(code);
}

void reportSpellFileError(int code, const char* path) {
    if (!spellEngine().errorReport)
        return;
    setError(code);
    setErrorFileName(path);
}

// The path is asked for even while reporting is off; a slot without a path is reported with an
// empty file name.
void reportSpellSlotError(int code, int slot) {
    char path[kSpellPathSize];
    reportSpellFileError(code, getSpellPath(slot, path) ? path : "");
}

bool isSpellDicV11() {
    return spellEngine().dicV11;
}

const char* spellMessageText(int kind) {
    return kind >= 0 && kind < kSpellMessageCount ? kMessages[kind] : "";
}

int getSuggestionMessage(int n, TextCode* out, bool lengthOnly) {
    const SuggestionListState& s = spellEngine().suggestions;
    // The kind is read from kinds while the list length comes from items, so n has to lie inside
    // both before either is indexed.
    if (n < 0 || static_cast<std::size_t>(n) >= s.items.size() || static_cast<std::size_t>(n) >= s.kinds.size()) {
        if (!lengthOnly && out)
            out[0] = 0;
        return 0;
    }
    const char* text = spellMessageText(s.kinds[static_cast<std::size_t>(n)][0]);
    const int bytes = static_cast<int>(std::strlen(text));
    if (!lengthOnly && out)
        bytesToCodes(reinterpret_cast<const uint8_t*>(text), out);
    // The result is the same with or without lengthOnly. Kind 0 has nine Hangul syllables of two
    // Johab bytes, a blank and a full stop: 20 bytes, so 26 is returned.
    return bytes + 6;
}

// A view into the engine's own list, not a copy: it must not be kept across the building of
// another list.
std::span<const std::array<int16_t, 2>> suggestionKinds() {
    return spellEngine().suggestions.kinds;
}

// --- Memory from the host.

SpellBlock::SpellBlock(SpellBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

SpellBlock& SpellBlock::operator=(SpellBlock&& other) noexcept {
    // Without this test a self-move would free the block and lose its contents.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SpellBlock::~SpellBlock() {
    release();
}

// The old block goes first, so after a failure the object is empty rather than unchanged. The
// upper limit keeps the size within the int32_t the host callback takes.
bool SpellBlock::allocate(std::size_t size) {
    release();
    if (!spellEngine().alloc || size > 0x7FFFFFFF)
        return false;
    // A block of 0 bytes is still a block: the tables of an empty dictionary.
    void* p = spellEngine().alloc(static_cast<int32_t>(size == 0 ? 1 : size));
    if (!p)
        return false;
    m_data = static_cast<uint8_t*>(p);
    // Keeps the size asked for: a request for 0 bytes has a non-null pointer and size 0.
    m_size = size;
    return true;
}

// Uses the free callback registered now, not the one present at allocation, so the host must not
// exchange its callbacks for an unrelated set while blocks are alive. Calling it twice is harmless
// because the pointer is cleared.
void SpellBlock::release() {
    if (m_data && spellEngine().free)
        spellEngine().free(m_data);
    m_data = nullptr;
    m_size = 0;
}

// --- The set.

int openSpellDics() {
    int (*const opens[])() = {openMainDic,    openParticleDic, openEndingDic,    openUserDic,
                              openEnglishDic, openMarkDic,     openReplaceBuffer};
    clearAffixCaches();
    for (auto open : opens) {
        if (open() != 0) {
            // Every close runs, including those of dictionaries after the failing one, whose open
            // was never reached. It also leaves reload true, so the flag is cleared only after a
            // complete open.
            closeSpellDics(false);
            return -1;
        }
    }
    spellEngine().reload = false;
    return 0;
}

void closeSpellDics(bool keep) {
    // Set ahead of the closes so that they already run under the new value.
    spellEngine().reload = !keep;
    closeMainDic();
    closeParticleDic();
    closeEndingDic();
    closeUserDic();
    // Opens are counted: while another opener still holds the main dictionary, the supplemental
    // ones stay open with it.
    if (spellEngine().mainDic.count == 0)
        closeSuppDics();
    closeEnglishDic();
    closeMarkDic();
    closeReplaceBuffer();
}

void resetSpellEngine() {
    SpellEngineState& e = spellEngine();
    // Down to the last count, and the tables freed, while the callbacks are still there.
    e.reload = true;
    // Ends only because closeMainDic lowers the count on each call.
    while (e.mainDic.count > 0)
        closeMainDic();
    while (e.warnDic.count > 0)
        closeWarnDic();
    // A count of 3 becomes 1, so the single close further down is the last one; a count of 0 stays
    // 0.
    for (AffixDicState* dic : {&e.particles, &e.endings})
        dic->count = std::min(dic->count, 1);
    releaseMarkDic();
    releaseSuppSlots();
    releaseUserDic();
    releaseReplaceBuffer();
    e.english.count = std::min(e.english.count, 1);
    closeParticleDic();
    closeEndingDic();
    closeEnglishDic();
    releaseMainDicPages();
    e.warnDic.nodes.release();
    e.warnDic.index.release();
    releaseAffixDics();
    // Has to come last: it also drops the callbacks, and SpellBlock::release without a free
    // callback merely forgets its pointer.
    e = SpellEngineState{};
}

} // namespace qel
