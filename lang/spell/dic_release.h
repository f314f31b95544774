// What the engine's reset frees of the dictionaries that write themselves back at their close:
// their records are dropped unwritten, and their counts start over.
#pragma once

namespace qel {

void releaseMarkDic();
void releaseSuppSlots();
void releaseUserDic();
void releaseReplaceBuffer();

} // namespace qel
