#pragma once

#include "pluginwindows/LatencyTesterComponent.h"

#include <functional>

/**
    The "Latency Tool" window: the latency tester's page in a fixed-size window,
    centred on the screen. Its close button calls onClose (the owner deletes it); when
    it goes it stores its place under the option "latencyTesterWindowPos".

    Threads: message thread.
*/
class LatencyTesterWindow : public juce::DocumentWindow
{
public:
    /** deviceManager may be null; keys are the application's key mappings (may be null). */
    LatencyTesterWindow (EngineContext& context, juce::KeyListener* keys, std::function<void()> onClose);
    ~LatencyTesterWindow() override;

    LatencyTesterComponent& getTester() noexcept   { return *tester; }

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

private:
    LatencyTesterComponent* tester;
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyTesterWindow)
};
