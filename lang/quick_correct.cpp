#include "lang/quick_correct.h"

namespace qel {

namespace {
QuickCorrectObserver s_observer = nullptr;
}

void setQuickCorrectObserver(QuickCorrectObserver observer) {
    s_observer = observer;
}

void resetQuickCorrect() {
    s_observer = nullptr;
}

void quickCorrAtCursor() {
    if (s_observer)
        s_observer();
}

} // namespace qel
