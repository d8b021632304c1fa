#include "ui/NestedMessageLoop.h"

#include <deque>

namespace
{
// Message thread only.
int depth = 0;
std::deque<std::function<void()>> keptBack;

void runKeptBack()
{
    // Work taken out one at a time: one of them may start a loop of its own, which
    // keeps the rest back again until it has ended.
    while (depth == 0 && ! keptBack.empty())
    {
        auto work = std::move (keptBack.front());
        keptBack.pop_front();
        work();
    }
}
} // namespace

void NestedMessageLoop::run (int milliseconds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    ++depth;
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
   #else
    juce::ignoreUnused (milliseconds);
   #endif
    --depth;

    if (depth == 0 && ! keptBack.empty())
        juce::MessageManager::callAsync ([] { runKeptBack(); });
}

bool NestedMessageLoop::isRunning() noexcept
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread() && depth > 0;
}

void NestedMessageLoop::runWhenNotNested (std::function<void()> work)
{
    if (work == nullptr)
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || ! mm->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([work = std::move (work)]() mutable { runWhenNotNested (std::move (work)); });
        return;
    }

    if (depth > 0)
    {
        keptBack.push_back (std::move (work));
        return;
    }

    work();
}
