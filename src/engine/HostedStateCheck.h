#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*
    A stored state from a document (a gig, a rackspace, a preset file) before it is
    handed to a hosted plug-in, whose format's reader trusts it:
    - a VST2 plug-in's state must pass isAcceptableVst2State (its counts and lengths);
    - a VST3 plug-in's state is XML in the form juce::AudioProcessor::copyXmlToBinary
      writes, which that reader parses without a limit on its nesting: it must be a
      document the program's XML reader accepts (parseXmlStateBlock).
    Other blocks read their states themselves.

    Pure function; any thread.
*/

/** True when the state may be handed to the processor; problem says why not. */
bool isAcceptableHostedState (juce::AudioProcessor& processor, const void* data, size_t numBytes, juce::String& problem);
