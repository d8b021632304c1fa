#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*
    The bus layout element of a block or preset, and the scan of a gig's text for the
    audio channels its connections use.

    PROCESSORLAYOUT holds BUSINPUTS then BUSOUTPUTS; each holds one PROCESSORBUS per
    bus with "index" (from 0) and "layout" (the speaker-arrangement text of the bus's
    channel set, or "disabled" for a bus without channels).

    Pure functions on the objects they are given; the message thread calls them.
*/

/** The most buses per direction a stored layout may name; entries at or above it
    are ignored on reading, so that a damaged file cannot grow a layout without end. */
constexpr int maxStoredBusesPerDirection = 32;

/** Appends BUSINPUTS or BUSOUTPUTS (the tag given) with one PROCESSORBUS per bus. */
void writeBusLayoutXml (juce::XmlElement& parent, const juce::String& tag, const juce::Array<juce::AudioChannelSet>& buses);

/** Applies a BUSINPUTS or BUSOUTPUTS element (null: nothing) to a list of buses: each
    PROCESSORBUS with a non-empty "layout" replaces the bus at "index" (default 0) when
    it exists, otherwise its set is appended until that index is reached. Indices
    below 0 or at or above maxStoredBusesPerDirection are ignored. */
void readBusLayoutXml (const juce::XmlElement* element, juce::Array<juce::AudioChannelSet>& buses);

/** True unless the processor is an internal block whose bus layout is fixed. */
bool isBusLayoutStored (const juce::AudioProcessor& processor);

/** Appends a PROCESSORLAYOUT element with the processor's current buses layout as the
    last child of the element; nothing for an internal block whose layout is fixed. */
void addProcessorLayoutXml (const juce::AudioProcessor& processor, juce::XmlElement& element);

/** Reads a PROCESSORLAYOUT element into a buses layout (starting from the one given). */
void readProcessorLayoutXml (const juce::XmlElement& layoutElement, juce::AudioProcessor::BusesLayout& layout);

/** Scans the text of a gig or rackspace, line by line, for CONNECTION elements written
    on one line with srcID, srcChannel, dstID and dstChannel in that order: inputs is
    one more than the highest source channel of a connection leaving node 1 (the audio
    input block), outputs one more than the highest destination channel of a
    connection entering node 2 (the audio output block); 0 when there is none. */
void findUsedAudioChannels (const juce::String& text, int& inputs, int& outputs);

/** The same count over a parsed gig or rackspace: every CONNECTION element of the tree,
    however it was laid out in the text. */
void findUsedAudioChannels (const juce::XmlElement& document, int& inputs, int& outputs);
