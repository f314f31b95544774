// Batch printing of a generated 100-page A4 document in the installed fonts to a PostScript
// file through the Level 2 driver, and to PCL files through the PCL printers (further below): pages per second of the
// whole job, spooling excluded, and the PostScript bytes a page. Two texts: one that shows every Hangul syllable and
// level-1 Hanja (16,088 distinct characters, the glyph cache's worst case), and one with the character statistics of
// real prose (about 700 distinct characters, the common ones on every page). When Ghostscript is installed, its turning
// of the same pages (our PostScript) into PDF is timed in the same run and the ratio of the two is reported (counter
// "vs_gs_pdfwrite": how many times faster our whole print job is than that one conversion). That PDF is the
// peer of our PostScript's size ("ps_vs_pdf_bytes") and of Ghostscript's rendering speed on it
// ("gs_render_vs_pdf_min" and "_median": its pages a second on ours over those on the PDF, of five runs each).
// A mixed page (tables, pictures of one photograph, equations) is printed through the same path
// as the text page it is made from: its cost and bytes a page are given over the text page's, and
// its PostScript beside the PDF of the same pages as above.
#include "base/child_process.h"
#include "bench/bench_document.h"
#include "core/bridge/editor_services.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/edit_state.h"
#include "core/frame_size.h"
#include "core/payload_registry.h"
#include "objects/eqn_format.h"
#include "objects/frame_obj.h"
#include "objects/picture_obj.h"
#include "objects/table_cells.h"
#include "render/drivers/page_driver.h"
#include "render/paper_sizes.h"
#include "render/print/page_output.h"
#include "render/print/print_job.h"
#include "storage/config.h"
#include "tests/support/picture_doc_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using namespace qel;

constexpr int kParas = 1430; // about 100 A4 pages

// The characters of prose, most frequent first: Hangul syllables of the common vowels and finals,
// some Hanja and the Latin letters, 706 in all, in an order shuffled once with a fixed seed.
std::vector<TextCode> proseCharacters() {
    constexpr int kMedials[] = {0, 4, 8, 13, 18, 20, 1, 5, 6, 9}; // a eo o u eu i ae e yeo wa
    constexpr int kFinals[] = {0, 4, 8, 21, 16, 1};               // none n l ng m g
    std::vector<TextCode> hangul;
    for (int initial = 0; initial < 19; ++initial)
        for (int medial : kMedials)
            for (int final : kFinals)
                hangul.push_back(
                    johabOfCodePoint(static_cast<char32_t>(0xAC00 + (initial * 21 + medial) * 28 + final)));
    std::mt19937 random(700);
    std::shuffle(hangul.begin(), hangul.end(), random);
    hangul.resize(620);
    std::vector<TextCode> characters = hangul;
    for (int i = 0; i < 60; ++i)
        characters.push_back(static_cast<TextCode>(0x4000 + i * 37 % 4888));
    for (int i = 0; i < 26; ++i)
        characters.push_back(static_cast<TextCode>('a' + i));
    std::shuffle(characters.begin() + 40, characters.end(), random); // the most frequent stay Hangul
    return characters;
}

// A word's k-th character in prose: the character of rank r comes with a frequency of 1 / r
// (Zipf's law), drawn through a hash of the position so that the text is the same in every run.
TextCode proseWordCode(int p, int w, int k) {
    static const std::vector<TextCode> characters = proseCharacters();
    static const std::vector<double> cumulative = [] {
        std::vector<double> sums;
        double sum = 0;
        for (std::size_t rank = 1; rank <= characters.size(); ++rank)
            sums.push_back(sum += 1.0 / static_cast<double>(rank));
        return sums;
    }();
    uint32_t h = static_cast<uint32_t>(p) * 2654435761u ^ static_cast<uint32_t>(w) * 40503u ^ static_cast<uint32_t>(k);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    const double target = cumulative.back() * (static_cast<double>(h) / 4294967296.0);
    const auto at = std::upper_bound(cumulative.begin(), cumulative.end(), target) - cumulative.begin();
    return characters[std::min(static_cast<std::size_t>(at), characters.size() - 1)];
}

