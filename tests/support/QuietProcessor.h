#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvtest
{

/**
    The parts every small test processor needs and none of them uses: nothing to
    prepare or release, no tail, no MIDI, no editor, one program and no state. Base is
    juce::AudioProcessor or a subclass of it; its constructors are taken over. Test
    processors add their name, their processBlock and what they really do.
*/
template <typename Base>
class QuietProcessor : public Base
{
public:
    using Base::Base;

    void prepareToPlay (double, int) override                      {}
    void releaseResources() override                               {}
    double getTailLengthSeconds() const override                   { return 0.0; }
    bool acceptsMidi() const override                              { return false; }
    bool producesMidi() const override                             { return false; }
    juce::AudioProcessorEditor* createEditor() override            { return nullptr; }
    bool hasEditor() const override                                { return false; }
    int getNumPrograms() override                                  { return 1; }
    int getCurrentProgram() override                               { return 0; }
    void setCurrentProgram (int) override                          {}
    const juce::String getProgramName (int) override               { return {}; }
    void changeProgramName (int, const juce::String&) override     {}
    void getStateInformation (juce::MemoryBlock&) override         {}
    void setStateInformation (const void*, int) override           {}
};

} // namespace kvtest
