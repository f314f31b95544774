#include "app/program_state.h"

#include "app/shut_down.h"
#include "app/start_options.h"
#include "app/start_services.h"
#include "app/start_up.h"
#include "base/child_process.h"
#include "base/clock.h"
#include "base/code_conv.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/length_units.h"
#include "base/memory.h"
#include "base/random_source.h"
#include "base/stale_temps.h"
#include "base/temp_registry.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/error_report.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/macro_glossary.h"
#include "core/bridge/status_line_hooks.h"
#include "core/char_metrics.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/font_name_lists.h"
#include "core/line_chars.h"
#include "core/office_services.h"
#include "core/payload_registry.h"
#include "core/scrap.h"
#include "core/search.h"
#include "core/sel_text.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "core/undelete.h"
#include "edit/block_select.h"
#include "edit/command_dispatch.h"
#include "edit/line_draw_mode.h"
#include "edit/main_loop.h"
#include "edit/text_tools.h"
#include "edit/typing.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "lang/dict/compressed_dict_format.h"
#include "lang/quick_correct.h"
#include "lang/spell/spell_engine.h"
#include "objects/object_services.h"
#include "objects/picture_obj.h"
#include "objects/table_ctx.h"
#include "objects/table_nav.h"
#include "objects/table_rows.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/drivers/page_driver.h"
#include "render/fonts/font_file.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "render/fonts/outline_raster.h"
#include "render/frame_draw.h"
#include "render/hit_test.h"
#include "render/page_setup.h"
#include "render/paper_sizes.h"
#include "render/print/band_device.h"
#include "render/print/batch_watch.h"
#include "render/print/fax_device.h"
#include "render/print/idle_poll.h"
#include "render/print/out_device.h"
#include "render/print/page_output.h"
#include "render/print/pic_out_device.h"
#include "render/print/print_job.h"
#include "render/print/print_ui_hooks.h"
#include "render/view_state.h"
#include "storage/codec.h"
#include "storage/config.h"
#include "storage/doc_convert.h"
#include "storage/doc_file_ui.h"
#include "storage/doc_format.h"
#include "storage/doc_password.h"
#include "storage/doc_reader.h"
#include "storage/doc_stream.h"
#include "storage/file_history.h"
#include "storage/file_names.h"
#include "storage/filter_cmd.h"
#include "storage/settings_files.h"
#include "tools/addons.h"
#include "tools/block_sort.h"
#include "tools/bookmarks.h"
#include "tools/calculator.h"
#include "tools/cross_refs.h"
#include "tools/dbf_source.h"
#include "tools/doc_finder.h"
#include "tools/fax_run.h"
#include "tools/generated_docs_hooks.h"
#include "tools/generated_docs_passes.h"
#include "tools/hyperlinks.h"
#include "tools/mail_merge.h"
#include "tools/office_ui_hooks.h"
#include "tools/quick_finder.h"
#include "tools/ref_targets.h"
#include "tools/text_echo.h"
#include "ui/codes/code_editors.h"
#include "ui/files/doc_commands.h"
#include "ui/files/file_dialog.h"
#include "ui/files/quick_jump.h"
#include "ui/format/outline_dialog.h"
#include "ui/format/quick_shape.h"
#include "ui/help/help_topics.h"
#include "ui/help/help_viewer.h"
#include "ui/help/manual.h"
#include "ui/input/auto_switch.h"
#include "ui/input/code_input.h"
#include "ui/input/hangul_jamo.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/input/keyboard_files.h"
#include "ui/input/keyboard_map.h"
#include "ui/lang/dict_window.h"
#include "ui/lang/pane.h"
#include "ui/lang/spell_check.h"
#include "ui/lang/tips_window.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_engine.h"
#include "ui/mouse/mouse_zones.h"
#include "ui/objects/frame_dialogs.h"
#include "ui/objects/picture_dialogs.h"
#include "ui/options/option_dialogs.h"
#include "ui/print/print_dialog.h"
#include "ui/print/print_many_dialog.h"
#include "ui/print/print_preview.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"
#include "ui/screen/toolbox.h"
#include "ui/screen/ui_screen.h"
#include "ui/search/search_commands.h"
#include "ui/services/module_adapters.h"
#include "ui/services/module_services.h"
#include "ui/services/service_table.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/screen_colours.h"
#include "ui/toolkit/toolkit_hooks.h"
#include "ui/toolkit/win_frame.h"
#include "ui/tools/merge_dialog.h"
#include "ui/x11/x_front_end.h"
#include "ui/x11/x_settings.h"

