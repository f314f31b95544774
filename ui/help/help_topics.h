// The help context: the stack of help topics that dialogs, lists, prompts and menu items push
// while they wait for a key and pop afterwards. The help viewer opens on the topic on top.
#pragma once

#include <array>

namespace qel {

inline constexpr int kHelpTopicDepth = 32;

struct HelpTopicState {
    std::array<int, kHelpTopicDepth> topics{};
    int depth = 0; // pushes not yet popped; entries beyond the array are counted, not kept
};

// One per program: help is one, and the topic F1 opens follows the dialogs as they open and close.
extern HelpTopicState g_helpTopics;

void resetHelpTopics();
void pushHelpTopic(int topic);
void popHelpTopic();
// The topic on top; 0 when none is pushed.
int currentHelpTopic();

// Pushes a topic for the lifetime of the guard; topics of 0 or less push nothing.
class HelpTopicGuard {
public:
    explicit HelpTopicGuard(int topic) : m_pushed(topic > 0) {
        if (m_pushed)
            pushHelpTopic(topic);
    }
    ~HelpTopicGuard() {
        if (m_pushed)
            popHelpTopic();
    }
    HelpTopicGuard(const HelpTopicGuard&) = delete;
    HelpTopicGuard& operator=(const HelpTopicGuard&) = delete;

private:
    bool m_pushed;
};

} // namespace qel
