// Batch printing of a generated 100-page A4 document in the installed fonts to a PostScript
// file through the Level 2 driver: pages per second of the whole job, spooling excluded. When
// LibreOffice is installed, the same text converted to PDF by it is timed in the same run and the
// ratio of the two is reported (counter "vs_libreoffice": how many times faster qel is).
#include "core/doc_model.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/error_state.h"
#include "core/johab_literal.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "core/unicode_map.h"
#include "render/dev_scale.h"
#include "render/drivers/page_driver.h"
#include "render/fonts/font_config.h"
#include "render/fonts/font_manager.h"
#include "render/page_setup.h"
#include "render/paper_sizes.h"
#include "render/print/page_output.h"
#include "render/print/print_job.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/child_process.h"
#include "storage/config.h"
#include "storage/install_dirs.h"
#include "ui/graphics.h"
#include "ui/headless_front_end.h"
#include "ui/memory_video.h"
#include "ui/scripted_keyboard.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace qel;
using namespace qel::literals;

constexpr int kParas = 1430; // about 100 A4 pages
constexpr int kWordsPerPara = 40;

TextCode wordCode(int p, int w, int k) {
    if (w % 5 == 4)
        return static_cast<TextCode>('a' + (p + w + k) % 26);
    if (w % 7 == 3)
        return static_cast<TextCode>(0x4000 + (p * 31 + w * 7 + k) % 4888);
    return johabOfCodePoint(static_cast<char32_t>(0xAC00 + (p * 211 + w * 17 + k * 5) % 11172));
}

void startDocument() {
    resetDocModel();
    resetErrorState();
    internShape(makeDefaultCharShape());
    internShape(makeDefaultParaShape());
    internShape(makeDefaultTabSet());
    StyleTable& defaults = g_styleTables.tables[kDefaultStyles];
    defaults.count = 1;
    std::copy_n("바탕글"_jh, 7, defaults.styles[0].name.begin());
    resetWinStyles(0);
    resetWinStyles(1);
    newEmptyDoc();
    PageSetup setup = makeBuiltinPageSetup();
    curDocSlot().pageSetup = setup;
    loadPageSetup();

    ParaNode* head = nullptr;
    ParaNode* last = nullptr;
    for (int p = 0; p < kParas; ++p) {
        std::vector<TextCode> text;
        for (int w = 0; w < kWordsPerPara; ++w) {
            for (int k = 0; k < 3; ++k)
                text.push_back(wordCode(p, w, k));
            text.push_back(kFirstCharCode);
        }
        ParaNode* para = newParaNode(static_cast<int>(text.size()) + 1, 1, false);
        std::copy(text.begin(), text.end(), paraText(para));
        if (!head) {
            head = para;
            initParaRing(head);
        } else {
            linkParaAfter(last, para);
        }
        last = para;
    }
    freeParaList(curDocSlot().paraList, kOwnerDocument);
    curDocSlot().paraList = head;
    useParaList(head);
    resetPageTable(); // the table must not keep the old ring
    renumberParas(head, head);
    ParaNode* para = head;
    do {
        relayoutPara(para, 0);
        para = para->next;
    } while (para != head);
    resetPageTable();
    paginateUpTo(-1, false);
    g_editState.cursorPara = head;
    g_docWindows.editCtx = kEditMainText;
}

// UTF-8 of the document's text, one paragraph to a line.
std::string documentUtf8() {
    std::string out;
    const auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    const ParaNode* head = curDocSlot().paraList;
    const ParaNode* para = head;
    do {
        for (int i = 0; i + 1 < para->length; ++i) {
            const char32_t c = textCodeToUnicode(paraText(para)[i]);
            put(c != 0 && c < 0x10000 ? c : U'?');
        }
        out += '\n';
        para = para->next;
    } while (para != head);
    return out;
}

// Seconds LibreOffice takes to turn the text into a PDF; negative when it is not installed or
// failed.
double libreOfficeSeconds(const std::filesystem::path& dir, const std::string& text) {
    const std::filesystem::path source = dir / "same_text.txt";
    std::ofstream(source) << text;
    ChildSpec spec;
    spec.argv = {"libreoffice", "--headless", "--convert-to", "pdf", "--outdir", dir.string(), source.string()};
    spec.stdoutFile = (dir / "libreoffice.log").string();
    spec.timeoutMs = 600000;
    const auto start = std::chrono::steady_clock::now();
    const ChildResult result = runChild(spec);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return result.succeeded() && std::filesystem::exists(dir / "same_text.pdf") ? took.count() : -1.0;
}

void BM_BatchPrintPostScript(benchmark::State& state) {
    const std::filesystem::path user = std::filesystem::temp_directory_path() / "qel-print-bench";
    std::filesystem::create_directories(user / "tmp");
    g_dirTable.dirs[kDirUser] = user.string() + "/";
    g_dirTable.dirs[kDirTemp] = (user / "tmp").string() + "/";
    g_dirTable.dirs[kDirSystem] = std::string(QEL_INSTALL_DIR) + "/sys/";
    g_dirTable.dirs[kDirFont] = std::string(QEL_INSTALL_DIR) + "/font/";
    g_dirTable.dirs[kDirDriver] = std::string(QEL_INSTALL_DIR) + "/drv/";
    resetGraphicsState();
    MemoryVideo screen(640, 480);
    ScriptedKeyboard keys;
    setFrontEnd(headlessFrontEnd(screen, keys));
    openVideo();
    startVideo();
    resetFontMgr();
    loadFontConfig(false);
    for (int language = 0; language < kLanguageCount; ++language)
        OpenFont0(0, language);
    g_config.set(cfg::kPageOutline, 1);
    g_config.set(cfg::kPrinterFile, "ps2.pdr");
    g_config.set(cfg::kOutputPort, kPortFile);
    g_config.set(cfg::kPrinterPaperKind, kPaperKindA4);
    startDocument();
    const int pages = g_editState.lastPage + 1;
    const std::string output = (user / "out.ps").string();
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
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pages, benchmark::Counter::kIsRate);
    const double theirs = libreOfficeSeconds(user, documentUtf8());
    if (theirs > 0) {
        // Our time per job is measured again outside the loop so that the two are comparable.
        const auto start = std::chrono::steady_clock::now();
        BatchPrintRequest request;
        request.windowless = true;
        request.outputName = output;
        runBatchPrint(request);
        const std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
        state.counters["libreoffice_s"] = theirs;
        state.counters["vs_libreoffice"] = theirs / ours.count();
    } else {
        state.SetLabel("LibreOffice not installed: no comparison");
    }
    resetPrintJob();
    resetPrintOptions();
    resetPrnOutName();
    resetDocView();
    resetDocModel();
    resetFontMgr();
    stopVideo();
    closeVideo();
    resetGraphicsState();
    std::filesystem::remove_all(user);
}
BENCHMARK(BM_BatchPrintPostScript)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