// How many distinct characters the document shows.
int countDistinctCharacters() {
    std::vector<bool> seen(0x10000);
    int count = 0;
    const ParaNode* head = curDocSlot().paraList;
    const ParaNode* para = head;
    do {
        for (int i = 0; i + 1 < para->length; ++i) {
            const TextCode code = paraText(para)[i];
            count += seen[code] ? 0 : 1;
            seen[code] = true;
        }
        para = para->next;
    } while (para != head);
    return count;
}

// The cases: the two texts, and every character again with the glyph-cache setting at 10 KB, whose
// print jobs get 250 KB at 300 dpi: about the 256 KB every job had before the budget grew with
// the job, for the ratio of the two in one run.
enum BenchCase : int { kEveryCharacter = 0, kProse = 1, kEveryCharacterSmallCache = 2 };

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Seconds Ghostscript takes to turn a PostScript file into the output of one of its devices (a PDF,
// a printer's PCL); negative when it is not installed or failed.
double ghostscriptSeconds(const std::filesystem::path& dir, const std::string& postscript, const std::string& device,
                          const std::string& resolution = {}) {
    const std::filesystem::path out = dir / ("same_pages." + device);
    std::filesystem::remove(out);
    ChildSpec spec;
    spec.argv = {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=" + device, "-sOutputFile=" + out.string()};
    if (!resolution.empty())
        spec.argv.push_back("-r" + resolution);
    spec.argv.push_back(postscript);
    spec.stdoutFile = (dir / "gs.log").string();
    spec.timeoutMs = 600000;
    const auto start = std::chrono::steady_clock::now();
    const ChildResult result = runChild(spec);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return result.succeeded() && std::filesystem::exists(out) ? took.count() : -1.0;
}

// Ghostscript's rendering of a PostScript or PDF file at 300 dpi with no output, several times:
// the fastest and the median seconds, or negative ones when it failed.
struct RenderSeconds {
    double min = -1.0;
    double median = -1.0;
};

RenderSeconds ghostscriptRenderSeconds(const std::filesystem::path& dir, const std::string& file) {
    constexpr int kRuns = 5;
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        ChildSpec spec;
        spec.argv = {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=nullpage", "-r300", file};
        spec.stdoutFile = (dir / "gs.log").string();
        spec.timeoutMs = 600000;
        const auto start = std::chrono::steady_clock::now();
        if (!runChild(spec).succeeded())
            return {};
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    return {runs.front(), runs[runs.size() / 2]};
}

// Our PostScript of `pages` pages beside the PDF Ghostscript made of it ("same_pages.pdfwrite" in
// `dir`): its size over the PDF's ("ps_vs_pdf_bytes") and Ghostscript's pages a second on it over
// those on the PDF ("gs_render_vs_pdf_min" and "_median", of five runs each).
void comparePdfPeer(benchmark::State& state, const std::filesystem::path& dir, const std::string& postscript,
                    int pages) {
    const std::filesystem::path pdf = dir / "same_pages.pdfwrite";
    state.counters["ps_vs_pdf_bytes"] = static_cast<double>(std::filesystem::file_size(postscript)) /
                                        static_cast<double>(std::filesystem::file_size(pdf));
    const RenderSeconds oursRendered = ghostscriptRenderSeconds(dir, postscript);
    const RenderSeconds pdfRendered = ghostscriptRenderSeconds(dir, pdf.string());
    if (oursRendered.min > 0 && pdfRendered.min > 0) {
        state.counters["gs_pages/s_ps"] = pages / oursRendered.min;
        state.counters["gs_render_vs_pdf_min"] = pdfRendered.min / oursRendered.min;
        state.counters["gs_render_vs_pdf_median"] = pdfRendered.median / oursRendered.median;
    }
}

// Seconds one batch print job of the current document takes; negative when it failed.
double printJobSeconds(const std::string& output) {
    const auto start = std::chrono::steady_clock::now();
    BatchPrintRequest request;
    request.windowless = true;
    request.outputName = output;
    const bool printed = runBatchPrint(request) == 0;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return printed ? took.count() : -1.0;
}

// Seconds of several print jobs of the current document: the fastest and the median, or negative
// ones when a job failed.
RenderSeconds printJobRuns(const std::string& output, int runs) {
    std::vector<double> took;
    for (int i = 0; i < runs; ++i) {
        const double seconds = printJobSeconds(output);
        if (seconds < 0)
            return {};
        took.push_back(seconds);
    }
    std::sort(took.begin(), took.end());
    return {took.front(), took[took.size() / 2]};
}

void BM_BatchPrintPostScript(benchmark::State& state) {
    bench::InstalledFontScreen screen("print-bench", 640, 480);
    g_config.set(cfg::kPageOutline, 1);
    g_config.set(cfg::kPrinterFile, "ps2.pdr");
    g_config.set(cfg::kOutputPort, kPortFile);
    g_config.set(cfg::kPrinterPaperKind, kPaperKindA4);
    const bool prose = state.range(0) == kProse;
    if (state.range(0) == kEveryCharacterSmallCache)
        g_config.set(cfg::kGlyphCacheKb, 10);
    bench::startBenchDocument(kParas, prose ? proseWordCode : bench::benchWordCode);
    const int pages = getLastPage() + 1;
    const std::string output = (screen.user() / "out.ps").string();
    for (auto _ : state) {
        BatchPrintRequest request;
        request.windowless = true;
        request.outputName = output;
        if (runBatchPrint(request) != 0) {
            state.SkipWithError("the print job failed");
            break;
        }
    }
    state.counters["pages"] = pages;
    state.counters["characters"] = countDistinctCharacters();
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pages, benchmark::Counter::kIsRate);
    const std::string ps = readWholeFile(output);
    std::size_t definitions = 0;
    for (std::size_t at = ps.find(" A\n"); at != std::string::npos; at = ps.find(" A\n", at + 1))
        ++definitions;
    state.counters["ps_bytes/page"] = static_cast<double>(ps.size()) / static_cast<double>(std::max(pages, 1));
    state.counters["glyph_defs/page"] = static_cast<double>(definitions) / static_cast<double>(std::max(pages, 1));
    const char* label = prose                               ? "prose"
                        : state.range(0) == kEveryCharacter ? "every character"
                                                            : "every character, 250 KB";
    state.SetLabel(label);
    const double theirs = ghostscriptSeconds(screen.user(), output, "pdfwrite");
    if (theirs > 0) {
        // Our time per job is measured again outside the loop so that the two are comparable.
        state.counters["gs_pdfwrite_s"] = theirs;
        state.counters["vs_gs_pdfwrite"] = theirs / printJobSeconds(output);
        comparePdfPeer(state, screen.user(), output, pages);
    } else {
        state.SetLabel(std::string(label) + ", Ghostscript not installed: no comparison");
    }
}
BENCHMARK(BM_BatchPrintPostScript)
    ->Arg(kEveryCharacter)
    ->Arg(kProse)
    ->Arg(kEveryCharacterSmallCache)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// --- A mixed page beside a text page ---------------------------------------------------------

// A photograph-like 24-bit BMP of `width` x `height` (smooth shading with noise, so that dithering
// has work on every pixel), written once; every picture frame of the mixed document shows it.
bool writePhoto(const std::filesystem::path& file, int width, int height) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t dataBytes = static_cast<uint32_t>(rowBytes * height);
    std::string bytes(54, '\0');
    auto put32 = [&](std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + dataBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, dataBytes);
    std::mt19937 random(3);
    for (int y = 0; y < height; ++y) {
        std::string row(static_cast<std::size_t>(rowBytes), '\0');
        for (int x = 0; x < width; ++x) {
            const int base = (x * 255 / width + y * 255 / height) / 2;
            for (int c = 0; c < 3; ++c)
                row[static_cast<std::size_t>(x * 3 + c)] =
                    static_cast<char>(std::clamp(base + static_cast<int>(random() % 41) - 20 + c * 10, 0, 255));
        }
        bytes += row;
    }
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

std::vector<TextCode> asciiCodes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Puts the cursor at the start of `para`, or after its first `index` characters.
void cursorAt(ParaNode* para, int index = 0) {
    g_editState.cursorPara = para;
    g_editState.cursorIndex = index;
    g_editState.cursorLine = 0;
}

// A picture frame of the photograph, 2 x 1.5 inches, in a paragraph of its own before `para`.
bool insertPhoto(ParaNode* para, const std::string& file) {
    return test::insertPictureBefore(para, test::newPictureFrame(file, 100, 100, 3600, 2700)) != nullptr;
}

// A table of three rows and three columns with words in its cells, framed, one cell shaded, before
// `para`.
bool insertTable(ParaNode* para) {
    cursorAt(para);
    const int32_t widths[] = {2400, 2400, 3600};
    BoxObj* box = insTableByWidths(3, 3, widths);
    if (!box)
        return false;
    for (int i = 0; i < box->cellCount; ++i) {
        box->cells[i].borders = {1, 1, 1, 1};
        if (!fillCellFromText(box, i, asciiCodes("cell " + std::to_string(i + 1) + " of the table")))
            return false;
    }
    box->cells[4].shading = 30;
    return true;
}

// An equation placed as a character after the first two characters of `para`, its line keeping
// the text's spacing.
bool insertEquation(ParaNode* para) {
    if (!test::insertEquation(para, 2, asciiCodes("x = {-b +- sqrt {b^2 - 4ac}} over {2a} + sum from {i=1} to n i^2"),
                              true))
        return false;
    relayoutPara(para, 0);
    return true;
}

// The text document of the benchmark with, every fourth paragraph, a table, a picture of the one
// photograph or an equation in turn: about one of each a page.
bool addObjects(const std::string& photo) {
    std::vector<ParaNode*> paras;
    for (ParaNode* para = curDocSlot().paraList;;) {
        paras.push_back(para);
        para = para->next;
        if (para == curDocSlot().paraList)
            break;
    }
    for (std::size_t i = 3; i < paras.size(); i += 4) {
        const std::size_t kind = i / 4 % 3;
        const bool added = kind == 0   ? insertTable(paras[i])
                           : kind == 1 ? insertPhoto(paras[i], photo)
                                       : insertEquation(paras[i]);
        if (!added)
            return false;
    }
    renumberDoc();
    layoutWholeDoc();
    cursorAt(curDocSlot().paraList);
    return true;
}

// The same printing path (Level 2 PostScript to a file) for a text document and for the same
// text with tables, pictures and equations between its paragraphs: seconds a page of each, and the
// mixed page's cost over the text page's ("mixed_vs_text_min", "_median" of the runs); bytes a
// page of each and their ratio; and the mixed pages' PostScript beside the PDF of them, as above.
void BM_MixedPageVsTextPage(benchmark::State& state) {
    constexpr int kMixedParas = 150; // about ten text pages
    constexpr int kRuns = 5;
    bench::InstalledFontScreen screen("print-bench", 640, 480);
    g_config.set(cfg::kPageOutline, 1);
    g_config.set(cfg::kPrinterFile, "ps2.pdr");
    g_config.set(cfg::kOutputPort, kPortFile);
    g_config.set(cfg::kPrinterPaperKind, kPaperKindA4);
    const std::string output = (screen.user() / "out.ps").string();
    const std::filesystem::path photo = screen.user() / "photo.bmp";
    if (!writePhoto(photo, 600, 450)) {
        state.SkipWithError("the photograph could not be written");
        return;
    }
    bench::startBenchDocument(kMixedParas, proseWordCode);
    const int textPages = getLastPage() + 1;
    const RenderSeconds text = printJobRuns(output, kRuns);
    const double textBytes = static_cast<double>(std::filesystem::file_size(output));
    if (!addObjects(photo.string())) {
        state.SkipWithError("the objects could not be added");
        return;
    }
    const int mixedPages = getLastPage() + 1;
    RenderSeconds mixed;
    for (auto _ : state)
        mixed = printJobRuns(output, kRuns);
    if (text.min <= 0 || mixed.min <= 0) {
        state.SkipWithError("a print job failed");
        return;
    }
    state.counters["text_pages"] = textPages;
    state.counters["mixed_pages"] = mixedPages;
    state.counters["mixed_vs_text_min"] = (mixed.min / mixedPages) / (text.min / textPages);
    state.counters["mixed_vs_text_median"] = (mixed.median / mixedPages) / (text.median / textPages);
    const double mixedBytes = static_cast<double>(std::filesystem::file_size(output));
    state.counters["text_bytes/page"] = textBytes / textPages;
    state.counters["mixed_bytes/page"] = mixedBytes / mixedPages;
    state.counters["mixed_vs_text_bytes"] = (mixedBytes / mixedPages) / (textBytes / textPages);
    // The mixed pages' PostScript beside the PDF of the same pages.
    if (ghostscriptSeconds(screen.user(), output, "pdfwrite") > 0)
        comparePdfPeer(state, screen.user(), output, mixedPages);
    else
        state.SetLabel("Ghostscript not installed: no comparison with the PDF");
}
BENCHMARK(BM_MixedPageVsTextPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// The PCL printers: the same generated pages through a printer description, pages per second and
// printer bytes a page, beside Ghostscript's device for a like printer turning our PostScript of
// the same pages into its PCL in the same run (counter "vs_gs": how many times faster our whole
// print job is than that conversion).
struct PclBenchCase {
    const char* label;
    const char* description; // the installed printer description
    bool glyphDense;         // every syllable and Hanja rather than prose
    const char* gsDevice;
    const char* gsResolution;
};

constexpr PclBenchCase kPclBenchCases[] = {
    {"pcl5e, prose", "pcl5e.pdr", false, "ljet4", "600"},
    {"dj500, prose", "dj500.pdr", false, "djet500", "300"},
    {"hplj4, every character", "hplj4.pdr", true, "ljet4", "600"},
};

void BM_BatchPrintPcl(benchmark::State& state) {
    const PclBenchCase& c = kPclBenchCases[static_cast<std::size_t>(state.range(0))];
    bench::InstalledFontScreen screen("print-bench", 640, 480);
    g_config.set(cfg::kPageOutline, 1);
    g_config.set(cfg::kOutputPort, kPortFile);
    g_config.set(cfg::kPrinterPaperKind, kPaperKindA4);
    bench::startBenchDocument(kParas, c.glyphDense ? bench::benchWordCode : proseWordCode);
    const int pages = getLastPage() + 1;
    const std::string output = (screen.user() / "out.prn").string();
    g_config.set(cfg::kPrinterFile, c.description);
    bool failed = false;
    for (auto _ : state) {
        BatchPrintRequest request;
        request.windowless = true;
        request.outputName = output;
        if (runBatchPrint(request) != 0) {
            state.SkipWithError("the print job failed");
            failed = true;
            break;
        }
    }
    if (failed)
        return;
    state.counters["pages"] = pages;
    state.counters["characters"] = countDistinctCharacters();
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pages, benchmark::Counter::kIsRate);
    state.counters["bytes/page"] =
        static_cast<double>(std::filesystem::file_size(output)) / static_cast<double>(std::max(pages, 1));
    state.SetLabel(c.label);

    // Our PostScript of the same pages, for Ghostscript to turn into its printer's PCL.
    const std::string postscript = (screen.user() / "same_pages.ps").string();
    g_config.set(cfg::kPrinterFile, "ps2.pdr");
    const bool havePostScript = printJobSeconds(postscript) > 0;
    g_config.set(cfg::kPrinterFile, c.description);
    const double theirs =
        havePostScript ? ghostscriptSeconds(screen.user(), postscript, c.gsDevice, c.gsResolution) : -1.0;
    if (theirs > 0) {
        state.counters["gs_s"] = theirs;
        state.counters["vs_gs"] = theirs / printJobSeconds(output);
    } else {
        state.SetLabel(std::string(c.label) + ", Ghostscript not installed: no comparison");
    }
}
BENCHMARK(BM_BatchPrintPcl)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
