// The tip sets: a text file that starts with the line "#한걸음씩" and holds tips, each beginning at
// a line whose first character after blanks and tabs is "."; a tip line "IMAGE x y name" places a
// picture. Headless: the window that shows the tips is ui/lang/tips_window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

inline constexpr int kTipSetCount = 3;
inline constexpr std::size_t kTipsFileMax = 1 << 20; // a larger file is refused

// One tip set held in memory: the bytes, the offset of every tip's first line, and the directory
// the file was found in (its pictures are looked up there first).
struct TipsFile {
    std::string bytes;
    std::vector<std::size_t> tipOffsets;
    std::string dir;
    int count() const { return static_cast<int>(tipOffsets.size()); }
};

// A picture line of a tip: its place from the tip's text origin and its lower-cased file name.
struct TipImage {
    int x = 0;
    int y = 0;
    std::string name;
};

// Splits the bytes into tips; false when the first line is not the header or no tip follows.
bool parseTips(std::string_view bytes, TipsFile& out);
// The lines of tip `index` (the line that begins it left out), each without its line end.
std::vector<std::string_view> tipLines(const TipsFile& tips, int index);
// Reads a picture line; false for any other line.
bool parseTipImage(std::string_view line, TipImage& out);

// The file name of a set 0-2: "tips_1.dat" to "tips_3.dat".
std::string tipsFileName(int set);
// Loads set 0-2 from the user directory, else the dictionary directory; false when it is in
// neither, cannot be read or holds no tip.
bool loadTipsFile(int set, TipsFile& out);
// A picture of a tip beside the tips file, else in the user, then the dictionary directory; empty
// when the name is not a plain file name or is nowhere.
std::string findTipImage(const TipsFile& tips, std::string_view name);

} // namespace qel
