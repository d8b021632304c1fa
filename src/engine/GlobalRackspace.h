#pragma once

#include "engine/InternalBlockPlaceholder.h"
#include "engine/RackSpace.h"

/**
    The global rackspace, which runs beside whichever rackspace is active and
    exchanges audio and MIDI with it.

    This is the minimal form that the engine's global rackspace will complete: the
    kind of rackspace (its overrides of the rackspace's operations) and the
    inter-rackspace block kinds, which are silent for now.

    Threads: message thread, like every rackspace.
*/
class GlobalRackspace : public RackSpace
{
public:
    /** The block that carries audio and MIDI between a rackspace and the global
        rackspace: "To Global Rackspace" (sender) or "From Global Rackspace" (receiver)
        on the rackspace side. Without a pair count it takes the count in force. */
    class LocalGlobalInterAudioMIDIProcessor : public InternalBlockPlaceholder
    {
    public:
        LocalGlobalInterAudioMIDIProcessor (bool sender, int pairCount = -1);

        bool isSender() const noexcept   { return sender; }

        /** The stereo pair count in force (2 until the global rackspace sets another). */
        static int getPairCountInForce() noexcept;
        static void setPairCountInForce (int pairs) noexcept;

    private:
        const bool sender;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalGlobalInterAudioMIDIProcessor)
    };

    /** The start-up passes the pair count -1 (the count in force). */
    explicit GlobalRackspace (int pairCount = -1);
    ~GlobalRackspace() override;

    int getIndex() const noexcept   { return pairCount; }

    bool isGlobalOrBackgroundRackspace() const override   { return true; }
    void applyActivationSetting (bool) override {}
    void closePluginWindowsOnDeactivate() override {}
    void reopenPluginWindowsOnActivate() override {}
    int getScriptOwnerKind() const override   { return 1; }

private:
    int pairCount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalRackspace)
};
