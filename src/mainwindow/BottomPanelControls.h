#pragma once

#include "mainwindow/KVArrowButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ActivityIndicatorComponent;
class EngineContext;
class IOAudioProcessor;
class MeterComponent;
class RackSpace;
class VantorSlider;

/**
    The channel strips along the bottom of the main panel: one strip per active audio
    input channel from the left, one per active output channel from the right. A strip
    is a gain (input) or volume (output) slider, a level meter, the channel number and
    a signal lamp. The sliders are bound to the channel gains of the audio input and
    output blocks of the target rackspace (the global rackspace while it is selected,
    else the current one); a click on a number mutes or unmutes that channel, a double
    click sets every channel of the side to the opposite of that channel's state, and a
    click on "IN" or "OUT" sets every gain of that block back to 0 dB.

    Strips come in groups of 16; the arrow buttons of each side page through them.
    Collapsed ("bottomCollapsed", kept in the options) the panel is a 24-pixel bar
    with only the numbers and lamps.

    Levels: the main window's 50 ms tick hands over the peak levels. A level above
    lampThreshold lights the lamp for 150 ms, above overloadThreshold it flashes red;
    meters show inputs rounded to 0.01. Between deleteChannelStrips and the end of
    rebuildChannelStrips the strips take no levels at all, so a tick that comes in
    while they are rebuilt (a gig load runs the message loop) reads nothing half made.

    The sliders never outlive the blocks they write: the bound rackspace is held by a
    weak reference, and the sliders are unbound the moment it is gone.

    Threads: message thread.
*/
class BottomPanelControls : public juce::Component,
                            private juce::Button::Listener
{
public:
    explicit BottomPanelControls (EngineContext& context);
    ~BottomPanelControls() override;

    /** The rackspace the strips work on; the main panel sets it. */
    std::function<RackSpace*()> targetRackspace;

    /** Deletes every strip; the strips take no levels until the next rebuild. */
    void deleteChannelStrips();

    /** Builds one strip per active channel (inputs, then outputs), shows the first
        group of each side and binds them to the target rackspace. */
    void rebuildChannelStrips();

    /** Binds the sliders to the rackspace's audio blocks (nothing for null). */
    void bindToRackspace (RackSpace* rackspace);

    /** Recolours the numbers from the target rackspace's mute flags. */
    void updateMuteColours();

    /** One tick of levels (linear peaks; a missing entry counts as 0). */
    void updateInputMeters (const juce::Array<float>& levels);
    void updateOutputMeters (const juce::Array<float>& levels);

    /** Collapses to the bar or expands; stores "bottomCollapsed". */
    void setCollapsed (bool shouldBeCollapsed);
    bool isCollapsed() const noexcept   { return collapsed; }

    /** Pages a side: the previous or next group of 16. */
    void showPreviousGroup (bool inputs);
    void showNextGroup (bool inputs);

    /** The number of strips of a side, the first visible one, and whether the strips
        take levels (false between a deletion and the end of a rebuild). */
    int getNumStrips (bool inputs) const noexcept   { return inputs ? inputSliders.size() : outputSliders.size(); }
    int getFirstVisible (bool inputs) const noexcept { return inputs ? firstInput : firstOutput; }
    bool areStripsReady() const noexcept            { return stripsReady; }
    RackSpace* getBoundRackspace() const noexcept   { return boundRackspace.get(); }

    VantorSlider* getSlider (bool inputs, int index) const;
    MeterComponent* getMeter (bool inputs, int index) const;
    ActivityIndicatorComponent* getLamp (bool inputs, int index) const;
    juce::Label* getNumber (bool inputs, int index) const;
    juce::Button& getPageButton (bool inputs, bool next);
    juce::Label& getIOLabel (bool inputs);

    /** The colours of an unmuted and a muted channel number. */
    static juce::Colour getLabelColour();
    static constexpr juce::uint32 mutedColour = 0xff8b0000;

    static constexpr int groupSize = 16;
    static constexpr float lampThreshold = 0.001f;
    static constexpr float overloadThreshold = 0.8f;

    void paint (juce::Graphics&) override;
    void resized() override;

    class ChannelNumberLabel;
    class IOLabel;

private:
    EngineContext& context;

    void buttonClicked (juce::Button*) override;
    void buildSide (bool inputs);
    void layoutSide (bool inputs);
    void updatePageButtons (bool inputs);
    void feedMeters (bool inputs, const juce::Array<float>& levels, bool rounded);
    void dropDeadBinding();
    void refreshSliderValues();
    IOAudioProcessor* getBlock (bool inputs) const;

    // The number's clicks (ChannelNumberLabel, IOLabel).
    void toggleMute (bool inputs, int channel);
    void muteAllOpposite (bool inputs, int channel);
    void resetGains (bool inputs);

    bool collapsed = true;
    bool stripsReady = false;
    int firstInput = 0, firstOutput = 0;
    juce::WeakReference<RackSpace> boundRackspace;

    juce::OwnedArray<VantorSlider> inputSliders, outputSliders;
    juce::OwnedArray<MeterComponent> inputMeters, outputMeters;
    juce::OwnedArray<ActivityIndicatorComponent> inputLamps, outputLamps;
    juce::OwnedArray<ChannelNumberLabel> inputNumbers, outputNumbers;

    std::unique_ptr<IOLabel> lblOUT, lblIN;
    KVArrowButton btnInputUp { "btnInputUp", 0.75f, juce::Colours::whitesmoke.withAlpha (0.6f) };
    KVArrowButton btnInputDown { "btnInputDown", 0.25f, juce::Colours::whitesmoke.withAlpha (0.6f) };
    KVArrowButton btnOutputUp { "btnOutputUp", 0.75f, juce::Colours::whitesmoke.withAlpha (0.6f) };
    KVArrowButton btnOutputDown { "btnOutputDown", 0.25f, juce::Colours::whitesmoke.withAlpha (0.6f) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomPanelControls)
};
