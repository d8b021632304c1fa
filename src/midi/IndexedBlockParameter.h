#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    One parameter of a MIDI block as hosts, widgets and the wiring view see it: the
    block keeps the value and its text, the parameter only forwards by index.
*/
class IndexedBlockParameter : public juce::AudioPluginInstance::HostedParameter
{
public:
    struct Access
    {
        std::function<float (int)> get;
        std::function<void (int, float)> set;
        std::function<juce::String (int)> name, text;
    };

    IndexedBlockParameter (const Access& blockAccess, int parameterIndex) : access (blockAccess), index (parameterIndex) {}

    float getValue() const override                       { return access.get (index); }
    void setValue (float v) override                      { access.set (index, v); }
    float getDefaultValue() const override                { return 0.0f; }
    juce::String getName (int maximumLength) const override   { return access.name (index).substring (0, maximumLength); }
    juce::String getLabel() const override                { return {}; }
    juce::String getText (float, int) const override      { return access.text (index); }
    float getValueForText (const juce::String& text) const override   { return text.getFloatValue(); }
    juce::String getParameterID() const override          { return juce::String (index); }

private:
    const Access& access;
    const int index;
};
