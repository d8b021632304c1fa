#pragma once

#include "plugins/KVPluginDescription.h"

/**
    The blocks a rackspace makes itself and never takes from outside text (pasted
    blocks, favourite files): its audio input and output blocks and, in the global
    rackspace, the "To Rackspaces" and "From Rackspaces" blocks. Told apart by the
    plug-in description a PROCESSOR element carries.

    Any thread.
*/
class FixedBlockKinds
{
public:
    /** The plug-in description of a PROCESSOR element (an empty one without it). */
    static KVPluginDescription readDescription (const juce::XmlElement& processorElement);

    /** The global rackspace's own "To Rackspaces" or "From Rackspaces" block. */
    static bool isGlobalSideInterBlock (const juce::PluginDescription& description);

    /** An ordinary rackspace's "To Global Rackspace" or "From Global Rackspace" block,
        which the global rackspace never takes. */
    static bool isRackspaceSideInterBlock (const juce::PluginDescription& description);

    /** The uid of each kind of inter-rackspace block ("To" of one side shares its uid
        with "From" of the other). */
    static int interBlockUid (bool isRackspaceSide, bool isSender)
    {
        return isRackspaceSide == isSender ? 10104242 : 1010970;
    }

    /** A rackspace's audio input or output block. */
    static bool isAudioBlock (const juce::PluginDescription& description);

    /** Either of the above. */
    static bool isFixedBlock (const juce::PluginDescription& description)
    {
        return isGlobalSideInterBlock (description) || isAudioBlock (description);
    }
};
