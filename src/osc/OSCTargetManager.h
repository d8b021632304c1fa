#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

/**
    The named OSC targets: exactly five slots, each a name, an IP address and a port.
    Everything that sends OSC somewhere other than the remote client names a target, so
    changing a target's address redirects all its users at once. Globals embeds one;
    the options file keeps it under "OSC_TARGET_DEFINITION_LIST".

    An empty name marks an empty slot. Names are compared exactly; the slots are not kept
    unique here (the targets dialog refuses duplicates), and a lookup takes the first.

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
    virtual ~OSCTargetManager() = default;

    /** Empties all five slots (empty name and address, port 0). */
    void clear();

    /** Empties the slots, then fills each from an "OSC_TARGET_DEFINITION" child by its
        "index" attribute ("target", "address", "port"; a missing port gives -1).
        Children without an index, with an index outside the slots or of another name
        are skipped; a later child of the same index wins. */
    void restoreFromXml (const juce::XmlElement& list);

    /** "OSC_TARGET_DEFINITION_LIST" with one "OSC_TARGET_DEFINITION" per slot, in order,
        empty slots included. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** The first slot whose name is the trimmed name: its address and port, and true.
        An empty or unknown name gives false and leaves the outputs as they were. */
    bool lookupTarget (const juce::String& name, juce::String& address, int& port) const;

    /** The names of the defined targets, in slot order, without empty names. */
    juce::StringArray getTargetNames() const;

    /** True when a target of that name (trimmed) is defined. */
    bool targetExists (const juce::String& name) const;

    /** A slot (0..4); an index outside gives an empty slot. */
    const Target& getTarget (int index) const;

    /** Replaces a slot (0..4); other indices change nothing. */
    void setTarget (int index, const Target& target);

private:
    std::array<Target, numTargets> targets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCTargetManager)
};
