#pragma once

#include "engine/RackSpace.h"

class PitchDetectorAudioProcessor;

/**
    The hidden rackspace of the tuner: the audio inputs feed a Pitch Detector block.
    The tuner view owns it and activates it while tuner mode is on; it is no part of
    the gig's rackspace list and never marks the gig changed.

    Threads: message thread, like every rackspace.
*/
class TunerRackSpace : public RackSpace
{
public:
    /** Builds the rackspace "Tuner" ("/Tuner") with its detector (note names without
        the octave); no input is connected yet. */
    explicit TunerRackSpace (EngineContext& context);
    ~TunerRackSpace() override;

    bool isTunerRackspace() const override                 { return true; }
    bool isGlobalOrBackgroundRackspace() const override    { return false; }
    bool isBackgroundRackspace() const override            { return false; }
    void applyActivationSetting (bool) override            {}
    void closePluginWindowsOnDeactivate() override         {}
    void reopenPluginWindowsOnActivate() override          {}

    /** The tuner's wiring is not the gig's: nothing to save, nothing to ask about. */
    void changed() override                                {}

    /** 0 feeds every active input to the detector, which then hears only the loudest
        of them; 1..N feeds input N alone. Any other value changes nothing. */
    void connectInputChannel (int channel);

    /** The detector's input channels that are connected, as device input indices. */
    juce::Array<int> getConnectedInputs() const;

    PitchDetectorAudioProcessor* pitchDetector = nullptr;
    juce::uint32 tunerNodeId = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerRackSpace)
};
