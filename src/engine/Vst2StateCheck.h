#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*
    A VST2 plug-in's stored state is a program or bank in the FXP/FXB layout (a header,
    then parameters or an opaque chunk). The host's reader of that layout trusts the
    counts and lengths the header gives, so a state from a document is checked here
    first: every count and length must fit inside the bytes that are really there.

    Pure function; any thread.
*/

/** True when the state's header, counts and lengths fit its size. currentProgram is
    the plug-in's current program (a bank is restored around it); problem says why not. */
bool isAcceptableVst2State (const void* data, size_t numBytes, int currentProgram, juce::String& problem);

/** True for a hosted VST2 plug-in, whose states go through the check above. */
bool isHostedVst2 (const juce::AudioProcessor& processor);
