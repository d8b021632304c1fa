#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class InternalPlugin;

/**
    What the utility blocks (mixer, gain control, comment, placeholder) need of the
    engine around them, in one place: the named-message bus, whether a gig is being
    read, and the audio setup a block is made with. Nothing else in these blocks
    reaches the engine.

    Threads: broadcast from any thread; the rest on the message thread.
*/
namespace UtilityBlockHost
{
    /** Sends a named message on the application's bus (any thread). */
    void broadcast (const InternalPlugin& block, const juce::String& messageName);

    /** True while a gig or rackspace file is being read. */
    bool isLoadingGig (const InternalPlugin& block);

    /** The sample rate and block size of the open device, else of the stored setup. */
    double sampleRate (const InternalPlugin& block);
    int blockSize (const InternalPlugin& block);
}
