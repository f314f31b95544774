// Making cross-references: one walk over a document's texts collects, for every target name, the
// numbers of the places its target codes mark (page, note, picture, table, equation or outline
// number) and rewrites each reference's text from them. The make command repeats the walks until
// no reference text changes its width.
#pragma once

#include "base/text_code.h"
#include "core/payloads.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

struct ParaNode;

inline constexpr int kTargetNumberKinds = 6; // page, footnote, endnote, picture, table, equation
inline constexpr int kOutlineNumberKind = 6;
inline constexpr int kTargetOutlineCodes = 30;
// The longest reference text in codes; the numbers that do not fit whole are left out.
inline constexpr int kRefTextCodes = 1023;
// Passes the make command runs at most before it gives up.
inline constexpr int kMaxCrossRefPasses = 98;

// What the walk's visits report, or-ed over a pass.
enum CrossRefResult : int {
    kRefWidthInObject = 1, // a reference inside an object changed its width: the whole document
    kRefWidthInText = 2,   // a reference in the main text changed its width: every paragraph
    kRefTargetChanged = 4, // a target's numbers are new or changed
};

// The numbers of one target code: -1 where its place has no such number; "?" as the outline text
// when no outline number follows it.
struct TargetRecord {
    std::array<int32_t, kTargetNumberKinds> numbers{-1, -1, -1, -1, -1, -1};
    std::array<TextCode, kTargetOutlineCodes + 1> outline{'?'};
    bool operator==(const TargetRecord&) const = default;
};

struct CollectedTarget {
    std::string name;
    int passCounter = 0; // the record the next later-pass visit compares with
    std::vector<TargetRecord> records;
};

// The targets collected while the make command runs.
struct CrossRefRun {
    std::vector<CollectedTarget> targets;
    bool cancelled = false; // Esc was pressed during a walk
};
// One per program: one cross-reference make runs at a time, and its dialog follows the targets.
extern CrossRefRun g_crossRefRun;
void resetCrossRefRun();
// Before a later pass: every name's comparison starts again at its first record.
void restartCollectedTargets();

// Walks a text ring (the current document at the top), visiting every code 29 also in cells,
// captions and the texts of objects; the or of the visits' results.
int walkCrossRefs(int pass, ParaNode* ring);
// A target's numbers collected or compared; a reference's text rebuilt. The code stands at `index` of
// `para`; `holder`/`at` is its place in the main text (the outermost object's code for one inside an
// object, else the same place).
int visitCrossRef(int pass, CrossRefPayload& payload, ParaNode* para, int index, ParaNode* holder, int at);
// Rebuilds a reference's text from the records of its target name, joined by ", ".
int updateRefText(int pass, CrossRefPayload& payload, const ParaNode* para, int index, bool insideObject);

} // namespace qel
