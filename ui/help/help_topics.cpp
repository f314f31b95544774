/*
 * Keeps the topic stack in one global state; pushes past the last slot still raise depth, so that
 * their pops stay matched.
 */
#include "ui/help/help_topics.h"

namespace qel {

HelpTopicState g_helpTopics;

void resetHelpTopics() {
    g_helpTopics = HelpTopicState{};
}

void pushHelpTopic(int topic) {
    HelpTopicState& h = g_helpTopics;
    if (h.depth < kHelpTopicDepth)
        h.topics[static_cast<std::size_t>(h.depth)] = topic;
    ++h.depth;
}

void popHelpTopic() {
    if (g_helpTopics.depth > 0)
        --g_helpTopics.depth;
}

int currentHelpTopic() {
    const HelpTopicState& h = g_helpTopics;
    if (h.depth == 0)
        return 0;
    // At depth 34 this is slot 31, the last topic kept.
    return h.topics[static_cast<std::size_t>(h.depth > kHelpTopicDepth ? kHelpTopicDepth - 1 : h.depth - 1)];
}

} // namespace qel
