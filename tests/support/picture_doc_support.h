// Documents with pictures and equations for the tests that print or save them: a picture frame put
// before a paragraph of the current document, in a paragraph of its own, as inserting one would,
// and an equation placed as a character in a line.
#pragma once

#include "core/bridge/editor_services.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/edit_state.h"
#include "core/frame_size.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "objects/eqn_format.h"
#include "objects/frame_obj.h"
#include "objects/picture_obj.h"
#include "objects/table_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qel::test {

// A new picture frame of the file at `hScale` x `vScale` percent whose content box is `width` x
// `height` document units, without a border (only the picture's own pixels are drawn), placed
// as a character in a line as tall as it is.
inline PictureObj newPictureFrame(const std::string& file, int hScale, int vScale, int width, int height) {
    PictureObj built;
    initNewFrame(&built, kCodePicture, -1);
    built.hScale = static_cast<int16_t>(hScale);
    built.vScale = static_cast<int16_t>(vScale);
    built.contentWidth = static_cast<int16_t>(width);
    built.contentHeight = static_cast<int16_t>(height);
    built.flags = 0;
    EXPECT_LT(file.size(), built.fileName.size());
    std::copy_n(file.begin(), std::min(file.size(), built.fileName.size() - 1), built.fileName.begin());
    return built;
}

// Puts the frame before a paragraph of the document, in a paragraph of its own, sizes it and lays
// the document out again with the cursor at the start. The placed frame, or null.
inline PictureObj* insertPictureBefore(ParaNode* para, const PictureObj& built) {
    g_editState.cursorPara = para;
    g_editState.cursorIndex = 0;
    g_editState.cursorLine = 0;
    if (!insCodeAtCursor(kCodePicture))
        return nullptr;
    auto* picture = getCodePayload<PictureObj>(paraText(g_editState.cursorPara) + g_editState.cursorIndex);
    if (!picture)
        return nullptr;
    ParaNode* caption = picture->caption;
    *picture = built;
    picture->caption = caption;
    picture->nextFrame = nullptr;
    picture->nextCaptioned = nullptr;
    picture->anchorKind = kAnchorChar;
    picture->placement = -1;
    picture->keepLineSpacing = 0;
    calcFrameSize(picture);
    if (!isolateFrameCode())
        return nullptr;
    renumberDoc();
    layoutWholeDoc();
    g_editState.cursorPara = g_editState.curText;
    g_editState.cursorIndex = 0;
    return picture;
}

// The same before the first paragraph.
inline PictureObj* insertPictureFirst(const PictureObj& built) {
    return insertPictureBefore(g_editState.curText, built);
}

// An equation of `text` placed as a character after the first `index` characters of `para`,
// formatted and sized; null where it could not be made. The caller lays the paragraph out.
inline BoxObj* insertEquation(ParaNode* para, int index, const std::vector<TextCode>& text, bool keepSpacing = false) {
    g_editState.cursorPara = para;
    g_editState.cursorIndex = index;
    g_editState.cursorLine = 0;
    BoxObj built;
    initNewFrame(&built, kCodeBox, kBoxEquation);
    BoxObj* box = initBoxCells(built, kBoxEquation, 1, 1);
    if (!box)
        return nullptr;
    box->anchorKind = kAnchorChar;
    box->keepLineSpacing = keepSpacing ? 1 : 0;
    if (!fillCellFromText(box, 0, text) || formatEqnObj(box, nullptr) != 0)
        return nullptr;
    refreshEquationSize(box);
    return box;
}

} // namespace qel::test
