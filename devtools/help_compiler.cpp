// Compiles our help text (data/help/qel_help.txt, UTF-8) into the help file "qel.hlp" the help
// viewer reads, packing each page's text with the syllable prefix code, and writes the default
// "manual.cfg" of the installation.
//
// Source: "#" starts a comment line. "= N" starts topic N; "+" starts the next page of the same
// text as topic N + 1, chained to the page before. Other lines are text; "{words|N}" shows the
// words as a link to topic N. Topics the source leaves out show the contents (topic 0).
#include "base/byte_order.h"
#include "base/text_code.h"
#include "base/unicode_map.h"
#include "lang/syll_prefix_code.h"
#include "ui/help/help_file.h"
#include "ui/help/manual.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kMaxLineWidth = 392; // pixels right of the text origin inside the viewer
// Counted after parseSource has dropped the blank lines at a page's end; blank lines between text
// lines do count.
constexpr int kMaxPageLines = 12;

// `sourceLine` is the line of the page's "= N" or "+" mark. The flags are complete only once the
// next mark has been read, since a following "+" still adds kHelpHasNext to this page.
struct Page {
    int topic = 0;
    int sourceLine = 0;
    uint8_t flags = 0;
    std::vector<std::string> lines;
};

// `bytes` holds the link records first, eight bytes each, then the packed text, so `linkCount` is
// what tells where the text starts: with two links it starts at byte 16.
struct CompiledPage {
    std::vector<uint8_t> bytes;
    int linkCount = 0;
    uint8_t flags = 0;
};

[[noreturn]] void fail(int line, const std::string& message) {
    std::fprintf(stderr, "qel_help.txt:%d: %s\n", line, message.c_str());
    std::exit(1);
}

// Widths in pixels, which compilePage adds up to place links and to check the line width. Codes
// from 0x7F up to kFirstSymbolCode, and control codes such as a tab, end the run, because a
// guessed width would shift the links after them.
int codeWidth(qel::TextCode code, int line) {
    if (code >= 32 && code < 0x7F)
        return 8;
    if (code >= qel::kFirstSymbolCode)
        return 16;
    fail(line, "a character the interface font does not draw at a known width");
}

// Walks the page row by row, gathering plain codes in `text` and link boxes in `links`, and packs
// the text only at the end. `pages` is needed just to check that link targets exist.
CompiledPage compilePage(const Page& page, const std::map<int, Page>& pages) {
    std::vector<qel::TextCode> text;
    std::vector<uint8_t> links;
    int linkCount = 0;
    for (std::size_t row = 0; row < page.lines.size(); ++row) {
        const int lineNo = page.sourceLine + static_cast<int>(row) + 1;
        const std::vector<qel::TextCode> codes = qel::utf8ToText(page.lines[row]);
        int x = 0;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            // A brace always opens a link, so the text cannot show a literal "{". Without a "|"
            // both searches run to the end of the row, and the closing brace is reported as
            // missing.
            if (codes[i] == '{') {
                std::size_t bar = i + 1;
                while (bar < codes.size() && codes[bar] != '|')
                    ++bar;
                std::size_t end = bar;
                while (end < codes.size() && codes[end] != '}')
                    ++end;
                if (end >= codes.size())
                    fail(lineNo, "a link without its closing brace");
                int target = 0;
                for (std::size_t k = bar + 1; k < end; ++k) {
                    if (codes[k] < '0' || codes[k] > '9')
                        fail(lineNo, "a link target that is not a topic number");
                    target = target * 10 + (codes[k] - '0');
                }
                if (!pages.count(target))
                    fail(lineNo, "a link to topic " + std::to_string(target) + ", which the source does not hold");
                // The link box is start, top, width and target, 16 bits each. "{AB|12}" at x = 40
                // adds "AB" to the text and stores start 40, width 16 and target 12; the braces
                // and the number take no room on the line.
                const int start = x;
                for (std::size_t k = i + 1; k < bar; ++k) {
                    text.push_back(codes[k]);
                    x += codeWidth(codes[k], lineNo);
                }
                qel::appendLe16(links, static_cast<uint16_t>(start));
                qel::appendLe16(links, static_cast<uint16_t>(row * qel::kHelpLineHeight));
                qel::appendLe16(links, static_cast<uint16_t>(x - start));
                qel::appendLe16(links, static_cast<uint16_t>(target));
                ++linkCount;
                // Continues behind the closing brace, as the loop's own increment steps over it.
                i = end;
                continue;
            }
            text.push_back(codes[i]);
            x += codeWidth(codes[i], lineNo);
        }
        if (x > kMaxLineWidth)
            fail(lineNo, "a line wider than the help window");
        // The end code separates rows and does not follow the last one; a blank row inside the
        // page adds nothing but this code.
        if (row + 1 < page.lines.size())
            text.push_back(qel::kParaEndCode);
    }
    // The index entry keeps the link count in a single byte.
    if (linkCount > 255)
        fail(page.sourceLine, "more than 255 links on a page");
    if (static_cast<int>(text.size()) > qel::kMaxHelpPageCodes)
        fail(page.sourceLine, "a page longer than the viewer takes");
    CompiledPage out;
    out.bytes = links;
    const std::vector<uint8_t> packed = qel::encodeSyllPrefix(text);
    out.bytes.insert(out.bytes.end(), packed.begin(), packed.end());
    if (static_cast<int>(out.bytes.size()) > qel::kMaxHelpPageBytes)
        fail(page.sourceLine, "a page over the page size of the help file");
    out.linkCount = linkCount;
    out.flags = page.flags;
    return out;
}

