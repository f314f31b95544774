/*
 * Fills a FrontEnd table with lambdas that turn each call into a method call on the memory video
 * or the scripted keyboard. The table keeps plain pointers to both objects, so they must outlive
 * every copy of it. Video hooks work on videoCtx and input hooks on inputCtx; a hook not set here
 * keeps FrontEnd's default.
 */
#include "gfx/headless_front_end.h"

namespace qel {

namespace {
// Valid only for the pointer stored in videoCtx; the cast itself checks nothing.
MemoryVideo* videoOf(void* ctx) {
    return static_cast<MemoryVideo*>(ctx);
}
ScriptedKeyboard* keysOf(void* ctx) {
    return static_cast<ScriptedKeyboard*>(ctx);
}
} // namespace

FrontEnd headlessFrontEnd(MemoryVideo& video, ScriptedKeyboard& keyboard) {
    FrontEnd f;
    f.videoCtx = &video;
    f.openVideo = [](void* ctx, ScreenInfo* info, VideoDriverOps* ops) { return videoOf(ctx)->open(info, ops); };
    f.setWindowBg = [](void* ctx, int colour) { videoOf(ctx)->setWindowBg(colour); };
    // The volume is dropped, so every ring reaches the memory video alike.
    f.ringBell = [](void* ctx, int) { videoOf(ctx)->ringBell(); };
    f.saveScreenRect = [](void* ctx, int x, int y, int w, int h) { return videoOf(ctx)->saveRect(x, y, w, h); };
    f.restoreScreenRect = [](void* ctx, ScreenSave save, int x, int y, int w, int h) {
        videoOf(ctx)->restoreRect(save, x, y, w, h);
    };
    f.freeScreenRect = [](void* ctx, ScreenSave save) { videoOf(ctx)->freeRect(save); };
    f.inputCtx = &keyboard;
    f.openKeyboard = [](void* ctx, KbdDriverOps* ops) { return keysOf(ctx)->open(ops); };
    f.pollMouseEvent = [](void* ctx) { return keysOf(ctx)->pollMouse(); };
    f.waitForInput = [](void* ctx, int timeoutMs) { return keysOf(ctx)->wait(timeoutMs); };
    f.discardInput = [](void* ctx) { keysOf(ctx)->discardArrived(); };
    f.takePastedText = [](void* ctx) { return keysOf(ctx)->takePastedText(); };
    f.sendKeyPress = [](void* ctx, uint32_t keysym, unsigned modifiers) { keysOf(ctx)->sendKey(keysym, modifiers); };
    return f;
}

} // namespace qel
