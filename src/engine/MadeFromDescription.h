#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Remembers the description an external block was made from (the known list's
    record or the file's): its PROCESSOR element keeps that record's information
    times, so that saving a loaded gig writes the same bytes. Message thread. */
void rememberMadeFromDescription (const juce::AudioProcessor* processor, const juce::PluginDescription& description);
