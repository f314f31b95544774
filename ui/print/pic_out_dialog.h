// The picture-output set-up dialog: GIF or PCX, the resolution across and down, inverted PCX
// bytes, and the name of the page files, into the picture-output settings.
#pragma once

namespace qel {

// True when a format and a file name were chosen; Esc in the menu gives up.
bool runPicOutDialog();

} // namespace qel
