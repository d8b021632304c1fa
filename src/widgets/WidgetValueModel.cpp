/*
 * Decides whether a controller value moves a widget, what a relative step gives, and whether a
 * plug-in's report is the widget's own write coming back. The header's inline calls settle the
 * simple cases and come here for the rest. restartCatch() arms the state that catches() advances
 * with each controller value.
 */
#include "widgets/WidgetValueModel.h"

#include "engine/RackSpace.h"

#include <cmath>

namespace
{
    int signOf (double x) noexcept   { return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0); }
}

bool WidgetValueModel::catches (float current, float x) noexcept
{
    if (catchPending.load())
    {
        firstMidiValueAfterSet = x;
        catchPending = false;
        caught = std::abs (current - x) <= 0.08f;
        return caught.load();
    }

    if (! caught.load())
    {
        // Refused while x stays on the first value's side of current: from 0.2 with current at
        // 0.5, 0.4 is refused and 0.55 catches.
        if (signOf ((double) current - (double) firstMidiValueAfterSet.load()) == signOf ((double) current - (double) x))
            return false;

        caught = true;
    }

    return true;
}

float WidgetValueModel::applyRelative (int mode, float currentValue, float x) const noexcept
{
    const auto c = (int) std::round ((double) x * 127.0);
    const auto current = (double) currentValue;
    double n = x;

    // A step c of 65 adds 1/127 in modes 1 and 2 but subtracts it in mode 3; in mode 4, 127
    // subtracts 1/127.
    switch (mode)
    {
        case 1:  n = current + (c - 64) / 127.0; break;
        case 2:  n = c <= 64 ? current - c / 127.0 : current + (c - 64) / 127.0; break;
        case 3:  n = c < 64 ? current + c / 127.0 : current - (c - 64) / 127.0; break;
        case 4:  n = c <= 64 ? current + c / 127.0 : current + (c - 128) / 127.0; break;
        default: break;
    }

    return (float) juce::jlimit (0.0, 1.0, n);
}

bool WidgetValueModel::isEchoOfOwnWrite() noexcept
{
    const auto now = juce::Time::getMillisecondCounter();

    // The unsigned difference stays right when the millisecond counter wraps.
    if (now - lastSelfSetTime.load() < echoWindowMs)
        return true;

    lastSelfSetTime = 0;
    return false;
}

void WidgetValueModel::setDirectProcessor (juce::AudioProcessor* processor, RackSpace* owner, juce::uint32 ownerNodeId)
{
    plugin = processor;
    directProcessorMode = processor != nullptr;
    directOwner = owner;
    directOwnerNodeId = ownerNodeId;
    // Remembered apart from the weak reference, which turns null when the owner is deleted:
    // getDirectProcessor() then gives null, not the stale pointer.
    directOwnerGiven = processor != nullptr && owner != nullptr;
}

juce::AudioProcessor* WidgetValueModel::getProcessorFromOwner() const
{
    auto* owner = directOwner.get();
    return owner != nullptr && owner->getProcessorForNode (directOwnerNodeId) == plugin ? plugin : nullptr;
}