namespace qel {

namespace {

// The records that hold memory, files, payloads or shapes give them back, highest floor first:
// each frees what it holds through the modules below it, whose own state must still stand (the
// deleted-text rings and the windows' texts free their codes' payloads and shapes through the
// registry and the pools; a document stream finishes its codec and frees its scratch buffers).
void releaseHeldState() {
    // objects: the current table's reserved cells
    resetTableCtx();
    resetTableEditHooks();
    // core: the deleted-text rings
    resetUndelete();
    // render
    resetPicOut();
    resetFaxState();
    resetOutDevice();
    resetBandDevice();
    // The font registry, then what it draws with (resetFontMgr closes these too; again is harmless).
    resetFontMgr();
    closeFontFileHandler();
    closeRasterizer();
    resetGlyphCache();
    // lang: the spelling dictionaries' files and tables
    resetSpellEngine();
    // storage
    resetDocStream();
    resetDocCipherState();
    resetDocFileState();
    resetCodecState();
    // core
    resetTableRows();
    resetScrap();
    resetDocWindows();
    resetStyleTables();
    resetPayloads();
    resetShapePools();
    // base
    resetScratch();
}

// Every other record back to its value at load, lowest floor first: a reset that installs a hook in
// a lower module (the macro recorder's stop hook in the error report; key input's reset resets the
// macro recorder) runs after that module's own reset, so the hook stays.
void resetValues() {
    // base
    resetClock();
    resetWallClock();
    resetCodeConvState();
    resetCurDirState();
    resetErrorState();
    resetFileSysState();
    resetFileUiHooks();
    resetDirTable();
    resetLengthUnits();
    resetRandom();
    resetTempFiles();
    resetStaleTemps();
    // gfx
    resetGraphicsState();
    resetInputState();
    resetPopups();
    // core
    resetErrorReport();
    resetCharMetrics();
    resetDocUiHooks();
    resetDocWindowHooks();
    resetEditState();
    resetFontNameLists();
    resetLineDraw();
    resetMacroGlossary();
    resetMacroState();
    resetSearchHooks();
    resetSearchState();
    resetSelText();
    resetStatusLineHooks();
    // storage
    resetConfig();
    resetOpenAsHooks();
    resetDocFileUiHooks();
    resetFileHistory();
    resetFileNameState();
    resetFilterBufs();
    resetSettingsState();
    // render
    resetDevScale();
    resetDrawAbort();
    resetPrnOutName();
    resetPageGeometry();
    resetPaperState();
    resetIdlePoll();
    resetPrintOptions();
    resetPrintJob();
    resetBatchWatch();
    printDlgOpen = 0;
    freePrintManyList();
    resetDocView();
    resetHitTest();
    resetPrintUiHooks();
    setEqnMessageDrawer(nullptr);
    // objects, lang, tools
    resetPicCounters();
    resetPictureModule();
    resetQuickCorrect();
    resetDictModeState();
    resetSavedPos();
    resetLinkState();
    resetCrossRefRun();
    resetFaxRun();
    resetOfficeUiHooks();
    resetBookmarkTables();
    resetSavedPlaces();
    resetRefTargetTables();
    resetGenUiHooks();
    resetGenState();
    resetBlockSort();
    resetCalculator();
    resetAddons();
    resetTextEcho();
    quickFinder().reset();
    resetDbfSource();
    mailMerge().reset();
    resetMergeDialog();
    docFinder().reset();
    // ui
    resetScreenColours();
    resetProgramFiles();
    resetModuleServices();
    resetModuleAdapters();
    resetServiceTable();
    resetPictureDlg();
    resetSpellCheck();
    resetUiScreen();
    resetTipsState();
    resetDictWindow();
    pane::resetPaneState();
    resetMenuState();
    resetRulerDrag();
    resetMessageBox();
    resetLineEditor();
    resetToolkitHooks();
    resetHelpTopics();
    resetHelpViewer();
    resetManual();
    resetKeyboardFiles();
    resetCodeInput();
    resetKeyboardMap();
    resetInputMethod();
    resetAutoSwitch();
    resetKeyInput();
    resetEditorModes();
    resetCodeEditors();
    resetStatusLine();
    resetMenuBar();
    resetToolbox();
    resetMouseZones();
    resetOutlineDialog();
    resetFrameDialogs();
    resetDocCmdState();
    resetFileDlg();
    resetQuickJumpState();
    resetPreviewState();
    resetSearchCommands();
    resetXSettings();
    resetXFrontEnd();
    // edit
    resetCommandDispatch();
    resetMainLoop();
    resetLineDrawMode();
    resetShapeCopy();
    resetTyping();
    // app
    resetStartOptions();
    resetDeviceState();
    resetShutDownState();
}

} // namespace

void resetProgramState() {
    // What a test put in place of the system's heap and file calls may be gone already, and the
    // records below give their memory and files back through these.
    setHeapFunctions(nullptr);
    setCacheReleaseHook(nullptr);
    setPictureFileProbe(nullptr);
    setJobEndHook(nullptr);
    setFdCalls(nullptr);
    setWriteInterruptCheck(nullptr);
    setChildWaitInterruptCheck(nullptr);
    releaseHeldState();
    resetValues();
    // The toolkit's ties to the rooms above it are part of the program as loaded, not state.
    installToolkitHooks();
}

} // namespace qel
