#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    A plug-in parameter of an internal block that keeps nothing itself: it asks its
    block for its value, name and text, and hands a new value to the block by index.
    The blocks whose parameters are index-based tables (the mixer, the gain control)
    answer through BlockParameter::Owner.

    setValue is what the host calls (setValueNotifyingHost tells the listeners itself);
    a block that changes a value on its own tells them with
    sendValueChangedMessageToListeners.

    Threads: as the owner's functions.
*/
class BlockParameter : public juce::HostedAudioProcessorParameter
{
public:
    struct Owner
    {
        virtual ~Owner() = default;
        virtual float getParameterValueAt (int index) const = 0;
        virtual void storeParameterValue (int index, float value) = 0;
        virtual juce::String getParameterNameAt (int index) const = 0;
        virtual juce::String getParameterTextAt (int index) const = 0;
    };

    BlockParameter (Owner& owner, int index);

    /** Adds owner's parameters 0 to count - 1 to its block, in that order. */
    static void addParameters (juce::AudioPluginInstance& block, Owner& owner, int count);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override   { return 0.0f; }
    juce::String getName (int maximumLength) const override;
    juce::String getLabel() const override   { return {}; }
    juce::String getText (float value, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override   { return text.getFloatValue(); }
    juce::String getParameterID() const override   { return juce::String (index); }

private:
    Owner& owner;
    const int index;
};