// `current` may point into `pages` while topics are added, because a std::map does not move its
// elements on insertion.
std::map<int, Page> parseSource(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        fail(0, "cannot read " + path);
    std::map<int, Page> pages;
    Page* current = nullptr;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line[0] == '#')
            continue;
        if (line.rfind("= ", 0) == 0 || line == "+") {
            int topic = 0;
            if (line == "+") {
                if (!current)
                    fail(lineNo, "a continued page before any topic");
                // The chain works by topic number: after "= 5" a "+" becomes topic 6, with the
                // next flag on 5 and the previous flag on 6. A later "= 6" is then refused as
                // given twice.
                topic = current->topic + 1;
                current->flags |= qel::kHelpHasNext;
            } else {
                std::istringstream number(line.substr(2));
                if (!(number >> topic) || topic < 0 || topic > 0xFFFF)
                    fail(lineNo, "a topic line without a topic number");
            }
            if (pages.count(topic))
                fail(lineNo, "topic " + std::to_string(topic) + " given twice");
            Page& page = pages[topic];
            page.topic = topic;
            page.sourceLine = lineNo;
            if (line == "+")
                page.flags |= qel::kHelpHasPrevious;
            current = &page;
            continue;
        }
        if (!current) {
            if (!line.empty())
                fail(lineNo, "text before the first topic");
            continue;
        }
        current->lines.push_back(line);
    }
    for (auto& [topic, page] : pages) {
        while (!page.lines.empty() && page.lines.back().empty())
            page.lines.pop_back();
        if (static_cast<int>(page.lines.size()) > kMaxPageLines)
            fail(page.sourceLine, "a page of more than 12 lines: continue it with \"+\"");
    }
    // main relies on topic 0: it stands in for the topics left out, and it keeps the map from
    // being empty when the highest topic is taken.
    if (!pages.count(0))
        fail(0, "no contents topic 0");
    return pages;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE QEL_HLP MANUAL_CFG\n", argv[0]);
        return 2;
    }
    const std::map<int, Page> pages = parseSource(argv[1]);
    // The index runs up to the highest topic without gaps: topics 0, 1 and 7 give eight entries.
    const int topicCount = pages.rbegin()->first + 1;
    std::map<int, CompiledPage> compiled;
    for (const auto& [topic, page] : pages)
        compiled[topic] = compilePage(page, pages);

    std::vector<uint8_t> file;
    qel::appendLe16(file, static_cast<uint16_t>(topicCount));
    const std::size_t pagesStart =
        qel::kHelpIndexStart + static_cast<std::size_t>(topicCount) * qel::kHelpIndexEntrySize;
    std::map<int, std::size_t> offsets;
    std::size_t next = pagesStart;
    // The offsets follow the map's topic order, and the pages must be appended below in that same
    // order.
    for (const auto& [topic, page] : compiled) {
        offsets[topic] = next;
        next += page.bytes.size();
    }
    // A topic left out gets the offset, size and link count of topic 0 but no flags, since its
    // neighbours by number do not continue the contents page. Each entry is nine bytes (4 + 2 + 1
    // + 1 + 1); `pagesStart` is right only while kHelpIndexEntrySize agrees.
    for (int topic = 0; topic < topicCount; ++topic) {
        const bool own = compiled.count(topic) != 0;
        const CompiledPage& page = compiled.at(own ? topic : 0);
        qel::appendLe32(file, static_cast<uint32_t>(offsets.at(own ? topic : 0)));
        qel::appendLe16(file, static_cast<uint16_t>(page.bytes.size()));
        file.push_back(static_cast<uint8_t>(page.linkCount));
        file.push_back(0);
        file.push_back(own ? page.flags : 0);
    }
    for (const auto& [topic, page] : compiled)
        file.insert(file.end(), page.bytes.begin(), page.bytes.end());

    std::FILE* out = std::fopen(argv[2], "wb");
    // The result of fclose counts too, because buffered bytes may fail to reach the disk only
    // then.
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    // No directory: the manual directory of the installation the file lies in applies.
    if (!qel::writeManualCfgFile(argv[3], "")) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
