#pragma once

#include <juce_core/juce_core.h>

/**
    The named OSC targets: exactly five slots, each a name, an address and a port.
    Globals embeds one.

    This is the minimal form that the OSC subsystem will complete.

    Threads: message thread.
*/
class OSCTargetManager
{
public:
    /** One slot. */
    struct Target
    {
        juce::String name, address;
        int port = 0;
    };

    static constexpr int numTargets = 5;

    OSCTargetManager();

    /** Empties all five slots. */
    void clear();

    /** Replaces the targets from an OSC_TARGET_DEFINITION_LIST element. */
    void restoreFromXml (const juce::XmlElement& list);

    /** The names of the defined targets, in slot order, without empty names. */
    juce::StringArray getTargetNames() const;

    /** True when a target of that name is defined. */
    bool targetExists (const juce::String& name) const;

    /** A slot (0..4). */
    const Target& getTarget (int index) const   { return targets[(size_t) juce::jlimit (0, numTargets - 1, index)]; }

private:
    std::array<Target, numTargets> targets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCTargetManager)
};
