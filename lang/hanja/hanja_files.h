// The Hanja files of the dictionary directory besides the word dictionary: the radical file (radicals,
// their stroke groups and the Hanja of each group) and the meaning file (a meaning word and reading
// such as 하늘천 -> 天).
#pragma once

#include "base/text_code.h"

#include <vector>

namespace qel {

inline constexpr char kHanjaRadicalFile[] = "HJBUSU.DAT";

// One radical of the radical file: its character and where its stroke table lies.
struct HanjaRadical {
    TextCode code = 0;
    int groups = 0;
    int offset = 0;
};
// One stroke group of a radical: the strokes besides the radical and where its Hanja lie.
struct HanjaStrokeGroup {
    int strokes = 0;
    int count = 0;
    int offset = 0;
};

// The radical file of the dictionary directory, open for reading while the object lives.
class HanjaRadicalFile {
public:
    HanjaRadicalFile() = default;
    ~HanjaRadicalFile();
    HanjaRadicalFile(const HanjaRadicalFile&) = delete;
    HanjaRadicalFile& operator=(const HanjaRadicalFile&) = delete;

    // False when the file cannot be opened.
    bool open();

    // The readers; false when the file is not open, on a short read, a failed seek or counts that
    // do not fit the reads they come from.
    bool readRadicals(std::vector<HanjaRadical>& out) const;
    bool readStrokeGroups(const HanjaRadical& radical, std::vector<HanjaStrokeGroup>& out) const;
    bool readHanjaOfGroup(const HanjaStrokeGroup& group, std::vector<TextCode>& out) const;

private:
    int m_fd = -1;
};

// The Hanja of a meaning key of at most 5 codes: 0 with the code in out; -1 key longer than 5 codes,
// -2 not found, -3 no meaning file, -4 a short read or a wrong magic.
int lookupHanjaMeaning(const TextCode* key, int count, TextCode& out);

} // namespace qel
