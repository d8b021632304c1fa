#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    A block's index-based parameter (the block's getParameter, setParameter,
    getParameterName and getParameterText) as a parameter object, which the widgets, OSC
    and scripts of the rackspace address by index: its ID is the index, it has no label,
    defaults to 0 and reads a text as a number.

    Threads: those of the block's index-based calls.
*/
template <typename Block>
class IndexedBlockParameter : public juce::HostedAudioProcessorParameter
{
public:
    IndexedBlockParameter (Block& o, int i) : owner (o), index (i) {}

    float getValue() const override                  { return owner.getParameter (index); }
    void setValue (float newValue) override          { owner.setParameter (index, newValue); }
    float getDefaultValue() const override           { return 0.0f; }
    juce::String getName (int maximumLength) const override   { return owner.getParameterName (index).substring (0, maximumLength); }
    juce::String getLabel() const override           { return {}; }
    juce::String getText (float, int maximumLength) const override   { return owner.getParameterText (index).substring (0, maximumLength); }
    float getValueForText (const juce::String& text) const override  { return text.getFloatValue(); }
    juce::String getParameterID() const override     { return juce::String (index); }

private:
    Block& owner;
    const int index;
};
